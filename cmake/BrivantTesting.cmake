# brivant_add_test(<name> LABEL <label> [GUI] SOURCES ... LIBS ...)
# One test executable per library, discovered at test time so that GUI binaries list their
# tests under the same display as they run.
function(brivant_add_test name)
  cmake_parse_arguments(T "GUI" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE brivant_testmain ${T_LIBS} brivant_warnings)
  set(labels ${T_LABEL})
  if(T_GUI)
    list(APPEND labels gui)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  # The labels are set once the tests are discovered: a list value does not survive being passed
  # through the discovery's properties.
  # Tests that open windows run one at a time: several processes drawing on one X server at once
  # crash JUCE's snapshots now and then.
  set(serial FALSE)
  if(T_GUI)
    set(serial TRUE)
  endif()
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_script}
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\" RUN_SERIAL ${serial})\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
endfunction()
