# The library's modal dialogs and their description tags.
list(APPEND UILIB_SOURCES src/dialogs/BrivantDialog.cpp src/dialogs/OkCancelDialog.cpp src/dialogs/DialogRegistration.cpp)
list(APPEND UILIB_LINK_LIBRARIES -Wl,--undefined=brivant_ui_registration_dialogs)
list(APPEND UILIB_TEST_SOURCES tests/dialogs/DialogTest.cpp)
