# The game as ./run.sh starts it, in a private home: it opens on the front
# end's map and shows the main menu. The first map's time demo, played on the
# front end, ends the run by itself with exit code 0.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GameTestRun.cmake)
execute_process(COMMAND "${EXE}" -NOINTRO -NOSOUND PLAYTIMEDEMO=../Data/Demos/Courtyard.dem -i=41
  WORKING_DIRECTORY "${SYSDIR}" RESULT_VARIABLE rc TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "game exited with ${rc}")
endif()
set(LOG "${SYSDIR}/Glasshollow3_41.log")
file(READ "${LOG}" logtext)
file(REMOVE "${LOG}")
if(NOT logtext MATCHES "The map menu\\.gh3 is left")
  message(FATAL_ERROR "the game did not start on the front end's map:\n${logtext}")
endif()
if(NOT logtext MATCHES "The front end shows its main menu")
  message(FATAL_ERROR "the main menu was not shown:\n${logtext}")
endif()
if(logtext MATCHES "The menus found no UI package")
  message(FATAL_ERROR "a UI package of the menus is missing:\n${logtext}")
endif()
