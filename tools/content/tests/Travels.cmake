# The first map travelled to twenty times in a row, played on the assembled
# game in a private home: the travels demo presses the key this run's user ini
# binds to the travel command, each press loads the map afresh (the load
# collects the level before), and the run must end cleanly with every load
# told. Each load logs the heap it leaves once the level before is collected:
# a travel that leaves a level or its helpers behind grows it by the level's
# size each time, so the last load must hold about what the first travel did.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/GameTestRun.cmake)
set(travels 20)
gh_write_user_ini_with_binding("T=open Courtyard.gh3")
gh_play_user_demo(48 Courtyard.gh3 Travels.dem)
set(logtext "${LOGTEXT}")
# The start's load, then one a travel.
string(REGEX MATCHALL "The heap holds [0-9]+ bytes with the map Courtyard loaded" loads "${logtext}")
list(LENGTH loads count)
math(EXPR wanted "${travels} + 1")
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "the map was loaded ${count} times, not ${wanted}:\n${logtext}")
endif()
if(logtext MATCHES "could not be loaded")
  message(FATAL_ERROR "a travel's map was not loaded:\n${logtext}")
endif()
list(GET loads 1 first)
list(GET loads ${travels} last)
string(REGEX REPLACE "[^0-9]*([0-9]+).*" "\\1" first "${first}")
string(REGEX REPLACE "[^0-9]*([0-9]+).*" "\\1" last "${last}")
# The first map's level alone is several megabytes; a few megabytes allow for
# caches and pools that reach their working size over the first travels.
math(EXPR grown "${last} - ${first}")
math(EXPR allowed "4 * 1024 * 1024")
message(STATUS "the heap after the first travel: ${first} bytes, after the last: ${last}")
if(grown GREATER allowed)
  message(FATAL_ERROR "after ${travels} travels the heap grew by ${grown} bytes, from ${first} to ${last}:\n${loads}")
endif()
