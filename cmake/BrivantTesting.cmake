# brivant_belongs_to_tests_of(<target> <library>): <target> is a program of <library>'s tests, which
# reads the library's private headers (its src/).
function(brivant_belongs_to_tests_of target library)
  set_property(TARGET ${target} PROPERTY BRIVANT_TEST_LIBRARY ${library})
  get_target_property(folder ${library} BRIVANT_FOLDER)
  if(folder AND IS_DIRECTORY "${folder}/src")
    target_include_directories(${target} PRIVATE "${folder}/src")
  endif()
endfunction()

# brivant_add_child(<name> OF <library> SOURCES ... [LIBS ...]): a program that a library's tests start
# (a child cut short, another user, the library's program under test), linked like the library's
# tests (LIBS, then the library) and reading its private headers as they do.
function(brivant_add_child name)
  cmake_parse_arguments(C "" "OF" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${C_SOURCES})
  target_link_libraries(${name} PRIVATE ${C_LIBS} ${C_OF} brivant_warnings)
  brivant_belongs_to_tests_of(${name} ${C_OF})
endfunction()

# brivant_add_test(<name> [OF <library>] LABEL <label> [GUI] SOURCES ... LIBS ...
#                  [PROCESSORS <count> [<count> <test name regex>]...] [LOCK <resource> <test name regex>])
# One test executable per library, its tests discovered at test time. OF: the library it tests, which
# it links after LIBS (so that test support standing on that library links it once: a library linked
# whole must not come twice); the test sees that library's private headers too (its src/). A GUI
# executable lists and runs each of its tests on an X server of the test's own
# (testing/guitest/tools/run-on-own-display.sh), so that tests that open windows run side by side.
# PROCESSORS says how many of the machine's processors a test keeps busy (ctest's PROCESSORS), so
# that `ctest -j N` runs no more at once than N processors carry: the first count for every test of
# the executable (2 for a GUI executable, the test and its X server, when none is given), each
# further count for the tests whose names match the regex after it (the last match wins).
# LOCK keeps the tests whose names match from running at the same time as any other test holding
# the same resource.
function(brivant_add_test name)
  cmake_parse_arguments(T "GUI" "LABEL;OF" "SOURCES;LIBS;LOCK;PROCESSORS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE brivant_testmain ${T_LIBS} ${T_OF} brivant_warnings)
  if(T_OF)
    brivant_belongs_to_tests_of(${name} ${T_OF})
  endif()
  set(labels ${T_LABEL})
  if(T_GUI)
    list(APPEND labels gui)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/testing/guitest/tools/run-on-own-display.sh)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
  # The labels are set once the tests are discovered: a list value does not survive being passed
  # through the discovery's properties.
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  set(processors 1)
  if(T_GUI)
    set(processors 2)
  endif()
  set(more_processors "")
  if(T_PROCESSORS)
    list(POP_FRONT T_PROCESSORS processors)
    while(T_PROCESSORS)
      list(POP_FRONT T_PROCESSORS count pattern)
      string(APPEND more_processors
             "  if(test MATCHES \"${pattern}\")\n    set_tests_properties(\"\${test}\" PROPERTIES PROCESSORS ${count})\n  endif()\n")
    endwhile()
  endif()
  set(lock "")
  if(T_LOCK)
    list(GET T_LOCK 0 resource)
    list(GET T_LOCK 1 pattern)
    set(lock "  if(test MATCHES \"${pattern}\")\n    set_tests_properties(\"\${test}\" PROPERTIES RESOURCE_LOCK ${resource})\n  endif()\n")
  endif()
  file(WRITE ${labels_script}
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\" PROCESSORS ${processors})\n"
    "${more_processors}"
    "${lock}"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
endfunction()
