#!/usr/bin/env bash
# End-to-end checks of "vistopa-cli distance", "destination" and
# "declination", and their agreement with GeographicLib's own tools:
# geodesy_cli_test.sh CLI CASE. Exit 0 passed, 1 failed, 77 skipped (a
# comparison tool of geographiclib-tools is not installed).
set -uo pipefail
source "$(dirname "$0")/case_script.sh"
# The model files the build wrote, beside the program's folder.
magnetic=$(cd "$(dirname "$cli")/.." && pwd)/share/vistopa/magnetic

need() {
  command -v "$1" >/dev/null || { echo "$1 (geographiclib-tools) is not installed"; exit 77; }
}

# expect_error NAME STATUS MESSAGE-PART ARGS...: a usage or start-up error
# with nothing on standard output.
expect_error() {
  local name=$1 status=$2 part=$3
  shift 3
  local got rc
  got=$("$cli" "$@" </dev/null 2>err.txt)
  rc=$?
  [ "$rc" -eq "$status" ] || fail "$name: exit status $rc, expected $status"
  [ -z "$got" ] || fail "$name: wrote $(printf %q "$got")"
  grep -qF -- "$part" err.txt || fail "$name: standard error lacks \"$part\": $(cat err.txt)"
}

# compare NAME TOLERANCE FILE-A FILE-B COLUMNS...: the numbered columns of
# two files of numbers agree line by line within the tolerances
# ("c:tol" or "c:tol:angle", an angle compared around the circle).
compare() {
  local name=$1 a=$2 b=$3
  shift 3
  local lines_a lines_b
  lines_a=$(wc -l <"$a") lines_b=$(wc -l <"$b")
  [ "$lines_a" -eq "$lines_b" ] && [ "$lines_a" -gt 0 ] ||
    { fail "$name: $lines_a lines against $lines_b"; return; }
  local bad
  bad=$(paste "$a" "$b" | awk -F'[ \t]+' -v tolerances="$*" -v n="$(head -1 "$a" | awk -F'[ \t]+' '{print NF}')" '
    BEGIN { count = split(tolerances, s, " ") }
    {
      for (k = 1; k <= count; ++k) {
        split(s[k], p, ":"); c = p[1]; tol = p[2]
        d = $c - $(n + c)
        if (p[3] == "angle") { d = d % 360; if (d > 180) d -= 360; if (d < -180) d += 360 }
        if (d < 0) d = -d
        if (!(d <= tol) || $c !~ /^-?[0-9]/) { print NR ": " $0; exit }
      }
    }')
  [ -z "$bad" ] || fail "$name: line $bad"
}

# Positions as "lat lon" with 9 decimals, from a fixed seed: kinds of pairs
# that are hard for geodesics, and plain random ones.
pairs() {
  awk -v seed="$1" -v count="$2" 'BEGIN {
    srand(seed)
    for (i = 0; i < count; ++i) {
      k = i % 8
      a = rand() * 180 - 90; b = rand() * 360 - 180
      c = rand() * 180 - 90; d = rand() * 360 - 180
      if (k == 1) { c = -a + (rand() - 0.5) * 0.01; d = b + 180 - rand() * 0.5 }   # near antipodes
      if (k == 2) { a = 0; c = 0 }                                                # on the equator
      if (k == 3) { a = (rand() - 0.5) * 1e-3; c = (rand() - 0.5) * 1e-3; d = b + 179.9 + rand() * 0.1 }
      if (k == 4) { a = (i % 16 < 8 ? 90 : -90) }                                   # from a pole
      if (k == 5) { a = 89.999999 + rand() * 1e-6; c = -89.9 - rand() * 0.1 }      # near both poles
      if (k == 6) { c = a; d = b }                                                # coincident
      if (k == 7) { d = b }                                                       # along a meridian
      if (c > 90) c = 180 - c
      if (c < -90) c = -180 - c
      if (d > 180) d -= 360
      if (d < -180) d += 360
      printf "%.9f %.9f\t%.9f %.9f\n", a, b, c, d
    }
  }'
}

case "$case_name" in
  geodsolve_inverse_agrees)
    need GeodSolve
    pairs 21 4000 >pairs.tsv
    "$cli" distance <pairs.tsv >ours.txt || fail "distance exits $?"
    tr '\t' ' ' <pairs.tsv | GeodSolve -i -p 12 | awk '{ print $3, $1, $2 }' >theirs.txt
    compare "distance, azimuth at A, azimuth at B" ours.txt theirs.txt 1:0.001 2:1e-9:angle 3:1e-9:angle
    awk -F'\t' '$2 < 0 || $2 >= 360 || $3 < 0 || $3 >= 360 { print; exit }' ours.txt >outside.txt
    [ -s outside.txt ] && fail "an azimuth outside 0 up to 360: $(cat outside.txt)"
    ;;

  geodsolve_direct_agrees)
    need GeodSolve
    pairs 22 3000 | awk -F'\t' 'BEGIN { srand(23) }
      { printf "%s\t%.9f\t%.3f\n", $1, rand() * 360, rand() * 2.5e7 }' >lines.tsv
    "$cli" destination <lines.tsv >ours.txt || fail "destination exits $?"
    tr '\t' ' ' <lines.tsv | GeodSolve -p 12 >theirs.txt
    compare "latitude, longitude, azimuth there" ours.txt theirs.txt 1:1e-9 2:1e-9:angle 3:1e-9:angle
    ;;

  convergence_agrees)
    need TransverseMercatorProj
    need GeoConvert
    # Gauss-Krüger on SK-42 positions, zones 4 to 32, each zone's points
    # projected on its central meridian; a date for the model that
    # declination also asks.
    : >gk.txt
    : >theirs.txt
    for zone in $(seq 4 32); do
      awk -v z="$zone" 'BEGIN { srand(z); for (i = 0; i < 40; ++i) {
             lon = (z - 1) * 6 + 0.001 + rand() * 5.998; if (lon > 180) lon -= 360
             printf "%.9f %.9f\n", rand() * 125 - 55, lon } }' >zone.txt
      cat zone.txt >>gk.txt
      TransverseMercatorProj -e 6378245 1/298.3 -k 1 -l $((zone * 6 - 3)) -p 12 <zone.txt |
        awk '{ print $3 }' >>theirs.txt
    done
    "$cli" declination --datum sk42 --date 2026-01-01 <gk.txt | cut -f2 >ours.txt ||
      fail "declination exits $?"
    compare "Gauss-Krüger convergence" ours.txt theirs.txt 1:1e-9:angle
    # UTM and UPS on WGS 84.
    awk 'BEGIN { srand(32); for (i = 0; i < 1000; ++i)
           printf "%.9f %.9f\n", (i % 10 == 0 ? -89.9 + rand() * 9 : rand() * 125 - 55), rand() * 360 - 180 }' >utm.txt
    "$cli" declination --grid utm --date 2026-01-01 <utm.txt | cut -f2 >ours.txt ||
      fail "declination --grid utm exits $?"
    GeoConvert -c -p 9 <utm.txt | awk '{ print $1 }' >theirs.txt
    compare "UTM/UPS convergence" ours.txt theirs.txt 1:1e-9:angle
    ;;

  magneticfield_agrees)
    need MagneticField
    # GeographicLib's own tool, reading the model files that the build wrote.
    # Places everywhere, on days across the model's years; where the
    # horizontal field is under 2000 nT ours is an error.
    : >ours.txt
    : >theirs.txt
    for date in 2025-01-01 2026-07-02 2028-07-02 2029-12-31; do
      year=$(awk -v d="$date" 'BEGIN {
        split(d, p, "-"); y = p[1] + 0; leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0
        split("31 28 31 30 31 30 31 31 30 31 30 31", m, " "); if (leap) m[2] = 29
        doy = p[3] + 0; for (k = 1; k < p[2] + 0; ++k) doy += m[k]
        printf "%.17g", y + (doy - 1) / (leap ? 366 : 365) }')
      awk -v seed="${date//-/}" 'BEGIN { srand(seed); for (i = 0; i < 400; ++i)
             printf "%.9f %.9f\n", (i % 4 == 0 ? 75 + rand() * 15 : rand() * 180 - 90), rand() * 360 - 180 }' >places.txt
      "$cli" declination --grid utm --date "$date" <places.txt 2>/dev/null | cut -f1 >>ours.txt
      MagneticField -d "$magnetic" -n wmm2025 -t "$year" -p 10 <places.txt |
        awk '{ print ($3 < 2000 ? "ERROR" : $1) }' >>theirs.txt
    done
    grep -c ERROR theirs.txt >/dev/null || fail "no place of the blackout zone was tried"
    paste ours.txt theirs.txt | awk -F'\t' '($2 == "ERROR") != ($1 ~ /^ERROR/) { print NR ": " $0; exit }' >mismatch.txt
    [ -s mismatch.txt ] && fail "errors where the field is not weak, or none where it is: $(cat mismatch.txt)"
    paste ours.txt theirs.txt | grep -v ERROR | cut -f1 >ours-ok.txt
    paste ours.txt theirs.txt | grep -v ERROR | cut -f2 >theirs-ok.txt
    compare "declination" ours-ok.txt theirs-ok.txt 1:1e-9:angle
    ;;

  notations_give_the_same_line)
    # Moscow to Saint Petersburg: the same positions in other notations give
    # the very same line; on a grid (millimetres) the same to a millimetre.
    want=$("$cli" distance "55°45′14″N 37°37′15″E" "59°56′18.96″ N, 30°18′50.76″ E")
    expect "russian" 0 '' "$want" distance "55°45′14″ с. ш. 37°37′15″ в. д." "с.ш. 59°56′18.96″ в.д. 30°18′50.76″"
    expect "colons and letters" 0 '' "$want" distance "55:45:14N 37:37:15E" "59d56m18.96s N 30d18m50.76s E"
    expect "tabs on standard input" 0 '55 45 14 37 37 15\t59 56 18.96 30 18 50.76\n' "$want" distance
    printf '%s\n' "$want" >want.txt
    utm=$("$cli" coord --to utm --precision 0.001 "55°45′14″N 37°37′15″E")
    gk=$("$cli" coord --to gk --precision 0.001 "55°45′14″N 37°37′15″E")
    for a in "$utm" "$gk"; do
      "$cli" distance "$a" "59°56′18.96″ N, 30°18′50.76″ E" >got.txt
      compare "$a" got.txt want.txt 1:0.002 2:1e-7:angle 3:1e-7:angle
    done
    # MGRS names a metre square: its centre is within 0.71 m.
    mgrs=$("$cli" coord --to mgrs "59°56′18.96″ N, 30°18′50.76″ E")
    "$cli" distance "55°45′14″N 37°37′15″E" "$mgrs" >got.txt
    compare "$mgrs" got.txt want.txt 1:0.71 2:1e-5:angle 3:1e-5:angle
    ;;

  north_and_units)
    # Grid north: the azimuth less the convergence at its own end; magnetic
    # north: less the declination; each at A for A and at B for B.
    a="55.75 37.62" b="59.9386 30.3141"
    true_line=$("$cli" distance "$a" "$b")
    for north in grid magnetic; do
      for grid in gk utm; do
        got=$("$cli" distance --north "$north" --grid "$grid" --date 2027-03-01 "$a" "$b")
        column=$([ "$north" = grid ] && echo 2 || echo 1)
        at_a=$("$cli" declination --grid "$grid" --date 2027-03-01 "$a" | cut -f"$column")
        at_b=$("$cli" declination --grid "$grid" --date 2027-03-01 "$b" | cut -f"$column")
        awk -v t="$true_line" -v g="$got" -v oa="$at_a" -v ob="$at_b" 'BEGIN {
          split(t, T, "\t"); split(g, G, "\t")
          ea = T[2] - oa; eb = T[3] - ob
          if (G[1] != T[1] || (ea - G[2]) ^ 2 > 1e-22 || (eb - G[3]) ^ 2 > 1e-22) exit 1 }' ||
          fail "--north $north --grid $grid: $got from $true_line, $at_a, $at_b"
      done
    done
    # destination and distance agree under every north and unit: go, then
    # measure the way from the start to where we arrived.
    for north in true grid magnetic; do
      for angles in deg dms du mil; do
        case $angles in
          deg) azimuth=271.8 written=271.8 tolerance=1e-9 ;;
          dms) azimuth="271°48′" written="271°48′00″" ;;
          du) azimuth=45-30 written=45-30 ;;
          mil) azimuth=4832 written=4832 tolerance=2e-8 ;;
        esac
        options=(--north "$north" --angles "$angles" --date 2027-03-01)
        end=$("$cli" destination "${options[@]}" "$a" "$azimuth" 25000) ||
          fail "destination ${options[*]}"
        back=$("$cli" distance "${options[@]}" "$a" "$(cut -f1,2 <<<"$end" | tr '\t' ' ')")
        IFS=$'\t' read -r metres set_off arrived <<<"$back"
        awk -v m="$metres" 'BEGIN { exit !((m - 25000) ^ 2 < 1e-12) }' || fail "$north $angles: $metres m"
        if [ "$angles" = deg ] || [ "$angles" = mil ]; then
          awk -v a="$set_off" -v b="$written" -v c="$arrived" -v d="$(cut -f3 <<<"$end")" -v t="$tolerance" \
            'BEGIN { exit !((a - b) ^ 2 < t * t && (c - d) ^ 2 < t * t) }' ||
            fail "$north $angles: set off at $set_off, arrived at $arrived for $written, $(cut -f3 <<<"$end")"
        else
          [ "$set_off" = "$written" ] || fail "$north $angles: set off at $set_off for $written"
          [ "$arrived" = "$(cut -f3 <<<"$end")" ] ||
            fail "$north $angles: arrived at $(cut -f3 <<<"$end"), measured $arrived"
        fi
      done
    done
    # --datum sk42: SK-42 in and out, the geodesic on WGS 84.
    wgs84=$("$cli" coord --datum sk42:wgs84 "$a" | tr '\t' ' ')
    there=$("$cli" destination "$wgs84" 90 1000 | cut -f1,2 | tr '\t' ' ')
    "$cli" coord --datum wgs84:sk42 "$there" >want.txt
    "$cli" destination --datum sk42 "$a" 90 1000 | cut -f1,2 >got.txt
    compare "destination --datum sk42" got.txt want.txt 1:1e-11 2:1e-11
    ;;

  standard_input_and_errors)
    # Lines on standard input: an ERROR line in place, exit 1.
    expect "distance lines" 1 '55.75 37.62\t55.75 37.62\n55.75 37.62\n91 0\t0 0\n0 0\t0 1\n' \
      '0\t180\t180\nERROR: expected 2 fields separated by tabs, got 1\nERROR: latitude beyond 90 degrees in "91 0"\n111319.490793274\t90\t90' distance
    expect "--from" 1 '0 1\n0 -1\n37UDB\n' \
      '111319.490793274\t90\t90\n111319.490793274\t270\t270\nERROR: an MGRS position has 1 to 5 digit pairs in "37UDB"' distance --from "0 0"
    expect "--from and operands" 0 '' '111319.490793274\t90\t90\n111319.490793274\t270\t270' distance --from "0 0" "0 1" "0 -1"
    expect "destination lines" 1 '0 0\t90\t111319.490793274\n0 0\t400\t1\n0 0\t90\t-1\n0 0\t90\n' \
      '0\t1\t90\nERROR: an azimuth is 0 to 360 degrees in "400"\nERROR: a distance is a finite number of metres, 0 or more in "-1"\nERROR: expected 3 fields separated by tabs, got 2' destination
    expect "declination, one place a line" 1 '80 0\n55.75\n' \
      '1.28148211613485\t-2.9545046800936\t4.23598679622845\nERROR: a latitude and a longitude are needed here in "55.75"' \
      declination --grid utm --date 2025-01-01
    expect "no Gauss-Krüger zone" 1 '' 'ERROR: outside the Gauss-Krüger zones 4 to 32 (18°E to 168°W)' \
      declination --date 2025-01-01 "51.5 0"
    # The blackout zone and the caution zone of the model.
    "$cli" declination --grid utm --date 2026-01-01 "86 150" >out.txt 2>err.txt && fail "blackout: exit 0"
    grep -qx 'ERROR: the horizontal magnetic field is [0-9]* nT here, under 2000 nT: no compass direction near the magnetic pole in "86 150"' out.txt ||
      fail "blackout: $(cat out.txt)"
    "$cli" distance --north magnetic --date 2026-01-01 "80 150" "55 37" >out.txt 2>err.txt ||
      fail "caution: exit $?"
    grep -q 'warning: the horizontal magnetic field at "80 150" is [0-9]* nT, under 6000 nT' err.txt ||
      fail "caution: $(cat err.txt)"
    # Dates: outside the model's years or no date at all, an error naming them.
    for date in 2024-12-31 2030-01-01 2025-02-29 tomorrow; do
      expect_error "--date $date" 2 "WMM2025 is for dates from 2025-01-01 to before 2030-01-01" \
        declination --date "$date" "55.75 37.62"
    done
    "$cli" declination --grid utm --date=2029-12-31 "55.75 37.62" --angles deg | grep -Eq $'^[0-9.]+\t-[0-9.]+\t[0-9.]+$' ||
      fail "the last day of the model is refused"
    [ "$("$cli" declination "55.75 37.62")" = "$("$cli" declination --date "$(date -u +%F)" "55.75 37.62")" ] ||
      fail "the default date is not today"
    # Usage errors.
    expect_error "unknown option" 2 'unknown option "--bogus"' distance --bogus "0 0" "0 1"
    expect_error "a letter option" 2 'unknown option "-x"' destination -x
    expect_error "--from for distance only" 2 'unknown option "--from"' declination --from "0 0"
    expect_error "twice" 2 '--north given twice' distance --north grid --north=true "0 0" "0 1"
    expect_error "bad value" 2 '--angles takes deg, dms, du or mil, not "rad"' distance --angles rad "0 0" "0 1"
    expect_error "no value" 2 '--grid needs gk or utm' distance "0 0" "0 1" --grid
    expect_error "one operand" 2 'takes A and B, --from A' distance "0 0"
    expect_error "two operands" 2 'takes A, AZIMUTH and DISTANCE' destination "0 0" 90
    expect_error "bad --from" 2 '--from: latitude beyond 90 degrees' distance --from "91 0" "0 0"
    # A negative latitude is an operand, and "--" ends the options.
    expect "negative operand" 0 '' '111319.490793274\t270\t270' distance "-0 0" -- "-0 -1"
    ;;

  a_grid_text_keeps_its_zone)
    # A map near a zone's edge carries its neighbour's grid: a position
    # written in that grid gets that zone's convergence, as coord keeps it.
    need TransverseMercatorProj
    need GeoConvert
    gk="X=6182350 Y=6820000"  # zone 6, east of its edge at 36°E
    "$cli" coord --datum sk42 "$gk" | TransverseMercatorProj -e 6378245 1/298.3 -k 1 -l 33 -p 12 |
      awk '{ print $3 }' >want.txt
    "$cli" declination --date 2026-01-01 "$gk" | cut -f2 >got.txt
    compare "Gauss-Krüger convergence in the text's zone" got.txt want.txt 1:1e-9:angle
    # 10 km up the grid's own X axis: a direction angle of nearly 0.
    "$cli" distance --north grid "$gk" "X=6192350 Y=6820000" | cut -f2 >got.txt
    awk '{ exit !($1 < 0.01 || $1 > 359.99) }' got.txt || fail "up the X axis: $(cat got.txt)"
    utm=$(echo "55.75 37.62" | GeoConvert -u -z 36)  # 36n 789881 6187925
    echo "$utm" | GeoConvert -c -z 36 -p 12 | awk '{ print $1 }' >want.txt
    utm=$(awk '{ print "36U", $2, $3 }' <<<"$utm")
    "$cli" declination --grid utm --date 2026-01-01 "$utm" | cut -f2 >got.txt
    compare "UTM convergence in the text's zone" got.txt want.txt 1:1e-9:angle
    ;;

  threads_give_the_same_lines)
    # A long input shared out between threads gives the lines of one.
    pairs 41 6000 >pairs.tsv
    "$cli" distance --north grid --grid utm <pairs.tsv >many.txt
    taskset -c 0 "$cli" distance --north grid --grid utm <pairs.tsv >one.txt
    cmp -s many.txt one.txt || fail "threads changed the output"
    [ "$(wc -l <many.txt)" -eq 6000 ] || fail "$(wc -l <many.txt) lines for 6000"
    ;;

  *)
    echo "no such case: $case_name" >&2
    exit 2
    ;;
esac
finish_case
