# The description's vocabulary, read by the skin and the engine alike: the build context, text macros,
# expressions, attribute and style lookups, log locations.
list(APPEND brivant_ui_description_SOURCES
  src/DeclarativeUI/BuildContext.cpp
  src/DeclarativeUI/ExpressionEvaluator.cpp
  src/DeclarativeUI/LogLocation.cpp
  src/DeclarativeUI/TextTools.cpp
  src/DeclarativeUI/UIBuilderUtils.cpp)
list(APPEND brivant_ui_description_HEADERS
  DeclarativeUI/PixelMath.h)
list(APPEND brivant_ui_description_TESTS
  tests/DeclarativeUI/ExpressionEvaluatorTest.cpp)
# The declarative UI engine: the smart component and its drawing, signals and slots, the builder with its
# element registry, layouts, animations, parameter controllers and bindings with their MIDI learn state,
# and the engine's own elements (CPU meter, overlays, about panel).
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
# The concrete builder, with the library's own preset store and MIDI assignment managers.
list(APPEND brivant_uilib_SOURCES
  src/DeclarativeUI/BasicUIBuilder.cpp)
# What needs every registering library: the concrete builder's own look-ups, and the reference of
# the description tags against the registry.
list(APPEND brivant_uilib_TESTS
  tests/DeclarativeUI/BasicUIBuilderTest.cpp
  tests/DeclarativeUI/TagReferenceTest.cpp)
