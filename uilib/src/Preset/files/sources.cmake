# brivant_presetfiles: the preset files (records and the instrument table, text archives, the presets
# root with its folders, slot naming, the folder migration, bundles); the converters link these without
# the UI.
list(APPEND brivant_presetfiles_SOURCES
  src/Preset/files/FreeNameSearch.cpp
  src/Preset/files/InstrumentTable.cpp
  src/Preset/files/PresetArchive.cpp
  src/Preset/files/PresetBundles.cpp
  src/Preset/files/PresetData.cpp
  src/Preset/files/PresetFiles.cpp
  src/Preset/files/PresetFolderMigration.cpp
  src/Preset/files/PresetSlots.cpp
  src/Preset/files/ReplacementFile.cpp
  src/Preset/files/RunMark.cpp)
list(APPEND brivant_presetfiles_TESTS
  tests/Preset/files/FreeNameSearchTests.cpp
  tests/Preset/files/PresetArchiveTests.cpp
  tests/Preset/files/PresetFilesTests.cpp)
