# Core widgets: buttons and tabbed groups.
list(APPEND UILIB_SOURCES src/widgets/Button.cpp src/widgets/TabbedGroup.cpp)
