# Plays the first map's time demo headless with its sound recorded through
# the device rendering on demand, then checks that each footstep the game
# played is heard in the recording at its time.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/run")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
set(ENV{XDG_STATE_HOME} "${WORK}/state")
set(ENV{XDG_DOCUMENTS_DIR} "${WORK}/docs")
set(ENV{XDG_RUNTIME_DIR} "${WORK}/run")
set(ENV{SDL_VIDEODRIVER} "offscreen")
# No sound card is needed: the recording renders on demand.
set(ENV{ALSOFT_DRIVERS} "null")
get_filename_component(SYSDIR "${EXE}" DIRECTORY)
execute_process(COMMAND "${EXE}" Courtyard.gh3 PLAYTIMEDEMO=../Data/Demos/Courtyard.dem "AUDIORECORD=${WORK}/steps.wav" -i=21
  WORKING_DIRECTORY "${SYSDIR}" RESULT_VARIABLE rc TIMEOUT 240 OUTPUT_QUIET ERROR_QUIET)
set(LOG "${SYSDIR}/Glasshollow3_21.log")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the game exited with ${rc}")
endif()
# The map's acoustic zones, worked out by the content tool, are read in play.
file(READ "${LOG}" log_text)
if(NOT log_text MATCHES "Audio: 2 acoustic zones from")
  message(FATAL_ERROR "the game did not read the map's occlusion file")
endif()
# The player walks as the script package's pawn class; the NPC walks too.
execute_process(COMMAND "${CHECK}" "${WORK}/steps.wav" "${LOG}" GHPawn RESULT_VARIABLE check OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE "${LOG}")
message(STATUS "${out}${err}")
if(NOT check EQUAL 0)
  message(FATAL_ERROR "the recorded footsteps do not match the played ones")
endif()
