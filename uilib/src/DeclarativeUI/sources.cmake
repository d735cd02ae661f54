# brivant_ui_engine: the declarative UI engine (the smart component and its drawing, signals and slots,
# the builder with its element registry, layouts, animations, parameter controllers and bindings with
# their MIDI learn state, the engine's own elements: CPU meter, overlays, about panel).
list(APPEND brivant_ui_engine_SOURCES
  src/DeclarativeUI/AboutPanel.cpp
  src/DeclarativeUI/AnimatedLayout.cpp
  src/DeclarativeUI/Animation.cpp
  src/DeclarativeUI/AnimationClock.cpp
  src/DeclarativeUI/BTopLevelComponent.cpp
  src/DeclarativeUI/BasicParametersDescriptors.cpp
  src/DeclarativeUI/CpuMeter.cpp
  src/DeclarativeUI/Easing.cpp
  src/DeclarativeUI/ElementRegistry.cpp
  src/DeclarativeUI/FunctionGenerator.cpp
  src/DeclarativeUI/IViewControlled.cpp
  src/DeclarativeUI/Layout.cpp
  src/DeclarativeUI/MidiAssignable.cpp
  src/DeclarativeUI/MultipleStepComponentAnimator.cpp
  src/DeclarativeUI/ParametersAttributes.cpp
  src/DeclarativeUI/Signals.cpp
  src/DeclarativeUI/SmartComponent.cpp
  src/DeclarativeUI/SmartComponentAttributes.cpp
  src/DeclarativeUI/SmartComponentDrawing.cpp
  src/DeclarativeUI/UIBuilder.cpp
  src/DeclarativeUI/UIBuilderActions.cpp
  src/DeclarativeUI/UIBuilderComponents.cpp
  src/DeclarativeUI/UIBuilderPositions.cpp
  src/DeclarativeUI/UIBuilderResolutions.cpp
  src/DeclarativeUI/ViewLinked.cpp)
list(APPEND brivant_ui_engine_HEADERS
  DeclarativeUI/IDrawableComponent.h
  DeclarativeUI/IParameterController.h
  DeclarativeUI/ISmartComponentListener.h
  DeclarativeUI/IToggleComponent.h)
list(APPEND brivant_ui_engine_TESTS
  tests/DeclarativeUI/AnimatorsTest.cpp
  tests/DeclarativeUI/LayoutTest.cpp
  tests/DeclarativeUI/LinkedViewsTest.cpp
  tests/DeclarativeUI/MidiAssignableTest.cpp
  tests/DeclarativeUI/ParameterControllerTest.cpp
  tests/DeclarativeUI/SignalsTest.cpp
  tests/DeclarativeUI/SmartComponentDrawingTest.cpp
  tests/DeclarativeUI/SmartComponentTest.cpp
  tests/DeclarativeUI/UIBuilderSectionsTest.cpp
  tests/DeclarativeUI/UIBuilderTest.cpp
  tests/DeclarativeUI/ViewControlledTest.cpp)
# The engine's vocabulary below the skin, and the concrete builder at the top: libraries of their own.
include(${CMAKE_CURRENT_LIST_DIR}/description/sources.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/builder/sources.cmake)
