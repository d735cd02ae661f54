# The JUCE modules compiled once into one static library that every program and test links.
set(BRIVANT_JUCE_DEFINITIONS
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_USE_XRANDR=1
  JUCE_USE_XINERAMA=1
  JUCE_USE_XCURSOR=1
  JUCE_USE_XSHM=1
  JUCE_STRICT_REFCOUNTEDPOINTER=1)

add_library(brivant_juce STATIC)
target_link_libraries(brivant_juce
  PRIVATE
    juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
    juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_opengl
  PUBLIC
    juce::juce_recommended_config_flags)
target_compile_definitions(brivant_juce PUBLIC ${BRIVANT_JUCE_DEFINITIONS})
target_include_directories(brivant_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:brivant_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(brivant_juce INTERFACE
  $<TARGET_PROPERTY:brivant_juce,COMPILE_DEFINITIONS>)
set_target_properties(brivant_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
# The system image libraries that juce_graphics is built against.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
  target_link_libraries(brivant_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
