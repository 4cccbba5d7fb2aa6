# Included by CTest after a test executable's discovered tests are defined:
# gives each test the layer label of its suite (_gh_layer_<Suite>, written at
# configure time) by reading the test names from the discovery file.
if(NOT EXISTS "${_gh_discovered}")
  return()
endif()
file(STRINGS "${_gh_discovered}" _gh_adds REGEX "^add_test")
foreach(_gh_line IN LISTS _gh_adds)
  if(_gh_line MATCHES "^add_test\\( ?\\[=\\[([^]]+)\\]=\\]")
    set(_gh_test "${CMAKE_MATCH_1}")
    # Instantiated suites read "Prefix/Suite.Name/Param".
    string(REGEX REPLACE "^[^/.]*/" "" _gh_suite "${_gh_test}")
    string(REGEX REPLACE "[./].*" "" _gh_suite "${_gh_suite}")
    if(DEFINED _gh_layer_${_gh_suite})
      # The layer label is "<library>.<layer>"; the library label stays beside it.
      string(REGEX REPLACE "[.].*" "" _gh_lib "${_gh_layer_${_gh_suite}}")
      set_tests_properties("${_gh_test}" PROPERTIES LABELS "${_gh_lib};${_gh_layer_${_gh_suite}}")
    endif()
  endif()
endforeach()
