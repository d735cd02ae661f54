# MIDI controller assignment: the manager and the per-parameter assignable.
list(APPEND UILIB_SOURCES src/Midi/MidiAssignable.cpp)
