# brivant_ui_widgets: editors with draggable points: curve, envelope, multi-point, velocity and note
# curves, envelope mixer, modulation curve, histogram, time ruler and time slices.
list(APPEND brivant_ui_widgets_SOURCES
  src/widgets/editors/ADSREnvelope.cpp
  src/widgets/editors/BasicCurveEditor.cpp
  src/widgets/editors/BrowsableVelocityEditor.cpp
  src/widgets/editors/CurveEditHistory.cpp
  src/widgets/editors/CurveEditor.cpp
  src/widgets/editors/CurveSmallView.cpp
  src/widgets/editors/DraggablePoint.cpp
  src/widgets/editors/EnvelopeEditor.cpp
  src/widgets/editors/EnvelopeMixer.cpp
  src/widgets/editors/Histogram.cpp
  src/widgets/editors/ModulationCurve.cpp
  src/widgets/editors/MultiPointEnvelopEditor.cpp
  src/widgets/editors/NoteCurveEditor.cpp
  src/widgets/editors/TimeRuler.cpp
  src/widgets/editors/TimeSliceLine.cpp
  src/widgets/editors/TimeSliceSelector.cpp
  src/widgets/editors/VelocityCurveEditor.cpp)
list(APPEND brivant_ui_widgets_TESTS
  tests/widgets/editors/ADSREnvelopeTest.cpp
  tests/widgets/editors/BasicCurveEditorTest.cpp
  tests/widgets/editors/BrowsableVelocityEditorTest.cpp
  tests/widgets/editors/CurveEditorTest.cpp
  tests/widgets/editors/CurveSmallViewTest.cpp
  tests/widgets/editors/DraggablePointTest.cpp
  tests/widgets/editors/EnvelopeEditorTest.cpp
  tests/widgets/editors/EnvelopeMixerTest.cpp
  tests/widgets/editors/HistogramTest.cpp
  tests/widgets/editors/ModulationCurveTest.cpp
  tests/widgets/editors/MultiPointEnvelopEditorTest.cpp
  tests/widgets/editors/NoteCurveEditorTest.cpp
  tests/widgets/editors/TimeRulerTest.cpp
  tests/widgets/editors/TimeSliceLineTest.cpp
  tests/widgets/editors/VelocityCurveEditorTest.cpp)
