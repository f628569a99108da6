#!/usr/bin/env bash
# Lines per second of vistopa-cli against GeoConvert (geographiclib-tools) and
# `wc -l`, on the same one million coordinates.
#
#   bench/cli-throughput.sh [PATH-TO-vistopa-cli] [LINES]
#
# The coordinates (latitude and longitude, to a hundredth of a second, spread
# over the whole globe, both signs) are written three ways:
#   dd.txt        "lat lon" in decimal degrees. The very same file goes to
#                 `GeoConvert -d` and to `vistopa-cli dd2dms`: both split each
#                 pair into degrees, minutes and seconds.
#   dms.txt       "D M S D M S", the parts signed, for `vistopa-cli dms2dd`.
#   dms-colon.txt "D:M:S D:M:S", GeoConvert's form of the same values, for
#                 `GeoConvert -g`: both turn each pair into decimal degrees.
#                 The very same file goes to `vistopa-cli coord`, which reads
#                 it as people write coordinates (sign, colons) and prints
#                 decimal degrees.
# GeoConvert is asked for fewer digits than vistopa-cli prints (seconds to
# 0.001", degrees to 1e-9), so the comparison does not favour vistopa-cli.
# Every program reads the file on standard input and writes to /dev/null;
# hyperfine takes the mean of a few runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build/default/cli/vistopa-cli}
lines=${2:-1000000}
runs=${RUNS:-3}

for tool in "$cli" GeoConvert hyperfine; do
  command -v "$tool" >/dev/null || { echo "cli-throughput: $tool not found" >&2; exit 2; }
done
cli=$(command -v "$cli")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v n="$lines" -v dd="$work/dd.txt" -v dms="$work/dms.txt" -v colon="$work/dms-colon.txt" '
function parts(cs,   a) {  # centiseconds of arc -> D, M, S and sign
  sign = cs < 0 ? "-" : ""
  a = cs < 0 ? -cs : cs
  D = int(a / 360000); M = int(a / 6000) % 60; S = (a % 6000) / 100
}
BEGIN {
  for (i = 0; i < n; i++) {
    lat = (i * 7919) % 64800000 - 32400000     # -90 .. 90 degrees
    lon = (i * 104729) % 129600000 - 64800000  # -180 .. 180 degrees
    printf "%.9f %.9f\n", lat / 360000, lon / 360000 > dd
    parts(lat); la = sprintf("%s%d %s%d %s%.2f", sign, D, sign, M, sign, S)
    lc = sprintf("%s%d:%02d:%05.2f", sign, D, M, S)
    parts(lon); lo = sprintf("%s%d %s%d %s%.2f", sign, D, sign, M, sign, S)
    oc = sprintf("%s%d:%02d:%05.2f", sign, D, M, S)
    print la, lo > dms
    print lc, oc > colon
  }
}'

# Every line must convert: an error line would measure the wrong thing.
check() {
  local what=$1
  shift
  local bad
  bad=$("$@" | grep -c -i error || true)
  [[ $bad -eq 0 ]] || { echo "cli-throughput: $what gave $bad error lines" >&2; exit 1; }
}
check "vistopa-cli dd2dms" "$cli" dd2dms <"$work/dd.txt"
check "vistopa-cli dms2dd" "$cli" dms2dd <"$work/dms.txt"
check "vistopa-cli coord" "$cli" coord <"$work/dms-colon.txt"
head -n 1000 "$work/dd.txt" >"$work/sample-dd.txt"
head -n 1000 "$work/dms-colon.txt" >"$work/sample-colon.txt"
check "GeoConvert -d" GeoConvert -d -p 3 <"$work/sample-dd.txt"
check "GeoConvert -g" GeoConvert -g -p 9 <"$work/sample-colon.txt"

# mean_seconds "COMMAND LINE" -> the mean wall time of $runs runs
mean_seconds() {
  hyperfine --style none --runs "$runs" --warmup 1 --export-json "$work/t.json" "$1" >/dev/null
  awk -F'[:,]' '/"mean"/ { gsub(/ /, "", $2); print $2; exit }' "$work/t.json"
}

declare -A lps
row() {
  local name=$1 cmd=$2 secs
  secs=$(mean_seconds "$cmd")
  lps[$name]=$(awk -v n="$lines" -v s="$secs" 'BEGIN { printf "%.0f", n / s }')
  printf '%-22s %9.3f s %12s lines/s\n' "$name" "$secs" "${lps[$name]}"
}

echo "$lines lines, mean of $runs runs each"
row "wc -l" "wc -l < $work/dd.txt"
row "GeoConvert -d -p 3" "GeoConvert -d -p 3 < $work/dd.txt > /dev/null"
row "vistopa-cli dd2dms" "'$cli' dd2dms < $work/dd.txt > /dev/null"
row "GeoConvert -g -p 9" "GeoConvert -g -p 9 < $work/dms-colon.txt > /dev/null"
row "vistopa-cli dms2dd" "'$cli' dms2dd < $work/dms.txt > /dev/null"
row "vistopa-cli coord" "'$cli' coord < $work/dms-colon.txt > /dev/null"

ratio() {
  awk -v a="${lps[$1]}" -v b="${lps[$2]}" -v l="$1 / $2" 'BEGIN { printf "%-44s %6.1fx\n", l, a / b }'
}
ratio "vistopa-cli dd2dms" "GeoConvert -d -p 3"
ratio "vistopa-cli dms2dd" "GeoConvert -g -p 9"
ratio "vistopa-cli coord" "GeoConvert -g -p 9"
