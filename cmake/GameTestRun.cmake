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

# Plays DEMO as instance RUN like gh_play_demo and reads from its log where
# player 0 was left (LEFT_X, LEFT_Y, LEFT_Z) and the players' path (DEMO_PATH);
# fails when the log does not say where he was left. The log is removed.
function(gh_play_demo_where run demo)
  gh_play_demo(${run} ${demo} ${ARGN})
  file(STRINGS "${LOG}" left REGEX "is left with player 0 at ")
  file(STRINGS "${LOG}" path REGEX "The players' path on map ")
  file(REMOVE "${LOG}")
  if(NOT left MATCHES "player 0 at \\((-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\\)")
    message(FATAL_ERROR "run ${run}: no place where the player was left: '${left}'")
  endif()
  set(LEFT "${left}" PARENT_SCOPE)
  set(LEFT_X ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(LEFT_Y ${CMAKE_MATCH_2} PARENT_SCOPE)
  set(LEFT_Z ${CMAKE_MATCH_3} PARENT_SCOPE)
  set(DEMO_PATH "${path}" PARENT_SCOPE)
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

# Writes WORK/User.ini: the default user ini with the key bindings given
# ("Key=Command" each) as well, in place of the default's own binding of those
# keys (the player's own ini is read before the profile's, which leaves keys it
# does not name as they are).
function(gh_write_user_ini_with_bindings)
  string(REPLACE ";" "\n" added "${ARGN}")
  file(READ "${SYSDIR}/Glasshollow3DefaultUser.ini" userini)
  # A key the default ini binds already takes the run's command instead.
  foreach(binding ${ARGN})
    string(REGEX REPLACE "=.*" "" key "${binding}")
    string(REGEX REPLACE "\n${key}=[^\n]*" "" userini "${userini}")
  endforeach()
  string(REPLACE "Escape=ShowMenu" "Escape=ShowMenu\n${added}" userini "${userini}")
  string(FIND "${userini}" "\n${added}" found)
  if(found LESS 0)
    message(FATAL_ERROR "the default user ini binds no key to ShowMenu, beside which ${added} go")
  endif()
  file(WRITE "${WORK}/User.ini" "${userini}")
endfunction()

# The user ini with P bound to the pause command as well, since a time demo's Escape asks the program to exit.
function(gh_write_user_ini_with_pause_key)
  gh_write_user_ini_with_bindings("P=ShowMenu")
endfunction()

# Fails unless the lines of the log text LOGTEXT match the patterns given after
# it in that order (other lines may come between); WHAT names the road.
function(gh_expect_log_steps what logtext)
  set(steps ${ARGN})
  string(REPLACE ";" "\\;" text "${logtext}")
  string(REPLACE "\n" ";" lines "${text}")
  set(next 0)
  list(LENGTH steps wanted)
  foreach(line IN LISTS lines)
    if(next LESS wanted)
      list(GET steps ${next} want)
      if(line MATCHES "${want}")
        math(EXPR next "${next} + 1")
      endif()
    endif()
  endforeach()
  if(NOT next EQUAL wanted)
    list(GET steps ${next} missing)
    message(FATAL_ERROR "${what} stopped before \"${missing}\":\n${logtext}")
  endif()
endfunction()

# Plays the time demo DEMO (a file of Data/Demos) as instance RUN from START,
# the first word of the command line (a map, or a switch for the front end),
# with the user ini WORK/User.ini and any further arguments; fails unless the
# game exits cleanly, and sets LOGTEXT to the run's log (the log file is removed).
# The bound only ends a hung game: a busy machine draws the sanitizer game's
# frames slowly.
function(gh_play_user_demo run start demo)
  set(ENV{ALSOFT_DRIVERS} "null")
  execute_process(COMMAND "${EXE}" ${start} "USERINI=${WORK}/User.ini" PLAYTIMEDEMO=../Data/Demos/${demo} ${ARGN} -i=${run}
    WORKING_DIRECTORY "${SYSDIR}" RESULT_VARIABLE rc TIMEOUT 480 OUTPUT_QUIET ERROR_QUIET)
  set(log "${SYSDIR}/Glasshollow3_${run}.log")
  set(text "")
  if(EXISTS "${log}")
    file(READ "${log}" text)
    file(REMOVE "${log}")
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the game exited with ${rc}:\n${text}")
  endif()
  set(LOGTEXT "${text}" PARENT_SCOPE)
endfunction()

# The same from the front end, with no intro.
function(gh_play_menus_demo run demo)
  gh_play_user_demo(${run} -NOINTRO ${demo} ${ARGN})
  set(LOGTEXT "${LOGTEXT}" PARENT_SCOPE)
endfunction()
