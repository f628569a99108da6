#!/usr/bin/env bash
# vistopa-cli distance against GeodSolve -i (geographiclib-tools) on the same
# pairs of positions, one pair a line, "lat lon<TAB>lat lon" (GeodSolve reads
# the tab as a blank): the wall time and the processor time of each, run
# alternately, the medians of RUNS runs, and the ratios. vistopa-cli shares a
# long input out between the CPUs it may use; GeodSolve uses one.
#
#   bench/geodesy-throughput.sh [PATH-TO-vistopa-cli] [PAIRS]
#
# The positions are spread over the globe (9 decimals); every eighth pair is
# nearly antipodal, the hardest case of the inverse problem. GeodSolve writes
# its default digits (azimuths to 1e-8 degrees, metres to
# 1 mm), fewer than vistopa-cli's 15 significant digits, so the comparison
# does not favour vistopa-cli. Both write to /dev/null.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build/default/cli/vistopa-cli}
pairs=${2:-1000000}
runs=${RUNS:-3}

for tool in "$cli" GeodSolve; do
  command -v "$tool" >/dev/null || { echo "geodesy-throughput: $tool not found" >&2; exit 2; }
done
cli=$(command -v "$cli")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v n="$pairs" 'BEGIN {
  srand(1)
  for (i = 0; i < n; ++i) {
    a = rand() * 180 - 90; b = rand() * 360 - 180
    c = rand() * 180 - 90; d = rand() * 360 - 180
    if (i % 8 == 1) {
      c = -a + (rand() - 0.5) * 0.01; d = b + 180 - rand() * 0.5
      if (c > 90) c = 180 - c
      if (c < -90) c = -180 - c
      if (d > 180) d -= 360
    }
    printf "%.9f %.9f\t%.9f %.9f\n", a, b, c, d
  }
}' >"$work/pairs.tsv"

# seconds COMMAND...: the wall time of one run, and its processor time
# (user and system, all threads), in seconds.
seconds() {
  local TIMEFORMAT='%R %U %S'
  { time "$@" <"$work/pairs.tsv" >/dev/null; } 2>&1 | awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/ours"
: >"$work/theirs"
for _ in $(seq "$runs"); do
  seconds "$cli" distance >>"$work/ours"
  seconds GeodSolve -i >>"$work/theirs"
done
ours=$(cut -d' ' -f1 "$work/ours" | median) ours_cpu=$(cut -d' ' -f2 "$work/ours" | median)
theirs=$(cut -d' ' -f1 "$work/theirs" | median) theirs_cpu=$(cut -d' ' -f2 "$work/theirs" | median)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1fx", b / a }'; }
printf '%-36s %12s %12s %8s\n' "$pairs pairs, median of $runs" "vistopa-cli" "GeodSolve -i" "ratio"
printf '%-36s %11ss %11ss %8s\n' "wall time ($(nproc) CPUs)" "$ours" "$theirs" "$(ratio "$ours" "$theirs")"
printf '%-36s %11ss %11ss %8s\n' "processor time (all threads)" "$ours_cpu" "$theirs_cpu" \
  "$(ratio "$ours_cpu" "$theirs_cpu")"
