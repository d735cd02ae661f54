# Sources of this widget group (appends to UILIB_SOURCES, UILIB_TEST_SOURCES, UILIB_LINK_LIBRARIES).
# Envelope mixer.
list(APPEND UILIB_SOURCES src/widgets/EnvelopeMixer.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_envelope_mixer")
list(APPEND UILIB_TEST_SOURCES tests/widgets/EnvelopeMixerTest.cpp)
# Curve over the 128 notes with its point and segment handles.
list(APPEND UILIB_SOURCES src/widgets/NoteCurveEditor.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_note_curve_editor")
list(APPEND UILIB_TEST_SOURCES tests/widgets/NoteCurveEditorTest.cpp)
# Four-band equaliser display.
list(APPEND UILIB_SOURCES src/widgets/ParamEQ.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_param_eq")
list(APPEND UILIB_TEST_SOURCES tests/widgets/ParamEQTest.cpp)
# Modulation curve.
list(APPEND UILIB_SOURCES src/widgets/ModulationCurve.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_modulation_curve")
list(APPEND UILIB_TEST_SOURCES tests/widgets/ModulationCurveTest.cpp)
# Reverb room and vowel pad.
list(APPEND UILIB_SOURCES
  src/widgets/ReverbScreen.cpp
  src/widgets/VocalFilterComponentXY.cpp)
list(APPEND UILIB_LINK_LIBRARIES
  "-Wl,--undefined=brivant_ui_registration_widgets_reverb_screen"
  "-Wl,--undefined=brivant_ui_registration_widgets_vocal_filter")
list(APPEND UILIB_TEST_SOURCES
  tests/widgets/ReverbScreenTest.cpp
  tests/widgets/VocalFilterComponentXYTest.cpp)
