#!/usr/bin/env bash
# End-to-end checks of "vistopa-cli sheet": sheet_cli_test.sh CLI CASE. Exit 0
# passed, 1 failed, 77 skipped (cs2cs, from proj-bin, is not installed).
set -uo pipefail
source "$(dirname "$0")/case_script.sh"

case "$case_name" in
  names_of_a_position)
    # Moscow in every form coord reads, WGS 84: one line of names.
    moscow='N-37\tN-37-А\tN-37-II\tN-37-4\tN-37-4-В\tN-37-4-В-в\tN-37-4-В-в-2'
    expect "every form, every scale" 0 \
      '55.75 37.62\n55°45′N 37°37′12″E\n37U 413381 6179118\n37UDB1338079118\nX=6181692 Y=7413462\n' \
      "$moscow\n$moscow\n$moscow\n$moscow\n$moscow" sheet
    expect "100000" 0 '' 'N-37-4' sheet --scale 100000 "55.75 37.62"
    expect "1:100000" 0 '' 'N-37-4' sheet --scale 1:100000 "55.75 37.62"
    expect "1:100 000" 0 '' 'N-37-4' sheet --scale "1:100 000" "55.75 37.62"
    expect "--scale=, after the operand" 0 '' 'N-37-4' sheet "55.75 37.62" --scale=1:100000
    expect "1:5 000" 0 '' 'N-37-4-(196)' sheet --scale "1:5 000" "55.75 37.62"
    expect "1:2000" 0 '' 'N-37-4-(196-в)' sheet --scale 1:2000 "55.75 37.62"
    # SK-42 positions are named as they stand; joined north of 60°.
    expect "sk42, joined" 0 '63.1 36.1\n70 13\n' 'P-37-25,26\nR-33-63,64' \
      sheet --datum sk42 --scale 1:100000
    expect "south of the equator, after --" 0 '' 'I-56 (Ю. П.)' sheet --scale 1000000 -- "-33.87 151.21"
    expect "a negative number is an operand" 0 '' 'I-56 (Ю. П.)' sheet --scale 1000000 "-33.87 151.21"
    # Without --scale, south of the equator the 1:1 000 000 name alone, not an error.
    expect "south, every scale" 0 '-33.87 151.21\n-0.5 33\n' 'I-56 (Ю. П.)\nA-36 (Ю. П.)' sheet --datum sk42
    ;;

  corners_of_a_name)
    expect "sk42 degrees" 0 'N-36-41-В\n' \
      '54.8333333333333\t32\t54.8333333333333\t32.25\t54.6666666666667\t32.25\t54.6666666666667\t32' \
      sheet --datum sk42
    # Whole and half seconds, exactly; and south and west of 0 each part signed.
    expect "sk42 dms" 0 'F-36-34-(234-б)\nB-1 (Ю. П.)\n' \
      '23\t2\t30\t34\t47\t30\t23\t2\t30\t34\t48\t7.5\t23\t2\t5\t34\t48\t7.5\t23\t2\t5\t34\t47\t30\n-4\t0\t0\t-180\t0\t0\t-4\t0\t0\t-174\t0\t0\t-8\t0\t0\t-174\t0\t0\t-8\t0\t0\t-180\t0\t0' \
      sheet --datum sk42 --to dms
    # WGS 84 by default (cs2cs_agrees checks these against cs2cs).
    expect "wgs84" 0 'N-37-4\n' \
      '56.0000445164656\t37.4981100715936\t56.0000532139144\t37.9981185457674\t55.6667145343945\t37.9981367848522\t55.6667058687001\t37.4981283789679' \
      sheet
    # The eastern corners of N-37-12 lie on 42°E, where zone 8 begins: they
    # stay in the sheet's zone 7.
    expect "gk in the sheet's own zone" 0 'N-37-12\n' \
      '6211493.429\t7655965.996\t6212735.207\t7687149.405\t6175640.431\t7688757.931\t6174392.906\t7657306.266' \
      sheet --to gk
    expect "gk refused" 1 'P-47,48\nT-3\n' \
      'ERROR: the sheet spans two Gauss-Krüger zones in "P-47,48"\nERROR: the sheet'"'"'s Gauss-Krüger zone 33 is outside the zones 4 to 32 (18°E to 168°W) in "T-3"' \
      sheet --to gk
    # South of the equator X is negative, as coord writes and reads it.
    gk=$("$cli" sheet --to gk "B-1 (Ю. П.)")
    got=$("$cli" coord --datum sk42 "X=$(cut -f1 <<<"$gk") Y=$(cut -f2 <<<"$gk")" \
      "X=$(cut -f7 <<<"$gk") Y=$(cut -f8 <<<"$gk")" | awk '{ printf "%.7f %.7f\n", $1, $2 }')
    [ "$got" = "$(printf -- '-4.0000000 -180.0000000\n-8.0000000 -180.0000000')" ] ||
      fail "gk south read back: $got"
    # Names as people type them give the same corners.
    want=$("$cli" sheet --datum sk42 O-37-25-В)
    for typed in 'о-37-25-в' 'O–37–25–В' 'O − 37 25 В' ' O 37 25 В ' 'О-37-25-В'; do
      expect "typed $typed" 0 '' "$want" sheet --datum sk42 "$typed"
    done
    ;;

  shift_decides_near_a_line)
    # SK-42 55.1°N 37.5005°E lies 32 m east of the meridian 37°30′ between
    # N-37-27 and N-37-28; in WGS 84 the same place is 37.4987°E, west of
    # that longitude. Its WGS 84 position must name the SK-42 sheet, N-37-28;
    # read without the shift it would be N-37-27.
    wgs84=$("$cli" coord --datum sk42:wgs84 "55.1 37.5005")
    expect "sk42" 0 '' 'N-37-28' sheet --datum sk42 --scale 100000 "55.1 37.5005"
    expect "wgs84 shifted" 0 '' 'N-37-28' sheet --scale 100000 "$wgs84"
    expect "unshifted it would be the next sheet" 0 '' 'N-37-27' sheet --datum sk42 --scale 100000 "$wgs84"
    # And across a parallel, at every scale: 56°N, SK-42, 1 m north.
    wgs84=$("$cli" coord --datum sk42:wgs84 "56.000009 37.62")
    expect "a parallel" 0 '' "$("$cli" sheet --datum sk42 "56.000009 37.62")" sheet "$wgs84"
    ;;

  cs2cs_agrees)
    command -v cs2cs >/dev/null || { echo "cs2cs (proj-bin) is not installed"; exit 77; }
    # EPSG:5044 given to cs2cs as +towgs84 (the rotations' signs turned), as
    # in coord's check; corners of sheets across Russia, to 1e-9 degrees.
    sk42_crs="+proj=longlat +ellps=krass +towgs84=23.57,-140.95,-79.8,0,0.35,0.79,-0.22 +axis=neu +type=crs"
    wgs84_crs="+proj=longlat +datum=WGS84 +axis=neu +type=crs"
    printf '%s\n' N-37-4 O-38-144-Г-г-4 M-42-XXIII 'R-33,34' 'T-47-12-А-а-1,2,б-1,2' \
      'N-37-4-(234-б)' K-52-Б >names.txt
    "$cli" sheet --datum sk42 <names.txt | tr '\t' '\n' | paste - - >sk42.txt
    "$cli" sheet <names.txt | tr '\t' '\n' | paste - - >ours.txt
    cs2cs -f %.12f $sk42_crs +to $wgs84_crs <sk42.txt | awk '{ print $1 "\t" $2 }' >theirs.txt
    [ "$(wc -l <ours.txt)" -eq 28 ] || fail "wgs84: $(wc -l <ours.txt) corners, expected 28"
    paste ours.txt theirs.txt | awk '{ d1 = $1 - $3; d2 = $2 - $4
        if (d1 > 1e-9 || d1 < -1e-9 || d2 > 1e-9 || d2 < -1e-9) { print; bad++ } }
        END { exit bad > 0 }' >diff.txt || fail "wgs84 corners differ: $(head -3 diff.txt)"
    # Gauss-Krüger in the sheet's zone: zone 7 (EPSG:28407), to 1 mm, the
    # eastern edge of N-37-12 too.
    printf '%s\n' N-37-4 N-37-12 N-37-12-Г-г-4 >names.txt
    "$cli" sheet --datum sk42 <names.txt | tr '\t' '\n' | paste - - >sk42.txt
    "$cli" sheet --to gk <names.txt | tr '\t' '\n' | paste - - >ours.txt
    cs2cs -f %.3f EPSG:4284 EPSG:28407 <sk42.txt | awk '{ print $1 "\t" $2 }' >theirs.txt
    [ "$(wc -l <ours.txt)" -eq 12 ] || fail "gk: $(wc -l <ours.txt) corners, expected 12"
    paste ours.txt theirs.txt | awk '{ d1 = $1 - $3; d2 = $2 - $4
        if (d1 > 0.0015 || d1 < -0.0015 || d2 > 0.0015 || d2 < -0.0015) { print; bad++ } }
        END { exit bad > 0 }' >diff.txt || fail "gk corners differ: $(head -3 diff.txt)"
    ;;

  errors_in_place)
    # Each bad line gives its ERROR line in place; the others still convert.
    expect "errors in place" 1 'N-37-145\n55.75 37.62\nN-37-XXXVII\nN-61\nN-37-Д\nN-36-41-B\nN-37,38\nP-48,49\nT-45,46\n-33 151\n89 0\n55.5\nW-37\n' \
      'ERROR: no 1:100 000 sheet 145 (1 to 144) in "N-37-145"\nN-37-4\nERROR: no 1:200 000 sheet XXXVII (I to XXXVI) in "N-37-XXXVII"\nERROR: no column 61 (1 to 60) in "N-61"\nERROR: no sheet Д here (А, Б, В or Г) in "N-37-Д"\nERROR: a Latin B looks like В but spells Б: write В or Б in "N-36-41-B"\nERROR: row N has single sheets, not joined ones in "N-37,38"\nERROR: joined the wrong way: the group of P-48 is P-47,48 in "P-48,49"\nERROR: joined the wrong way: the group of T-45 is T-45,46,47,48 in "T-45,46"\nERROR: south of the equator only the 1:1 000 000 sheet is named in "-33 151"\nERROR: north of 88° there is no row in "89 0"\nERROR: a latitude and a longitude, or a sheet name, are needed here in "55.5"\nERROR: no row W (A to V) in "W-37"' \
      sheet --scale 100000
    # A position's own error, where the text is no name.
    expect "position error" 1 '' 'ERROR: minutes must be below 60 in "55 61 37"' sheet "55 61 37"
    # Latitude and longitude that start with a UPS letter get the geographic
    # reader's error, not the UPS easting's.
    expect "UPS error hiding the geographic one" 1 'N 55.75 37.62\nS 33 52.5\n' \
      'ERROR: decimals before the last part in "N 55.75 37.62"\nERROR: a latitude and a longitude, or a sheet name, are needed here in "S 33 52.5"' \
      sheet
    ;;

  usage_errors)
    for args in "--scale 300000" "--scale 1:1000 000" "--scale" "--datum pulkovo" "--datum sk42:wgs84" \
                "--to utm" "--to" "--scale 1000 --scale 2000" "--help 55" "--scale=300000" "--bogus 1"; do
      # shellcheck disable=SC2086
      "$cli" sheet $args "55 37" >out.txt 2>err.txt
      rc=$?
      [ "$rc" -eq 2 ] || fail "sheet $args: exit status $rc, expected 2"
      [ -s out.txt ] && fail "sheet $args: wrote $(cat out.txt)"
      grep -q '^Usage: vistopa-cli sheet' err.txt || fail "sheet $args: no usage on standard error"
    done
    "$cli" sheet --help >out.txt || fail "--help: exit status $?"
    grep -q -- '--scale SCALE' out.txt || fail "--help: no --scale"
    ;;

  threads_keep_the_order)
    # Enough lines for every thread: the same output as one text at a time,
    # in order, errors in place.
    awk 'BEGIN { for (i = 0; i < 6000; i++) {
                   if (i % 1000 == 7) print "N-37-145"
                   else if (i % 3 == 0) printf "N-%d-%d\n", 30 + i % 30, 1 + i % 144
                   else printf "%.6f %.6f\n", 40 + (i * 7919) % 3000 / 100, 20 + (i * 104729) % 15000 / 100 } }' >in.txt
    "$cli" sheet --scale 10000 <in.txt >threaded.txt
    [ $? -eq 1 ] || fail "threaded: exit status, expected 1"
    # In pieces too short to be shared out, each runs on one thread.
    split -l 1000 in.txt piece.
    for piece in piece.*; do "$cli" sheet --scale 10000 <"$piece"; done >single.txt
    cmp -s threaded.txt single.txt || fail "threaded output differs: $(diff threaded.txt single.txt | head -3)"
    [ "$(wc -l <threaded.txt)" -eq 6000 ] || fail "threaded: $(wc -l <threaded.txt) lines"
    expect "one at a time" 0 '' "$(sed -n 2p threaded.txt)" sheet --scale 10000 "$(sed -n 2p in.txt)"
    ;;

  *)
    fail "no case $case_name"
    ;;
esac
finish_case
