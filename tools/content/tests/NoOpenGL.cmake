# Runs the content tool where no OpenGL context can be made (the EGL loader
# pointed at no vendor): the maps' light views are drawn on the OpenGL device,
# so the tool must stop, say why, and leave no map behind rather than write
# maps whose light maps were never drawn.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "__EGL_VENDOR_LIBRARY_FILENAMES=${WORK}/no-vendor.json" "${TOOL}" "${WORK}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
if(rc EQUAL 0)
  message(FATAL_ERROR "the content tool succeeded without OpenGL")
endif()
if(NOT "${out}${err}" MATCHES "OpenGL 3.3 through EGL is not available")
  message(FATAL_ERROR "the content tool failed without saying OpenGL is missing:\n${out}${err}")
endif()
file(GLOB_RECURSE maps LIST_DIRECTORIES false "${WORK}/Data/Maps/*")
if(maps)
  message(FATAL_ERROR "the content tool left maps behind: ${maps}")
endif()
message(STATUS "the content tool stops without OpenGL: ${err}")
file(REMOVE_RECURSE "${WORK}")
