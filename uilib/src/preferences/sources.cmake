# The preferences bound to parameters by a description's "preferences" element.
list(APPEND UILIB_SOURCES src/preferences/PreferencesManager.cpp)
list(APPEND UILIB_LINK_LIBRARIES -Wl,--undefined=brivant_ui_registration_preferences)
list(APPEND UILIB_TEST_SOURCES tests/preferences/PreferencesManagerTest.cpp)
