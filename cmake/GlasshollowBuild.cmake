# Shared build rules of every library folder.
include_guard(GLOBAL)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

option(GH_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(GH_TESTS "Build the test executables" ON)
option(GH_BENCH "Build the benchmarks" ON)

find_program(GH_CCACHE ccache)
if(GH_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${GH_CCACHE}")
  set(CMAKE_C_COMPILER_LAUNCHER "${GH_CCACHE}")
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

# The assembled game tree: System/ holds the executable beside its ini and
# localisation files; the data folders sit beside System/.
set(GH_GAME_DIR "${PROJECT_BINARY_DIR}/Game")
set(GH_SYSTEM_DIR "${GH_GAME_DIR}/System")

if(GH_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

set(GH_PROJECT_LIBRARIES platform core launch windows engine d3d game ai physics sound audio ui
  replication netbridge online menus)

# gh_add_library(<name> [DEPENDS lib...] [PUBLIC_INCLUDES dir...])
# One static library per folder; sources are every .cpp under the folder
# except tests/ and bench/.
function(gh_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PUBLIC_INCLUDES;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
    list(FILTER srcs EXCLUDE REGEX "/(tests|bench|fuzz|tools)/")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${ARG_PUBLIC_INCLUDES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} Threads::Threads)
endfunction()

# Registrars (classes, natives, casts) live in static initialisers, which the
# linker drops from static archives unless the archive is linked whole. Every
# executable links the project's libraries through this one function.
function(gh_project_closure out)
  set(result)
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST result OR NOT lib IN_LIST GH_PROJECT_LIBRARIES OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND result ${lib})
    get_target_property(deps ${lib} LINK_LIBRARIES)
    if(deps)
      list(APPEND pending ${deps})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(gh_link_project_libraries target)
  gh_project_closure(libs ${ARGN})
  target_link_libraries(${target} PRIVATE ${libs})
  set(archives)
  foreach(lib IN LISTS libs)
    list(APPEND archives "$<TARGET_FILE:${lib}>")
  endforeach()
  # Every member of every project archive is kept; the ordinary link items that
  # follow then add nothing twice.
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
endfunction()

# gh_add_tests(<library> [DEPENDS extra...]): one test executable per library
# from <folder>/tests/*.cpp, registered with CTest.
function(gh_add_tests lib)
  if(NOT GH_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT srcs)
    return()
  endif()
  set(exe ${lib}_tests)
  add_executable(${exe} ${srcs})
  gh_link_project_libraries(${exe} ${lib})
  target_link_libraries(${exe} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${exe} PRIVATE GH_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# gh_add_bench(<library>): benchmarks from <folder>/bench/*.cpp, built, not run by CI.
function(gh_add_bench lib)
  if(NOT GH_BENCH)
    return()
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bench/*.cpp")
  if(NOT srcs)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${lib}_bench ${srcs})
  gh_link_project_libraries(${lib}_bench ${lib})
  target_link_libraries(${lib}_bench PRIVATE benchmark::benchmark benchmark::benchmark_main)
endfunction()
