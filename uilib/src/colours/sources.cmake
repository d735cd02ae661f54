# The named colours of the UI library and the colour attribute parser.
list(APPEND UILIB_SOURCES src/colours/BColour.cpp)
list(APPEND UILIB_TEST_SOURCES tests/colours/BColourTest.cpp)
