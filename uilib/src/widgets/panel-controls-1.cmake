# Sources of this widget group (appends to UILIB_SOURCES, UILIB_TEST_SOURCES, UILIB_LINK_LIBRARIES).
# Draggable handle of the point editors.
list(APPEND UILIB_SOURCES src/widgets/DraggablePoint.cpp)
list(APPEND UILIB_TEST_SOURCES tests/widgets/DraggablePointTest.cpp)
# Patch cables simulated as ropes.
list(APPEND UILIB_SOURCES
  src/widgets/Cable.cpp
  src/widgets/CableMass.cpp
  src/widgets/CableStyle.cpp)
list(APPEND UILIB_TEST_SOURCES tests/widgets/CableTest.cpp)
# Cable panel with its input and output sockets, registering their tags.
list(APPEND UILIB_SOURCES
  src/widgets/CableInput.cpp
  src/widgets/CableManager.cpp
  src/widgets/CableOutput.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_cables")
list(APPEND UILIB_TEST_SOURCES tests/widgets/CableManagerTest.cpp)
# Eight-position keyboard drawn from per-key pictures.
list(APPEND UILIB_SOURCES
  src/widgets/EightPositionsKeyboard.cpp
  src/widgets/EightPositionsKeyboardKey.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_eight_positions_keyboard")
list(APPEND UILIB_TEST_SOURCES tests/widgets/EightPositionsKeyboardTest.cpp)
# Keyboard range selector with four draggable corners.
list(APPEND UILIB_SOURCES src/widgets/KeyboardRangeSelector.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_keyboard_range_selector")
list(APPEND UILIB_TEST_SOURCES tests/widgets/KeyboardRangeSelectorTest.cpp)
# Keyboard ruler.
list(APPEND UILIB_SOURCES src/widgets/KeyboardRuler.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_keyboard_ruler")
list(APPEND UILIB_TEST_SOURCES tests/widgets/KeyboardRulerTest.cpp)
# Range selector over a keyboard child.
list(APPEND UILIB_SOURCES src/widgets/RangeSelector.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_range_selector")
list(APPEND UILIB_TEST_SOURCES tests/widgets/RangeSelectorTest.cpp)
# Step sequencer.
list(APPEND UILIB_SOURCES src/widgets/StepSequencer.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_step_sequencer")
list(APPEND UILIB_TEST_SOURCES tests/widgets/StepSequencerTest.cpp)
# Modulation matrix rows and the matrix marking the hovered row and column.
list(APPEND UILIB_SOURCES
  src/widgets/MatrixHighlight.cpp
  src/widgets/MatrixLine.cpp)
list(APPEND UILIB_LINK_LIBRARIES
  "-Wl,--undefined=brivant_ui_registration_widgets_matrix_highlight"
  "-Wl,--undefined=brivant_ui_registration_widgets_matrix_line")
list(APPEND UILIB_TEST_SOURCES tests/widgets/MatrixLineTest.cpp)
# Partial selector.
list(APPEND UILIB_SOURCES src/widgets/orvano/PartialSelector.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_partial_selector")
list(APPEND UILIB_TEST_SOURCES tests/widgets/PartialSelectorTest.cpp)
# Module manager.
list(APPEND UILIB_SOURCES src/widgets/ModuleManager.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_module_manager")
list(APPEND UILIB_TEST_SOURCES tests/widgets/ModuleManagerTest.cpp)
