#!/usr/bin/env bash
# Runs the peer tools (and Kovalt's CLI when KOVALT_CLI is set) on one scenario's generated
# data, each command several times interleaved with the others, and prints the medians.
#
#   bench/run_peers.sh SCENARIO        SCENARIO: tree, copy, big, million
#
# Environment:
#   KOVALT_BENCH_DIR      where the data goes (default /tmp); a folder kovalt-bench-SCENARIO
#                         is made there and removed at the end
#   KOVALT_BENCH_KEEP=1   keep the data afterwards
#   KOVALT_BENCH_RUNS     runs of each command (default 5)
#   KOVALT_BENCH_FILES    files of the tree and copy scenarios (default 100000)
#   KOVALT_BENCH_FOLDERS  folders of the tree and copy scenarios (default 5000)
#   KOVALT_BENCH_MEAN     mean file size of the tree and copy scenarios (default 8K)
#   KOVALT_GEN            the kovalt-gen program (default: on PATH, else the build folders)
#   KOVALT_CLI            kovalt-cli; when set, its commands run beside the peers
#   KOVALT_CLI_BEFORE     an earlier build of kovalt-cli; when set too, each Kovalt command
#                         also runs with it (named "kovalt-before ..."), interleaved, so that
#                         a change is measured side by side in one run
set -euo pipefail

scenario=${1:-}
runs=${KOVALT_BENCH_RUNS:-5}
files=${KOVALT_BENCH_FILES:-100000}
folders=${KOVALT_BENCH_FOLDERS:-5000}
mean=${KOVALT_BENCH_MEAN:-8K}
here=$(cd "$(dirname "$0")" && pwd)

usage() {
  sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}
case $scenario in tree | copy | big | million) ;; *) usage ;; esac

# --- tools

gen=${KOVALT_GEN:-}
if [[ -z $gen ]]; then
  gen=$(command -v kovalt-gen || true)
  for candidate in "$here"/../build*/bench/kovalt-gen; do
    [[ -z $gen && -x $candidate ]] && gen=$candidate
  done
fi
[[ -n $gen && -x $gen ]] || { echo "kovalt-gen not found: build it or set KOVALT_GEN" >&2; exit 1; }
if ! command -v rsync >/dev/null; then
  echo "installing rsync" >&2
  apt-get install -y rsync >/dev/null
fi
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

# --- data folder, space check, clean-up

base=${KOVALT_BENCH_DIR:-/tmp}/kovalt-bench-$scenario
results=$(mktemp -d)
cleanup() {
  rm -rf "$results"
  [[ ${KOVALT_BENCH_KEEP:-0} == 1 ]] || rm -rf "$base"
}
trap cleanup EXIT

# Rough bytes on disk the scenario needs (data plus copies), in GiB.
case $scenario in
  tree) need=$(( files * 12 * 3 / 1000000 + 1 )) ;;  # source, pristine copy, destination
  copy) need=$(( files * 12 * 2 / 1000000 + 1 )) ;;
  big) need=7 ;;                                     # 4 x 512 MiB, three times, plus slack
  million) need=10 ;;                                # 1,000,000 small files, twice
esac
rm -rf "$base"
mkdir -p "$base"
free_gib=$(df -P -BG "$base" | awk 'NR == 2 { sub("G", "", $4); print $4 }')
if (( free_gib < need + 2 )); then
  echo "not enough space in $base: $free_gib GiB free, about $need GiB needed" >&2
  exit 1
fi
cd "$base"

# --- timing

# shellcheck source=bench/timing.sh
source "$here/timing.sh"

# Prints "label=program" for each Kovalt build to time: kovalt (KOVALT_CLI) and, when set,
# kovalt-before (KOVALT_CLI_BEFORE).
kovalt_builds() {
  [[ -n ${KOVALT_CLI:-} ]] || return 0
  echo "kovalt=$KOVALT_CLI"
  if [[ -n ${KOVALT_CLI_BEFORE:-} ]]; then echo "kovalt-before=$KOVALT_CLI_BEFORE"; fi
}

# kovalt [-p PREPARE] NAME ARGS...: the hook for kovalt-cli; does nothing until KOVALT_CLI is
# set. Each build runs the command, after PREPARE (untimed) when given. A failing Kovalt
# command is reported and the benchmark goes on.
kovalt() {
  local prepare=""
  if [[ $1 == -p ]]; then
    prepare=$2
    shift 2
  fi
  local name=$1
  shift
  local builds build
  mapfile -t builds < <(kovalt_builds)
  for build in "${builds[@]}"; do
    if [[ -n $prepare ]]; then $prepare; fi
    timed "${build%%=*} $name" "${build#*=}" "$@" </dev/null || true
  done
}

# --- scenarios

empty_out() { rm -rf out && mkdir out && sync; }

case $scenario in
  tree)
    # Scan and incremental synchronise of a 100,000-file tree after the change set; the
    # destination is put back from the pristine copy (untimed) before every run.
    "$gen" tree src --files "$files" --folders "$folders" --mean-size "$mean" --seed 1
    "$gen" copy src pristine
    "$gen" copy src dst
    "$gen" change src --modified 1% --added 0.5% --removed 0.5% --seed 2 --mean-size "$mean"
    restore() { rsync -a --delete pristine/ dst/ && sync; }
    for ((i = 1; i <= runs; ++i)); do
      restore
      timed "rsync -a -n --delete src/ dst/" rsync -a -n --delete src/ dst/
      timed "find src dst -printf '%s %T@ %p\\n'" find src dst -printf '%s %T@ %p\n'
      kovalt "compare" compare --base src --compare dst --subfolders
      timed "rsync -a --delete src/ dst/" rsync -a --delete src/ dst/
      kovalt -p restore "sync --delete" sync --base src --compare dst --subfolders \
        --subfolder-ops --delete --yes
    done
    report "tree ($files files, $folders folders, mean $mean, change set 1%/0.5%/0.5%)"
    ;;
  copy)
    # Initial copy of the tree into an empty folder, removed (untimed) before every run.
    "$gen" tree src --files "$files" --folders "$folders" --mean-size "$mean" --seed 1
    for ((i = 1; i <= runs; ++i)); do
      rm -rf out && sync
      timed "rsync -a src/ out/" rsync -a src/ out/
      rm -rf out && sync
      timed "cp -a src out" cp -a src out
      kovalt -p empty_out "sync into empty" sync --base src --compare out --subfolders \
        --subfolder-ops --yes
    done
    report "copy ($files files, $folders folders, mean $mean, into an empty folder)"
    ;;
  big)
    # Four files of 512 MiB: checksum compare of identical trees, copy, digest.
    "$gen" big src --count 4 --size 512M --seed 1
    "$gen" copy src dst
    for ((i = 1; i <= runs; ++i)); do
      timed "rsync -a -c -n src/ dst/" rsync -a -c -n src/ dst/
      rm -rf out && sync
      timed "cp -a --reflink=never src out" cp -a --reflink=never src out
      rm -rf out && mkdir out && sync
      # shellcheck disable=SC2016  # expanded by the inner shell
      timed "cat src/f > out/f (floor)" \
        bash -c 'for f in src/*; do cat "$f" >"out/${f##*/}"; done'
      timed "sha256sum src/*" sha256sum src/*
      kovalt "compare by content" compare --base src --compare dst --method 3 --hash-limit off
      kovalt -p empty_out "sync into empty" sync --base src --compare out --yes
    done
    report "big (4 x 512 MiB)"
    ;;
  million)
    # A tree of 1,000,000 small files and its copy: listing and a dry-run comparison.
    "$gen" million src --seed 1
    "$gen" copy src dst
    for ((i = 1; i <= runs; ++i)); do
      timed "find src dst -printf '%s %T@ %p\\n'" find src dst -printf '%s %T@ %p\n'
      timed "rsync -a -n --delete src/ dst/" rsync -a -n --delete src/ dst/
      kovalt "compare" compare --base src --compare dst --subfolders
    done
    report "million (1,000,000 files, 20,000 folders, mean 1K)"
    ;;
esac
