#!/usr/bin/env bash
# The tests of code that hands work between threads of its own (the batch runner), built with
# ThreadSanitizer in build/tsan and run through CTest. Arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="$root/build/tsan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOVALT_SANITIZE=thread \
  -DKOVALT_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target core_batch_runner_tests
export TSAN_OPTIONS=halt_on_error=1
ctest --test-dir "$build" --output-on-failure -R '^(BatchRunnerTest|SteadySleeperTest)\.' "$@"
