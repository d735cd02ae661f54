# brivant_ui_behaviours (with actions/ and modulations/): MIDI learn on screen, the learn dialog and the
# toolbar's configuration menu, with their tags.
list(APPEND brivant_ui_behaviours_SOURCES
  src/Midi/learn/BrivantToolbarMidiConfig.cpp
  src/Midi/learn/MidiTags.cpp
  src/Midi/learn/ParamMidiAssignDialog.cpp)
list(APPEND brivant_ui_behaviours_TESTS
  tests/Midi/learn/ParamMidiAssignDialogTest.cpp
  tests/Midi/learn/ToolbarMidiConfigTest.cpp)
