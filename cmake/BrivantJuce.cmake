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
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  # Audio files: WAV, AIFF and Ogg Vorbis (Debian's libvorbis); no FLAC, MP3 or CD.
  JUCE_USE_FLAC=0
  JUCE_USE_OGGVORBIS=1
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_LAME_AUDIO_FORMAT=0
  JUCE_USE_WINDOWS_MEDIA_FORMAT=0
  JUCE_USE_CDREADER=0
  JUCE_USE_CDBURNER=0
  # Nothing plays audio or hosts plug-ins: no audio device back-ends, no plug-in formats.
  JUCE_ALSA=0
  JUCE_JACK=0
  JUCE_BELA=0
  JUCE_PLUGINHOST_VST=0
  JUCE_PLUGINHOST_VST3=0
  JUCE_PLUGINHOST_AU=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_PLUGINHOST_ARA=0)

# The targets of Debian's JUCE (juce_core, ...), defined by find_package(JUCE): third-party, not the
# project's libraries.
get_property(BRIVANT_JUCE_TARGETS DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
list(REMOVE_ITEM BRIVANT_JUCE_TARGETS brivant_warnings)
set_property(GLOBAL APPEND PROPERTY BRIVANT_THIRD_PARTY_TARGETS ${BRIVANT_JUCE_TARGETS})
# Debian's JUCE carries no codec sources: the Ogg Vorbis reader and writer use Debian's libraries.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BRIVANT_VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
# The system image libraries that juce_graphics is built against.
set(BRIVANT_JUCE_IMAGE_LIBRARIES)
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
  set(BRIVANT_JUCE_IMAGE_LIBRARIES juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()

# juce_audio_utils (audio thumbnails) brings juce_audio_processors and juce_audio_devices with it.
brivant_library(brivant_juce STATIC NO_WARNINGS
  MAY_USE
  PRIVATE
    juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
    juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_opengl
    juce::juce_audio_formats juce::juce_audio_utils
  PUBLIC
    juce::juce_recommended_config_flags ${BRIVANT_JUCE_IMAGE_LIBRARIES} PkgConfig::BRIVANT_VORBIS JUCE)
target_compile_definitions(brivant_juce PUBLIC ${BRIVANT_JUCE_DEFINITIONS})
target_include_directories(brivant_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:brivant_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(brivant_juce INTERFACE
  $<TARGET_PROPERTY:brivant_juce,COMPILE_DEFINITIONS>)
set_target_properties(brivant_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
