# MIDI controller assignment: the controller map and manager with its file, the per-parameter
# assignable, the learn dialog and the toolbar's configuration menu, with their description tags;
# the data dispatcher behaviour, kept with the other behaviour objects in actions/.
list(APPEND UILIB_SOURCES
  src/actions/DataDispatcher.cpp
  src/Midi/BrivantToolbarMidiConfig.cpp
  src/Midi/MidiAssignable.cpp
  src/Midi/MidiConfigManager.cpp
  src/Midi/MidiConfigFile.cpp
  src/Midi/MidiTags.cpp
  src/Midi/ParamMidiAssignDialog.cpp)
list(APPEND UILIB_LINK_LIBRARIES
  "-Wl,--undefined=brivant_ui_registration_midi"
  "-Wl,--undefined=brivant_ui_registration_data_dispatcher")
list(APPEND UILIB_TEST_SOURCES
  tests/Midi/MidiAssignmentManagerTest.cpp
  tests/Midi/MidiConfigFileTest.cpp
  tests/Midi/MidiAssignableTest.cpp
  tests/Midi/DataDispatcherTest.cpp
  tests/Midi/ParamMidiAssignDialogTest.cpp
  tests/Midi/ToolbarMidiConfigTest.cpp)
