# The logs of a launch of two games, the host's and the joiner's, read once
# and removed, so that a later run never reads an old one. For each name and
# pattern given, <who>_<name> (who is host or joiner) holds that log's lines
# the pattern matches; <who>_text holds the whole log. A missing log fails the
# test, with what the launcher said.
function(read_pair_logs sysdir hostid joinid launched)
  foreach(who host joiner)
    if(who STREQUAL "host")
      set(log "${sysdir}/Glasshollow3_${hostid}.log")
    else()
      set(log "${sysdir}/Glasshollow3_${joinid}.log")
    endif()
    if(NOT EXISTS "${log}")
      message(FATAL_ERROR "the ${who} wrote no log (${launched})")
    endif()
    set(rest ${ARGN})
    while(rest)
      list(POP_FRONT rest name pattern)
      file(STRINGS "${log}" lines REGEX "${pattern}")
      set(${who}_${name} "${lines}" PARENT_SCOPE)
    endwhile()
    file(READ "${log}" text)
    set(${who}_text "${text}" PARENT_SCOPE)
    file(REMOVE "${log}")
  endforeach()
endfunction()
