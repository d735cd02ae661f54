# Every library's headers are reached through an include root of its own, <build>/include/<library>:
# a folder of links to the library's headers, at the paths they are included by. A target that
# links a library sees that library's root as well; a header of a library it does not link is not
# in any of its roots, so the compiler refuses the include whatever its form. What a compiler cannot
# refuse (a relative include, a folder added by hand) shows in what it opened, which
# scripts/check-library-graph.py reads, taking each header's library from these roots (docs/libraries.md).
#
# brivant_include_root(<target> BASE <folder> [ALL [EXCLUDE <folder>...]] [HEADERS <header>...])
#   Links headers of <target> into its root at their paths below BASE (relative to the calling
#   folder, like the other paths). With ALL: every header below BASE except those of test folders
#   and of the EXCLUDE folders (below BASE). Otherwise: the header beside each of the target's
#   sources (Foo.h beside Foo.cpp) that lies below BASE, and the HEADERS (paths below BASE: headers
#   without a source of their own). A target whose headers lie below several folders is given one
#   call per folder.
function(brivant_include_root target)
  cmake_parse_arguments(R "ALL" "BASE" "EXCLUDE;HEADERS" ${ARGN})
  get_filename_component(base "${R_BASE}" ABSOLUTE)
  set(root "${PROJECT_BINARY_DIR}/include/${target}")

  set(headers)
  if(R_ALL)
    file(GLOB_RECURSE found LIST_DIRECTORIES false "${base}/*.h" "${base}/*.hpp")
    foreach(header IN LISTS found)
      file(RELATIVE_PATH relative "${base}" "${header}")
      set(excluded FALSE)
      if("/${relative}" MATCHES "/tests/")
        set(excluded TRUE)
      endif()
      foreach(folder IN LISTS R_EXCLUDE)
        if(relative MATCHES "^${folder}/")
          set(excluded TRUE)
        endif()
      endforeach()
      if(NOT excluded)
        list(APPEND headers "${header}")
      endif()
    endforeach()
  else()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${source_dir}")
      string(REGEX REPLACE "\\.(cpp|cc|c)$" ".h" header "${source}")
      file(RELATIVE_PATH relative "${base}" "${header}")
      if(NOT header STREQUAL source AND EXISTS "${header}" AND NOT relative MATCHES "^\\.\\./")
        list(APPEND headers "${header}")
      endif()
    endforeach()
  endif()
  foreach(header IN LISTS R_HEADERS)
    get_filename_component(header "${header}" ABSOLUTE BASE_DIR "${base}")
    if(NOT EXISTS "${header}")
      message(FATAL_ERROR "brivant_include_root(${target}): no header ${header}")
    endif()
    list(APPEND headers "${header}")
  endforeach()

  # The root is made afresh at each configure, so that a header that left the library is gone.
  get_property(made GLOBAL PROPERTY BRIVANT_INCLUDE_ROOT_MADE_${target})
  if(NOT made)
    file(REMOVE_RECURSE "${root}")
    file(MAKE_DIRECTORY "${root}")
    set_property(GLOBAL PROPERTY BRIVANT_INCLUDE_ROOT_MADE_${target} TRUE)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      target_include_directories(${target} INTERFACE "${root}")
    else()
      target_include_directories(${target} PUBLIC "${root}")
    endif()
  endif()
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH relative "${base}" "${header}")
    get_filename_component(folder "${root}/${relative}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(CREATE_LINK "${header}" "${root}/${relative}" SYMBOLIC)
  endforeach()
endfunction()
