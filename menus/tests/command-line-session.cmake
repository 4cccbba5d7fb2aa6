# The game started with "-CONNECT" to an address where no game hosts: the
# launcher tries to join before the first map loads, gives up when the time
# for the join is out, and leaves the switch to the front end, whose main menu
# takes it on to the online log-in, the way to the online service's lobby.
# No lock-step game may come up. The time demo, played on the front end,
# ends the run by itself.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/GameTestRun.cmake)
gh_write_user_ini_with_pause_key()
# Nothing listens on port 1 of the loopback interface: the join never comes through.
gh_play_user_demo(280 -NOINTRO Courtyard.dem -NOSOUND -CONNECT 127.0.0.1:1)
set(logtext "${LOGTEXT}")
if(logtext MATCHES "The lock-step game of two players is set up")
  message(FATAL_ERROR "a co-operative game came up without a host:\n${logtext}")
endif()
gh_expect_log_steps("the hand-over of the command line's session" "${logtext}"
  "The co-operative game of the command line does not start: the host did not take this station in"
  "The front end shows its main menu"
  "The menus of player [0-9]+ show P_Login on top")
