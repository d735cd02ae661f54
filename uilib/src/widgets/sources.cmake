# Core widgets: buttons, tabbed groups, the top-level overlay and the colour selector.
list(APPEND UILIB_SOURCES
  src/widgets/BTopLevelComponent.cpp
  src/widgets/Button.cpp
  src/widgets/ColorSelector.cpp
  src/widgets/TabbedGroup.cpp
  src/widgets/WidgetsTags.cpp)
# Keeps the object that registers this folder's tags when the static library is linked.
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets")
