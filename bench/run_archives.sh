#!/usr/bin/env bash
# Times Kovalt's cabinet and LZH archives beside the archive tools, on one generated tree:
# extraction from an archive into an empty folder (kovalt-cli sync with the archive as base
# folder, against cabextract and lhasa), one cabinet made (a sync into a new .cab comparison
# folder, against gcab -c -z) and an LZH archive made (against zip -q -r, as lhasa cannot
# make one). Each command runs several times, interleaved with the others; the medians,
# their ratios and the archives' sizes are printed.
#
#   bench/run_archives.sh
#
# Environment:
#   KOVALT_CLI            kovalt-cli (default: the Release build folder build/rel)
#   KOVALT_GEN            the kovalt-gen program (default: on PATH, else the build folders)
#   KOVALT_BENCH_DIR      where the data goes (default /tmp); a folder kovalt-bench-archives
#                         is made there and removed at the end
#   KOVALT_BENCH_KEEP=1   keep the data afterwards
#   KOVALT_BENCH_RUNS     runs of each command (default 5)
#   KOVALT_BENCH_FILES    files of the tree (default 10000)
#   KOVALT_BENCH_FOLDERS  folders of the tree (default 500)
#   KOVALT_BENCH_MEAN     mean file size (default 8K)
set -euo pipefail

runs=${KOVALT_BENCH_RUNS:-5}
files=${KOVALT_BENCH_FILES:-10000}
folders=${KOVALT_BENCH_FOLDERS:-500}
mean=${KOVALT_BENCH_MEAN:-8K}
here=$(cd "$(dirname "$0")" && pwd)

[[ ${1:-} == -h || ${1:-} == --help ]] && { sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 2; }

# --- tools

cli=${KOVALT_CLI:-$here/../build/rel/src/cli/kovalt-cli}
[[ -x $cli ]] || { echo "kovalt-cli not found at $cli: build it or set KOVALT_CLI" >&2; exit 1; }
gen=${KOVALT_GEN:-}
if [[ -z $gen ]]; then
  gen=$(command -v kovalt-gen || true)
  for candidate in "$here"/../build*/bench/kovalt-gen "$here"/../build/*/bench/kovalt-gen; do
    [[ -z $gen && -x $candidate ]] && gen=$candidate
  done
fi
[[ -n $gen && -x $gen ]] || { echo "kovalt-gen not found: build it or set KOVALT_GEN" >&2; exit 1; }
for tool in cabextract lhasa gcab zip /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

# --- data folder, settings, clean-up

base=${KOVALT_BENCH_DIR:-/tmp}/kovalt-bench-archives
results=$(mktemp -d)
# The CLI's settings live in a home of their own: the user's MEDIA_SIZE stays as it is.
export HOME=$results/home
unset XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME"
cleanup() {
  rm -rf "$results"
  [[ ${KOVALT_BENCH_KEEP:-0} == 1 ]] || rm -rf "$base"
}
trap cleanup EXIT
rm -rf "$base"
mkdir -p "$base"
cd "$base"
# One cabinet, however large the tree: the largest size the setting takes (in KB).
"$cli" settings set MEDIA_SIZE 2000000 >/dev/null

# --- timing

report_width=58
# shellcheck source=bench/timing.sh
source "$here/timing.sh"

ratio() {  # ratio LABEL KOVALT_NAME PEER_NAME TARGET
  local k p
  k=$(median_wall "$2")
  p=$(median_wall "$3")
  awk -v l="$1" -v k="$k" -v p="$p" -v t="$4" 'BEGIN {
    r = p > 0 ? k / p : 0
    printf "%-34s %7.2f s / %7.2f s = %5.2f x  (target %s x: %s)\n", l, k, p, r, t,
           r <= t ? "met" : "MISSED" }'
}

size_of() { stat -c %s "$@" | awk '{ s += $1 } END { printf "%.1f MB", s / 1e6 }'; }

# --- data: the tree and the archives the extraction runs read (made by Kovalt, untimed)

"$gen" tree src --files "$files" --folders "$folders" --mean-size "$mean" --seed 1
"$cli" sync --base src --compare tree.cab --subfolders --yes >/dev/null
"$cli" sync --base src --compare tree.lzh --subfolders --subfolder-ops --yes >/dev/null
fresh() { rm -rf out new.cab new.lzh new.zip g.cab && mkdir out && sync; }

for ((i = 1; i <= runs; ++i)); do
  fresh
  timed "cabextract -q -d out tree.cab" cabextract -q -d out tree.cab
  fresh
  timed "kovalt sync --base tree.cab --compare out" "$cli" sync --base tree.cab --compare out \
    --subfolders --subfolder-ops --yes
  fresh
  timed "lhasa xqw=out tree.lzh" lhasa xqw=out tree.lzh
  fresh
  timed "kovalt sync --base tree.lzh --compare out" "$cli" sync --base tree.lzh --compare out \
    --subfolders --subfolder-ops --yes
  fresh
  timed "gcab -c -z g.cab src" gcab -c -z g.cab src
  gcab_size=$(size_of g.cab)
  fresh
  timed "kovalt sync --base src --compare new.cab" "$cli" sync --base src --compare new.cab \
    --subfolders --yes
  cab_size=$(size_of new.cab)
  fresh
  timed "zip -q -r new.zip src" zip -q -r new.zip src
  zip_size=$(size_of new.zip)
  fresh
  timed "kovalt sync --base src --compare new.lzh" "$cli" sync --base src --compare new.lzh \
    --subfolders --subfolder-ops --yes
  lzh_size=$(size_of new.lzh)
done

tree_size=$(du -sb src | awk '{ printf "%.1f MB", $1 / 1e6 }')
report "archives ($files files, $folders folders, mean $mean: $tree_size)"
printf '\n'
ratio "extract cabinet vs cabextract" "kovalt sync --base tree.cab --compare out" \
  "cabextract -q -d out tree.cab" 1.2
ratio "extract LZH vs lhasa" "kovalt sync --base tree.lzh --compare out" \
  "lhasa xqw=out tree.lzh" 1.2
ratio "make cabinet vs gcab -c -z" "kovalt sync --base src --compare new.cab" \
  "gcab -c -z g.cab src" 1.2
ratio "make LZH vs zip -q -r" "kovalt sync --base src --compare new.lzh" \
  "zip -q -r new.zip src" 1.5
printf '\nsizes: Kovalt cabinet %s, gcab cabinet %s; Kovalt LZH %s, zip %s\n' \
  "$cab_size" "$gcab_size" "$lzh_size" "$zip_size"
