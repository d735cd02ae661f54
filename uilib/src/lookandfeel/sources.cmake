# The look-and-feel read from the description.
list(APPEND UILIB_SOURCES src/lookandfeel/BLookAndFeel.cpp)
