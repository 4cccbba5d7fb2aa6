# What the launchers of a host's and a joiner's game share; sourced from the
# game's System folder with EXE, WORK, HOSTID, BOUND (and LOSS) set.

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

# Sets FOUND to what the sed script $1 first prints of the host's ($HOST) log;
# when the host ends or the bound is out first, ends the host and exits 3,
# saying the host's log never $2.
await_host_line() {
  FOUND=
  tries=0
  while [ -z "$FOUND" ] && [ $tries -lt $((BOUND * 10)) ] && kill -0 $HOST 2>/dev/null; do
    FOUND=$(sed -n "$1" "Glasshollow3_$HOSTID.log" 2>/dev/null | head -n 1)
    [ -n "$FOUND" ] || { sleep 0.1; tries=$((tries + 1)); }
  done
  if [ -z "$FOUND" ]; then
    kill $HOST 2>/dev/null
    wait $HOST
    echo "the host's log never $2"
    exit 3
  fi
}

# Waits for the host's and the joiner's process ($HOST, $JOIN), ending only
# these two children, by their ids, once the bound is out. The bound only ends
# a hung run; the games end cleanly on the guard's signal, so the guard leaves
# a mark that says so. Exits 4 for a run the bound ended; else true when both
# games ended cleanly.
wait_pair() {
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
}
