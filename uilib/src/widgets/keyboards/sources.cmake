# brivant_ui_widgets: on-screen keyboards: bitmap and soft keyboards, the eight-position keyboard, the
# keyboard ruler and the keyboard range selectors.
list(APPEND brivant_ui_widgets_SOURCES
  src/widgets/keyboards/EightPositionsKeyboard.cpp
  src/widgets/keyboards/EightPositionsKeyboardKey.cpp
  src/widgets/keyboards/Keyboard.cpp
  src/widgets/keyboards/KeyboardRangeSelector.cpp
  src/widgets/keyboards/KeyboardRuler.cpp
  src/widgets/keyboards/RangeSelector.cpp
  src/widgets/keyboards/SoftKeyboard.cpp)
list(APPEND brivant_ui_widgets_TESTS
  tests/widgets/keyboards/EightPositionsKeyboardTest.cpp
  tests/widgets/keyboards/KeyboardRangeSelectorTest.cpp
  tests/widgets/keyboards/KeyboardRulerTest.cpp
  tests/widgets/keyboards/KeyboardTest.cpp
  tests/widgets/keyboards/RangeSelectorTest.cpp
  tests/widgets/keyboards/SoftKeyboardTest.cpp)
