# Sources of this widget group (appends to UILIB_SOURCES, UILIB_TEST_SOURCES, UILIB_LINK_LIBRARIES).
