# The extras, soundtrack and training pages play what the game ships, on the
# assembled game in a private home, driven with the keyboard alone by four
# time demos: the soundtrack's first song once a new game has unlocked its
# mission, the teaser from the extras, and the training list's first and
# second videos.
# The runs record their sound, so the log tells each sound that played, and
# the render device tells each video it opened or could not open. The demos
# pace their keys by frames; their ends end the runs.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/GameTestRun.cmake)
gh_write_user_ini_with_pause_key()

set(menus "The menus of player [0-9]+")
set(videos "\\.\\.[\\\\/]Data[\\\\/]videos[\\\\/]")
# Each road: its instance, its demo, and the log lines it must tell in that order (a page's video
# opens as the page comes up, before the menus tell it is on top).
set(soundtrack_steps
  "${menus} load the map Courtyard$"
  "${menus} load the map menu$"
  "${menus} show P_MenuSolo on top"
  "${menus} show P_Extras on top"
  "${menus} show P_MusicsList on top"
  "Audio: SongCourtyard plays at [0-9]+ ms")
set(teaser_steps
  "${menus} show P_MenuSolo on top"
  "${menus} show P_Extras on top"
  "Playing the video ${videos}Movie_teaser_PC_int\\.bik"
  "${menus} show P_Movies on top")
set(training_steps
  "${menus} show P_MenuSolo on top"
  "${menus} show P_TrainingVideoMain on top"
  "Playing the video ${videos}Training_Moving\\.bik"
  "${menus} show P_TrainingVideo on top")
set(second_training_steps
  "${menus} show P_TrainingVideoMain on top"
  "Playing the video ${videos}Training_Hiding\\.bik"
  "${menus} show P_TrainingVideo on top")
set(roads "180|MenusSoundtrack.dem|soundtrack" "181|MenusTeaser.dem|teaser" "182|MenusTraining.dem|training"
  "183|MenusTrainingSecond.dem|second_training")
foreach(road IN LISTS roads)
  string(REPLACE "|" ";" parts "${road}")
  list(GET parts 0 run)
  list(GET parts 1 demo)
  list(GET parts 2 name)
  # A new profile for each road.
  file(REMOVE_RECURSE "${WORK}/data" "${WORK}/state" "${WORK}/docs")
  gh_play_menus_demo(${run} ${demo} "AUDIORECORD=${WORK}/${name}.wav")
  gh_expect_log_steps("the ${name} road" "${LOGTEXT}" ${${name}_steps})
  if(LOGTEXT MATCHES "Cannot open the video [^\n]*(Movie_teaser|Training_)")
    message(FATAL_ERROR "the ${name} road found a video missing:\n${LOGTEXT}")
  endif()
endforeach()
