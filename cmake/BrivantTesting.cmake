# brivant_add_test(<name> LABEL <label> [GUI] SOURCES ... LIBS ... [LOCK <resource> <test name regex>])
# One test executable per library, its tests discovered at test time. A GUI executable lists and
# runs each of its tests on an X server of the test's own (testing/scripts/run-on-own-display.sh),
# so that tests that open windows run side by side. LOCK keeps the tests whose names match from
# running at the same time as any other test holding the same resource.
function(brivant_add_test name)
  cmake_parse_arguments(T "GUI" "LABEL" "SOURCES;LIBS;LOCK" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE brivant_testmain ${T_LIBS} brivant_warnings)
  set(labels ${T_LABEL})
  if(T_GUI)
    list(APPEND labels gui)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/testing/scripts/run-on-own-display.sh)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  # The labels are set once the tests are discovered: a list value does not survive being passed
  # through the discovery's properties.
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  set(lock "")
  if(T_LOCK)
    list(GET T_LOCK 0 resource)
    list(GET T_LOCK 1 pattern)
    set(lock "  if(test MATCHES \"${pattern}\")\n    set_tests_properties(\"\${test}\" PROPERTIES RESOURCE_LOCK ${resource})\n  endif()\n")
  endif()
  file(WRITE ${labels_script}
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\")\n"
    "${lock}"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
endfunction()
