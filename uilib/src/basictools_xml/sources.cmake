# brivant_ui_description (with DeclarativeUI/description/): the XML helpers of the descriptions and of the
# library's other XML files.
list(APPEND brivant_ui_description_SOURCES
  src/basictools_xml/xml_tools.cpp)
list(APPEND brivant_ui_description_HEADERS
  basictools_xml/RapidXml.h)
list(APPEND brivant_ui_description_TESTS
  tests/basictools_xml/XmlToolsTest.cpp)
