# brivant_ui_widgets: patch cables simulated as ropes, and the cable panel with its input and output
# sockets.
list(APPEND brivant_ui_widgets_SOURCES
  src/widgets/cables/Cable.cpp
  src/widgets/cables/CableInput.cpp
  src/widgets/cables/CableManager.cpp
  src/widgets/cables/CableMass.cpp
  src/widgets/cables/CableOutput.cpp
  src/widgets/cables/CableStyle.cpp)
list(APPEND brivant_ui_widgets_HEADERS
  widgets/cables/CablePhysicsParameters.h)
list(APPEND brivant_ui_widgets_TESTS
  tests/widgets/cables/CableManagerTest.cpp
  tests/widgets/cables/CableTest.cpp)
