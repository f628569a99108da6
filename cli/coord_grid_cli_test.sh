#!/usr/bin/env bash
# End-to-end checks of "vistopa-cli coord" with map grids and datums:
# coord_grid_cli_test.sh CLI CASE. Exit 0 passed, 1 failed, 77 skipped (a
# comparison tool, GeoConvert or cs2cs, is not installed).
set -uo pipefail
source "$(dirname "$0")/case_script.sh"

case "$case_name" in
  reads_every_form)
    # The same place (Moscow) as UTM, MGRS and Gauss-Krüger, to WGS 84
    # decimal degrees; then what stays geographic stays as it was.
    expect "utm" 0 '37U 413381 6179118\n37N 413381, 6179118\n' \
      '55.749998731786\t37.6200045015653\n55.749998731786\t37.6200045015653' coord
    expect "mgrs, the centre of its square" 0 '37UDB1338079118\n37U DB 13380 79118\n37udb 133 791\n' \
      '55.750003133703\t37.6199963796939\n55.750003133703\t37.6199963796939\n55.7502806323032\t37.6195006248221' coord
    expect "gk, Latin and Cyrillic" 0 'X=6181699 Y=7413345\nХ 6 181 699, У 7 413 345\n' \
      '55.7500418882875\t37.6181319241285\n55.7500418882875\t37.6181319241285' coord
    expect "gk stays in SK-42 with --datum sk42" 0 'X=6181699.089 Y=7413344.620\n' \
      '55.7500000034619\t37.6200000013754' coord --datum sk42
    expect "ups" 0 'Z 2000000 2000000\n' '90\t180' coord
    # Not grids: degrees, minutes and seconds; three bare numbers; a zone
    # letter that is a hemisphere.
    expect "geographic as before" 1 '55 45 30\n37 412345 6178345\n55N 37S\n55.75 37.62\n' \
      '55.7583333333333\nERROR: minutes must be below 60 in "37 412345 6178345"\nERROR: two latitudes in "55N 37S"\n55.75\t37.62' coord
    expect "band S or the south" 1 '37S 412345 3678345\n' \
      'ERROR: band S or the south: write N or a band letter C to M in "37S 412345 3678345"' coord
    ;;

  writes_every_form)
    expect "utm, 0.1 m" 1 '55.75 37.62\n-55.75 37.62\n84 0\n56 3.5\n55.5\n' \
      '37U 413380.7 6179118.1\n37F 413380.7 3820881.9\nZ 2000000.0 1333272.3\n32V 157174.7 6219738.0\nERROR: a latitude and a longitude are needed here in "55.5"' \
      coord --to utm --precision 0.1
    expect "mgrs, 10 m" 0 '55.75 37.62\n90 0\n' '37UDB13387911\nZAH00000000' coord --to mgrs --precision 10
    expect "mgrs, 1 m by default" 0 '55.75 37.62\n' '37UDB1338079118' coord --to mgrs
    expect "gk from WGS 84, from SK-42, from MGRS" 1 '55.75 37.62\n37UDB1338079118\n55.75 10\n' \
      'X=6181692 Y=7413462\nX=6181692 Y=7413462\nERROR: outside the Gauss-Krüger zones 4 to 32 (18°E to 168°W) in "55.75 10"' coord --to gk
    expect "gk, 1 cm" 0 '55.75 37.62\n' 'X=6181699.09 Y=7413344.62' coord --datum sk42 --to gk --precision 0.01
    # (and back, to 0.04 mm)
    expect "sk42 to wgs84" 0 '55.75 37.62\n' '55.7500426159168\t37.6181258448108' coord --datum sk42:wgs84
    expect "wgs84 to sk42" 0 '55.7500426159168 37.6181258448108\n' '55.7499999996335\t37.6200000009156' \
      coord --datum wgs84:sk42
    expect "dms in sk42" 0 'X=6181699.089 Y=7413344.62\n' '55\t45\t0.00001246301621\t37\t37\t12.0000049513965' \
      coord --datum sk42 --to dms
    ;;

  geoconvert_agrees)
    # UTM/UPS and MGRS as GeoConvert writes them, over the globe and its
    # edges (GeoConvert writes the hemisphere, "37n", where we write the band).
    command -v GeoConvert >/dev/null || { echo "GeoConvert (geographiclib-tools) is not installed"; exit 77; }
    awk 'BEGIN { for (i = 0; i < 20000; i++)
                   printf "%.7f %.7f\n", (i * 7919) % 1800000 / 10000 - 90, (i * 104729) % 3600000 / 10000 - 180
                 print "84 3"; print "-80 3"; print "0 0"; print "-0.0000001 37"; print "56 3"; print "72 9" }' >in.txt
    "$cli" coord --to utm <in.txt | sed -E 's/^([0-9]*)[C-M] /\1s /; s/^([0-9]*)[N-X] /\1n /; s/^[AB] /s /; s/^[YZ] /n /' >ours.txt
    GeoConvert -u -p 0 <in.txt >theirs.txt
    cmp -s ours.txt theirs.txt || fail "utm: $(diff ours.txt theirs.txt | head -5)"
    "$cli" coord --to mgrs --precision 100 <in.txt >ours.txt
    GeoConvert -m -p -2 <in.txt >theirs.txt
    cmp -s ours.txt theirs.txt || fail "mgrs: $(diff ours.txt theirs.txt | head -5)"
    # And read back: our MGRS to GeoConvert's latitude and longitude.
    "$cli" coord --to mgrs <in.txt | head -n 2000 >mgrs.txt
    "$cli" coord <mgrs.txt | awk '{ printf "%.5f %.5f\n", $1, $2 }' >ours.txt
    GeoConvert -p 0 <mgrs.txt | awk '{ printf "%.5f %.5f\n", $1, $2 }' >theirs.txt
    cmp -s ours.txt theirs.txt || fail "mgrs read: $(diff ours.txt theirs.txt | head -5)"
    ;;

  cs2cs_agrees)
    # SK-42 <-> WGS 84 as EPSG:5044 (given to cs2cs as +towgs84, with the
    # rotations' signs turned) and Gauss-Krüger zone 7 as EPSG:28407.
    command -v cs2cs >/dev/null || { echo "cs2cs (proj-bin) is not installed"; exit 77; }
    awk 'BEGIN { for (i = 0; i < 5000; i++)
                   printf "%.9f %.9f\n", 42 + (i * 7919) % 360000 / 10000, 36 + (i * 104729) % 60000 / 10000 }' >in.txt
    sk42="+proj=longlat +ellps=krass +towgs84=23.57,-140.95,-79.8,0,0.35,0.79,-0.22 +axis=neu +type=crs"
    wgs84="+proj=longlat +datum=WGS84 +axis=neu +type=crs"
    # compare FILE-A FILE-B TOLERANCE: the first two columns of each line agree.
    compare() {
      paste "$1" "$2" | awk -v t="$3" '{ n = NF / 2; for (k = 1; k <= 2; k++) { d = $k - $(k + n); if (d > t || d < -t) bad++ } }
                                       END { exit bad > 0 }'
    }
    "$cli" coord --datum sk42:wgs84 <in.txt >ours.txt
    cs2cs -f %.12f $sk42 +to $wgs84 <in.txt | awk '{ print $1, $2 }' >theirs.txt
    compare ours.txt theirs.txt 1e-10 || fail "sk42 to wgs84: $(paste ours.txt theirs.txt | head -3)"
    "$cli" coord --datum wgs84:sk42 <in.txt >ours.txt
    cs2cs -f %.12f $wgs84 +to $sk42 <in.txt | awk '{ print $1, $2 }' >theirs.txt
    compare ours.txt theirs.txt 1e-10 || fail "wgs84 to sk42: $(paste ours.txt theirs.txt | head -3)"
    "$cli" coord --datum sk42 --to gk --precision 0.001 <in.txt | sed 's/X=//; s/ Y=/ /' >ours.txt
    cs2cs -f %.3f EPSG:4284 EPSG:28407 <in.txt | awk '{ print $1, $2 }' >theirs.txt
    compare ours.txt theirs.txt 0.0011 || fail "gk: $(paste ours.txt theirs.txt | head -3)"
    ;;

  grid_to_grid_lost_a_metre)
    # A UTM or MGRS text written as UTM or MGRS keeps its zone and metres, as
    # GeoConvert does: going through latitude and longitude and cutting lost
    # a metre (37UDB1234478345), and a text outside its standard zone moved.
    expect "utm to mgrs" 0 '37U 412345 6178345\n37N 100000 6178345\n37N 500000 9400000\n' \
      '37UDB1234578345\n37UAB0000078345\n37XEQ0000000000' coord --to mgrs
    expect "mgrs and utm to utm" 0 '37UDB1234567890\n37U 412344.5 6178344.5\n37XEQ0000000000\n' \
      '37U 412346 6167890\n37U 412344 6178344\n37N 500000 9400000' coord --to utm
    command -v GeoConvert >/dev/null || { echo "GeoConvert (geographiclib-tools) is not installed"; exit 77; }
    # Texts both read (hemisphere N, or S with a northing of no band S, and
    # MGRS): whole and fractional metres, centres of squares, UPS, zone and
    # band edges, Norway and Svalbard, the antimeridian, beyond 84°N.
    printf '%s\n' '37N 412345 6178345' '37N 412345.5 6178345.5' '37N 412344.5 6178344.5' \
      '37N 100000 6178345' '31N 800000 6000000' '37N 500000 9400000' '01N 166021.443 0' \
      '60S 833978.557 1000000' '32N 299999.999 6219738.001' '33N 372525.25 8664359.75' \
      '31N 399999.9995 8904569.4' 'N 2000000 2000000' 'S 1999999.5 2000000.5' 'N 1333272.3 2000000' \
      '37UDB1234567890' '37UDB123678' '37UDB16' '32VKM1234' 'ZAH1234567890' 'BAN9999999999' \
      '01CEL0000000000' '60XWU349278' '31XEA0000099999' >in.txt
    for pairs in 1 2 3 4 5; do
      "$cli" coord --to mgrs --precision $((10 ** (5 - pairs))) <in.txt >ours.txt
      GeoConvert -m -p $((pairs - 5)) <in.txt >theirs.txt
      cmp -s ours.txt theirs.txt || fail "mgrs/$pairs: $(diff ours.txt theirs.txt | head -5)"
    done
    precisions=(1 0.1 0.01 0.001)
    for decimals in 0 1 2 3; do
      # (our S beyond 80°S is the hemisphere: a northing near 1,000 km)
      "$cli" coord --to utm --precision "${precisions[decimals]}" <in.txt |
        sed -E 's/^([0-9]*)S ([0-9.]+ 1[0-9]{6}(\.[0-9]*)?)$/\1s \2/; s/^([0-9]*)[C-M] /\1s /;
                s/^([0-9]*)[N-X] /\1n /; s/^[AB] /s /; s/^[YZ] /n /' >ours.txt
      GeoConvert -u -p $decimals <in.txt >theirs.txt
      cmp -s ours.txt theirs.txt || fail "utm/$decimals: $(diff ours.txt theirs.txt | head -5)"
    done
    ;;

  utm_band_s_written_unreadable)
    # Band S (32°N to 40°N) was written "50S", which coord refuses (band S or
    # the south) and GeoConvert reads as the southern hemisphere: N now.
    "$cli" coord --to utm '35 115' '35 115.5' >utm.txt || fail "--to utm: exit status $?"
    [ "$(cat utm.txt)" = "$(printf '50N 317484 3874871\n50N 363117 3874071')" ] || fail "got $(cat utm.txt)"
    expect "read back" 0 "$(cat utm.txt)\n" '35.0000033086794\t115.000000945149\n35.0000005842063\t115.499998629145' coord
    ;;

  grid_error_hid_the_geographic_one)
    # A text of N or S and two numbers was tried as UPS first, and its error
    # shown where the numbers could only be degrees ("easting beyond the UPS
    # range"); a comma that left UTM no northing gave the geographic
    # 'unexpected "U"'. The error is the one of the reading the text most
    # resembles: a grid's letters or metres make it the grid's.
    expect "degrees" 1 'N 55.75 37.62\nS 33 151\nS 55,5 37,5\n' \
      'ERROR: decimals before the last part in "N 55.75 37.62"\nERROR: minutes must be below 60 in "S 33 151"\nERROR: decimals before the last part in "S 55,5 37,5"' coord
    expect "grid" 1 '37U 500000,6178345\nS 2000000 3300000\nN 1200000 2000000\nY 55 37\n38NEW123\n' \
      'ERROR: no northing: a comma between digits is a decimal comma in "37U 500000,6178345"\nERROR: northing beyond the UPS range in "S 2000000 3300000"\nERROR: easting beyond the UPS range in "N 1200000 2000000"\nERROR: easting beyond the UPS range in "Y 55 37"\nERROR: the easting and the northing need as many digits in "38NEW123"' coord
    ;;

  gk_far_outside_its_zone_read)
    # Y names the zone; a point that X and Y put far outside it is no map's
    # position (these read as 66.64°N 25.81°E and 79.65°N 21.28°E before).
    # Near a pole too: 89.995°N 128.95°E (cs2cs) lies 90° from zone 7's
    # meridian, nearer the pole than 0.01° but not within 0.001°.
    expect "swapped, far out" 1 'X=7412640 Y=6182350\nX=8900000 Y=7150000\nX=10002137 Y=7500555\n' \
      'ERROR: more than 3° outside Gauss-Krüger zone 6 (X and Y swapped?) in "X=7412640 Y=6182350"\nERROR: more than 3° outside Gauss-Krüger zone 7 (X and Y swapped?) in "X=8900000 Y=7150000"\nERROR: more than 3° outside Gauss-Krüger zone 7 (X and Y swapped?) in "X=10002137 Y=7500555"' coord
    # 2.6° and 0.1° outside zone 7, the neighbour's grid on a map: read.
    expect "near its zone" 0 'X=6182350 Y=7150000\nX=6182350 Y=7695000\n' \
      '55.637472843421\t33.4372694240244\n55.7244971094594\t42.1020244933506' coord
    ;;

  zone_0_read_as_ups)
    # UPS has no zone number: these read as the poles (or, as MGRS, were
    # written for one), exit 0.
    expect "read" 1 '0U 2000000 2000000\n0K 1500000 1500000\n0I 2000000 2000000\n00N 2000000 2000000\n' \
      'ERROR: no UTM zone 0 (UPS is written without a zone) in "0U 2000000 2000000"\nERROR: no UTM zone 0 (UPS is written without a zone) in "0K 1500000 1500000"\nERROR: no UTM zone 0 (UPS is written without a zone) in "0I 2000000 2000000"\nERROR: no UTM zone 0 (UPS is written without a zone) in "00N 2000000 2000000"' coord
    expect "written as mgrs" 1 '0U 1500000 2500000\n' \
      'ERROR: no UTM zone 0 (UPS is written without a zone) in "0U 1500000 2500000"' coord --to mgrs
    ;;

  ups_written_then_refused)
    # The letter of UPS follows the easting as written: 1999999.99 rounds to
    # 2000000, east of the meridian, Z or B (these were written Y and A, which
    # the reader refuses). Read back as GeoConvert reads "n 2000000 2575774".
    "$cli" coord --to utm '84.8173550753 -179.999999' '-85 -0.000001' 'Y 1999999.6 2500000' >ups.txt ||
      fail "--to utm: exit status $?"
    [ "$(cat ups.txt)" = "$(printf 'Z 2000000 2575774\nB 2000000 2555457\nZ 2000000 2500000')" ] ||
      fail "got $(cat ups.txt)"
    expect "read back" 0 "$(cat ups.txt)\n" '84.8173532380815\t180\n-85.0000035187768\t0\n85.4986847849836\t180' coord
    ;;

  utm_band_letter_written_then_refused)
    # A position kept in its zone beyond the bands, 80.001°S: the band C that
    # its exact latitude allows was written although its rounded metres lie
    # outside it, and refused on reading; the letter follows what is written.
    "$cli" coord --to utm '37S 474711.531 1118019.001' >utm.txt || fail "--to utm: exit status $?"
    [ "$(cat utm.txt)" = "37S 474712 1118019" ] || fail "got $(cat utm.txt)"
    # (GeoConvert: -80.00100007705539 37.69530012831676)
    expect "read back" 0 "$(cat utm.txt)\n" '-80.0010000770554\t37.6953001283168' coord
    ;;

  gk_negative_x_written_then_refused)
    # South of the equator X is negative (cs2cs EPSG:28407: -1106040.777
    # 7609646.485), and at a pole it passes 10,000 km; both were written and
    # then refused. Read back: cs2cs gives -10.000002032716 39.999995579939
    # and 89.999001614545 40.027639427937.
    "$cli" coord --datum sk42 --to gk '-10 40' '89.999 40' >gk.txt || fail "--to gk: exit status $?"
    [ "$(cat gk.txt)" = "$(printf 'X=-1106041 Y=7609646\nX=10002026 Y=7500002')" ] || fail "got $(cat gk.txt)"
    expect "read back" 0 "$(cat gk.txt)\n" '-10.0000020327163\t39.9999955799387\n89.9990016145452\t40.0276394279375' \
      coord --datum sk42
    # A sign belongs to X alone.
    expect "negative Y" 1 'X=1106041 Y=-7609646\n' 'ERROR: expected a number after Y in "X=1106041 Y=-7609646"' coord
    ;;

  gk_to_gk_changed_zone)
    # A Gauss-Krüger text written as Gauss-Krüger keeps the zone it names, as
    # UTM does (this one moved to zone 7, X=6170988 Y=7442493), rounded to the
    # precision asked for; one far outside its zone is still an error.
    expect "kept" 1 'X=6182350 Y=6820000\nХ 6 182 350,4 У 7 412 640,6\nX=7412640 Y=6182350\n' \
      'X=6182350 Y=6820000\nX=6182350 Y=7412641\nERROR: more than 3° outside Gauss-Krüger zone 6 (X and Y swapped?) in "X=7412640 Y=6182350"' \
      coord --to gk
    expect "to 1 cm" 0 'X=6182350 Y=6820000\n' 'X=6182350.00 Y=6820000.00' coord --to gk --precision 0.01
    ;;

  usage_errors)
    # The last three named an output datum that the grid ignored (a silent
    # wrong datum): UTM and MGRS are on WGS 84, Gauss-Krüger on SK-42.
    for args in "--to utm --to mgrs" "--to x" "--datum x" "--datum sk42:x" "--datum" "--precision 5" \
      "--precision 10 --to utm" "--precision 0.1 --to mgrs" "--precision 1" "--to dms --precision 1" \
      "--datum sk42 --datum wgs84" "--datum wgs84:sk42 --to utm" "--datum sk42:sk42 --to mgrs" \
      "--datum sk42:wgs84 --to gk"; do
      read -ra argv <<<"$args"
      "$cli" coord "${argv[@]}" 55N >out.txt 2>err.txt </dev/null
      rc=$?
      if [ "$rc" -ne 2 ] || [ -s out.txt ] || ! grep -q '^Usage: vistopa-cli coord' err.txt; then
        fail "coord $args: exit status $rc, $(head -c 200 err.txt)"
      fi
    done
    ;;

  *)
    echo "unknown case $case_name" >&2
    exit 1
    ;;
esac
finish_case
