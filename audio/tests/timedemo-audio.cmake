# Plays the first map's time demo headless with its sound recorded through
# the device rendering on demand, then checks that each footstep the game
# played is heard in the recording at its time.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GameTestRun.cmake)
# No sound card is needed: the recording renders on demand.
set(ENV{ALSOFT_DRIVERS} "null")
gh_play_demo(21 Courtyard.dem "AUDIORECORD=${WORK}/steps.wav")
# The map's acoustic zones (the default zone and one for each room), worked
# out by the content tool, are read in play.
file(READ "${LOG}" log_text)
if(NOT log_text MATCHES "Audio: 3 acoustic zones from")
  message(FATAL_ERROR "the game did not read the map's occlusion file")
endif()
# The player walks as the script package's pawn class; the NPC walks too.
execute_process(COMMAND "${CHECK}" "${WORK}/steps.wav" "${LOG}" GHPawn RESULT_VARIABLE check OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE "${LOG}")
message(STATUS "${out}${err}")
if(NOT check EQUAL 0)
  message(FATAL_ERROR "the recorded footsteps do not match the played ones")
endif()
