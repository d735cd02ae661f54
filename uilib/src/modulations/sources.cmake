# brivant_ui_behaviours (with Midi/learn/ and actions/): modulation matrices seen slot by slot, their
# grouping and the destination panel, registering their tags.
list(APPEND brivant_ui_behaviours_SOURCES
  src/modulations/ModulationsCache.cpp
  src/modulations/ModulationsDestPanel.cpp
  src/modulations/ModulationsTags.cpp
  src/modulations/MultiModulationsCache.cpp)
list(APPEND brivant_ui_behaviours_TESTS
  tests/modulations/ModulationsCacheTest.cpp
  tests/modulations/ModulationsDestPanelTest.cpp
  tests/modulations/MultiModulationsCacheTest.cpp)
