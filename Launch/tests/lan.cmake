# Two games of one machine meet in a room of the local network from the
# menus alone: the host creates the room from the LAN menu, the joiner finds
# it in the room list and joins, both get ready and the host launches. The
# verdicts come from the logs: the joiner joined the host's room, the stations
# came into the lock-step game as host and joiner, kept it with the same
# state at every step both logged, and both reached the co-operative map's
# briefing, each with both players' menus.
#
# The search for rooms is a broadcast datagram: where the machine has no
# route for the limited broadcast address (a namespace with the loopback
# interface alone), no search can find a room, and the test says so and
# skips rather than fail or pass.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(SYSDIR "${EXE}" DIRECTORY)
set(HOSTID 281)
set(JOINID 282)

find_program(IP_TOOL ip PATHS /usr/sbin /sbin)
if(IP_TOOL)
  execute_process(COMMAND "${IP_TOOL}" route get 255.255.255.255 RESULT_VARIABLE route_rc OUTPUT_VARIABLE route ERROR_VARIABLE route)
  if(NOT route_rc EQUAL 0)
    message(STATUS "SKIPPED: the LAN search cannot work here: the limited broadcast address has no route (${route})")
    return()
  endif()
endif()

# The bound only ends a hung run: the sanitizer build draws about seven
# frames a second, down to three on a machine busy with other work (a run
# then takes five minutes), and each demo's waits hold until the other game
# is there.
execute_process(COMMAND sh "${LAUNCHER}" "${EXE}" "${WORK}" ../Data/Demos/LanHost.dem ../Data/Demos/LanJoin.dem ${HOSTID} ${JOINID} 600
  RESULT_VARIABLE rc OUTPUT_VARIABLE launched ERROR_VARIABLE launched)
include("${CMAKE_CURRENT_LIST_DIR}/pair-logs.cmake")
read_pair_logs("${SYSDIR}" ${HOSTID} ${JOINID} "${launched}"
  launch "The local network's session .* launches "
  setup "The lock-step game of two players is set up as "
  hashes "Lock-step step [0-9]+ has the state hash [0-9A-F]+"
  lost "The lock-step game is lost"
  loaded "The heap holds [0-9]+ bytes with the map CourtyardCoop loaded"
  players "The map CourtyardCoop is left with player [0-9]"
  briefings "The menus of player [0-9] show P_Briefing on top"
  demo "Time demo: .*(in time|ends the playback)")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the games did not both end cleanly: ${launched}\nhost:\n${host_text}\njoiner:\n${joiner_text}")
endif()
# A demo whose wait ran out did not follow its road.
if(host_demo OR joiner_demo)
  message(FATAL_ERROR "a demo's wait ran out: '${host_demo}' '${joiner_demo}'\nhost:\n${host_text}\njoiner:\n${joiner_text}")
endif()
# Each station names the session it launched and its role: the room the
# joiner joined is the one the host made (its name, the host's address and
# the same mission).
if(NOT host_launch MATCHES " as host$" OR NOT joiner_launch MATCHES " as joiner$")
  message(FATAL_ERROR "the stations did not launch as host and joiner: '${host_launch}' '${joiner_launch}'\nhost:\n${host_text}\njoiner:\n${joiner_text}")
endif()
string(REGEX REPLACE " as (host|joiner)$" "" host_room "${host_launch}")
string(REGEX REPLACE " as (host|joiner)$" "" joiner_room "${joiner_launch}")
if(NOT host_room STREQUAL joiner_room)
  message(FATAL_ERROR "the joiner launched another room than the host's:\nhost:   ${host_room}\njoiner: ${joiner_room}")
endif()
if(NOT host_setup MATCHES "as host$" OR NOT joiner_setup MATCHES "as joiner$")
  message(FATAL_ERROR "the lock-step game did not come up as host and joiner: '${host_setup}' '${joiner_setup}'\nhost:\n${host_text}\njoiner:\n${joiner_text}")
endif()
if(host_lost OR joiner_lost)
  message(FATAL_ERROR "the lock-step game was lost: '${host_lost}' '${joiner_lost}'\nhost:\n${host_text}\njoiner:\n${joiner_text}")
endif()
if(NOT host_loaded OR NOT joiner_loaded)
  message(FATAL_ERROR "a game did not load the co-operative map: '${host_loaded}' '${joiner_loaded}'")
endif()
list(LENGTH host_players host_count)
list(LENGTH joiner_players joiner_count)
if(NOT host_count EQUAL 2 OR NOT joiner_count EQUAL 2)
  message(FATAL_ERROR "each game should hold both players: host ${host_count}, joiner ${joiner_count}")
endif()
# Both players' menus of each game show the briefing.
foreach(player 1 2)
  if(NOT host_briefings MATCHES "player ${player} show" OR NOT joiner_briefings MATCHES "player ${player} show")
    message(FATAL_ERROR "each game should show the briefing to player ${player}: host '${host_briefings}', joiner '${joiner_briefings}'")
  endif()
endforeach()
# The game went on in lock-step: at every step both logged, the same state.
# The host's demo plays on a little longer than the joiner's, so the steps
# compared are those of the shorter list.
list(LENGTH host_hashes host_steps)
list(LENGTH joiner_hashes joiner_steps)
set(common ${host_steps})
if(joiner_steps LESS common)
  set(common ${joiner_steps})
endif()
if(common LESS 1)
  message(FATAL_ERROR "no lock-step step was logged on both: '${host_hashes}' '${joiner_hashes}'")
endif()
math(EXPR last "${common} - 1")
foreach(i RANGE ${last})
  list(GET host_hashes ${i} host_step)
  list(GET joiner_hashes ${i} joiner_step)
  if(NOT host_step STREQUAL joiner_step)
    message(FATAL_ERROR "the stations' states differ: host '${host_step}', joiner '${joiner_step}'")
  endif()
endforeach()
if(NOT host_players STREQUAL joiner_players)
  message(FATAL_ERROR "the stations saw the players end at different places:\nhost:   ${host_players}\njoiner: ${joiner_players}")
endif()
string(REGEX REPLACE "^.*The local network's session " "The session " room "${host_room}")
message(STATUS "${room}: both at the briefing, ${common} logged steps alike")
