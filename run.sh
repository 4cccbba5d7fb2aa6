#!/usr/bin/env bash
# Sets up, builds and starts the game on its built-in default content (the
# build writes the generated content into the game tree before the game).
# Any arguments are passed to the game as its command line.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
BUILD=${GH_BUILD_DIR:-build}
bash scripts/build_game.sh "$BUILD"
cd "$BUILD/Game/System"
exec ./Glasshollow3 "$@"
