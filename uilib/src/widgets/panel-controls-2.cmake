# Sources of this widget group (appends to UILIB_SOURCES, UILIB_TEST_SOURCES, UILIB_LINK_LIBRARIES).
# Pin dragged in two dimensions over two parameters.
list(APPEND UILIB_SOURCES src/widgets/XYParameterPin.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_xy_parameter_pin")
list(APPEND UILIB_TEST_SOURCES tests/widgets/XYParameterPinTest.cpp)
# Voice modulator.
list(APPEND UILIB_SOURCES src/widgets/VoiceModulator.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_voice_modulator")
list(APPEND UILIB_TEST_SOURCES tests/widgets/VoiceModulatorTest.cpp)
# Joystick over a grid of frames, with the film-strip helpers of this group.
list(APPEND UILIB_SOURCES
  src/widgets/FrameStrip.cpp
  src/widgets/Joystick.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_joystick")
list(APPEND UILIB_TEST_SOURCES tests/widgets/JoystickTest.cpp)
# Ribbon.
list(APPEND UILIB_SOURCES src/widgets/Ribbon.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_ribbon")
list(APPEND UILIB_TEST_SOURCES tests/widgets/RibbonTest.cpp)
# Hoverable knob.
list(APPEND UILIB_SOURCES src/widgets/HoverableSlider.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_hoverable_knob")
list(APPEND UILIB_TEST_SOURCES tests/widgets/HoverableSliderTest.cpp)
# Parameter value label.
list(APPEND UILIB_SOURCES src/widgets/ParamLabel.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_param_label")
list(APPEND UILIB_TEST_SOURCES tests/widgets/ParamLabelTest.cpp)
# Level meter.
list(APPEND UILIB_SOURCES src/widgets/VuMeter.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_vumeter")
list(APPEND UILIB_TEST_SOURCES tests/widgets/VuMeterTest.cpp)
# Wave drawer.
list(APPEND UILIB_SOURCES src/widgets/KeplinWaveDrawer.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_keplin_wave_drawer")
list(APPEND UILIB_TEST_SOURCES tests/widgets/KeplinWaveDrawerTest.cpp)
# Component flasher.
list(APPEND UILIB_SOURCES src/widgets/ComponentFlasher.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_component_flasher")
list(APPEND UILIB_TEST_SOURCES tests/widgets/ComponentFlasherTest.cpp)
# Instrument viewer and the plain XY pad.
list(APPEND UILIB_SOURCES
  src/widgets/BrivantDot.cpp
  src/widgets/BrivantXYController.cpp
  src/widgets/InstrumentViewer.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_instrument_viewer")
list(APPEND UILIB_TEST_SOURCES
  tests/widgets/BrivantXYControllerTest.cpp
  tests/widgets/InstrumentViewerTest.cpp)
