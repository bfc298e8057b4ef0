#!/usr/bin/env bash
# The main job: installs what is missing, builds Kovalt and runs kovalt-cli.
# With no arguments it runs the built-in demo on a small folder pair in a temporary folder;
# any arguments are handed to kovalt-cli as they are.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVALT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
if [ $# -eq 0 ]; then
  exec "$build/src/cli/kovalt-cli" demo
fi
exec "$build/src/cli/kovalt-cli" "$@"
