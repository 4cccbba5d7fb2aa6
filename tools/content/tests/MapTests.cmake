# Tests of the first map's and the time demo's writers: the writers' sources
# with the engine's test support, linked like the content tool.
file(GLOB content_map_test_srcs CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_LIST_DIR}/Map*.cpp" "${CMAKE_CURRENT_LIST_DIR}/Demo*.cpp")
file(GLOB content_map_writer_srcs CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_LIST_DIR}/../Map*.cpp" "${CMAKE_CURRENT_LIST_DIR}/../Demo*.cpp")
if(content_map_test_srcs)
  add_executable(content_map_tests ${content_map_test_srcs} ${content_map_writer_srcs}
    "${PROJECT_SOURCE_DIR}/Engine/tests/EngineTestSupport.cpp")
  get_property(content_map_test_libraries GLOBAL PROPERTY GH_PROJECT_LIBRARIES)
  gh_link_project_libraries(content_map_tests ${content_map_test_libraries})
  target_link_libraries(content_map_tests PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(content_map_tests PRIVATE "${CMAKE_CURRENT_LIST_DIR}/.." "${CMAKE_CURRENT_LIST_DIR}"
    "${PROJECT_SOURCE_DIR}/Engine/tests" "${PROJECT_SOURCE_DIR}/core/tests")
  target_compile_definitions(content_map_tests PRIVATE GH_CONTENT_SOURCE_DIR="${PROJECT_SOURCE_DIR}/content")
  gtest_discover_tests(content_map_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS content)
endif()
