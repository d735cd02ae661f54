# Sources of this group of browser widgets (appends to UILIB_SOURCES, UILIB_TEST_SOURCES, UILIB_LINK_LIBRARIES).
# The grid item with its inline rename editor, and the filter grids' description tags.
list(APPEND UILIB_SOURCES
  src/PresetBrowser/EditableButton.cpp
  src/PresetBrowser/FilterGridTags.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_preset_browser_filter_grids")
list(APPEND UILIB_TEST_SOURCES
  src/PresetBrowser/tests/EditableButtonTests.cpp
  src/PresetBrowser/tests/FilterGridTests.cpp)
# The result list with its header and footer, and their description tags.
list(APPEND UILIB_SOURCES
  src/PresetBrowser/PresetBrowserResultList.cpp
  src/PresetBrowser/ResultListTags.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_preset_browser_result_list")
list(APPEND UILIB_TEST_SOURCES src/PresetBrowser/tests/ResultListTests.cpp)
# The search text box with its delayed signal and its tag.
list(APPEND UILIB_SOURCES src/PresetBrowser/SmartSearchBar.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_preset_browser_search_bar")
list(APPEND UILIB_TEST_SOURCES src/PresetBrowser/tests/SearchBarTests.cpp)
# The preset browser panel with its tag.
list(APPEND UILIB_SOURCES src/PresetBrowser/PresetBrowser.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_preset_browser_panel")
list(APPEND UILIB_TEST_SOURCES src/PresetBrowser/tests/PresetBrowserPanelTests.cpp)
# The playlists grid with its tag.
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_preset_browser_playlists")
