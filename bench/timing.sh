# shellcheck shell=bash
# shellcheck disable=SC2154  # results and runs are the sourcing script's
# Timing for the benchmark scripts, sourced by them. The caller sets results (a scratch
# folder), runs (runs of each command) and, when its names are long, report_width.

# timed NAME COMMAND...: runs the command once under /usr/bin/time, its input empty and its
# output discarded, and appends "wall user sys maxrss_kib" to the name's record. A command
# that fails is reported and returns 1.
timed() {
  local name=$1
  shift
  if ! /usr/bin/time -f '%e %U %S %M' -o "$results/time" "$@" >/dev/null 2>"$results/err" \
    </dev/null; then
    echo "$name failed:" >&2
    cat "$results/err" >&2
    return 1
  fi
  tail -n 1 "$results/time" >>"$results/$(record "$name")"
  grep -qxF "$name" "$results/order" 2>/dev/null || echo "$name" >>"$results/order"
}

# Prints the record file name of a command name (names hold slashes and spaces).
record() { printf 'r_%s' "$1" | tr -c 'A-Za-z0-9_' '_'; }

# Prints the median wall time of a command name.
median_wall() {
  awk '{ a[NR] = $1 } END {
         for (i = 2; i <= NR; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) {
           t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
         printf "%.2f", NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }' \
    "$results/$(record "$1")"
}

# report TITLE: prints the median of each column for every command, in the order they first
# ran, and each run's wall time.
report() {
  local width=${report_width:-44}
  printf '\n%s: medians of %s runs, warm cache\n' "$1" "$runs"
  printf "%-${width}s %8s %8s %8s %9s   %s\n" command wall_s user_s sys_s maxrss_MiB walls
  while IFS= read -r name; do
    NAME=$name WIDTH=$width awk '
      { for (c = 1; c <= 4; ++c) v[c, NR] = $c; n = NR; walls = walls " " $1 }
      function median(c,   i, j, t, a) {
        for (i = 1; i <= n; ++i) a[i] = v[c, i]
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) {
          t = a[j]; a[j] = a[j - 1]; a[j - 1] = t
        }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
      }
      END { printf "%-" ENVIRON["WIDTH"] "s %8.2f %8.2f %8.2f %9.1f  %s\n", ENVIRON["NAME"],
                   median(1), median(2), median(3), median(4) / 1024, walls }' \
      "$results/$(record "$name")"
  done <"$results/order"
}
