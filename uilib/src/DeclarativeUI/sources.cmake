# The declarative UI engine.
list(APPEND UILIB_SOURCES
  src/DeclarativeUI/AboutPanel.cpp
  src/DeclarativeUI/AnimatedLayout.cpp
  src/DeclarativeUI/Animation.cpp
  src/DeclarativeUI/AnimationClock.cpp
  src/DeclarativeUI/Easing.cpp
  src/DeclarativeUI/FunctionGenerator.cpp
  src/DeclarativeUI/Layout.cpp
  src/DeclarativeUI/MultipleStepComponentAnimator.cpp
  src/DeclarativeUI/ViewLinked.cpp
  src/DeclarativeUI/UIBuilderPositions.cpp
  src/DeclarativeUI/BasicParametersDescriptors.cpp
  src/DeclarativeUI/BasicUIBuilder.cpp
  src/DeclarativeUI/BuildContext.cpp
  src/DeclarativeUI/CpuMeter.cpp
  src/DeclarativeUI/ElementRegistry.cpp
  src/DeclarativeUI/ParametersAttributes.cpp
  src/DeclarativeUI/ExpressionEvaluator.cpp
  src/DeclarativeUI/IViewControlled.cpp
  src/DeclarativeUI/LogLocation.cpp
  src/DeclarativeUI/Signals.cpp
  src/DeclarativeUI/SmartComponent.cpp
  src/DeclarativeUI/SmartComponentAttributes.cpp
  src/DeclarativeUI/SmartComponentDrawing.cpp
  src/DeclarativeUI/TextTools.cpp
  src/DeclarativeUI/UIBuilder.cpp
  src/DeclarativeUI/UIBuilderActions.cpp
  src/DeclarativeUI/UIBuilderComponents.cpp
  src/DeclarativeUI/UIBuilderResolutions.cpp
  src/DeclarativeUI/UIBuilderUtils.cpp)
list(APPEND UILIB_TEST_SOURCES
  tests/DeclarativeUI/SignalsTest.cpp
  tests/DeclarativeUI/ExpressionEvaluatorTest.cpp
  tests/DeclarativeUI/SmartComponentTest.cpp
  tests/DeclarativeUI/SmartComponentDrawingTest.cpp
  tests/DeclarativeUI/ParameterControllerTest.cpp
  tests/DeclarativeUI/ViewControlledTest.cpp
  tests/DeclarativeUI/UIBuilderTest.cpp
  tests/DeclarativeUI/UIBuilderSectionsTest.cpp
  tests/DeclarativeUI/LinkedViewsTest.cpp
  tests/DeclarativeUI/LayoutTest.cpp
  tests/DeclarativeUI/AnimatorsTest.cpp)
# The system PNG and JPEG libraries behind JUCE's image formats (strip frames are written as PNG).
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
  list(APPEND UILIB_LINK_LIBRARIES juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
