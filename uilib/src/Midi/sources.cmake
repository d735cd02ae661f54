# MIDI controller assignment: the controller map and manager, and the per-parameter assignable.
list(APPEND UILIB_SOURCES src/Midi/MidiAssignable.cpp src/Midi/MidiConfigManager.cpp)
list(APPEND UILIB_TEST_SOURCES tests/Midi/MidiAssignmentManagerTest.cpp)
