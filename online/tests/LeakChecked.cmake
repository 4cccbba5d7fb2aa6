# Included by CTest after the discovered online tests are defined: the library
# holds no objects at exit, so every test runs with leak detection on.
if(NOT EXISTS "${_online_discovered}")
  return()
endif()
file(STRINGS "${_online_discovered}" _online_adds REGEX "^add_test")
foreach(_online_line IN LISTS _online_adds)
  if(_online_line MATCHES "^add_test\\( ?\\[=\\[([^]]+)\\]=\\]")
    set_tests_properties("${CMAKE_MATCH_1}" PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0")
  endif()
endforeach()
