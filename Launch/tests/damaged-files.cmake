# Damaged files on a copy of the assembled game, in a private home: a script
# package cut short stops the game with an error naming it, in the log and in
# the message box under a readable title; a map cut short sends the game back
# to the front end; a save cut short is refused and the play goes on; sound
# maps cut short are named in the log.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GameTestRun.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GameCopy.cmake)
gh_copy_game("${WORK}/game" GAME)
set(ENV{ALSOFT_DRIVERS} "null")
file(WRITE "${GAME}/System/LoadBad.txt" "LOADGAME FILENAME=Bad\n")

# Keeps the first BYTES bytes of the copy's file FILE (from the original of the build).
function(gh_cut file bytes)
  file(COPY_FILE "${SYSDIR}/../${file}" "${GAME}/${file}")
  execute_process(COMMAND truncate -s ${bytes} "${GAME}/${file}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not cut ${file}")
  endif()
endfunction()

function(gh_restore file)
  file(COPY_FILE "${SYSDIR}/../${file}" "${GAME}/${file}")
endfunction()

# The script package: empty, inside its summary, and cut in its tables.
set(run 60)
foreach(bytes 0 40 8628)
  gh_cut(System/TesseraGame.u ${bytes})
  gh_run_copy(${run})
  if(RC EQUAL 0)
    message(FATAL_ERROR "TesseraGame.u cut to ${bytes} bytes: the game played on:\n${LOGTEXT}")
  endif()
  if(NOT LOGTEXT MATCHES "Critical: The script package [^\n]*TesseraGame\\.u cannot be read")
    message(FATAL_ERROR "TesseraGame.u cut to ${bytes} bytes: the log does not name the package:\n${LOGTEXT}")
  endif()
  if(NOT ERRTEXT MATCHES "Critical Error[^\n]*TesseraGame\\.u" OR ERRTEXT MATCHES "<\\?int\\?")
    message(FATAL_ERROR "TesseraGame.u cut to ${bytes} bytes: the message box reads:\n${ERRTEXT}")
  endif()
  math(EXPR run "${run} + 1")
endforeach()
gh_restore(System/TesseraGame.u)

# Fails unless the last run ended cleanly with its log matching every pattern given.
function(gh_expect_clean_run what)
  if(NOT RC EQUAL 0)
    message(FATAL_ERROR "${what}: the game exited with ${RC}:\n${ERRTEXT}\n${LOGTEXT}")
  endif()
  foreach(pattern IN LISTS ARGN)
    if(NOT LOGTEXT MATCHES "${pattern}")
      message(FATAL_ERROR "${what}: the log does not say \"${pattern}\":\n${LOGTEXT}")
    endif()
  endforeach()
endfunction()

# The map: the game goes back to its front end and says which map failed.
foreach(bytes 0 40)
  gh_cut(Data/Maps/Courtyard.gh3 ${bytes})
  gh_run_copy(${run})
  gh_expect_clean_run("Courtyard.gh3 cut to ${bytes} bytes" "The map Courtyard\\.gh3 could not be loaded" "The front end shows its main menu")
  math(EXPR run "${run} + 1")
endforeach()
gh_restore(Data/Maps/Courtyard.gh3)

# The save: refused while the map plays on to the demo's end.
foreach(bytes 0 40 8628)
  file(COPY_FILE "${SYSDIR}/../Data/Maps/Courtyard.gh3" "${GAME}/Save/Bad.sav")
  execute_process(COMMAND truncate -s ${bytes} "${GAME}/Save/Bad.sav")
  gh_run_copy(${run} EXEC=LoadBad.txt)
  gh_expect_clean_run("a save of ${bytes} bytes" "Bad\\.sav is no readable save game" "The players' path on map Courtyard\\.gh3")
  math(EXPR run "${run} + 1")
endforeach()

# The sound maps, cut short: the play goes on, and the log names the file.
gh_cut(Data/Sounds/MAPS.SM0 7919)
gh_run_copy(${run} "AUDIORECORD=${WORK}/cut-maps.wav")
gh_expect_clean_run("MAPS.SM0 cut to 7919 bytes" "Audio: [^\n]*MAPS\\.SM0 cannot be read: the map Fix is not loaded")
gh_restore(Data/Sounds/MAPS.SM0)
