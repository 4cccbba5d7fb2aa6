#!/bin/sh
# Starts the host's and the joiner's game on their front ends, each in a home
# of its own and each with its own demo through the menus; the joiner once
# the host's log shows its lobby, so the joiner's first search finds the room.
# Waits for both and ends only these two children, by their ids, should
# either hang.
# Arguments: game, work folder, host's demo, joiner's demo, host's instance, joiner's instance, bound in seconds.
EXE=$1 WORK=$2 HOSTDEMO=$3 JOINDEMO=$4 HOSTID=$5 JOINID=$6 BOUND=$7 LOSS=
SYSDIR=$(dirname "$EXE")
LAUNCH_DIR=$(cd "$(dirname "$0")" && pwd)
cd "$SYSDIR" || exit 2
. "$LAUNCH_DIR/launch-pair.sh"
rm -f "Glasshollow3_$HOSTID.log" "Glasshollow3_$JOINID.log"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
(home host; exec "$EXE" -NOINTRO "PLAYTIMEDEMO=$HOSTDEMO" -NOSOUND "-i=$HOSTID") >"$WORK/host.out" 2>&1 &
HOST=$!
await_host_line 's/.*\(show P_LobbyLan on top\).*/\1/p' "showed the lobby"
(home joiner; exec "$EXE" -NOINTRO "PLAYTIMEDEMO=$JOINDEMO" -NOSOUND "-i=$JOINID") >"$WORK/joiner.out" 2>&1 &
JOIN=$!
# The verdicts come from the logs.
wait_pair
