# brivant_ui_skin (with colours/, fonts/, images/, drawables/): the look-and-feel read from the description.
list(APPEND brivant_ui_skin_SOURCES
  src/lookandfeel/BLookAndFeel.cpp)
list(APPEND brivant_ui_skin_TESTS
  tests/lookandfeel/BLookAndFeelTest.cpp
  tests/lookandfeel/LookAndFeelScreenshotTest.cpp)
