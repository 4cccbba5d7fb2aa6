# The first map saved from the pause page and loaded back from the main menu,
# played on the assembled game in a private home: the save road's time demo
# presses the keys a player would, and the log and the save folder must show
# the game saved, the front end's load page reached and the save loaded onto
# its map, its mission going on. The demo paces its keys by frames; its end
# ends the run.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/GameTestRun.cmake)
gh_write_user_ini_with_pause_key()
gh_play_menus_demo(44 MenusSave.dem)
set(logtext "${LOGTEXT}")
# The loaded game goes on with its mission: its goals and clock came back with it, so nothing ends it.
# Nor does it ask for a video the game's ini names nowhere.
foreach(refusal "could not be saved" "is no readable save game" "could not be read" "The mission ends in"
    "Cannot open the video")
  if(logtext MATCHES "${refusal}")
    message(FATAL_ERROR "the save road met \"${refusal}\":\n${logtext}")
  endif()
endforeach()
file(GLOB_RECURSE saves "${WORK}/data/*.sav")
if(NOT saves)
  message(FATAL_ERROR "no save was written under ${WORK}/data:\n${logtext}")
endif()
set(menus "The menus of player [0-9]+")
set(steps
  "${menus} load the map Courtyard$"
  "${menus} show P_Pause on top"
  "${menus} show P_MenuSaveGame on top"
  "${menus} show P_hud on top"
  "${menus} show P_Pause on top"
  "${menus} load the map menu$"
  "The front end shows its main menu"
  "${menus} show P_MenuSolo on top"
  "${menus} show P_MenuLoadGame on top"
  "${menus} load the map Courtyard$"
  "${menus} show P_hud on top")
gh_expect_log_steps("the save road" "${logtext}" ${steps})
# The loaded game's menus keep their pages: from the last load on, no player's menus go blank.
string(FIND "${logtext}" "show P_MenuLoadGame on top" loadpage REVERSE)
string(SUBSTRING "${logtext}" ${loadpage} -1 afterload)
if(afterload MATCHES "The menus of player [0-9]+ show no page")
  message(FATAL_ERROR "after the load the menus showed no page:\n${afterload}")
endif()
# Each start of a map is told once, whichever menus show its loading screen.
string(REGEX MATCHALL "load the map [A-Za-z]+\n" loads "${logtext}")
set(wanted "load the map Courtyard\n;load the map menu\n;load the map Courtyard\n")
if(NOT loads STREQUAL wanted)
  message(FATAL_ERROR "the map loads told were \"${loads}\", not one a start:\n${logtext}")
endif()
