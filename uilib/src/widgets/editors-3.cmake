# Sources of this widget group (appends to UILIB_SOURCES, UILIB_TEST_SOURCES, UILIB_LINK_LIBRARIES).
# Histogram.
list(APPEND UILIB_SOURCES src/widgets/Histogram.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_histogram")
list(APPEND UILIB_TEST_SOURCES tests/widgets/HistogramTest.cpp)
# Time slice line and its slice selector.
list(APPEND UILIB_SOURCES
  src/widgets/TimeSliceLine.cpp
  src/widgets/TimeSliceSelector.cpp)
list(APPEND UILIB_LINK_LIBRARIES
  "-Wl,--undefined=brivant_ui_registration_widgets_time_slice_line"
  "-Wl,--undefined=brivant_ui_registration_widgets_time_slice_selector")
list(APPEND UILIB_TEST_SOURCES tests/widgets/TimeSliceLineTest.cpp)
# Basic wave shape display.
list(APPEND UILIB_SOURCES src/widgets/WaveformDisplay.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_waveform_display")
list(APPEND UILIB_TEST_SOURCES tests/widgets/WaveformDisplayTest.cpp)
# Additive waveform display.
list(APPEND UILIB_SOURCES src/widgets/AdditiveWaveformDisplay.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_additive_waveform_display")
list(APPEND UILIB_TEST_SOURCES tests/widgets/AdditiveWaveformDisplayTest.cpp)
# Three-dimensional wave display and its fixed-function OpenGL calls.
list(APPEND UILIB_SOURCES
  src/widgets/FixedFunctionGL.cpp
  src/widgets/ThreeDWaveDisplay.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_three_d_wave_display")
list(APPEND UILIB_TEST_SOURCES tests/widgets/ThreeDWaveDisplayTest.cpp)
# Effect pedals joined by cables.
list(APPEND UILIB_SOURCES src/widgets/EffectPedals.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_effect_pedals")
list(APPEND UILIB_TEST_SOURCES tests/widgets/EffectPedalsTest.cpp)
# Row of effect slots and its cables.
list(APPEND UILIB_SOURCES src/widgets/Stomps.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_stomps")
list(APPEND UILIB_TEST_SOURCES tests/widgets/StompsTest.cpp)
