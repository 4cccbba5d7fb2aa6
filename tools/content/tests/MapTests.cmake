# Tests of the first map's and the time demo's writers: the writers' sources
# with the engine's test support, linked like the content tool.
file(GLOB content_map_test_srcs CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_LIST_DIR}/Map*.cpp" "${CMAKE_CURRENT_LIST_DIR}/Demo*.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/VideoWriterTest.cpp")
get_property(content_map_writer_objects GLOBAL PROPERTY GH_CONTENT_WRITER_OBJECTS)
if(content_map_test_srcs)
  add_executable(content_map_tests ${content_map_test_srcs} ${content_map_writer_objects}
    "${PROJECT_SOURCE_DIR}/Engine/tests/EngineTestSupport.cpp")
  get_property(content_map_test_libraries GLOBAL PROPERTY GH_PROJECT_LIBRARIES)
  gh_link_project_libraries(content_map_tests ${content_map_test_libraries})
  target_link_libraries(content_map_tests PRIVATE GTest::gtest GTest::gmock GTest::gtest_main PkgConfig::GH_CONTENT_VORBISENC)
  target_include_directories(content_map_tests PRIVATE "${CMAKE_CURRENT_LIST_DIR}/.." "${CMAKE_CURRENT_LIST_DIR}"
    "${PROJECT_SOURCE_DIR}/Engine/tests" "${PROJECT_SOURCE_DIR}/core/tests" "${PROJECT_SOURCE_DIR}/platform/sdl/tests")
  target_compile_definitions(content_map_tests PRIVATE GH_CONTENT_SOURCE_DIR="${PROJECT_SOURCE_DIR}/content")
  # The start view is drawn on the GL device and compared with a picture kept beside the tests.
  find_package(PNG REQUIRED)
  target_link_libraries(content_map_tests PRIVATE PNG::PNG)
  target_include_directories(content_map_tests PRIVATE "${PROJECT_SOURCE_DIR}/d3d/tests" "${PROJECT_SOURCE_DIR}/platform/d3d9/tests")
  target_compile_definitions(content_map_tests PRIVATE GH_TEST_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")
  gtest_discover_tests(content_map_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS content)
endif()

# The game's script package read back from the assembled tree, in a program of
# its own: the classes it is made of must come from the loader, never from
# this program having built them first.
add_executable(content_package_tests "${CMAKE_CURRENT_LIST_DIR}/GamePackageLoadTest.cpp"
  "${PROJECT_SOURCE_DIR}/Engine/tests/EngineTestSupport.cpp")
get_property(content_package_test_libraries GLOBAL PROPERTY GH_PROJECT_LIBRARIES)
gh_link_project_libraries(content_package_tests ${content_package_test_libraries})
target_link_libraries(content_package_tests PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
target_include_directories(content_package_tests PRIVATE "${PROJECT_SOURCE_DIR}/Engine/tests" "${PROJECT_SOURCE_DIR}/core/tests"
  "${CMAKE_CURRENT_LIST_DIR}")
target_compile_definitions(content_package_tests PRIVATE GH_GAME_DIR="${GH_GAME_DIR}")
add_dependencies(content_package_tests generated_content)
add_test(NAME ContentTool.GamePackageLoadsFromTheGameTree COMMAND content_package_tests)
set_tests_properties(ContentTool.GamePackageLoadsFromTheGameTree PROPERTIES LABELS "content")
