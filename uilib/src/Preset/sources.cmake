# Preset files: records and the instrument table, text archives, the presets root with its folders,
# slot naming, the folder migration and bundles. The converters link these without the UI.
list(APPEND brivant_presetfiles_SOURCES
  src/Preset/InstrumentTable.cpp
  src/Preset/PresetArchive.cpp
  src/Preset/PresetBundles.cpp
  src/Preset/PresetData.cpp
  src/Preset/PresetFiles.cpp
  src/Preset/PresetFolderMigration.cpp
  src/Preset/PresetSlots.cpp
  src/Preset/ReplacementFile.cpp)
list(APPEND brivant_presetfiles_TESTS
  tests/Preset/PresetArchiveTests.cpp
  tests/Preset/PresetFilesTests.cpp)
# The preset store: the manager with its parameter link, slots and groups, import and export, the
# preset menu and loader components with their tags. The manager owns the catalogue's controller.
list(APPEND brivant_ui_presets_SOURCES
  src/Preset/BasicPresetManager.cpp
  src/Preset/BasicPresetParamWrapper.cpp
  src/Preset/IPresetManager.cpp
  src/Preset/IPresetManagerBundles.cpp
  src/Preset/IPresetManagerMessageListener.cpp
  src/Preset/IPresetManagerSlots.cpp
  src/Preset/IPresetParamWrapper.cpp
  src/Preset/PresetLoaderComponent.cpp
  src/Preset/PresetLoaderTags.cpp
  src/Preset/PresetMultiLoaderComponent.cpp
  src/Preset/PresetPopupMenu.cpp)
list(APPEND brivant_ui_presets_TESTS
  tests/Preset/PresetBundlesTests.cpp
  tests/Preset/PresetLoaderComponentTests.cpp
  tests/Preset/PresetManagerTests.cpp
  tests/Preset/PresetMultiLoaderComponentTests.cpp
  tests/Preset/PresetPopupMenuTests.cpp
  tests/Preset/PresetRecordTests.cpp
  tests/Preset/PresetSlotsTests.cpp)
