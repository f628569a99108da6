#!/usr/bin/env bash
# Start-up benchmark: the time from start to the shown window and the peak
# memory of the program, against a bare Qt 6 window with the same controls
# built from the same stored layout. Both run offscreen and end as soon as
# their window is on the screen (vistopa_startup_probe runs the program's own
# start-up, RunProgram). Target: within 1.10 x the bare window on both.
# Also lists the files of the run folder and of the project that start-up
# opens: only "journal.vtp" may appear.
#   bench/startup.sh [BUILD_DIR]     (default build/bench, the optimised
#                                     build of the bench preset; the two
#                                     programs are built there)
# Needs hyperfine, GNU time (package "time") and strace.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}
case $build in /*) ;; *) build=$root/$build ;; esac
runs=${RUNS:-40}

[ -f "$build/CMakeCache.txt" ] || cmake --preset bench >/dev/null
cmake --build "$build" --target vistopa_startup_probe vistopa_bare_window -j "$(nproc)" >&2
probe=$build/bench/vistopa_startup_probe
bare=$build/bench/vistopa_bare_window

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'Дневник\r\nвторая строка' > "$work/journal.vtp"
cd "$work"
export QT_QPA_PLATFORM=offscreen

# Time: the median of many runs after warm-up (and the fastest run, which a
# busy machine disturbs least).
hyperfine -N --warmup 5 --runs "$runs" --export-csv "$work/times.csv" \
  -n bare "$bare" -n vistopa "$probe" >&2
column_ms() {  # NAME COLUMN: command,mean,stddev,median,user,system,min,max
  awk -F, -v n="$1" -v c="$2" '$1 == n { printf "%.2f", $c * 1000 }' "$work/times.csv"
}
bare_ms=$(column_ms bare 4)
prog_ms=$(column_ms vistopa 4)
bare_min=$(column_ms bare 7)
prog_min=$(column_ms vistopa 7)

# Peak memory: the median maximum resident set size of 9 runs.
peak_kb() {
  for _ in 1 2 3 4 5 6 7 8 9; do
    /usr/bin/time -f '%M' "$1" 2>&1 >/dev/null | tail -1
  done | sort -n | sed -n 5p
}
bare_kb=$(peak_kb "$bare")
prog_kb=$(peak_kb "$probe")

# Files opened at start-up, within the run folder and the project.
strace -f -qq -e trace=open,openat,creat -o "$work/strace.log" "$probe"
opened=$(grep -v ENOENT "$work/strace.log" | grep -oE '"[^"]*"' | tr -d '"' \
           | grep -E "^($work|$root|[^/])" | grep -v "^$work/strace.log" | sort -u || true)
missing=$(grep ENOENT "$work/strace.log" | grep -oE '"[^"]*"' | tr -d '"' \
           | grep -E "^($work|$root|[^/])" | sort -u || true)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
time_ratio=$(ratio "$prog_ms" "$bare_ms")
mem_ratio=$(ratio "$prog_kb" "$bare_kb")
printf '\n%-28s %10s %10s %8s\n' "" bare vistopa ratio
printf '%-28s %10s %10s %8s\n' "start to shown window (ms)" "$bare_ms" "$prog_ms" "$time_ratio"
printf '%-28s %10s %10s %8s\n' "  fastest run (ms)" "$bare_min" "$prog_min" "$(ratio "$prog_min" "$bare_min")"
printf '%-28s %10s %10s %8s\n' "peak resident memory (kB)" "$bare_kb" "$prog_kb" "$mem_ratio"
printf '\nopened at start-up (run folder and project): %s\n' "${opened:-none}"
printf 'looked for but absent: %s\n' "${missing:-none}"

status=0
awk -v r="$time_ratio" 'BEGIN { exit !(r <= 1.10) }' || { echo "time over 1.10 x" >&2; status=1; }
awk -v r="$mem_ratio" 'BEGIN { exit !(r <= 1.10) }' || { echo "memory over 1.10 x" >&2; status=1; }
[ "$opened" = "$work/journal.vtp" ] || [ "$opened" = "journal.vtp" ] \
  || { echo "start-up opens more than journal.vtp" >&2; status=1; }
exit $status
