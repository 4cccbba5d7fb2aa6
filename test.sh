#!/usr/bin/env bash
# Sets up, builds (with sanitizers) and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
BUILD=${GH_TEST_BUILD_DIR:-build-test}
JOBS=${GH_JOBS:-$(nproc)}
start=$(date +%s)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGH_SANITIZE=ON -DGH_TESTS=ON -DGH_BENCH=ON -DGH_UNITY=ON
cmake --build "$BUILD" -j "$JOBS"
built=$(date +%s)
echo "build took $((built - start)) s"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600 || status=$?
echo "tests took $(( $(date +%s) - built )) s"

# The readers of outside data are also fuzzed with libFuzzer, over libraries
# built with its coverage instrumentation, for a bounded, seeded number of runs
# when clang is there. Every fuzz target carries the CTest label "fuzz".
if command -v clang++ >/dev/null 2>&1; then
  FUZZ=${GH_FUZZ_BUILD_DIR:-build-fuzz}
  fuzz_start=$(date +%s)
  CC=clang CXX=clang++ cmake -S . -B "$FUZZ" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGH_SANITIZE=ON -DGH_TESTS=ON \
    -DGH_BENCH=OFF -DGH_FUZZ=ON >/dev/null
  cmake --build "$FUZZ" -j "$JOBS" --target fuzz_targets
  ctest --test-dir "$FUZZ" -V -L fuzz --timeout 900 >"$FUZZ/fuzz.log" 2>&1 || { status=1; tail -n 80 "$FUZZ/fuzz.log"; }
  echo "fuzz coverage (each target's command, then libFuzzer's final status line):"
  grep -E '^[0-9]+: (Test command: |#[0-9]+[[:space:]]+DONE)' "$FUZZ/fuzz.log" \
    | sed -E 's|^[0-9]+: Test command: ([^ ]*/)?([^ ]*).*|  \2|; s|^[0-9]+: |    |' || true
  echo "fuzzing took $(( $(date +%s) - fuzz_start )) s"
fi
exit $status
