# brivant_ui_widgets: instrument-panel controls: step sequencer, modulation matrix rows, partial and
# module selectors, joystick, XY pins and pads, ribbon, hoverable knob, parameter label, level meter, wave
# drawer, component flasher and the instrument viewer.
list(APPEND brivant_ui_widgets_SOURCES
  src/widgets/panelcontrols/BrivantDot.cpp
  src/widgets/panelcontrols/BrivantXYController.cpp
  src/widgets/panelcontrols/ComponentFlasher.cpp
  src/widgets/panelcontrols/FrameStrip.cpp
  src/widgets/panelcontrols/HoverableSlider.cpp
  src/widgets/panelcontrols/InstrumentViewer.cpp
  src/widgets/panelcontrols/Joystick.cpp
  src/widgets/panelcontrols/KeplinWaveDrawer.cpp
  src/widgets/panelcontrols/MatrixHighlight.cpp
  src/widgets/panelcontrols/MatrixLine.cpp
  src/widgets/panelcontrols/ModuleManager.cpp
  src/widgets/panelcontrols/ParamLabel.cpp
  src/widgets/panelcontrols/PartialSelector.cpp
  src/widgets/panelcontrols/Ribbon.cpp
  src/widgets/panelcontrols/StepSequencer.cpp
  src/widgets/panelcontrols/VoiceModulator.cpp
  src/widgets/panelcontrols/VuMeter.cpp
  src/widgets/panelcontrols/XYParameterPin.cpp)
list(APPEND brivant_ui_widgets_TESTS
  tests/widgets/panelcontrols/BrivantXYControllerTest.cpp
  tests/widgets/panelcontrols/ComponentFlasherTest.cpp
  tests/widgets/panelcontrols/HoverableSliderTest.cpp
  tests/widgets/panelcontrols/InstrumentViewerTest.cpp
  tests/widgets/panelcontrols/JoystickTest.cpp
  tests/widgets/panelcontrols/KeplinWaveDrawerTest.cpp
  tests/widgets/panelcontrols/MatrixLineTest.cpp
  tests/widgets/panelcontrols/ModuleManagerTest.cpp
  tests/widgets/panelcontrols/ParamLabelTest.cpp
  tests/widgets/panelcontrols/PartialSelectorTest.cpp
  tests/widgets/panelcontrols/RibbonTest.cpp
  tests/widgets/panelcontrols/StepSequencerTest.cpp
  tests/widgets/panelcontrols/VoiceModulatorTest.cpp
  tests/widgets/panelcontrols/VuMeterTest.cpp
  tests/widgets/panelcontrols/XYParameterPinTest.cpp)
