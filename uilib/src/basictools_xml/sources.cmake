# Boolean and required-attribute helpers and RapidXML document helpers.
list(APPEND UILIB_SOURCES src/basictools_xml/xml_tools.cpp)
list(APPEND UILIB_TEST_SOURCES tests/basictools_xml/XmlToolsTest.cpp)
