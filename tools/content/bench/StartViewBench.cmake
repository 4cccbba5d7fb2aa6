# The content tool's benchmarks, each built with the writers that make the
# maps it measures, as the tool makes them:
# - the first map's start view rendered by the level scene render on the GL
#   device, beside the same triangles drawn by a minimal GL program (one
#   buffer, one shader) in the same run: the ratio of the two frame times,
#   printed last, is the figure to watch;
# - the level's frame with 0, 1, 16 and 64 guards on the patrol field: the
#   cost per guard at 64 beside that at 16, printed last.
if(GH_BENCH)
  find_package(benchmark REQUIRED)
  find_package(GTest REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
  get_property(content_bench_writer_objects GLOBAL PROPERTY GH_CONTENT_WRITER_OBJECTS)
  get_property(content_bench_libraries GLOBAL PROPERTY GH_PROJECT_LIBRARIES)
  function(gh_content_bench name source)
    add_executable(${name} "${CMAKE_CURRENT_LIST_DIR}/${source}" ${content_bench_writer_objects}
      "${PROJECT_SOURCE_DIR}/core/bench/BenchMain.cpp"
      "${PROJECT_SOURCE_DIR}/Engine/tests/EngineTestSupport.cpp")
    gh_link_project_libraries(${name} ${content_bench_libraries})
    get_property(content_bench_writer_libraries GLOBAL PROPERTY GH_CONTENT_WRITER_LIBRARIES)
    target_link_libraries(${name} PRIVATE benchmark::benchmark GTest::gtest ${content_bench_writer_libraries} ${ARGN})
    target_include_directories(${name} PRIVATE "${CMAKE_CURRENT_LIST_DIR}/.."
      "${PROJECT_SOURCE_DIR}/Engine/tests" "${PROJECT_SOURCE_DIR}/core/tests" "${PROJECT_SOURCE_DIR}/core/bench")
  endfunction()
  gh_content_bench(content_start_view_bench StartViewBench.cpp OpenGL::OpenGL OpenGL::EGL)
  gh_content_bench(content_level_tick_bench LevelTickBench.cpp)
  # The guards wear the body of the game's package, read from the game tree.
  target_compile_definitions(content_level_tick_bench PRIVATE GH_GAME_DIR="${GH_GAME_DIR}")
  add_dependencies(content_level_tick_bench generated_content)
endif()
