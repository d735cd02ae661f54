# brivant_ui_description: the description's vocabulary, read by the skin and the engine alike (the build
# context and the count of its work, text macros, expressions, attribute and style lookups, array expansion, log locations).
list(APPEND brivant_ui_description_SOURCES
  src/DeclarativeUI/description/BuildContext.cpp
  src/DeclarativeUI/description/BuildWork.cpp
  src/DeclarativeUI/description/ExpressionEvaluator.cpp
  src/DeclarativeUI/description/LogLocation.cpp
  src/DeclarativeUI/description/TextTools.cpp
  src/DeclarativeUI/description/UIBuilderUtils.cpp)
list(APPEND brivant_ui_description_HEADERS
  DeclarativeUI/description/PixelMath.h)
list(APPEND brivant_ui_description_TESTS
  tests/DeclarativeUI/description/ExpressionEvaluatorTest.cpp)
