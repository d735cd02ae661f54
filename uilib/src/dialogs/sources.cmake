# brivant_ui_dialogs (with preferences/): the described dialog and the OK/Cancel dialog, with their tags.
list(APPEND brivant_ui_dialogs_SOURCES
  src/dialogs/BrivantDialog.cpp
  src/dialogs/DialogRegistration.cpp
  src/dialogs/OkCancelDialog.cpp)
list(APPEND brivant_ui_dialogs_TESTS
  tests/dialogs/DialogTest.cpp)
