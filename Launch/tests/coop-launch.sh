#!/bin/sh
# Starts the host's and the joiner's game, each in a home of its own, the
# joiner once the host's log names the session's port; waits for both and
# ends only these two children, by their ids, should either hang.
# Arguments: game, work folder, demo, host's instance, joiner's instance, bound in seconds,
# and optionally the share of arriving datagrams each game's link loses.
EXE=$1 WORK=$2 DEMO=$3 HOSTID=$4 JOINID=$5 BOUND=$6 LOSS=$7
SYSDIR=$(dirname "$EXE")
cd "$SYSDIR" || exit 2
# Each game's home; with a loss, the system settings the game would seed
# from its defaults, with the link's loss added.
home() {
  mkdir -p "$WORK/$1/run"
  export XDG_DATA_HOME="$WORK/$1/data" XDG_STATE_HOME="$WORK/$1/state" XDG_DOCUMENTS_DIR="$WORK/$1/docs" XDG_RUNTIME_DIR="$WORK/$1/run"
  if [ -n "$LOSS" ]; then
    SETTINGS="$XDG_DATA_HOME/Velmora/Glasshollow Ironlattice"
    mkdir -p "$SETTINGS"
    { cat Default.ini; printf '\n[Engine.nZanthe]\nLinkLoss=%s\n' "$LOSS"; } >"$SETTINGS/Glasshollow3.ini"
  fi
}
rm -f "Glasshollow3_$HOSTID.log" "Glasshollow3_$JOINID.log"
export SDL_VIDEODRIVER=offscreen
(home host; exec "$EXE" CourtyardCoop.gh3 -HOST "PLAYTIMEDEMO=$DEMO" "-i=$HOSTID") >"$WORK/host.out" 2>&1 &
HOST=$!
PORT=
tries=0
while [ -z "$PORT" ] && [ $tries -lt $((BOUND * 10)) ] && kill -0 $HOST 2>/dev/null; do
  PORT=$(sed -n 's/.*The co-operative session is hosted on port \([0-9][0-9]*\).*/\1/p' "Glasshollow3_$HOSTID.log" 2>/dev/null | head -n 1)
  [ -n "$PORT" ] || { sleep 0.1; tries=$((tries + 1)); }
done
if [ -z "$PORT" ]; then
  kill $HOST 2>/dev/null
  wait $HOST
  echo "the host named no session port"
  exit 3
fi
(home joiner; exec "$EXE" CourtyardCoop.gh3 -CONNECT "127.0.0.1:$PORT" "PLAYTIMEDEMO=$DEMO" "-i=$JOINID") >"$WORK/joiner.out" 2>&1 &
JOIN=$!
# The bound only ends a hung run; the verdicts come from the logs. The games
# end cleanly on the guard's signal, so the guard leaves a mark that says so.
rm -f "$WORK/bound"
( sleep "$BOUND"; echo "the bound of $BOUND seconds ended the games" >"$WORK/bound"; kill $HOST $JOIN 2>/dev/null ) >/dev/null 2>&1 &
GUARD=$!
wait $HOST
HOSTRC=$?
wait $JOIN
JOINRC=$?
kill $GUARD 2>/dev/null
echo "host $HOSTRC joiner $JOINRC"
if [ -f "$WORK/bound" ]; then
  cat "$WORK/bound"
  exit 4
fi
[ $HOSTRC -eq 0 ] && [ $JOINRC -eq 0 ]
