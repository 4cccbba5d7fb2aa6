# The settings pages driven with the keyboard on the assembled game, in a
# private home: the settings road's time demo changes one value on each page
# and saves them all. The inis must hold the changed values after the first
# run, and a second run, the game started again, steps each of them on from
# where the first left it: a page that showed the shipped value again instead
# would write the first run's value a second time. A machine without a
# joystick keeps joysticks off whatever the switch says. The runs record their
# sound, so that the sound page has an audio subsystem to apply its values to.
# The demo paces its keys by frames; its end ends the run.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/GameTestRun.cmake)
cmake_policy(SET CMP0054 NEW)
set(home "${WORK}/data/Velmora/Glasshollow Ironlattice")
set(options "${home}/Glasshollow3.ini")
# The player's own keys and mouse are kept with his profile.
set(profile "${home}/Profiles/DEFAULT/DEFAULT.ini")

# The value of KEY in SECTION of FILE, or "<none>".
function(gh_ini_value file section key out)
  set(value "<none>")
  if(EXISTS "${file}")
    file(STRINGS "${file}" lines)
    set(in FALSE)
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      if(line MATCHES "^\\[(.*)\\]$")
        set(in FALSE)
        if(CMAKE_MATCH_1 STREQUAL "${section}")
          set(in TRUE)
        endif()
      elseif(in AND line MATCHES "^${key}=(.*)$")
        set(value "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Each setting the road changes: its file, section and key, and whether it is a
# step of a slider (up by the same amount each run), a switch (back and forth)
# or kept as shipped.
set(settings
  "options|Engine.EPCGameOptions|Brightness|step"
  "options|Engine.EPCGameOptions|VoiceSensibility|step"
  "options|WinDrv.WindowsClient|Trilinear|switch"
  "options|WinDrv.WinJoystickMgr|UseJoystick|kept"
  "profile|Engine.PlayerInput|bInvertMouseUp|switch")

function(gh_read_settings out)
  set(values "")
  foreach(setting IN LISTS settings)
    string(REPLACE "|" ";" parts "${setting}")
    list(GET parts 0 where)
    list(GET parts 1 section)
    list(GET parts 2 key)
    if(where STREQUAL "profile")
      gh_ini_value("${profile}" "${section}" "${key}" value)
    else()
      gh_ini_value("${options}" "${section}" "${key}" value)
    endif()
    list(APPEND values "${value}")
  endforeach()
  set(${out} "${values}" PARENT_SCOPE)
endfunction()

gh_write_user_ini_with_pause_key()
set(shipped "")
foreach(setting IN LISTS settings)
  string(REPLACE "|" ";" parts "${setting}")
  list(GET parts 1 section)
  list(GET parts 2 key)
  if(section STREQUAL "Engine.PlayerInput")
    gh_ini_value("${WORK}/User.ini" "${section}" "${key}" value)
  else()
    gh_ini_value("${SYSDIR}/Default.ini" "${section}" "${key}" value)
  endif()
  list(APPEND shipped "${value}")
endforeach()

set(menus "The menus of player [0-9]+")
set(steps
  "The front end shows its main menu"
  "${menus} show P_MenuSolo on top"
  "${menus} show P_DisplaySettings on top"
  "${menus} show P_DisplayAdvanced on top"
  "${menus} show P_SoundSettings on top"
  "${menus} show P_Controls_keyboard on top"
  "${menus} show P_Controls_joystick on top"
  "${menus} show P_Controls_keyboard on top")
foreach(run 56 57)
  gh_play_menus_demo(${run} MenusSettings.dem "AUDIORECORD=${WORK}/settings${run}.wav")
  gh_expect_log_steps("the settings road" "${LOGTEXT}" ${steps})
  gh_read_settings(values_${run})
endforeach()

list(LENGTH settings count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET settings ${i} setting)
  list(GET shipped ${i} before)
  list(GET values_56 ${i} first)
  list(GET values_57 ${i} second)
  set(told "${setting}: shipped ${before}, after the first run ${first}, after the second ${second}")
  if(before STREQUAL "<none>" OR first STREQUAL "<none>" OR second STREQUAL "<none>")
    message(FATAL_ERROR "a value is missing: ${told}")
  endif()
  if(setting MATCHES "kept$")
    if(NOT first STREQUAL before OR NOT second STREQUAL before)
      message(FATAL_ERROR "it did not stay as shipped: ${told}")
    endif()
    continue()
  endif()
  if(first STREQUAL before)
    message(FATAL_ERROR "the first run did not change it: ${told}")
  endif()
  if(setting MATCHES "step$")
    math(EXPR wanted "${first} + (${first} - ${before})")
    if(NOT second EQUAL wanted)
      message(FATAL_ERROR "the second run did not step on from the first run's value: ${told}")
    endif()
  elseif(NOT second STREQUAL before)
    message(FATAL_ERROR "the second run did not switch back from the first run's value: ${told}")
  endif()
endforeach()
