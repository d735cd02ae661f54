# The MIDI controller map: assignment configurations, the manager's interface and its file.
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
# MIDI learn on screen: the learn dialog and the toolbar's configuration menu, with their tags.
list(APPEND brivant_ui_behaviours_SOURCES
  src/Midi/BrivantToolbarMidiConfig.cpp
  src/Midi/MidiTags.cpp
  src/Midi/ParamMidiAssignDialog.cpp)
list(APPEND brivant_ui_behaviours_TESTS
  tests/Midi/ParamMidiAssignDialogTest.cpp
  tests/Midi/ToolbarMidiConfigTest.cpp)
