# brivant_ui_widgets: core widgets: buttons and bound buttons, windows, the message manager, tabbed
# groups, combo boxes, sliders, text boxes, lists, the zoomable viewport, the status bar, the file
# navigator, the colour selector and the log view.
list(APPEND brivant_ui_widgets_SOURCES
  src/widgets/core/BWindow.cpp
  src/widgets/core/Button.cpp
  src/widgets/core/ButtonControlled.cpp
  src/widgets/core/CircularButton.cpp
  src/widgets/core/ClickAndDragSelector.cpp
  src/widgets/core/ColorSelector.cpp
  src/widgets/core/Combobox.cpp
  src/widgets/core/CoreWidgetTags.cpp
  src/widgets/core/DebugToolbar.cpp
  src/widgets/core/DoubleSlider.cpp
  src/widgets/core/FileNavigator.cpp
  src/widgets/core/LoggerOutputView.cpp
  src/widgets/core/MessageManager.cpp
  src/widgets/core/ParameterBindingAttributes.cpp
  src/widgets/core/ResizableCornerComponent.cpp
  src/widgets/core/ResizableTabbedGroup.cpp
  src/widgets/core/SCList.cpp
  src/widgets/core/Slider.cpp
  src/widgets/core/SliderPainting.cpp
  src/widgets/core/SliderTogglable.cpp
  src/widgets/core/SlidingTabbedGroupControlled.cpp
  src/widgets/core/StatusBar.cpp
  src/widgets/core/TabbedGroup.cpp
  src/widgets/core/TabbedGroupTags.cpp
  src/widgets/core/TextBox.cpp
  src/widgets/core/WidgetsTags.cpp
  src/widgets/core/ZoomableComponent.cpp)
list(APPEND brivant_ui_widgets_HEADERS
  widgets/core/DiscreteItems.h)
list(APPEND brivant_ui_widgets_TESTS
  tests/widgets/core/AnimatorsTest.cpp
  tests/widgets/core/BoundButtonTest.cpp
  tests/widgets/core/ButtonTest.cpp
  tests/widgets/core/ClickAndDragSelectorTest.cpp
  tests/widgets/core/ComboboxTest.cpp
  tests/widgets/core/DoubleSliderTest.cpp
  tests/widgets/core/FileNavigatorTest.cpp
  tests/widgets/core/LoggerOutputViewTest.cpp
  tests/widgets/core/MessageManagerTest.cpp
  tests/widgets/core/OverlayWindowTest.cpp
  tests/widgets/core/ResizableCornerTest.cpp
  tests/widgets/core/SCListTest.cpp
  tests/widgets/core/SliderTest.cpp
  tests/widgets/core/SliderTogglableTest.cpp
  tests/widgets/core/StatusBarTest.cpp
  tests/widgets/core/TabbedGroupTest.cpp
  tests/widgets/core/TabbedGroupVariantsTest.cpp
  tests/widgets/core/TextBoxTest.cpp
  tests/widgets/core/ZoomableComponentTest.cpp)
