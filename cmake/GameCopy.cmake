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
