# The preset store: records, instrument table, text archives and preset files; the manager with its
# parameter link, multi presets with slots and groups, and preset bundles.
list(APPEND UILIB_SOURCES
  src/Preset/BasicPresetManager.cpp
  src/Preset/BasicPresetParamWrapper.cpp
  src/Preset/InstrumentTable.cpp
  src/Preset/IPresetManager.cpp
  src/Preset/IPresetManagerMessageListener.cpp
  src/Preset/IPresetManagerSlots.cpp
  src/Preset/IPresetParamWrapper.cpp
  src/Preset/PresetArchive.cpp
  src/Preset/PresetBundles.cpp
  src/Preset/PresetData.cpp
  src/Preset/PresetFiles.cpp
  src/Preset/PresetFolderMigration.cpp
  src/Preset/PresetLoaderComponent.cpp
  src/Preset/PresetLoaderTags.cpp
  src/Preset/PresetMultiLoaderComponent.cpp
  src/Preset/PresetPopupMenu.cpp
  src/Preset/PresetSlots.cpp)
list(APPEND UILIB_TEST_SOURCES
  src/Preset/tests/PresetRecordTests.cpp
  src/Preset/tests/PresetArchiveTests.cpp
  src/Preset/tests/PresetFilesTests.cpp
  src/Preset/tests/PresetManagerTests.cpp
  src/Preset/tests/PresetSlotsTests.cpp
  src/Preset/tests/PresetBundlesTests.cpp
  src/Preset/tests/PresetPopupMenuTests.cpp
  src/Preset/tests/PresetLoaderComponentTests.cpp
  src/Preset/tests/PresetMultiLoaderComponentTests.cpp)
# Bundles are zip archives; the zip library comes along when its component was not chosen.
if(NOT TARGET brivant_ziptool)
  add_subdirectory(${PROJECT_SOURCE_DIR}/conversion/ziptool ${PROJECT_BINARY_DIR}/conversion/ziptool)
endif()
list(APPEND UILIB_LINK_LIBRARIES brivant_ziptool)
# Keeps the object that registers the preset loader tags when the static library is linked.
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_preset_loaders")
