# The organiser and the quick inventory on the assembled game in a private
# home: the organiser demo presses the keys a player would, from the main
# menu into the first map, opens the organiser, its goals, goes back with the
# crouch key, closes it with its own key and taps the quick inventory's; the
# game's log must tell each page that came on top, in that order. The demo
# paces its keys by frames, so the run needs no clock; its end ends the run.
# The game's canvas is the one its ini names.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GameTestRun.cmake)
gh_play_menus_demo(167 MenusOrganiser.dem)
set(logtext "${LOGTEXT}")
if(logtext MATCHES "The menus found no UI package")
  message(FATAL_ERROR "a UI package of the menus is missing:\n${logtext}")
endif()
# The HUD draws on the game's own canvas.
if(logtext MATCHES "The key Canvas of \\[Engine.Engine\\]")
  message(FATAL_ERROR "the game's canvas class was not found:\n${logtext}")
endif()
set(menus "The menus of player [0-9]+")
set(steps
  "${menus} load the map Courtyard$"
  "${menus} show P_hud on top"
  "${menus} show P_Organiser on top"
  "${menus} show P_Goals on top"
  "${menus} show P_Organiser on top"
  "${menus} show P_hud on top"
  "${menus} show P_QuickInventory_pc on top"
  "${menus} show P_hud on top")
gh_expect_log_steps("the organiser's road" "${logtext}" ${steps})
