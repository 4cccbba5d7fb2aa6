# Two games of the first map in co-operative play over the loopback
# interface: the host hosts from the command line, the joiner joins it, both
# get past the mission's briefing and play the same recorded walk, each for
# its own player, in lock-step. The layer compares the stations'
# state every step and ends the game at the first difference; the verdicts
# count the steps both logs reach, with the same state hash at each, and the
# same players' path on both. With LOSS each game's link loses that share of
# the datagrams that arrive, and the same must hold.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(SYSDIR "${EXE}" DIRECTORY)
if(LOSS)
  set(HOSTID 73)
  set(JOINID 74)
else()
  set(HOSTID 71)
  set(JOINID 72)
endif()
execute_process(COMMAND sh "${LAUNCHER}" "${EXE}" "${WORK}" ../Data/Demos/CoopWalk.dem ${HOSTID} ${JOINID} 840 ${LOSS}
  RESULT_VARIABLE rc OUTPUT_VARIABLE launched ERROR_VARIABLE launched)
set(steps_wanted 600)
include("${CMAKE_CURRENT_LIST_DIR}/pair-logs.cmake")
read_pair_logs("${SYSDIR}" ${HOSTID} ${JOINID} "${launched}"
  setup "The lock-step game of two players is set up as "
  hashes "Lock-step step [0-9]+ has the state hash [0-9A-F]+"
  lost "The lock-step game is lost"
  path "The players' path on map .* has the digest"
  players "The map .* is left with player [0-9]"
  loss "The co-operative link lost [0-9]+ datagrams"
  huds "The menus of player [0-9] show P_hudCoop on top"
  briefings "The menus of player [0-9] show P_Briefing on top")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the games did not both end cleanly: ${launched}\nhost:\n${host_text}\njoiner:\n${joiner_text}")
endif()
if(NOT host_setup MATCHES "as host$" OR NOT joiner_setup MATCHES "as joiner$")
  message(FATAL_ERROR "the session did not come up as host and joiner: '${host_setup}' '${joiner_setup}'\nhost:\n${host_text}\njoiner:\n${joiner_text}")
endif()
if(host_lost OR joiner_lost)
  message(FATAL_ERROR "the lock-step game was lost: '${host_lost}' '${joiner_lost}'")
endif()
# A lossy link lost datagrams on both sides, and the game went on alike. How
# many it lost follows how many the games sent, which a loaded machine makes
# fewer (about 130 reached one game of a run on a loaded machine, 13 of them
# lost): any loss shows it.
if(LOSS)
  foreach(who host joiner)
    if(NOT ${who}_loss MATCHES "lost ([0-9]+) datagrams" OR CMAKE_MATCH_1 LESS 1)
      message(FATAL_ERROR "the ${who}'s link did not lose datagrams: '${${who}_loss}'\n${${who}_text}")
    endif()
  endforeach()
elseif(host_loss OR joiner_loss)
  message(FATAL_ERROR "a link lost datagrams without the setting: '${host_loss}' '${joiner_loss}'")
endif()
list(LENGTH host_players host_count)
list(LENGTH joiner_players joiner_count)
if(NOT host_count EQUAL 2 OR NOT joiner_count EQUAL 2)
  message(FATAL_ERROR "each game should hold both players: host ${host_count}, joiner ${joiner_count}")
endif()
# Each game has the in-game menus of both its players: the mission opens on
# its briefing, and each player's loadout, accepted, brings the HUD up.
foreach(player 1 2)
  if(NOT host_briefings MATCHES "player ${player} show" OR NOT joiner_briefings MATCHES "player ${player} show")
    message(FATAL_ERROR "each game should open on the briefing of player ${player}: host '${host_briefings}', joiner '${joiner_briefings}'")
  endif()
  if(NOT host_huds MATCHES "player ${player} show" OR NOT joiner_huds MATCHES "player ${player} show")
    message(FATAL_ERROR "each game should show the HUD of player ${player}: host '${host_huds}', joiner '${joiner_huds}'")
  endif()
endforeach()
# The demo walks each station's own player: input that did not get across
# would leave a player at its start on one station and differ the states.
foreach(line IN LISTS host_players joiner_players)
  if(NOT line MATCHES ", ([0-9]+)\\.[0-9] units from the first player start" OR CMAKE_MATCH_1 LESS 500)
    message(FATAL_ERROR "a player did not walk from its start: '${line}'")
  endif()
endforeach()
# Each player came in at a start of his own, so the two end apart; both
# stations saw them at the same places.
foreach(who host joiner)
  set(places "")
  foreach(line IN LISTS ${who}_players)
    string(REGEX MATCH "at \\([^)]*\\)" place "${line}")
    list(APPEND places "${place}")
  endforeach()
  list(GET places 0 first_place)
  list(GET places 1 second_place)
  if(first_place STREQUAL second_place)
    message(FATAL_ERROR "both players of the ${who}'s game ended at one place: ${${who}_players}")
  endif()
endforeach()
if(NOT host_players STREQUAL joiner_players)
  message(FATAL_ERROR "the stations saw the players end at different places:\nhost:   ${host_players}\njoiner: ${joiner_players}")
endif()
# The hashes both logged, step by step: the same steps with the same hashes.
if(NOT host_hashes STREQUAL joiner_hashes)
  message(FATAL_ERROR "the stations' state hashes differ:\nhost:   ${host_hashes}\njoiner: ${joiner_hashes}")
endif()
set(reached 0)
foreach(line IN LISTS host_hashes)
  if(line MATCHES "Lock-step step ([0-9]+) has")
    set(reached ${CMAKE_MATCH_1})
  endif()
endforeach()
if(reached LESS steps_wanted)
  message(FATAL_ERROR "the lock-step game reached step ${reached} of ${steps_wanted}: '${host_hashes}'")
endif()
string(REGEX REPLACE "^.*digest " "" host_digest "${host_path}")
string(REGEX REPLACE "^.*digest " "" joiner_digest "${joiner_path}")
if(NOT host_digest OR NOT host_digest STREQUAL joiner_digest)
  message(FATAL_ERROR "the players' paths differ: '${host_path}' '${joiner_path}'")
endif()
message(STATUS "${reached} steps alike; ${host_path}; ${host_loss} ${joiner_loss}")
