# Plays the ledge climb demo twice in a private home: the player walks into
# room B, turns back and presses the jump key at the ledge's wall. Only a pawn
# that took hold of the ledge and climbed it can end the demo back in room A,
# on its floor (room A lies beyond the corridor, one step below it, and room B
# one ledge below the corridor); both runs must take the same path.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GameTestRun.cmake)
set(paths "")
foreach(run ${RUNS})
  gh_play_demo(${run} LedgeClimb.dem)
  file(STRINGS "${LOG}" left REGEX "is left with player 0 at ")
  file(STRINGS "${LOG}" path REGEX "The players' path on map ")
  file(REMOVE "${LOG}")
  if(NOT left MATCHES "player 0 at \\((-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\\)")
    message(FATAL_ERROR "run ${run}: no place where the player was left: '${left}'")
  endif()
  set(x ${CMAKE_MATCH_1})
  set(z ${CMAKE_MATCH_3})
  # Room A ends at the corridor's step (x = 512); a standing pawn on its floor (z = -100) has its centre near z = -14.
  if(NOT x LESS 512 OR z LESS -30 OR z GREATER 0)
    message(FATAL_ERROR "run ${run}: the player did not climb back to room A: '${left}'")
  endif()
  list(APPEND paths "${path}")
endforeach()
gh_expect_both_runs_alike(paths "the climb demo: their paths")
list(GET paths 0 first)
message(STATUS "${first}")
