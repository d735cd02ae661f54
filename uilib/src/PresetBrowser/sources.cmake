# The preset catalogue's controller, as far as the preset store needs it.
list(APPEND UILIB_SOURCES src/PresetBrowser/PresetBrowserController.cpp)
list(APPEND UILIB_TEST_SOURCES src/PresetBrowser/tests/PresetBrowserControllerTests.cpp)
