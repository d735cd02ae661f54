# Sources of this group of browser widgets (appends to UILIB_SOURCES, UILIB_TEST_SOURCES, UILIB_LINK_LIBRARIES).
# Combo box of pack or type names.
list(APPEND UILIB_SOURCES src/PresetBrowser/BrowserCombobox.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_preset_browser_combobox")
list(APPEND UILIB_TEST_SOURCES src/PresetBrowser/tests/BrowserComboboxTests.cpp)
# The model of the preset info viewer: the selected presets' metadata, read and written back.
list(APPEND UILIB_SOURCES src/PresetBrowser/PresetInfoModel.cpp)
list(APPEND UILIB_TEST_SOURCES src/PresetBrowser/tests/PresetInfoModelTests.cpp)
# Drag and drop of presets.
list(APPEND UILIB_SOURCES src/PresetBrowser/PresetDataIdComponent.cpp)
list(APPEND UILIB_TEST_SOURCES src/PresetBrowser/tests/PresetDataIdComponentTests.cpp)
# Error message dialog of the preset toolbar.
list(APPEND UILIB_SOURCES src/PresetBrowser/ErrorMessageDialog.cpp)
list(APPEND UILIB_TEST_SOURCES src/PresetBrowser/tests/ErrorMessageDialogTests.cpp)
# Save-as form handing the identity to save to its owner.
list(APPEND UILIB_SOURCES src/PresetBrowser/PresetSavePopup.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_preset_browser_save_popup")
list(APPEND UILIB_TEST_SOURCES src/PresetBrowser/tests/PresetSavePopupTests.cpp)
# Drop zones loading a preset dragged from the result list onto a slot.
list(APPEND UILIB_SOURCES src/PresetBrowser/DropPresetComponent.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_preset_browser_drop_zone")
list(APPEND UILIB_TEST_SOURCES src/PresetBrowser/tests/DropPresetComponentTests.cpp)
# Preset info viewer beside the browser.
list(APPEND UILIB_SOURCES src/PresetBrowser/PresetInfoViewer.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_preset_browser_info_viewer")
list(APPEND UILIB_TEST_SOURCES src/PresetBrowser/tests/PresetInfoViewerTests.cpp)
# Preset toolbar: current preset, previous and next with a deferred load, saves.
list(APPEND UILIB_SOURCES src/PresetBrowser/BrowserToolbarPreset.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_preset_browser_toolbar")
list(APPEND UILIB_TEST_SOURCES src/PresetBrowser/tests/BrowserToolbarPresetTests.cpp)
