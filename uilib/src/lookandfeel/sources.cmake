# The look-and-feel read from the description.
list(APPEND UILIB_SOURCES src/lookandfeel/BLookAndFeel.cpp)
list(APPEND UILIB_TEST_SOURCES tests/lookandfeel/BLookAndFeelTest.cpp tests/lookandfeel/LookAndFeelScreenshotTest.cpp)
