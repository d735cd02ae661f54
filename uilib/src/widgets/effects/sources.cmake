# brivant_ui_widgets: effect pedals and stomp slots joined by cables.
list(APPEND brivant_ui_widgets_SOURCES
  src/widgets/effects/EffectPedals.cpp
  src/widgets/effects/Stomps.cpp)
list(APPEND brivant_ui_widgets_TESTS
  tests/widgets/effects/EffectPedalsTest.cpp
  tests/widgets/effects/StompsTest.cpp)
