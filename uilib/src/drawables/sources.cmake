# Description-driven decoration: background, border, text and lines.
list(APPEND UILIB_SOURCES src/drawables/BDrawable.cpp src/drawables/DrawableLine.cpp)
