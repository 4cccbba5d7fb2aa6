#!/usr/bin/env bash
# The speed figures of the README, in one run: the benchmarks built as the game
# is built (g++, RelWithDebInfo, by the project's own flags), each pair with both
# sides, their ratio and its target printed by the benchmark itself. The run
# fails when a benchmark fails its own check (a reference doing less work than
# the project's side); "missed" rows are listed at the end.
#   scripts/speed.sh [build folder]     (default: build-bench, beside this folder)
# GH_JOBS sets the parallel jobs (default: CMAKE_BUILD_PARALLEL_LEVEL, else every core).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build-bench}
JOBS=${GH_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGH_TESTS=OFF -DGH_BENCH=ON >/dev/null

# bench target, its folder in the build, the benchmarks of the figures
RUNS=(
  "core_bench core Script.*Paired|PackageLoadFresh/(5000|20000|80000)/"
  "core_malloc_bench core Mimalloc"
  "replication_bench replication Message(Encode|Decode)Paired"
  "ai_bench . NavMeshPath"
  "physics_bench physics PhysicsStep"
  "content_start_view_bench tools/content StartView"
  "content_level_tick_bench tools/content NpcGrowth"
)
TARGETS=()
for Run in "${RUNS[@]}"; do TARGETS+=("${Run%% *}"); done
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"

LOG=$(mktemp)
trap 'rm -f "$LOG"' EXIT
Failed=0
for Run in "${RUNS[@]}"; do
  read -r Target Folder Filter <<<"$Run"
  Exe=$(find "$BUILD/$Folder" -maxdepth 1 -name "$Target" -type f | head -n 1)
  echo "== $Target ($Filter)"
  if ! "$Exe" --benchmark_filter="$Filter" 2>&1 | tee -a "$LOG"; then
    echo "!! $Target failed its own check" | tee -a "$LOG"
    Failed=1
  fi
done
echo
echo "Targets missed in this run:"
grep -E ' missed ' "$LOG" || echo "  none"
exit $Failed
