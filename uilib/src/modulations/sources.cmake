# Modulation matrices seen slot by slot, their grouping and the destination panel, registering their tags.
list(APPEND UILIB_SOURCES
  src/modulations/ModulationsCache.cpp
  src/modulations/ModulationsDestPanel.cpp
  src/modulations/ModulationsTags.cpp
  src/modulations/MultiModulationsCache.cpp)
list(APPEND UILIB_LINK_LIBRARIES "-Wl,--undefined=brivant_ui_registration_modulations")
list(APPEND UILIB_TEST_SOURCES
  tests/modulations/ModulationsCacheTest.cpp
  tests/modulations/ModulationsDestPanelTest.cpp
  tests/modulations/MultiModulationsCacheTest.cpp)
