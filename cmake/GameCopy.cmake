# A copy of the assembled game tree at DEST, for tests that damage its files:
# the data and the System folder are copied, the program is linked in (its
# folder is where it is started from), and logs of earlier runs are left
# behind. OUT names the variable that receives DEST. Needs SYSDIR.
function(gh_copy_game dest out)
  file(REMOVE_RECURSE "${dest}")
  file(MAKE_DIRECTORY "${dest}/System" "${dest}/Save")
  file(COPY "${SYSDIR}/../Data" DESTINATION "${dest}")
  file(GLOB files LIST_DIRECTORIES false "${SYSDIR}/*")
  foreach(f IN LISTS files)
    get_filename_component(name "${f}" NAME)
    if(name STREQUAL "Glasshollow3" OR name MATCHES "\\.log$")
      continue()
    endif()
    file(COPY "${f}" DESTINATION "${dest}/System")
  endforeach()
  file(CREATE_LINK "${SYSDIR}/Glasshollow3" "${dest}/System/Glasshollow3" COPY_ON_ERROR)
  set(${out} "${dest}" PARENT_SCOPE)
endfunction()

# Runs the copy at GAME on the first map's time demo as instance RUN with any further
# arguments; sets RC, LOGTEXT and ERRTEXT.
function(gh_run_copy run)
  execute_process(COMMAND "${GAME}/System/Glasshollow3" Courtyard.gh3 PLAYTIMEDEMO=../Data/Demos/Courtyard.dem ${ARGN} -i=${run}
    WORKING_DIRECTORY "${GAME}/System" RESULT_VARIABLE rc TIMEOUT 120 OUTPUT_QUIET ERROR_VARIABLE err)
  set(log "${GAME}/System/Glasshollow3_${run}.log")
  set(text "")
  if(EXISTS "${log}")
    file(READ "${log}" text)
    file(REMOVE "${log}")
  endif()
  set(RC "${rc}" PARENT_SCOPE)
  set(LOGTEXT "${text}" PARENT_SCOPE)
  set(ERRTEXT "${err}" PARENT_SCOPE)
endfunction()
