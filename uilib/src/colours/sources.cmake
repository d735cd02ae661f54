# brivant_ui_skin (with fonts/, images/, drawables/, lookandfeel/): named colours and the parser of colour
# attributes.
list(APPEND brivant_ui_skin_SOURCES
  src/colours/BColour.cpp)
list(APPEND brivant_ui_skin_TESTS
  tests/colours/BColourTest.cpp)
