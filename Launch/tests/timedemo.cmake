# Plays the first map's time demo twice in a private home: the demo walks the
# player from the start along the corridor, so each run ends with the pawn
# well away from the player start, and both runs end at the same place.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
set(ENV{XDG_STATE_HOME} "${WORK}/state")
set(ENV{XDG_DOCUMENTS_DIR} "${WORK}/docs")
set(ENV{SDL_VIDEODRIVER} "offscreen")
# An instance lock of its own: another copy of the game running beside this
# test (the start-up test, say) must not refuse these runs.
set(ENV{XDG_RUNTIME_DIR} "${WORK}/run")
file(MAKE_DIRECTORY "${WORK}/run")
get_filename_component(SYSDIR "${EXE}" DIRECTORY)
set(ends "")
foreach(run 11 12)
  execute_process(COMMAND "${EXE}" Courtyard.gh3 PLAYTIMEDEMO=../Data/Demos/Courtyard.dem -i=${run}
    WORKING_DIRECTORY "${SYSDIR}" RESULT_VARIABLE rc TIMEOUT 240 OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "run ${run}: the game exited with ${rc}")
  endif()
  set(LOG "${SYSDIR}/Glasshollow3_${run}.log")
  file(STRINGS "${LOG}" left REGEX "The map .* is left with player 0 at ")
  file(REMOVE "${LOG}")
  list(LENGTH left count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "run ${run}: ${count} lines tell where the player ended: '${left}'")
  endif()
  if(NOT left MATCHES "at \\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\\), ([0-9.]+) units from the first player start")
    message(FATAL_ERROR "run ${run}: unreadable end line '${left}'")
  endif()
  set(distance "${CMAKE_MATCH_4}")
  # The step up into the corridor lies some 770 units ahead of the start, the
  # ledge at its far end some 1280: a pawn left standing, or one that only
  # turned or slid, ends far short of that.
  if(distance LESS 1000)
    message(FATAL_ERROR "run ${run}: the player ended only ${distance} units from the start: '${left}'")
  endif()
  list(APPEND ends "${left}")
endforeach()
list(GET ends 0 first)
list(GET ends 1 second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "two runs of the demo ended apart:\n  ${first}\n  ${second}")
endif()
message(STATUS "${first}")
