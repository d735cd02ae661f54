# brivant_ui_widgets: effect and waveform displays: distortion, two-LFO, equaliser, reverb room, vowel
# pad, wave shapes and the three-dimensional wave display, the audio files of a folder.
list(APPEND brivant_ui_widgets_SOURCES
  src/widgets/displays/AdditiveWaveformDisplay.cpp
  src/widgets/displays/DistortionScreen.cpp
  src/widgets/displays/FixedFunctionGL.cpp
  src/widgets/displays/GalaxyScreen.cpp
  src/widgets/displays/ParamEQ.cpp
  src/widgets/displays/ReverbScreen.cpp
  src/widgets/displays/ThreeDWaveDisplay.cpp
  src/widgets/displays/VocalFilterComponentXY.cpp
  src/widgets/displays/WaveformDisplay.cpp
  src/widgets/displays/WaveformViewer.cpp)
list(APPEND brivant_ui_widgets_TESTS
  tests/widgets/displays/AdditiveWaveformDisplayTest.cpp
  tests/widgets/displays/DistortionScreenTest.cpp
  tests/widgets/displays/GalaxyScreenTest.cpp
  tests/widgets/displays/ParamEQTest.cpp
  tests/widgets/displays/ReverbScreenTest.cpp
  tests/widgets/displays/ThreeDWaveDisplayTest.cpp
  tests/widgets/displays/VocalFilterComponentXYTest.cpp
  tests/widgets/displays/WaveformDisplayTest.cpp
  tests/widgets/displays/WaveformViewerTest.cpp)
