# brivant_ui_widgets: the widgets, a folder a role, each with its own sources list.
foreach(role core tooltips keyboards cables panelcontrols editors displays effects)
  include(${CMAKE_CURRENT_LIST_DIR}/${role}/sources.cmake)
endforeach()
