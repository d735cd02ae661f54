# Core widgets: buttons, tabbed groups, the top-level overlay and the colour selector.
list(APPEND UILIB_SOURCES
  src/widgets/BTopLevelComponent.cpp
  src/widgets/Button.cpp
  src/widgets/ColorSelector.cpp
  src/widgets/TabbedGroup.cpp
  src/widgets/WidgetsTags.cpp)
# Keeps the object that registers this folder's tags when the static library is linked.
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets")
# Bound buttons, windows, the message manager and the debug toolbar, with their tags.
list(APPEND UILIB_SOURCES
  src/widgets/BWindow.cpp
  src/widgets/ButtonControlled.cpp
  src/widgets/CircularButton.cpp
  src/widgets/CoreWidgetTags.cpp
  src/widgets/DebugToolbar.cpp
  src/widgets/MessageManager.cpp
  src/widgets/ParameterBindingAttributes.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_core_widgets")
list(APPEND UILIB_TEST_SOURCES
  tests/widgets/BoundButtonTest.cpp
  tests/widgets/ButtonTest.cpp
  tests/widgets/MessageManagerTest.cpp
  tests/widgets/OverlayWindowTest.cpp
  tests/widgets/TooltipRegistryTest.cpp)
# Bound, resizable and sliding tabbed groups.
list(APPEND UILIB_SOURCES
  src/widgets/ResizableTabbedGroup.cpp
  src/widgets/SlidingTabbedGroupControlled.cpp
  src/widgets/TabbedGroupTags.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_tabbed_groups")
list(APPEND UILIB_TEST_SOURCES tests/widgets/TabbedGroupVariantsTest.cpp)
# Combobox and status bar, each registering its tags.
list(APPEND UILIB_SOURCES
  src/widgets/Combobox.cpp
  src/widgets/StatusBar.cpp)
list(APPEND UILIB_LINK_LIBRARIES
  "-Wl,--undefined=brivant_ui_registration_widgets_combobox"
  "-Wl,--undefined=brivant_ui_registration_widgets_status_bar")
list(APPEND UILIB_TEST_SOURCES
  tests/widgets/ComboboxTest.cpp
  tests/widgets/StatusBarTest.cpp)
# File navigator.
list(APPEND UILIB_SOURCES src/widgets/FileNavigator.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_file_navigator")
list(APPEND UILIB_TEST_SOURCES tests/widgets/FileNavigatorTest.cpp)
# Slider with its painting, registering its tags.
list(APPEND UILIB_SOURCES
  src/widgets/Slider.cpp
  src/widgets/SliderPainting.cpp)
list(APPEND UILIB_LINK_LIBRARIES
  "-Wl,--undefined=brivant_ui_registration_widgets_slider")
list(APPEND UILIB_TEST_SOURCES
  tests/widgets/SliderTest.cpp)
# Bitmap keyboard.
list(APPEND UILIB_SOURCES src/widgets/Keyboard.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_keyboard")
list(APPEND UILIB_TEST_SOURCES tests/widgets/KeyboardTest.cpp)
# Double slider and click-and-drag selector, each registering its tags.
list(APPEND UILIB_SOURCES
  src/widgets/ClickAndDragSelector.cpp
  src/widgets/DoubleSlider.cpp)
list(APPEND UILIB_LINK_LIBRARIES
  "-Wl,--undefined=brivant_ui_registration_widgets_click_and_drag"
  "-Wl,--undefined=brivant_ui_registration_widgets_double_slider")
list(APPEND UILIB_TEST_SOURCES
  tests/widgets/ClickAndDragSelectorTest.cpp
  tests/widgets/DoubleSliderTest.cpp)
# Tooltip bubble and the tooltip managers' reactions, with the "text_tooltip" tag.
list(APPEND UILIB_SOURCES
  src/widgets/Tooltip.cpp
  src/widgets/TooltipManager.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_tooltip")
list(APPEND UILIB_TEST_SOURCES tests/widgets/TooltipTest.cpp)
# Zoomable viewport.
list(APPEND UILIB_SOURCES src/widgets/ZoomableComponent.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_widgets_zoomable")
list(APPEND UILIB_TEST_SOURCES tests/widgets/ZoomableComponentTest.cpp)
# Slider under a switching button.
list(APPEND UILIB_SOURCES src/widgets/SliderTogglable.cpp)
list(APPEND UILIB_TEST_SOURCES tests/widgets/SliderTogglableTest.cpp)
# Text box, log view, resizable corner, selectable list and soft keyboard, each registering its tags.
list(APPEND UILIB_SOURCES
  src/widgets/LoggerOutputView.cpp
  src/widgets/ResizableCornerComponent.cpp
  src/widgets/SCList.cpp
  src/widgets/SoftKeyboard.cpp
  src/widgets/TextBox.cpp)
list(APPEND UILIB_LINK_LIBRARIES
  "-Wl,--undefined=brivant_ui_registration_widgets_logger_output"
  "-Wl,--undefined=brivant_ui_registration_widgets_resizable_corner"
  "-Wl,--undefined=brivant_ui_registration_widgets_sclist"
  "-Wl,--undefined=brivant_ui_registration_widgets_soft_keyboard"
  "-Wl,--undefined=brivant_ui_registration_widgets_textbox")
list(APPEND UILIB_TEST_SOURCES
  tests/widgets/LoggerOutputViewTest.cpp
  tests/widgets/ResizableCornerTest.cpp
  tests/widgets/SCListTest.cpp
  tests/widgets/SoftKeyboardTest.cpp
  tests/widgets/TextBoxTest.cpp)
# Instrument panel controls and editors keep their own source lists beside this one.
foreach(widget_group panel-controls-1 panel-controls-2 editors-1 editors-2 editors-3)
  include(${CMAKE_CURRENT_LIST_DIR}/${widget_group}.cmake)
endforeach()
