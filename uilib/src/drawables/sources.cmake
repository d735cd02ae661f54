# brivant_ui_skin (with colours/, fonts/, images/, lookandfeel/): background, border and text drawing of
# described elements, and drawn lines.
list(APPEND brivant_ui_skin_SOURCES
  src/drawables/BDrawable.cpp
  src/drawables/DrawableLine.cpp)
list(APPEND brivant_ui_skin_HEADERS
  drawables/IDrawable.h)
list(APPEND brivant_ui_skin_TESTS
  tests/drawables/BDrawableTest.cpp)
