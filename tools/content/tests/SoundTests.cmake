# The built-in sound data read back by the sound engine, in a program that
# links only what the sound writer needs.
add_executable(content_sound_tests "${CMAKE_CURRENT_LIST_DIR}/SoundWriterTest.cpp" "${CMAKE_CURRENT_LIST_DIR}/../SoundWriter.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/../MapContactSynth.cpp")
gh_link_project_libraries(content_sound_tests audio game sound engine core)
target_link_libraries(content_sound_tests PRIVATE GTest::gtest GTest::gmock GTest::gtest_main PkgConfig::GH_CONTENT_VORBISENC)
target_include_directories(content_sound_tests PRIVATE "${CMAKE_CURRENT_LIST_DIR}/.."
  "${PROJECT_SOURCE_DIR}/sound/tests" "${PROJECT_SOURCE_DIR}/sound/src/flat" "${PROJECT_SOURCE_DIR}/sound/src/tools"
  "${PROJECT_SOURCE_DIR}/sound/src/tools/managers" "${PROJECT_SOURCE_DIR}/sound/src/tools/renderer")
gtest_discover_tests(content_sound_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS content)
