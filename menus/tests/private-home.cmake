# The game run by a test keeps to a home of its own under WORK: its data,
# state and documents, and its own instance lock, so that the tests that run
# the game may run beside each other. SYSDIR is the game's System folder.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/run")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
set(ENV{XDG_STATE_HOME} "${WORK}/state")
set(ENV{XDG_DOCUMENTS_DIR} "${WORK}/docs")
set(ENV{XDG_RUNTIME_DIR} "${WORK}/run")
set(ENV{SDL_VIDEODRIVER} "offscreen")
get_filename_component(SYSDIR "${EXE}" DIRECTORY)
