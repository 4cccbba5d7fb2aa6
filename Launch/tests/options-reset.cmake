# A run that did not end cleanly leaves its marker behind, and the next start
# resets the options: that start says so in its log, and the player's own key
# bindings (the user ini) are what they were. A clean run after it resets
# nothing and says nothing.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GameTestRun.cmake)
cmake_policy(SET CMP0054 NEW)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GameCopy.cmake)
gh_copy_game("${WORK}/game" GAME)
set(ENV{ALSOFT_DRIVERS} "null")
set(common "${WORK}/data/Velmora/Glasshollow Ironlattice")
set(local "${WORK}/state/Velmora/Glasshollow Ironlattice")
set(said "Warning: The last run did not end cleanly: the options are reset. Your key bindings are kept.")

# The first run seeds both inis; the player then rebinds a key and changes an option.
gh_run_copy(80)
if(NOT RC EQUAL 0 OR NOT EXISTS "${common}/Glasshollow3User.ini" OR NOT EXISTS "${common}/Glasshollow3.ini")
  message(FATAL_ERROR "the first run did not seed the inis (${RC}):\n${LOGTEXT}")
endif()
if(LOGTEXT MATCHES "${said}")
  message(FATAL_ERROR "a first run after a clean state speaks of a reset:\n${LOGTEXT}")
endif()
file(APPEND "${common}/Glasshollow3User.ini" "\n[Engine.Input]\nF7=ToggleTestBinding\n")
file(READ "${common}/Glasshollow3User.ini" bindings)
file(APPEND "${common}/Glasshollow3.ini" "\n[TestOptions]\nChanged=1\n")

# Killed: the marker stays with a process that is gone.
file(MAKE_DIRECTORY "${local}")
file(WRITE "${local}/Running.ini" "[Running]\r\nProcessId=999999999\r\n")
gh_run_copy(81)
if(NOT RC EQUAL 0 OR NOT LOGTEXT MATCHES "${said}")
  message(FATAL_ERROR "the reset is not said (${RC}):\n${LOGTEXT}")
endif()
file(READ "${common}/Glasshollow3.ini" options)
if(options MATCHES "TestOptions")
  message(FATAL_ERROR "the options were not reset")
endif()
file(READ "${common}/Glasshollow3User.ini" kept)
string(FIND "${kept}" "F7=ToggleTestBinding" binding_at)
if(binding_at LESS 0)
  message(FATAL_ERROR "the key bindings were lost:\n${kept}")
endif()

gh_run_copy(82)
if(NOT RC EQUAL 0 OR LOGTEXT MATCHES "${said}" OR EXISTS "${local}/Running.ini")
  message(FATAL_ERROR "a clean start after the reset (${RC}):\n${LOGTEXT}")
endif()
