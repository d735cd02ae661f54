# Sources of this group of browser widgets (appends to UILIB_SOURCES, UILIB_TEST_SOURCES, UILIB_LINK_LIBRARIES).
# The grid item with its inline rename editor.
list(APPEND UILIB_SOURCES
  src/PresetBrowser/EditableButton.cpp)
list(APPEND UILIB_TEST_SOURCES
  src/PresetBrowser/tests/EditableButtonTests.cpp)
