# The named colours of the UI library and the colour attribute parser.
list(APPEND UILIB_SOURCES src/colours/BColour.cpp)
