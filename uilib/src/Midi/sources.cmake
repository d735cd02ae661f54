# MIDI controller assignment: the controller map and manager with its file, and the per-parameter assignable.
list(APPEND UILIB_SOURCES src/Midi/MidiAssignable.cpp src/Midi/MidiConfigManager.cpp src/Midi/MidiConfigFile.cpp)
list(APPEND UILIB_TEST_SOURCES tests/Midi/MidiAssignmentManagerTest.cpp tests/Midi/MidiConfigFileTest.cpp tests/Midi/MidiAssignableTest.cpp)
