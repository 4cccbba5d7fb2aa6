# The first map's start view rendered by the level scene render on the GL
# device, beside the same triangles drawn by a minimal GL program (one buffer,
# one shader) in the same run: the ratio of the two frame times, printed last,
# is the figure to watch.
if(GH_BENCH)
  find_package(benchmark REQUIRED)
  find_package(GTest REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
  get_property(content_bench_writer_objects GLOBAL PROPERTY GH_CONTENT_WRITER_OBJECTS)
  add_executable(content_start_view_bench "${CMAKE_CURRENT_LIST_DIR}/StartViewBench.cpp" ${content_bench_writer_objects}
    "${PROJECT_SOURCE_DIR}/core/bench/BenchMain.cpp"
    "${PROJECT_SOURCE_DIR}/Engine/tests/EngineTestSupport.cpp")
  get_property(content_bench_libraries GLOBAL PROPERTY GH_PROJECT_LIBRARIES)
  gh_link_project_libraries(content_start_view_bench ${content_bench_libraries})
  target_link_libraries(content_start_view_bench PRIVATE benchmark::benchmark GTest::gtest OpenGL::OpenGL OpenGL::EGL)
  target_include_directories(content_start_view_bench PRIVATE "${CMAKE_CURRENT_LIST_DIR}/.."
    "${PROJECT_SOURCE_DIR}/Engine/tests" "${PROJECT_SOURCE_DIR}/core/tests" "${PROJECT_SOURCE_DIR}/core/bench")
endif()
