# The first map travelled to twenty times in a row, played on the assembled
# game in a private home: the travels demo presses the keys this run's user
# ini binds to the travel command and to the collector's. Each travel loads
# the map afresh (the load collects the level before it), Enter takes the
# loading screen away, and once the new level has played a while the
# collector runs under it: what the level holds natively and does not report
# to the collector (the AI manager's helpers, the actors' mesh instances, the
# global mission manager) is freed under it, and the frames after touch freed
# memory. The run must end
# cleanly with every load and every collection told. Each load logs the heap
# it leaves once the level before is collected: a travel that leaves a level
# or part of it behind grows it each time, so the last load must hold about
# what the third travel's did.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/GameTestRun.cmake)
set(travels 20)
gh_write_user_ini_with_bindings("Y=open Courtyard.gh3" "G=OBJ GARBAGE")
gh_play_user_demo(48 Courtyard.gh3 Travels.dem)
set(logtext "${LOGTEXT}")
if(logtext MATCHES "could not be loaded")
  message(FATAL_ERROR "a travel's map was not loaded:\n${logtext}")
endif()
string(REGEX MATCHALL "The heap holds [0-9]+ bytes after a collection" collections "${logtext}")
list(LENGTH collections count)
if(NOT count EQUAL travels)
  message(FATAL_ERROR "the collector ran ${count} times, not ${travels}:\n${logtext}")
endif()
# The start's load, then one a travel.
string(REGEX MATCHALL "The heap holds [0-9]+ bytes with the map Courtyard loaded" loads "${logtext}")
list(LENGTH loads count)
math(EXPR wanted "${travels} + 1")
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "the map was loaded ${count} times, not ${wanted}:\n${logtext}")
endif()
# The heap is compared where every travel stands at the same point of its play:
# after the collection under the level that has played a while. At a load, the
# device's targets and caches of the level before may or may not be released yet
# when the load is logged, so the loads' figures
# swing by a render target's size. The count starts at the third collection, after
# the caches made at the first frames that need them (the shadow lamp's map, the
# screen copies) stand.
list(GET collections 2 first)
math(EXPR lastindex "${travels} - 1")
list(GET collections ${lastindex} last)
string(REGEX REPLACE "[^0-9]*([0-9]+).*" "\\1" first "${first}")
string(REGEX REPLACE "[^0-9]*([0-9]+).*" "\\1" last "${last}")
# A level left behind each time grows the heap by its size twenty times over;
# a few megabytes allow for caches and pools that reach their working size
# over the first travels.
math(EXPR grown "${last} - ${first}")
math(EXPR allowed "4 * 1024 * 1024")
message(STATUS "the heap after the third travel's collection: ${first} bytes, after the last: ${last}")
if(grown GREATER allowed)
  message(FATAL_ERROR "after ${travels} travels the heap grew by ${grown} bytes, from ${first} to ${last}:\n${collections}")
endif()
