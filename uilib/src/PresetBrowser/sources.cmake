# brivant_ui_presets (with Preset/): the preset catalogue and the preset browser.
# The preset catalogue: the SQLite layer (library loaded at run time), the schema and model, the
# controller and the parts it hands the work to: the rebuild, the records, the result list's queries
# over the registered grids, the look-ups, the playlists and their file; the controller's navigation.
list(APPEND brivant_ui_presets_SOURCES
  src/PresetBrowser/SqliteLibrary.cpp
  src/PresetBrowser/Database.cpp
  src/PresetBrowser/PresetDatabaseModel.cpp
  src/PresetBrowser/PresetBrowserController.cpp
  src/PresetBrowser/CatalogueRebuild.cpp
  src/PresetBrowser/ProcessIdentity.cpp
  src/PresetBrowser/CatalogueRecords.cpp
  src/PresetBrowser/CatalogueQueries.cpp
  src/PresetBrowser/BrowserRegistrations.cpp
  src/PresetBrowser/CatalogueLookups.cpp
  src/PresetBrowser/PlaylistFile.cpp
  src/PresetBrowser/CataloguePlaylists.cpp
  src/PresetBrowser/PresetBrowserControllerNavigation.cpp)
list(APPEND brivant_ui_presets_HEADERS
  PresetBrowser/SqlCondition.h)
list(APPEND brivant_ui_presets_TESTS
  tests/PresetBrowser/PresetBrowserControllerTests.cpp
  tests/PresetBrowser/DatabaseTests.cpp
  tests/PresetBrowser/CatalogueTests.cpp
  tests/PresetBrowser/QueryTests.cpp
  tests/PresetBrowser/QueryFormsTests.cpp
  tests/PresetBrowser/RebuildTests.cpp
  tests/PresetBrowser/CatalogueEdgeTests.cpp
  tests/PresetBrowser/SharedPlaylistTests.cpp
  tests/PresetBrowser/PlaylistReadingTests.cpp
  tests/PresetBrowser/ProcessIdentityTests.cpp)
# The preset browser: filter grids, the playlist panel, the result list with its header and footer, the
# search box, the browser panel, the browser combo box, the preset information viewer and its model, the
# save popup, drop zones, the preset toolbar, with their tags.
list(APPEND brivant_ui_presets_SOURCES
  src/PresetBrowser/SmartFilledComponent.cpp
  src/PresetBrowser/FilterGridTags.cpp
  src/PresetBrowser/EditableButton.cpp
  src/PresetBrowser/PlaylistComponent.cpp
  src/PresetBrowser/PresetBrowserResultList.cpp
  src/PresetBrowser/ResultListTags.cpp
  src/PresetBrowser/SmartSearchBar.cpp
  src/PresetBrowser/PresetBrowser.cpp
  src/PresetBrowser/BrowserCombobox.cpp
  src/PresetBrowser/PresetInfoModel.cpp
  src/PresetBrowser/PresetDataIdComponent.cpp
  src/PresetBrowser/ErrorMessageDialog.cpp
  src/PresetBrowser/PresetSavePopup.cpp
  src/PresetBrowser/DropPresetComponent.cpp
  src/PresetBrowser/PresetInfoViewer.cpp
  src/PresetBrowser/BrowserToolbarPreset.cpp)
list(APPEND brivant_ui_presets_TESTS
  tests/PresetBrowser/FilterGridTests.cpp
  tests/PresetBrowser/EditableButtonTests.cpp
  tests/PresetBrowser/PlaylistPanelTests.cpp
  tests/PresetBrowser/PlaylistPanelGuiTests.cpp
  tests/PresetBrowser/ResultListTests.cpp
  tests/PresetBrowser/SearchBarTests.cpp
  tests/PresetBrowser/PresetBrowserPanelTests.cpp
  tests/PresetBrowser/BrowserComboboxTests.cpp
  tests/PresetBrowser/PresetInfoModelTests.cpp
  tests/PresetBrowser/PresetDataIdComponentTests.cpp
  tests/PresetBrowser/ErrorMessageDialogTests.cpp
  tests/PresetBrowser/PresetSavePopupTests.cpp
  tests/PresetBrowser/DropPresetComponentTests.cpp
  tests/PresetBrowser/PresetInfoViewerTests.cpp
  tests/PresetBrowser/BrowserToolbarPresetTests.cpp)
