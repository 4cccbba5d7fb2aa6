# Plays the pipe demo twice in a private home: after the first walk into room
# B the player walks on to the far wall with the strafe key held, slides along
# it into the pipe in the corner and holds forward. Only a pawn that took hold
# of the pipe and climbed it is left high above room B's floor by the pipe,
# where nothing else stands that high; both runs must take the same path.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GameTestRun.cmake)
set(paths "")
foreach(run ${RUNS})
  gh_play_demo_where(${run} PipeClimb.dem)
  # The pipe stands at x = 2042, y = 440; a pawn standing on room B's floor (z = -164) has its centre
  # near z = -78, and on a crate near z = 16.
  if(LEFT_X LESS 1990 OR LEFT_Y LESS 400 OR LEFT_Y GREATER 480 OR NOT LEFT_Z GREATER 30)
    message(FATAL_ERROR "run ${run}: the player did not climb the pipe: '${LEFT}'")
  endif()
  list(APPEND paths "${DEMO_PATH}")
endforeach()
gh_expect_both_runs_alike(paths "the pipe demo: their paths")
list(GET paths 0 first)
message(STATUS "${first}")
