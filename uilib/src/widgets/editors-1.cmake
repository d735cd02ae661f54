# Sources of this widget group (appends to UILIB_SOURCES, UILIB_TEST_SOURCES, UILIB_LINK_LIBRARIES).
# Time ruler.
list(APPEND UILIB_SOURCES src/widgets/TimeRuler.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_time_ruler")
list(APPEND UILIB_TEST_SOURCES tests/widgets/TimeRulerTest.cpp)
# Curve thumbnail.
list(APPEND UILIB_SOURCES src/widgets/CurveSmallView.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_curve_small_view")
list(APPEND UILIB_TEST_SOURCES tests/widgets/CurveSmallViewTest.cpp)
# Curve editor with its edit history.
list(APPEND UILIB_SOURCES
  src/widgets/CurveEditHistory.cpp
  src/widgets/CurveEditor.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_curve_editor")
list(APPEND UILIB_TEST_SOURCES tests/widgets/CurveEditorTest.cpp)
# Five-point envelope editor.
list(APPEND UILIB_SOURCES src/widgets/EnvelopeEditor.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_envelope_editor")
list(APPEND UILIB_TEST_SOURCES tests/widgets/EnvelopeEditorTest.cpp)
# ADSR envelope.
list(APPEND UILIB_SOURCES src/widgets/ADSREnvelope.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_adsr_envelope")
list(APPEND UILIB_TEST_SOURCES tests/widgets/ADSREnvelopeTest.cpp)
# Multi-point envelope editor.
list(APPEND UILIB_SOURCES src/widgets/MultiPointEnvelopEditor.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_multi_point_envelope")
list(APPEND UILIB_TEST_SOURCES tests/widgets/MultiPointEnvelopEditorTest.cpp)
# Curve editor through pins and the velocity curve editor.
list(APPEND UILIB_SOURCES
  src/widgets/BasicCurveEditor.cpp
  src/widgets/VelocityCurveEditor.cpp)
list(APPEND UILIB_LINK_LIBRARIES
  "-Wl,--undefined=brivant_ui_registration_widgets_basic_curve_editor"
  "-Wl,--undefined=brivant_ui_registration_widgets_velocity_curve_editor")
list(APPEND UILIB_TEST_SOURCES
  tests/widgets/BasicCurveEditorTest.cpp
  tests/widgets/VelocityCurveEditorTest.cpp)
# Velocity profiles browser.
list(APPEND UILIB_SOURCES src/widgets/BrowsableVelocityEditor.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_browsable_velocity_editor")
list(APPEND UILIB_TEST_SOURCES tests/widgets/BrowsableVelocityEditorTest.cpp)
# Distortion and two-LFO displays.
list(APPEND UILIB_SOURCES
  src/widgets/DistortionScreen.cpp
  src/widgets/GalaxyScreen.cpp)
list(APPEND UILIB_LINK_LIBRARIES
  "-Wl,--undefined=brivant_ui_registration_widgets_distortion_screen"
  "-Wl,--undefined=brivant_ui_registration_widgets_galaxy_screen")
list(APPEND UILIB_TEST_SOURCES
  tests/widgets/DistortionScreenTest.cpp
  tests/widgets/GalaxyScreenTest.cpp)
