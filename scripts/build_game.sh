#!/usr/bin/env bash
# Configures and builds the game as it is played: the system's default
# compiler (g++), RelWithDebInfo, one translation unit per source (no unity
# build), no tests or benchmarks. ./run.sh and CI both build the game through
# this script, so what CI checks is what a player builds.
#   scripts/build_game.sh [build folder]     (default: build, beside this folder)
# GH_JOBS sets the parallel jobs (default: CMAKE_BUILD_PARALLEL_LEVEL, else every core).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
JOBS=${GH_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGH_TESTS=OFF -DGH_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target Glasshollow3
