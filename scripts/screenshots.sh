#!/usr/bin/env bash
# Screenshots of the desktop program for review: builds the screenshot program and runs it on
# Qt's offscreen platform (or under Xvfb with --xvfb, where the title bars show too), writing
# PNG files into build/screenshots/: the main window with a compared set in the light and dark
# looks, after a list compare and after a row action, every menu, a question box, the save
# dialog, the version box, the filter panel in each mode and the status bar during a run. The
# same program runs as the CTest test gui_screenshots.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KOVALT_BUILD_DIR:-$root/build/gui}"
out="$root/build/screenshots"

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" -j"${KOVALT_JOBS:-1}" --target gui_screenshots
mkdir -p "$out"
export KOVALT_SCREENSHOT_DIR="$out"
if [ "${1:-}" = "--xvfb" ]; then
  # With a window manager (openbox, when installed) the windows get their title bars.
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1600x1000x24" sh -c \
    'if command -v openbox >/dev/null; then openbox & sleep 1; fi; exec "$0"' \
    "$build/tests/gui/gui_screenshots"
else
  QT_QPA_PLATFORM=offscreen "$build/tests/gui/gui_screenshots"
fi
echo "Screenshots in $out:"
ls -1 "$out"
