# The preset store: records, instrument table, text archives and preset files.
list(APPEND UILIB_SOURCES
  src/Preset/InstrumentTable.cpp
  src/Preset/IPresetManager.cpp
  src/Preset/PresetArchive.cpp
  src/Preset/PresetData.cpp
  src/Preset/PresetFiles.cpp
  src/Preset/PresetFolderMigration.cpp)
list(APPEND UILIB_TEST_SOURCES
  src/Preset/tests/PresetRecordTests.cpp
  src/Preset/tests/PresetArchiveTests.cpp
  src/Preset/tests/PresetFilesTests.cpp)
