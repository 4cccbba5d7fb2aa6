#!/bin/sh
# Starts the host's and the joiner's game, each in a home of its own, the
# joiner once the host's log names the session's port; waits for both and
# ends only these two children, by their ids, should either hang.
# Arguments: game, work folder, demo, host's instance, joiner's instance, bound in seconds,
# and optionally the share of arriving datagrams each game's link loses.
EXE=$1 WORK=$2 DEMO=$3 HOSTID=$4 JOINID=$5 BOUND=$6 LOSS=$7
SYSDIR=$(dirname "$EXE")
LAUNCH_DIR=$(cd "$(dirname "$0")" && pwd)
cd "$SYSDIR" || exit 2
. "$LAUNCH_DIR/launch-pair.sh"
rm -f "Glasshollow3_$HOSTID.log" "Glasshollow3_$JOINID.log"
export SDL_VIDEODRIVER=offscreen
(home host; exec "$EXE" CourtyardCoop.gh3 -HOST "PLAYTIMEDEMO=$DEMO" "-i=$HOSTID") >"$WORK/host.out" 2>&1 &
HOST=$!
await_host_line 's/.*The co-operative session is hosted on port \([0-9][0-9]*\).*/\1/p' "named the session's port"
PORT=$FOUND
(home joiner; exec "$EXE" CourtyardCoop.gh3 -CONNECT "127.0.0.1:$PORT" "PLAYTIMEDEMO=$DEMO" "-i=$JOINID") >"$WORK/joiner.out" 2>&1 &
JOIN=$!
# The verdicts come from the logs.
wait_pair
