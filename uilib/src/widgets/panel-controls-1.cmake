# Sources of this widget group (appends to UILIB_SOURCES, UILIB_TEST_SOURCES, UILIB_LINK_LIBRARIES).
# Draggable handle of the point editors.
list(APPEND UILIB_SOURCES src/widgets/DraggablePoint.cpp)
list(APPEND UILIB_TEST_SOURCES tests/widgets/DraggablePointTest.cpp)
# Patch cables simulated as ropes.
list(APPEND UILIB_SOURCES
  src/widgets/Cable.cpp
  src/widgets/CableMass.cpp
  src/widgets/CableStyle.cpp)
list(APPEND UILIB_TEST_SOURCES tests/widgets/CableTest.cpp)
