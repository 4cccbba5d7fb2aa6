# Plays the ledge climb demo twice in a private home: the player walks into
# room B, turns back and presses the jump key at the ledge's wall. Only a pawn
# that took hold of the ledge and climbed it can end the demo back in room A,
# on its floor (room A lies beyond the corridor, one step below it, and room B
# one ledge below the corridor); both runs must take the same path.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GameTestRun.cmake)
set(paths "")
foreach(run ${RUNS})
  gh_play_demo_where(${run} LedgeClimb.dem)
  # Room A ends at the corridor's step (x = 512); a standing pawn on its floor (z = -100) has its centre near z = -14.
  if(NOT LEFT_X LESS 512 OR LEFT_Z LESS -30 OR LEFT_Z GREATER 0)
    message(FATAL_ERROR "run ${run}: the player did not climb back to room A: '${LEFT}'")
  endif()
  list(APPEND paths "${DEMO_PATH}")
endforeach()
gh_expect_both_runs_alike(paths "the climb demo: their paths")
list(GET paths 0 first)
message(STATUS "${first}")
