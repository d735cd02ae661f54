# Sources of this group of browser widgets (appends to UILIB_SOURCES, UILIB_TEST_SOURCES, UILIB_LINK_LIBRARIES).
