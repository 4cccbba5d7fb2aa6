# Shared build rules of every library folder.
include_guard(GLOBAL)
set(GH_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

option(GH_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(GH_TSAN "Build with ThreadSanitizer (clang)" OFF)
option(GH_TESTS "Build the test executables" ON)
option(GH_BENCH "Build the benchmarks" ON)
option(GH_UNITY "Build every target as a unity build" OFF)
option(GH_PCH "Precompile the headers every test and the heaviest libraries include" ON)

# A unity build of every target: libraries, tests, benchmarks, fuzz targets and
# tools. Each file's anonymous-namespace helpers then share one translation
# unit with its neighbours', so helpers shared by several test files live in
# the subsystem's test-support header and file-local ones have names of their own.
if(GH_UNITY)
  set(CMAKE_UNITY_BUILD ON)
endif()

find_program(GH_CCACHE ccache)
if(GH_CCACHE)
  # A precompiled header is only reused from the cache when ccache is told to
  # accept one; the launcher says so for this build alone.
  set(_gh_launcher "${CMAKE_COMMAND}" -E env
    "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" "${GH_CCACHE}")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_gh_launcher})
  set(CMAKE_C_COMPILER_LAUNCHER ${_gh_launcher})
endif()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

add_compile_options(-Wall -Wextra -fno-strict-aliasing)
# Objects are re-created in place over bytes the object system wrote before the
# constructor runs; those stores must not be dropped as dead.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-fno-lifetime-dse GH_HAVE_NO_LIFETIME_DSE)
if(GH_HAVE_NO_LIFETIME_DSE)
  add_compile_options(-fno-lifetime-dse)
endif()
if(GH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(GH_SANITIZE=1)
endif()
# ThreadSanitizer cannot share a process with AddressSanitizer. The code that
# steps aside for a sanitizer's own allocator asks for GH_SANITIZE, so it is
# defined here as well.
if(GH_TSAN)
  if(GH_SANITIZE)
    message(FATAL_ERROR "GH_TSAN and GH_SANITIZE exclude each other: configure one tree for each")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(GH_SANITIZE=1)
endif()

# The assembled game tree: System/ holds the executable beside its ini and
# localisation files; the data folders sit beside System/.
set(GH_GAME_DIR "${PROJECT_BINARY_DIR}/Game")
set(GH_SYSTEM_DIR "${GH_GAME_DIR}/System")

if(GH_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# The project's own library targets, one per top-level folder (platform has one
# per layer, named platform_<layer>). Anything else named in DEPENDS is an
# outside library and passes through.
set(GH_KNOWN_LIBRARIES core launch windows engine d3d game ai gameplay physics sound audio ui
  replication netbridge online menus)

# Every library exposes its public header folder under its own name, so an
# include names the library it comes from ("core/Object/UnClass.h",
# "platform/win32/Win32Layer.h") and two libraries' headers never collide.
# The names are links in the build tree: only a target that links the library
# sees them.
set(GH_INCLUDE_ROOT "${PROJECT_BINARY_DIR}/include")

# gh_precompile(<target> header...): with GH_PCH, the target's sources are
# compiled over one precompiled header made of these (a <system> header or a
# project header by its include name).
function(gh_precompile target)
  if(GH_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# gh_add_library(<name> [DEPENDS lib...] [HEADERS dir] [PREFIX prefix]
#                [PRIVATE_INCLUDES dir...] [SOURCES file...] [PCH header...]
#                [REGISTRARS])
# One static library per folder; sources are every .cpp under the folder
# except tests/, bench/, fuzz/ and tools/. REGISTRARS marks a library whose
# static initialisers register classes and natives: it is linked whole. PCH
# names the headers most of its sources include, precompiled once.
function(gh_add_library name)
  cmake_parse_arguments(ARG "REGISTRARS" "HEADERS;PREFIX" "DEPENDS;PRIVATE_INCLUDES;SOURCES;PCH" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    # Filtered on the path inside the library's folder, so a checkout that
    # itself sits under a folder called "tests" or "bench" still finds its sources.
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
      "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
    list(FILTER srcs EXCLUDE REGEX "(^|/)(tests|bench|fuzz|tools)/")
    list(TRANSFORM srcs PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  endif()
  add_library(${name} STATIC ${srcs})
  gh_fuzz_instrument(${name})
  set_property(GLOBAL APPEND PROPERTY GH_PROJECT_LIBRARIES ${name})
  if(ARG_REGISTRARS)
    set_property(GLOBAL APPEND PROPERTY GH_REGISTRAR_LIBRARIES ${name})
  endif()
  if(ARG_HEADERS)
    if(NOT ARG_PREFIX)
      set(ARG_PREFIX ${name})
    endif()
    set(root "${GH_INCLUDE_ROOT}/${name}")
    get_filename_component(linkdir "${root}/${ARG_PREFIX}" DIRECTORY)
    file(MAKE_DIRECTORY "${linkdir}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_HEADERS}" "${root}/${ARG_PREFIX}" SYMBOLIC)
    target_include_directories(${name} PUBLIC "${root}")
  endif()
  if(ARG_PRIVATE_INCLUDES)
    target_include_directories(${name} PRIVATE ${ARG_PRIVATE_INCLUDES})
  endif()
  gh_project_link_items(items ${ARG_DEPENDS})
  target_link_libraries(${name} PUBLIC ${items} Threads::Threads)
  if(ARG_PCH)
    gh_precompile(${name} ${ARG_PCH})
  endif()
endfunction()

# The link items for project libraries: a library that carries registrars is
# always named with the whole-archive feature (CMake refuses one library
# linked with two features), the others plainly. Naming a library that does
# not exist is a configure error, so no folder is ever dropped silently.
function(gh_project_link_items out)
  get_property(projects GLOBAL PROPERTY GH_PROJECT_LIBRARIES)
  get_property(registrars GLOBAL PROPERTY GH_REGISTRAR_LIBRARIES)
  set(result)
  foreach(lib IN LISTS ARGN)
    if(lib IN_LIST registrars)
      list(APPEND result "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    elseif(lib IN_LIST projects OR TARGET ${lib})
      list(APPEND result ${lib})
    elseif(lib IN_LIST GH_KNOWN_LIBRARIES OR lib MATCHES "^platform_")
      message(FATAL_ERROR "'${lib}' is not defined yet: a library is defined before every library and executable that uses it")
    else()
      list(APPEND result ${lib})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Every executable, test and fuzz target links the project's libraries through
# this one function.
function(gh_link_project_libraries target)
  get_property(projects GLOBAL PROPERTY GH_PROJECT_LIBRARIES)
  foreach(lib IN LISTS ARGN)
    if(NOT lib IN_LIST projects)
      message(FATAL_ERROR "${target} names '${lib}', which is not a library of this project")
    endif()
  endforeach()
  # Users before what they use (the reverse of definition order): the linker
  # then never needs a library twice, and a whole archive named twice would
  # define its symbols twice.
  set(ordered)
  foreach(lib IN LISTS projects)
    if(lib IN_LIST ARGN)
      list(PREPEND ordered ${lib})
    endif()
  endforeach()
  gh_project_link_items(items ${ordered})
  target_link_libraries(${target} PRIVATE ${items})
endfunction()

# gh_add_tests(<library> [DEPENDS extra...] [PRIVATE_INCLUDES dir...]): one test
# executable per library from <folder>/tests/**.cpp, registered with CTest.
# Every test carries the label <library>, and <library>.<layer> when its source
# sits in tests/<Layer>/, so "ctest -L core.object" runs one layer.
function(gh_add_tests lib)
  if(NOT GH_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "LEAK_CHECKED" "" "DEPENDS;PRIVATE_INCLUDES;SESSION_PORT_SUITES" ${ARGN})
  set(testdir "${CMAKE_CURRENT_SOURCE_DIR}/tests")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${testdir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  set(exe ${lib}_tests)
  add_executable(${exe} ${srcs})
  # Test files are small beside the headers and the test framework's code
  # each unity file compiles again: twice the default batch costs a sixth
  # less compile time.
  set_target_properties(${exe} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
  gh_link_project_libraries(${exe} ${lib})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${exe} PRIVATE "${testdir}" ${ARG_PRIVATE_INCLUDES})
  target_compile_definitions(${exe} PRIVATE GH_TEST_DATA_DIR="${testdir}/data")
  # Every test file includes the test framework and a few standard headers.
  gh_precompile(${exe} <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <cstring> <functional>
    <filesystem> <cmath>)
  # LEAK_CHECKED: a library that holds nothing alive at exit runs its tests
  # with leak detection on, whatever the run's default.
  set(env "")
  if(ARG_LEAK_CHECKED)
    set(env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0")
  endif()

  # Test suite -> layer, from the folder each suite's source sits in.
  set(map "")
  foreach(src IN LISTS srcs)
    file(RELATIVE_PATH rel "${testdir}" "${src}")
    if(NOT rel MATCHES "/")
      continue()
    endif()
    string(REGEX REPLACE "/.*" "" layer "${rel}")
    string(TOLOWER "${layer}" layer)
    file(STRINGS "${src}" lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
    foreach(line IN LISTS lines)
      if(line MATCHES "^[A-Z_]+\\(([A-Za-z0-9_]+)")
        string(APPEND map "set(_gh_layer_${CMAKE_MATCH_1} ${lib}.${layer})\n")
      endif()
    endforeach()
  endforeach()
  # SESSION_PORT_SUITES: suites whose station processes host sessions on this
  # machine; a host takes the layer's well-known port from any other, so they
  # run one at a time with the two-game tests.
  foreach(suite IN LISTS ARG_SESSION_PORT_SUITES)
    string(APPEND map "set(_gh_lock_${suite} coop_session_port)\n")
  endforeach()
  # The suites are listed when CTest starts, from the executable then built.
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake")
  file(GENERATE OUTPUT "${suites_file}" CONTENT
    "set(_gh_exe \"$<TARGET_FILE:${exe}>\")\nset(_gh_dir \"${CMAKE_CURRENT_BINARY_DIR}\")\nset(_gh_lib ${lib})\nset(_gh_env \"${env}\")\n${map}include(\"${GH_CMAKE_DIR}/TestSuites.cmake\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${suites_file}")
endfunction()

# gh_add_bench(<library>): benchmarks from <folder>/bench/*.cpp, built, not run by CI.
# Every benchmark runs through the core's entry, which prints the pairs of
# project and reference runs with their ratios last and fails the run when a
# benchmark failed its own check.
function(gh_add_bench lib)
  if(NOT GH_BENCH)
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "/core/bench/BenchMain\\.cpp$")
  if(NOT srcs)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${lib}_bench ${srcs} "${PROJECT_SOURCE_DIR}/core/bench/BenchMain.cpp")
  gh_link_project_libraries(${lib}_bench ${lib})
  target_include_directories(${lib}_bench PRIVATE "${PROJECT_SOURCE_DIR}/core/bench")
  target_link_libraries(${lib}_bench PRIVATE benchmark::benchmark)
endfunction()

# Fuzzing. With GH_FUZZ (clang) every library is built with libFuzzer's
# coverage instrumentation and each fuzz target is a libFuzzer executable run
# for a bounded, seeded number of inputs; otherwise the target is the same
# entry point under the replay driver, which replays the seeds with
# deterministic mutations, so every compiler builds and runs it as a test.
option(GH_FUZZ "Instrument the libraries and build libFuzzer targets (clang)" OFF)
# gh_fuzz_instrument(<target>): libFuzzer's coverage counters in the target's
# own code. Only the libraries and the fuzz entries carry them: the fuzzer
# reads coverage from nothing else, and in a test, benchmark or tool they
# only cost a fifth of its compile time.
function(gh_fuzz_instrument target)
  if(GH_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
set(GH_FUZZ_REPLAY_DRIVER "${GH_CMAKE_DIR}/fuzz/ReplayDriver.cpp")

# gh_add_fuzz(<target> ENTRY file LIBS lib... SEEDS dir... TEST name
#             [MAX_LEN n] [RUNS n] [REPLAY_ROUNDS n] [REPLAY_DRIVER file])
# REPLAY_ROUNDS: mutations of each seed when replayed without libFuzzer.
function(gh_add_fuzz target)
  if(NOT GH_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "ENTRY;TEST;MAX_LEN;RUNS;REPLAY_ROUNDS;REPLAY_DRIVER" "LIBS;SEEDS" ${ARGN})
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 4096)
  endif()
  if(NOT ARG_RUNS)
    set(ARG_RUNS 20000)
  endif()
  if(NOT ARG_REPLAY_DRIVER)
    set(ARG_REPLAY_DRIVER "${GH_FUZZ_REPLAY_DRIVER}")
  endif()
  if(GH_FUZZ)
    add_executable(${target} ${ARG_ENTRY})
    gh_fuzz_instrument(${target})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    gh_link_project_libraries(${target} ${ARG_LIBS})
    # New inputs go to a scratch folder in the build tree; the seeds stay as they are.
    set(scratch "${CMAKE_CURRENT_BINARY_DIR}/${target}-corpus")
    file(MAKE_DIRECTORY "${scratch}")
    add_test(NAME ${ARG_TEST}
      COMMAND ${target} -runs=${ARG_RUNS} -max_len=${ARG_MAX_LEN} -seed=1 -timeout=10
        -print_final_stats=1 "${scratch}" ${ARG_SEEDS})
  else()
    add_executable(${target} ${ARG_ENTRY} ${ARG_REPLAY_DRIVER})
    gh_link_project_libraries(${target} ${ARG_LIBS})
    set(rounds "")
    if(ARG_REPLAY_ROUNDS)
      set(rounds "-rounds=${ARG_REPLAY_ROUNDS}")
    endif()
    add_test(NAME ${ARG_TEST} COMMAND ${target} ${rounds} ${ARG_SEEDS})
  endif()
  set_tests_properties(${ARG_TEST} PROPERTIES TIMEOUT 900 LABELS fuzz)
  set_property(GLOBAL APPEND PROPERTY GH_FUZZ_TARGETS ${target})
endfunction()
