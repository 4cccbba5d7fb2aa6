# The forward move rebound on the keyboard page with the keyboard alone, on
# the assembled game in a private home: the rebinding road's time demo binds
# the forward move's first key cell (the up arrow, for a new profile) to a new
# key, saves, starts the first map and holds a key there. Holding the new key
# must walk the player out of the zone he starts in; the same road holding the
# old key must leave him in it, far from where the new key took him, the old
# key bound to nothing now. The demo paces its keys by frames; its end ends
# the run.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/GameTestRun.cmake)
gh_write_user_ini_with_pause_key()

set(menus "The menus of player [0-9]+")
set(steps
  "The front end shows its main menu"
  "${menus} show P_MenuSolo on top"
  "${menus} show P_DisplaySettings on top"
  "${menus} show P_Controls_keyboard on top"
  "${menus} show P_Controls_Popup_Selection on top"
  "${menus} show P_Controls_keyboard on top"
  "${menus} show P_MenuSolo on top"
  "${menus} load the map Courtyard$"
  "${menus} show P_hud on top")
set(walked "The mission: GHPlayerController0 reached zone")
# Instances of their own: the log of each lies beside the program, shared with the other demo tests.
set(run 54)
foreach(held NewKey OldKey)
  # Each run starts from a new profile, the one road on the same rows: the first's campaign would
  # give the second's solo menu a row to continue it.
  file(REMOVE_RECURSE "${WORK}/data" "${WORK}/state" "${WORK}/docs")
  gh_play_menus_demo(${run} MenusRebind${held}.dem)
  gh_expect_log_steps("the rebinding road holding the ${held}" "${LOGTEXT}" ${steps})
  if(NOT LOGTEXT MATCHES "is left with player 0 at \\((-?[0-9]+)\\.[0-9], (-?[0-9]+)\\.[0-9], (-?[0-9]+)\\.[0-9]\\)")
    message(FATAL_ERROR "the rebinding road holding the ${held} does not say where the player was left:\n${LOGTEXT}")
  endif()
  set(x_${held} ${CMAKE_MATCH_1})
  set(y_${held} ${CMAKE_MATCH_2})
  set(walked_${held} FALSE)
  if(LOGTEXT MATCHES "${walked}")
    set(walked_${held} TRUE)
  endif()
  math(EXPR run "${run} + 1")
endforeach()
set(told "the new key left the player at (${x_NewKey}, ${y_NewKey}), the old key at (${x_OldKey}, ${y_OldKey})")
if(NOT walked_NewKey)
  message(FATAL_ERROR "the new key did not walk the player out of his first zone: ${told}")
endif()
if(walked_OldKey)
  message(FATAL_ERROR "the old key still walked the player out of his first zone: ${told}")
endif()
math(EXPR dx "${x_NewKey} - ${x_OldKey}")
math(EXPR dy "${y_NewKey} - ${y_OldKey}")
math(EXPR apart "${dx} * ${dx} + ${dy} * ${dy}")
if(apart LESS 10000)
  message(FATAL_ERROR "the two keys left the player less than 100 units apart: ${told}")
endif()
