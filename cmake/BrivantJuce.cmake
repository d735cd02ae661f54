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

add_library(brivant_juce STATIC)
# juce_audio_utils (audio thumbnails) brings juce_audio_processors and juce_audio_devices with it.
target_link_libraries(brivant_juce
  PRIVATE
    juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
    juce::juce_gui_basics juce::juce_gui_extra juce::juce_audio_basics juce::juce_opengl
    juce::juce_audio_formats juce::juce_audio_utils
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
# Debian's JUCE carries no codec sources: the Ogg Vorbis reader and writer use Debian's libraries.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BRIVANT_VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)
target_link_libraries(brivant_juce PUBLIC PkgConfig::BRIVANT_VORBIS)
brivant_uses(brivant_juce PUBLIC JUCE)
