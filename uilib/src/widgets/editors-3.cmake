# Sources of this widget group (appends to UILIB_SOURCES, UILIB_TEST_SOURCES, UILIB_LINK_LIBRARIES).
# Histogram.
list(APPEND UILIB_SOURCES src/widgets/Histogram.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_histogram")
list(APPEND UILIB_TEST_SOURCES tests/widgets/HistogramTest.cpp)
