# The road through the menus, played on the assembled game in a private home:
# the menus time demo presses the keys a player would, from the main menu to
# the first map through the loading screen, the pause page and back to the
# main menu, and the game's log must tell each step in that order, with the
# interface sounds the keys make. The demo
# paces its keys by frames, so the run needs no clock; its end ends the run.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GameTestRun.cmake)
# A time demo's Escape asks the program to exit, so the player of this run has
# the pause command on P as well.
gh_write_user_ini_with_pause_key()
# The run's sound is recorded through the device rendering on demand (no sound
# card needed), so the log tells each sound the game played.
gh_play_menus_demo(43 MenusRoad.dem "AUDIORECORD=${WORK}/road.wav")
set(logtext "${LOGTEXT}")
if(logtext MATCHES "The menus found no UI package")
  message(FATAL_ERROR "a UI package of the menus is missing:\n${logtext}")
endif()
# The player's menus tell each page that comes on top, and each map they load.
set(menus "The menus of player [0-9]+")
set(steps
  "The front end shows its main menu"
  "${menus} show P_MenuSolo on top"
  "${menus} show P_Difficulty on top"
  "${menus} load the map Courtyard$"
  "${menus} show P_LoadingScreen on top"
  "${menus} show P_hud on top"
  "${menus} show P_Pause on top"
  "${menus} show P_MsgBox on top"
  "${menus} load the map menu$"
  "The front end shows its main menu"
  "${menus} show P_LoadingScreen on top"
  "${menus} show P_MenuGameType on top")
# Leaving the mission from the pause page is no end of the mission.
if(logtext MATCHES "The mission ends")
  message(FATAL_ERROR "the mission ended on the road:\n${logtext}")
endif()
# The buttons the keys use and the row an arrow key reaches are heard at the player's pawn.
foreach(sound Activate Focus)
  if(NOT logtext MATCHES "Audio: ${sound} plays at [0-9]+ ms for GHPawn")
    message(FATAL_ERROR "the menus' ${sound} sound was not played:\n${logtext}")
  endif()
endforeach()
# The main menu starts its music, the configured menu track, once each time the front end comes up:
# at the start and back from the mission.
string(REGEX MATCHALL "Audio: SongCourtyard plays at [0-9]+ ms for [A-Za-z0-9_]+" music "${logtext}")
list(LENGTH music plays)
if(NOT plays EQUAL 2)
  message(FATAL_ERROR "the main menu's music played ${plays} times, not twice:\n${logtext}")
endif()
gh_expect_log_steps("the road through the menus" "${logtext}" ${steps})
