#!/usr/bin/env bash
# One call, one coordinate: the time of a whole vistopa-cli call that
# converts a single position, as a script that calls it once per coordinate
# sees it, against the tools that do the same work for one point:
#   vistopa-cli coord '55.75 37.62'             GeoConvert --input-string '55.75 37.62'
#   vistopa-cli coord --datum sk42:wgs84 ...    cs2cs with EPSG:5044's parameters
#   vistopa-cli coord --datum sk42 --to gk ...  cs2cs EPSG:4284 EPSG:28407
# The two commands of a row run in turn, one run each, ROUNDS times (after a
# few warm-up runs), so that a busy moment of the machine falls on both
# alike; printed are both medians and their ratio. Targets: coord within
# 1.20 x GeoConvert, the SK-42 calls no slower than cs2cs (1.00 x).
# Also lists the shared libraries that the plain call loads. Run it under
# each environment users have (LANG=C.UTF-8, a regional locale such as
# de_DE.UTF-8, LC_ALL=C): the locale files that a call loads are part of its
# start.
#
#   bench/cli-startup.sh [PATH-TO-vistopa-cli]    (default build/default/cli/vistopa-cli)
#
# Needs hyperfine, GeoConvert (geographiclib-tools), cs2cs (proj-bin) and
# python3; with valgrind, also counts the instructions of each call.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build/default/cli/vistopa-cli}
rounds=${ROUNDS:-200}

for tool in "$cli" GeoConvert cs2cs hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "cli-startup: $tool not found" >&2; exit 2; }
done
cli=$(command -v "$cli")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '55.75 37.62\n' >"$work/point.txt"
# EPSG:5044 for cs2cs, which takes no operation code: its parameters as
# +towgs84 (position vector rotations: the signs of rx, ry, rz turned), as
# bench/cli-throughput.sh gives them.
sk42_crs="+proj=longlat +ellps=krass +towgs84=23.57,-140.95,-79.8,0,0.35,0.79,-0.22 +axis=neu +type=crs"
wgs84_crs="+proj=longlat +datum=WGS84 +axis=neu +type=crs"

# Each row's pair must give the same position: a failing call would time the
# wrong thing.
same() {  # WHAT TOLERANCE OURS THEIRS: the first two numbers of each
  python3 - "$@" <<'EOF'
import re, sys
what, tolerance, ours, theirs = sys.argv[1:]
a = [float(x) for x in re.findall(r"-?[0-9]+(?:\.[0-9]+)?", ours)[:2]]
b = [float(x) for x in re.findall(r"-?[0-9]+(?:\.[0-9]+)?", theirs)[:2]]
if len(a) != 2 or len(b) != 2 or any(abs(x - y) > float(tolerance) for x, y in zip(a, b)):
    sys.exit(f"cli-startup: {what}: {ours!r} against {theirs!r}")
EOF
}
same "coord" 1e-9 "$("$cli" coord '55.75 37.62')" "$(GeoConvert --input-string '55.75 37.62')"
same "sk42:wgs84" 1e-8 "$("$cli" coord --datum sk42:wgs84 '55.75 37.62')" \
  "$(cs2cs -f %.9f $sk42_crs +to $wgs84_crs "$work/point.txt")"
same "--to gk" 1e-3 "$("$cli" coord --datum sk42 --to gk --precision 0.001 '55.75 37.62')" \
  "$(cs2cs -f %.3f EPSG:4284 EPSG:28407 "$work/point.txt")"

# row NAME OURS THEIRS: ROUNDS alternating single runs of each (hyperfine
# without a shell, so that only the program is timed); prints their medians in
# milliseconds and the ratio ours / theirs, and keeps the ratio.
declare -A ratio_of
row() {
  local name=$1 ours=$2 theirs=$3 i medians a b r
  rm -f "$work"/round-*.json
  hyperfine -N --style none --warmup 5 --runs 2 "$ours" "$theirs" >/dev/null
  for ((i = 0; i < rounds; i++)); do
    hyperfine -N --style none --runs 1 --export-json "$work/round-$i.json" "$ours" "$theirs" \
      >/dev/null
  done
  medians=$(python3 - "$work"/round-*.json <<'EOF'
import json, statistics, sys
ours, theirs = [], []
for name in sys.argv[1:]:
    results = json.load(open(name))["results"]
    ours += results[0]["times"]
    theirs += results[1]["times"]
a, b = statistics.median(ours) * 1e3, statistics.median(theirs) * 1e3
print(f"{a:.2f} {b:.2f} {a / b:.3f}")
EOF
  )
  read -r a b r <<<"$medians"
  ratio_of[$name]=$r
  printf '%-34s %9s %9s %7s\n' "$name" "$a" "$b" "${ratio_of[$name]}"
}

echo "one call each, median of $rounds alternating runs, $(nproc) CPUs"
printf '%-34s %9s %9s %7s\n' "" "ours ms" "theirs ms" ratio
row "coord / GeoConvert" "$cli coord '55.75 37.62'" "GeoConvert --input-string '55.75 37.62'"
row "coord sk42:wgs84 / cs2cs" "$cli coord --datum sk42:wgs84 '55.75 37.62'" \
  "cs2cs -f %.9f $sk42_crs +to $wgs84_crs $work/point.txt"
row "coord --to gk / cs2cs EPSG:28407" "$cli coord --datum sk42 --to gk '55.75 37.62'" \
  "cs2cs -f %.3f EPSG:4284 EPSG:28407 $work/point.txt"
echo "load: $(uptime)"

# The instructions each call executes (callgrind), which a busy machine does
# not change: the work behind the times above.
if command -v valgrind >/dev/null; then
  instructions() {
    eval "valgrind --tool=callgrind --callgrind-out-file=/dev/null $1" 2>&1 >/dev/null |
      sed -n 's/.*Collected : *//p' | tr -d ,
  }
  echo "instructions executed (callgrind):"
  printf '%-34s %12s %12s %7s\n' "" ours theirs ratio
  for pair in "coord / GeoConvert|$cli coord '55.75 37.62'|GeoConvert --input-string '55.75 37.62'" \
    "coord sk42:wgs84 / cs2cs|$cli coord --datum sk42:wgs84 '55.75 37.62'|cs2cs -f %.9f $sk42_crs +to $wgs84_crs $work/point.txt" \
    "coord --to gk / cs2cs EPSG:28407|$cli coord --datum sk42 --to gk '55.75 37.62'|cs2cs -f %.3f EPSG:4284 EPSG:28407 $work/point.txt"; do
    IFS='|' read -r name ours theirs <<<"$pair"
    a=$(instructions "$ours")
    b=$(instructions "$theirs")
    printf '%-34s %12s %12s %7s\n' "$name" "$a" "$b" "$(LC_ALL=C awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')"
  done
fi

# What the plain call loads (GeoConvert: GeographicLib and the C and C++
# run-times).
echo "shared libraries loaded by coord '55.75 37.62':"
LD_DEBUG=files "$cli" coord '55.75 37.62' 2>&1 >/dev/null |
  sed -n 's/^ *[0-9]*:[[:space:]]*file=\([^ ]*\) .*generating link map.*/  \1/p'

status=0
LC_ALL=C awk -v r="${ratio_of[coord / GeoConvert]}" 'BEGIN { exit !(r <= 1.20) }' ||
  { echo "coord over 1.20 x GeoConvert" >&2; status=1; }
for name in "coord sk42:wgs84 / cs2cs" "coord --to gk / cs2cs EPSG:28407"; do
  LC_ALL=C awk -v r="${ratio_of[$name]}" 'BEGIN { exit !(r <= 1.00) }' ||
    { echo "$name: slower than cs2cs" >&2; status=1; }
done
exit $status
