# brivant_ui_midimap: the MIDI controller map (assignment configurations, the manager's interface and its
# file).
list(APPEND brivant_ui_midimap_SOURCES
  src/Midi/MidiConfigFile.cpp
  src/Midi/MidiConfigManager.cpp)
list(APPEND brivant_ui_midimap_HEADERS
  Midi/BasicMidiAssignmentManager.h
  Midi/IMidiAssignmentManager.h
  Midi/MidiAssignmentConfig.h)
list(APPEND brivant_ui_midimap_TESTS
  tests/Midi/MidiAssignmentManagerTest.cpp
  tests/Midi/MidiConfigFileTest.cpp)
# MIDI learn on screen, above the widgets: part of the behaviours.
include(${CMAKE_CURRENT_LIST_DIR}/learn/sources.cmake)
