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
    PROPERTIES LABELS "${labels}" TIMEOUT 300)
endfunction()
