# What the tests that run the whole game share. The game run by a test keeps
# to a home of its own under WORK: its data, state and documents, and its own
# instance lock, so that the tests that run the game may run beside each other
# and another copy of the game on this machine refuses none of them. SYSDIR is
# the game's System folder.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/run")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
set(ENV{XDG_STATE_HOME} "${WORK}/state")
set(ENV{XDG_DOCUMENTS_DIR} "${WORK}/docs")
set(ENV{XDG_RUNTIME_DIR} "${WORK}/run")
set(ENV{SDL_VIDEODRIVER} "offscreen")
get_filename_component(SYSDIR "${EXE}" DIRECTORY)

# Plays the first map with the time demo DEMO (a file of Data/Demos) as
# instance RUN, with any further arguments given after them; fails unless the
# game exits cleanly, and sets LOG to the run's log file and OUTPUT to what
# it printed on standard output.
function(gh_play_demo run demo)
  execute_process(COMMAND "${EXE}" Courtyard.gh3 PLAYTIMEDEMO=../Data/Demos/${demo} ${ARGN} -i=${run}
    WORKING_DIRECTORY "${SYSDIR}" RESULT_VARIABLE rc TIMEOUT 240 OUTPUT_VARIABLE out ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run ${run}: the game exited with ${rc}")
  endif()
  set(LOG "${SYSDIR}/Glasshollow3_${run}.log" PARENT_SCOPE)
  set(OUTPUT "${out}" PARENT_SCOPE)
endfunction()

# Fails unless the two entries of the list named LIST are the same: what two
# runs of one demo wrote must not depend on the run.
function(gh_expect_both_runs_alike list what)
  list(GET ${list} 0 first)
  list(GET ${list} 1 second)
  if(NOT first STREQUAL second)
    message(FATAL_ERROR "two runs of ${what} differ:\n${first}\n--\n${second}")
  endif()
endfunction()
