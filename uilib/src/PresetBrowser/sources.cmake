# The preset catalogue: the SQLite layer (library loaded at run time), the schema and model, the
# controller with its records, queries, lookups, playlists and rebuild, and the filter grids' data.
list(APPEND UILIB_SOURCES
  src/PresetBrowser/SqliteLibrary.cpp
  src/PresetBrowser/Database.cpp
  src/PresetBrowser/PresetDatabaseModel.cpp
  src/PresetBrowser/PresetBrowserController.cpp
  src/PresetBrowser/PresetBrowserControllerRecords.cpp
  src/PresetBrowser/PresetBrowserControllerQueries.cpp
  src/PresetBrowser/PresetBrowserControllerLookups.cpp
  src/PresetBrowser/PresetBrowserControllerPlaylists.cpp
  src/PresetBrowser/PresetBrowserControllerNavigation.cpp
  src/PresetBrowser/SmartFilledComponent.cpp
  src/PresetBrowser/PlaylistComponent.cpp)
list(APPEND UILIB_TEST_SOURCES
  src/PresetBrowser/tests/PresetBrowserControllerTests.cpp
  src/PresetBrowser/tests/DatabaseTests.cpp
  src/PresetBrowser/tests/CatalogueTests.cpp
  src/PresetBrowser/tests/QueryTests.cpp
  src/PresetBrowser/tests/RebuildTests.cpp
  src/PresetBrowser/tests/PlaylistPanelTests.cpp)
list(APPEND UILIB_LINK_LIBRARIES ${CMAKE_DL_LIBS})
# The browser's widgets keep their own source lists beside this one.
foreach(browser_group browser-1 browser-2)
  include(${CMAKE_CURRENT_LIST_DIR}/${browser_group}.cmake)
endforeach()
