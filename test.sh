#!/usr/bin/env bash
# Sets up, builds once with clang (AddressSanitizer, UndefinedBehaviorSanitizer
# and libFuzzer's coverage instrumentation on every library, as a unity build
# over precompiled headers), runs every unit test, then runs each fuzz target
# for a bounded, seeded number of inputs from the same tree, then the co-op
# bridge's and the sound propagation's tests under ThreadSanitizer in a tree
# of its own. Prints how long each step took and the CPU time it used. Exits
# non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
BUILD=${GH_TEST_BUILD_DIR:-build-test}
JOBS=${GH_JOBS:-$(nproc)}

# cpu_seconds and report, shared with .ci/run.
source scripts/step_times.sh

# A tree configured with another compiler (the test tree used to be g++'s)
# starts afresh: CMake keeps the compiler of its first configuration.
if [ -f "$BUILD/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$BUILD/CMakeCache.txt"; then
  rm -rf "$BUILD/CMakeCache.txt" "$BUILD/CMakeFiles"
fi

# The test tree keeps line tables only: sanitizer reports still name file and
# line, and compiling and linking cost a third less than with full debug
# information. The LLVM linker, where installed, links the many test and fuzz
# executables faster still.
DEBUG_FLAGS=-gline-tables-only
LINKER=()
command -v ld.lld >/dev/null && LINKER=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)

start=$(date +%s) start_cpu=$(cpu_seconds)
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="$DEBUG_FLAGS" -DCMAKE_CXX_FLAGS_DEBUG="$DEBUG_FLAGS" \
  "${LINKER[@]}" -DGH_SANITIZE=ON -DGH_FUZZ=ON -DGH_TESTS=ON -DGH_BENCH=ON -DGH_UNITY=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"
report build "$start" "$start_cpu"
echo "slowest translation units (s):"
# The log keeps one line per compile; the last one of each output counts.
awk -F'\t' 'NR > 1 && $4 ~ /\.o$/ { t[$4] = ($2 - $1) / 1000 } END { for (o in t) printf "  %7.1f  %s\n", t[o], o }' \
  "$BUILD/.ninja_log" | sort -rn | awk 'NR <= 10'

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
tests_start=$(date +%s) tests_cpu=$(cpu_seconds)
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 600 -LE fuzz | tee "$BUILD/tests.log" \
  || status=1
report tests "$tests_start" "$tests_cpu"
echo "slowest tests (s):"
sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) [ .*]+[A-Za-z]+ +([0-9.]+) sec$/\2 \1/p' \
  "$BUILD/tests.log" | sort -rn | awk 'NR <= 10' | awk '{ printf "  %7.2f  %s\n", $1, $2 }'

# The readers of outside data are fuzzed with libFuzzer for a bounded, seeded
# number of runs. Every fuzz target carries the CTest label "fuzz".
fuzz_start=$(date +%s) fuzz_cpu=$(cpu_seconds)
ctest --test-dir "$BUILD" -V -L fuzz -j "$JOBS" --timeout 900 >"$BUILD/fuzz.log" 2>&1 \
  || { status=1; tail -n 80 "$BUILD/fuzz.log"; }
echo "fuzz coverage (each target's command, then libFuzzer's final status line):"
# Parallel runs interleave their lines; each carries its test's number.
grep -E '^[0-9]+: (Test command: |#[0-9]+[[:space:]]+DONE)' "$BUILD/fuzz.log" | sort -s -n -t: -k1,1 \
  | sed -E 's|^[0-9]+: Test command: ([^ ]*/)?([^ ]*).*|  \2|; s|^[0-9]+: |    |' || true
report fuzzing "$fuzz_start" "$fuzz_cpu"

# The co-op bridge's threads (the session, the replication store and the
# bridge's description share locks) and the sound propagation's path-search
# thread (it copies sources and the listener out under the global lock and
# searches under its own) under ThreadSanitizer, which cannot share a process
# with AddressSanitizer: a small tree of its own, their tests only.
tsan_start=$(date +%s) tsan_cpu=$(cpu_seconds)
TSAN_BUILD="$BUILD-tsan"
cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="$DEBUG_FLAGS" -DCMAKE_CXX_FLAGS_DEBUG="$DEBUG_FLAGS" \
  "${LINKER[@]}" -DGH_TSAN=ON -DGH_FUZZ=OFF -DGH_TESTS=ON -DGH_BENCH=OFF -DGH_UNITY=ON >/dev/null
if cmake --build "$TSAN_BUILD" -j "$JOBS" --target netbridge_tests sound_tests; then
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
  "$TSAN_BUILD/netbridge/netbridge_tests" --gtest_brief=1 || { status=1; echo "the co-op bridge's tests failed under ThreadSanitizer"; }
  "$TSAN_BUILD/sound/sound_tests" --gtest_filter='SndPropagat*:SndVolumetric*' --gtest_brief=1 \
    || { status=1; echo "the sound propagation's tests failed under ThreadSanitizer"; }
else
  status=1
fi
report "thread sanitizer" "$tsan_start" "$tsan_cpu"
report "everything" "$start" "$start_cpu"
# Both runs' counts in one closing line.
cat "$BUILD/tests.log" "$BUILD/fuzz.log" \
  | sed -nE 's/.*tests passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/p' \
  | awk '{ failed += $1; total += $2 } END { printf "tests: %d passed, %d failed\n", total - failed, failed }'
exit $status
