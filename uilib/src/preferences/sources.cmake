# brivant_ui_dialogs (with dialogs/): the preferences panel and its tag.
list(APPEND brivant_ui_dialogs_SOURCES
  src/preferences/PreferencesManager.cpp)
list(APPEND brivant_ui_dialogs_TESTS
  tests/preferences/PreferencesManagerTest.cpp)
