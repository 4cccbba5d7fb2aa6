#!/usr/bin/env bash
# Sets up, builds and starts the game on its built-in default content (the
# build writes the generated content into the game tree before the game).
# Any arguments are passed to the game as its command line.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
BUILD=${GH_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGH_TESTS=OFF -DGH_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target Glasshollow3
cd "$BUILD/Game/System"
exec ./Glasshollow3 "$@"
