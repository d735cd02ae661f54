# brivant_ui_widgets: tooltips: the bubble and the tooltip managers.
list(APPEND brivant_ui_widgets_SOURCES
  src/widgets/tooltips/Tooltip.cpp
  src/widgets/tooltips/TooltipManager.cpp)
list(APPEND brivant_ui_widgets_TESTS
  tests/widgets/tooltips/TooltipRegistryTest.cpp
  tests/widgets/tooltips/TooltipTest.cpp)
