# Description-driven decoration: background, border, text and lines.
list(APPEND UILIB_SOURCES src/drawables/BDrawable.cpp src/drawables/DrawableLine.cpp)
list(APPEND UILIB_TEST_SOURCES tests/drawables/BDrawableTest.cpp)
