# Included by CTest for each test executable: lists the executable's suites
# and runs each suite in a process of its own. A process per suite rather than
# per test keeps the start-up of a sanitized executable from outweighing the
# tests themselves, while a suite still fails on its own with its output.
# Set by the including file: _gh_exe, _gh_dir, _gh_lib, _gh_env and the
# _gh_layer_<Suite> labels written at configure time.
if(NOT EXISTS "${_gh_exe}")
  # An executable that was not built fails as one test, so nothing passes by
  # being absent.
  add_test("${_gh_lib}_tests.NotBuilt" "${_gh_exe}")
  return()
endif()
execute_process(COMMAND "${_gh_exe}" --gtest_list_tests
  WORKING_DIRECTORY "${_gh_dir}" OUTPUT_VARIABLE _gh_out ERROR_VARIABLE _gh_err
  RESULT_VARIABLE _gh_rc TIMEOUT 120)
if(NOT _gh_rc EQUAL 0)
  # A listing that fails runs the whole executable as one test, which shows why.
  add_test("${_gh_lib}_tests.Listing" "${_gh_exe}")
  set_tests_properties("${_gh_lib}_tests.Listing" PROPERTIES WORKING_DIRECTORY "${_gh_dir}"
    LABELS "${_gh_lib}")
  return()
endif()
string(REPLACE ";" "\\;" _gh_out "${_gh_out}")
string(REPLACE "\n" ";" _gh_lines "${_gh_out}")
foreach(_gh_line IN LISTS _gh_lines)
  # Suite lines start at the margin and end in a dot, parameterised ones with
  # a comment after it; test lines are indented.
  if(NOT _gh_line MATCHES "^([^ #]+)\\.( .*)?$")
    continue()
  endif()
  set(_gh_suite "${CMAKE_MATCH_1}")
  add_test("${_gh_suite}" "${_gh_exe}" "--gtest_filter=${_gh_suite}.*" --gtest_also_run_disabled_tests)
  # Instantiated suites read "Prefix/Suite", typed ones "Suite/N".
  string(REGEX REPLACE "^[^/]*/" "" _gh_bare "${_gh_suite}")
  string(REGEX REPLACE "/.*" "" _gh_bare "${_gh_bare}")
  set(_gh_labels "${_gh_lib}")
  if(DEFINED _gh_layer_${_gh_bare})
    list(APPEND _gh_labels "${_gh_layer_${_gh_bare}}")
  endif()
  set_tests_properties("${_gh_suite}" PROPERTIES WORKING_DIRECTORY "${_gh_dir}" TIMEOUT 900
    LABELS "${_gh_labels}")
  if(_gh_env)
    set_tests_properties("${_gh_suite}" PROPERTIES ENVIRONMENT "${_gh_env}")
  endif()
  if(DEFINED _gh_lock_${_gh_bare})
    set_tests_properties("${_gh_suite}" PROPERTIES RESOURCE_LOCK "${_gh_lock_${_gh_bare}}")
  endif()
endforeach()
