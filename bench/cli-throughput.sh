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
#   dd.txt also goes to `GeoConvert -u` / `-m` and `vistopa-cli coord --to utm`
#                 / `--to mgrs`: UTM/UPS and MGRS at 1 m, the same digits.
#   mgrs.txt      those points as MGRS, back to decimal degrees: `GeoConvert`
#                 and `vistopa-cli coord`.
#   sk42.txt      "lat lon" over Russia (42..78°N, 28..180°E), the area of
#                 EPSG:5044: `cs2cs` with that operation's parameters (as
#                 +towgs84, whose rotations have the other sign) and
#                 `vistopa-cli coord --datum sk42:wgs84`, and back again.
#                 The WGS 84 positions also go to `vistopa-cli sheet --scale
#                 10000`, which shifts each to SK-42 the same way and names
#                 its map sheet: the naming should cost next to nothing.
#   gk7.txt       the same latitudes in Gauss-Krüger zone 7 (36..42°E):
#                 `cs2cs EPSG:4284 EPSG:28407` and `vistopa-cli coord
#                 --datum sk42 --to gk`.
# GeoConvert is asked for fewer digits than vistopa-cli prints (seconds to
# 0.001", degrees to 1e-9), so the comparison does not favour vistopa-cli;
# cs2cs prints degrees to 1e-9 and metres to 1 mm, vistopa-cli 15 digits and
# whole metres.
# Every program reads the file on standard input and writes to /dev/null;
# hyperfine takes the mean of a few runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$here/build/default/cli/vistopa-cli}
lines=${2:-1000000}
runs=${RUNS:-3}

for tool in "$cli" GeoConvert cs2cs hyperfine; do
  command -v "$tool" >/dev/null || { echo "cli-throughput: $tool not found" >&2; exit 2; }
done
cli=$(command -v "$cli")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v n="$lines" -v dd="$work/dd.txt" -v dms="$work/dms.txt" -v colon="$work/dms-colon.txt" \
    -v sk42="$work/sk42.txt" -v gk7="$work/gk7.txt" '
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
    slat = 42 + (i * 7919) % 3600000 / 100000        # 42 .. 78 degrees
    printf "%.9f %.9f\n", slat, 28 + (i * 104729) % 15200000 / 100000 > sk42
    printf "%.9f %.9f\n", slat, 36 + (i * 104729) % 600000 / 100000 > gk7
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
check "vistopa-cli coord --to utm" "$cli" coord --to utm <"$work/dd.txt"
check "vistopa-cli coord --to mgrs" "$cli" coord --to mgrs <"$work/dd.txt"
check "vistopa-cli coord --datum sk42:wgs84" "$cli" coord --datum sk42:wgs84 <"$work/sk42.txt"
check "vistopa-cli coord --datum wgs84:sk42" "$cli" coord --datum wgs84:sk42 <"$work/sk42.txt"
check "vistopa-cli coord --to gk" "$cli" coord --datum sk42 --to gk <"$work/gk7.txt"
check "vistopa-cli sheet --scale 10000" "$cli" sheet --scale 10000 <"$work/sk42.txt"
# MGRS texts of the same points (written by vistopa-cli, read by both).
"$cli" coord --to mgrs <"$work/dd.txt" >"$work/mgrs.txt"
check "vistopa-cli coord < mgrs" "$cli" coord <"$work/mgrs.txt"
# EPSG:5044 for cs2cs, which takes no operation code: its parameters as
# +towgs84 (position vector rotations: the signs of rx, ry, rz turned).
sk42_crs="+proj=longlat +ellps=krass +towgs84=23.57,-140.95,-79.8,0,0.35,0.79,-0.22 +axis=neu +type=crs"
wgs84_crs="+proj=longlat +datum=WGS84 +axis=neu +type=crs"
# Both give the same position (to 1e-8 degrees) on a sample.
head -n 1000 "$work/sk42.txt" >"$work/sample-sk42.txt"
paste <(cs2cs -f %.9f $sk42_crs +to $wgs84_crs <"$work/sample-sk42.txt") \
      <("$cli" coord --datum sk42:wgs84 <"$work/sample-sk42.txt") |
  awk '{ d1 = $1 - $4; d2 = $2 - $5; if (d1 > 1e-8 || d1 < -1e-8 || d2 > 1e-8 || d2 < -1e-8) bad++ }
       END { if (bad) { print "cli-throughput: cs2cs and vistopa-cli differ on " bad " points" > "/dev/stderr"; exit 1 } }'
head -n 1000 "$work/dd.txt" >"$work/sample-dd.txt"
head -n 1000 "$work/dms-colon.txt" >"$work/sample-colon.txt"
check "GeoConvert -d" GeoConvert -d -p 3 <"$work/sample-dd.txt"
check "GeoConvert -g" GeoConvert -g -p 9 <"$work/sample-colon.txt"

# mean_seconds "COMMAND LINE" -> the mean wall time of $runs runs, and the
# mean CPU time (user and system) they took
mean_seconds() {
  hyperfine --style none --runs "$runs" --warmup 1 --export-json "$work/t.json" "$1" >/dev/null
  awk -F'[:,]' '{ gsub(/[ "]/, "", $1); gsub(/ /, "", $2) }
                $1 == "mean" && wall == "" { wall = $2 }
                $1 == "user" && user == "" { user = $2 }
                $1 == "system" && sys == "" { sys = $2 }
                END { print wall, user + sys }' "$work/t.json"
}

declare -A lps
row() {
  local name=$1 cmd=$2 secs cpu
  read -r secs cpu < <(mean_seconds "$cmd")
  lps[$name]=$(awk -v n="$lines" -v s="$secs" 'BEGIN { printf "%.0f", n / s }')
  printf '%-24s %9.3f s %12s lines/s   cpu %7.3f s\n' "$name" "$secs" "${lps[$name]}" "$cpu"
}

# vistopa-cli converts a long input on every CPU it may use (GeoConvert and
# cs2cs on one); the cpu column shows the work, the lines/s the wall time.
echo "$lines lines, mean of $runs runs each, $(nproc) CPUs"
row "wc -l" "wc -l < $work/dd.txt"
row "GeoConvert -d -p 3" "GeoConvert -d -p 3 < $work/dd.txt > /dev/null"
row "vistopa-cli dd2dms" "'$cli' dd2dms < $work/dd.txt > /dev/null"
row "GeoConvert -g -p 9" "GeoConvert -g -p 9 < $work/dms-colon.txt > /dev/null"
row "vistopa-cli dms2dd" "'$cli' dms2dd < $work/dms.txt > /dev/null"
row "vistopa-cli coord" "'$cli' coord < $work/dms-colon.txt > /dev/null"
row "GeoConvert -u -p 0" "GeoConvert -u -p 0 < $work/dd.txt > /dev/null"
row "vistopa-cli --to utm" "'$cli' coord --to utm < $work/dd.txt > /dev/null"
row "GeoConvert -m -p 0" "GeoConvert -m -p 0 < $work/dd.txt > /dev/null"
row "vistopa-cli --to mgrs" "'$cli' coord --to mgrs < $work/dd.txt > /dev/null"
row "GeoConvert -p 9 (mgrs)" "GeoConvert -p 9 < $work/mgrs.txt > /dev/null"
row "vistopa-cli mgrs -> dd" "'$cli' coord < $work/mgrs.txt > /dev/null"
row "cs2cs sk42 -> wgs84" "cs2cs -f %.9f $sk42_crs +to $wgs84_crs < $work/sk42.txt > /dev/null"
row "vistopa-cli sk42:wgs84" "'$cli' coord --datum sk42:wgs84 < $work/sk42.txt > /dev/null"
row "cs2cs wgs84 -> sk42" "cs2cs -f %.9f $wgs84_crs +to $sk42_crs < $work/sk42.txt > /dev/null"
row "vistopa-cli wgs84:sk42" "'$cli' coord --datum wgs84:sk42 < $work/sk42.txt > /dev/null"
row "vistopa-cli sheet 10000" "'$cli' sheet --scale 10000 < $work/sk42.txt > /dev/null"
row "cs2cs EPSG:28407" "cs2cs -f %.3f EPSG:4284 EPSG:28407 < $work/gk7.txt > /dev/null"
row "vistopa-cli --to gk" "'$cli' coord --datum sk42 --to gk < $work/gk7.txt > /dev/null"

ratio() {
  awk -v a="${lps[$1]}" -v b="${lps[$2]}" -v l="$1 / $2" 'BEGIN { printf "%-44s %6.1fx\n", l, a / b }'
}
ratio "vistopa-cli dd2dms" "GeoConvert -d -p 3"
ratio "vistopa-cli dms2dd" "GeoConvert -g -p 9"
ratio "vistopa-cli coord" "GeoConvert -g -p 9"
ratio "vistopa-cli --to utm" "GeoConvert -u -p 0"       # target >= 10x
ratio "vistopa-cli --to mgrs" "GeoConvert -m -p 0"      # target >= 10x
ratio "vistopa-cli mgrs -> dd" "GeoConvert -p 9 (mgrs)"
ratio "vistopa-cli sk42:wgs84" "cs2cs sk42 -> wgs84"    # target >= 5x
ratio "vistopa-cli wgs84:sk42" "cs2cs wgs84 -> sk42"    # target >= 5x
ratio "vistopa-cli --to gk" "cs2cs EPSG:28407"          # target >= 5x
ratio "vistopa-cli wgs84:sk42" "vistopa-cli sheet 10000" # target <= 1.5x (sheet's time / coord's)
echo "load: $(uptime)"
