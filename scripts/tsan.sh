#!/usr/bin/env bash
# The tests of code that hands work between threads (runs, the batch runner), built with
# ThreadSanitizer in build/tsan and run. Arguments go to each test program (e.g. a
# --gtest_filter).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="$root/build/tsan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOVALT_SANITIZE=thread \
  -DKOVALT_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target core_run_tests core_batch_runner_tests
export TSAN_OPTIONS=halt_on_error=1
"$build/tests/core/run/core_run_tests" "$@"
"$build/tests/core/batch/core_batch_runner_tests" "$@"
