# brivant_ui_presets (with PresetBrowser/): the preset store's manager with its parameter link, slots and
# groups, import and export, the preset menu and loader components with their tags; the manager owns the
# catalogue's controller.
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
