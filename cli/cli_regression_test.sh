#!/usr/bin/env bash
# Regression checks of vistopa-cli faults: cli_regression_test.sh CLI CASE
# Exit 0 passed, 1 failed, 77 skipped (the case cannot be set up here).
set -uo pipefail
source "$(dirname "$0")/case_script.sh"

# Lists a Pulkovo 1942 file whose first waypoint LINE holds a comma in its
# WHAT, then a plain waypoint: the first gives the ERROR line PROBLEM in its
# place, the second is listed, exit status 1.
check_pulkovo_comma_line() {
  local what=$1 line=$2 problem=$3 got rc want
  printf 'OziExplorer Waypoint File Version 1.1\r\nPulkovo 1942\r\nReserved 2\r\nmagellan\r\n%s\r\n2,2,  55.0,  37.0,0,  0, 0, 3,         0,     65535,d, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,\r\n' "$line" > comma.wpt
  got=$("$cli" list comma.wpt)
  rc=$?
  want="ERROR: comma.wpt: line 5: $problem"$'\n2\t54.999944525\t36.998114336\td'
  [ "$rc" -eq 1 ] && [ "$got" = "$want" ] ||
    fail "list of a Pulkovo 1942 $what with a comma: exit status $rc, $(printf %q "$got")"
}

case "$case_name" in
  format_rejected_crlf_line_end)
    # Every subcommand drops one line end, LF or CR LF, the same way: the
    # CR LF input gives the LF input's output, byte for byte.
    got=$(printf '1.5\r\n' | "$cli" format)
    [ $? -eq 0 ] && [ "$got" = 1.5 ] || fail "format of 1.5 CR LF: $(printf %q "$got")"
    lf_input=(
      "format:1.5\n-0\nx\n"
      "parse:55\nx\n"
      "dms2dd:55 45 30\n55 45 x\n"
      "dd2dms:55.5 37.5\n"
      "coord:55°45′N 37°37′E\n91N\n"
      "coord --to dms:55.5\n"
      "wpt:7\t1.5\t2.5\tMost\n"
      "list:OziExplorer Waypoint File Version 1.1\nWGS 84\nReserved 2\nmagellan\n1,1,  2,  3,0,  0, 0, 3,         0,     65535,d, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,\n"
    )
    for entry in "${lf_input[@]}"; do
      read -ra argv <<< "${entry%%:*}"
      printf "${entry#*:}" > lf.txt
      sed 's/$/\r/' lf.txt > crlf.txt
      "$cli" "${argv[@]}" < lf.txt > want.out 2>&1
      want_rc=$?
      "$cli" "${argv[@]}" < crlf.txt > got.out 2>&1
      got_rc=$?
      [ "$want_rc" -eq "$got_rc" ] || fail "${argv[*]}: exit status $got_rc with CR LF, $want_rc with LF"
      cmp -s want.out got.out || fail "${argv[*]}: CR LF gives $(od -c got.out | head -3), LF $(od -c want.out | head -3)"
    done
    # A CR that is not part of a line end stays in the line.
    got=$(printf '1.5\r\r\n' | "$cli" format)
    [ "$got" = $'ERROR: "1.5\r" is not a C floating-point number' ] ||
      fail "a second CR was dropped too: $(printf %q "$got")"
    ;;

  help_version_write_error_silent)
    # Output that cannot be written is said so on standard error, exit 1.
    [ -w /dev/full ] || { echo "/dev/full is not writable here"; exit 77; }
    want="vistopa-cli: write error: No space left on device"
    for args in "--help" "--version" "dms2dd 55 45 30" "parse 1" "coord 55N" "coord --help" "list --help" \
      "wpt --help"; do
      read -ra argv <<< "$args"
      "$cli" "${argv[@]}" > /dev/full 2> err.txt < /dev/null
      rc=$?
      [ "$rc" -eq 1 ] || fail "$args >/dev/full: exit status $rc"
      [ "$(cat err.txt)" = "$want" ] || fail "$args >/dev/full: stderr $(printf %q "$(cat err.txt)")"
    done
    printf '55 45 30\n' | "$cli" dms2dd > /dev/full 2> err.txt
    rc=$?
    [ "$rc" -eq 1 ] && [ "$(cat err.txt)" = "$want" ] || fail "dms2dd from standard input >/dev/full: $rc $(cat err.txt)"
    ;;

  message_cut_at_nul)
    # Every byte of a message is printed, a NUL and what follows it too
    # (compared as bytes: the shell's strings end at a NUL).
    for command in parse format coord; do
      printf 'a\0b\n' | "$cli" "$command" > got.out 2> err.txt
      rc=$?
      want='ERROR: "a\0b" is an invalid float\n'
      [[ $command == format ]] && want='ERROR: "a\0b" is not a C floating-point number\n'
      [[ $command == coord ]] && want='ERROR: unexpected "a" in "a\0b"\n'
      [ "$rc" -eq 1 ] && cmp -s got.out <(printf "$want") ||
        fail "NUL in a message of $command: exit status $rc, got $(od -c got.out | head -n 3)"
    done
    ;;

  pulkovo_1942_file_read_as_wgs84)
    # A Pulkovo 1942 file was read as WGS 84: its coordinates were listed as
    # they stand, some 120 m off in Moscow, with exit status 0. They are
    # shifted to WGS 84 as GPSBabel shifts them (55.753896981 37.618882886).
    printf 'OziExplorer Waypoint File Version 1.1\r\nPulkovo 1942\r\nReserved 2\r\nmagellan\r\n1,1,  55.753930,  37.620795,0,  0, 0, 3,         0,     65535,Moscow, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,\r\n' > pulkovo.wpt
    got=$("$cli" list pulkovo.wpt)
    rc=$?
    [ "$rc" -eq 0 ] && [ "$got" = $'1\t55.753896981\t37.618882886\tMoscow' ] ||
      fail "list of a Pulkovo 1942 file: exit status $rc, $(printf %q "$got")"
    ;;

  pulkovo_number_with_comma_read_by_own_layout)
    # A Pulkovo 1942 line in wpt's layout with a comma in its number was read
    # by that layout (55.0 37.0, exit 0), while OziExplorer and GPSBabel split
    # it at every comma and read 10 20. Such a line is an error in its place.
    check_pulkovo_comma_line number \
      '10,20,10,20,  55.0,  37.0,0,  0, 0, 3,         0,     65535,d, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,' \
      'number "10,20" holds a comma: the latitude and longitude fields are ambiguous'
    ;;

  pulkovo_description_with_comma_read_by_own_layout)
    # The same for a comma in the description: wpt's layout read "Most, river"
    # with exit 0, OziExplorer and GPSBabel read "Most" (and take " river" as
    # the next field). A file in another datum is not wpt's: an error in place.
    check_pulkovo_comma_line description \
      '1,1,  55.0,  37.0,0,  0, 0, 3,         0,     65535,Most, river, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,' \
      'description "Most, river" holds a comma: OziExplorer ends the description there'
    ;;

  coord_second_operand_usage_error)
    # Each operand of coord is one text and gives one output line, as a line
    # of standard input does; a failing one prints its ERROR line in its place.
    for to in dd dms; do
      texts=("55.7539, 37.6208" "33°52′08″S 151°12′33″E" "55,37" "-0.5")
      "$cli" coord --to "$to" "${texts[@]}" > got.out 2> err.txt
      rc=$?
      printf '%s\n' "${texts[@]}" | "$cli" coord --to "$to" > want.out 2>> err.txt
      want_rc=$?
      [ "$rc" -eq 1 ] && [ "$want_rc" -eq 1 ] || fail "--to $to: exit status $rc, from standard input $want_rc"
      [ "$(wc -l < got.out)" -eq 4 ] && cmp -s want.out got.out ||
        fail "--to $to: operands give $(cat got.out), standard input $(cat want.out)"
      [ -s err.txt ] && fail "--to $to: wrote to standard error: $(cat err.txt)"
    done
    got=$("$cli" coord "55.7539, 37.6208" "33°52′08″S 151°12′33″E")
    [ $? -eq 0 ] && [ "$got" = $'55.7539\t37.6208\n-33.8688888888889\t151.209166666667' ] ||
      fail "two good operands: $(printf %q "$got")"
    ;;

  subcommand_h_read_as_operand)
    # -h and --help after a command print that command's usage, exit 0.
    for command in dms2dd dd2dms parse format coord wpt list; do
      for option in -h --help; do
        "$cli" "$command" "$option" > got.out 2> err.txt < /dev/null
        rc=$?
        [ "$rc" -eq 0 ] && [ ! -s err.txt ] && head -n 1 got.out | grep -q "^Usage: vistopa-cli $command " ||
          fail "$command $option: exit status $rc, $(head -c 200 got.out) $(head -c 200 err.txt)"
      done
      cmp -s got.out <("$cli" "$command" -h) || fail "$command: -h and --help differ"
    done
    ;;

  byte_order_mark_read_as_text)
    # A UTF-8 byte-order mark at the start of standard input is skipped by
    # every command that reads it: the output is the one without it.
    inputs=(
      "coord:55°45′N 37°37′E\n-0.5\n"
      "coord --to dms:55.5\n"
      "parse:55\n"
      "format:1.5\n"
      "dms2dd:55 45 30\n"
      "dd2dms:55.5 37.5\n"
      "wpt:7\t1.5\t2.5\tMost\n"
      "wpt --format gpx:7\t1.5\t2.5\tMost\n"
      "list:OziExplorer Waypoint File Version 1.1\nWGS 84\nReserved 2\nmagellan\n1,1,  2,  3,0,  0, 0, 3,         0,     65535,d, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,\n"
    )
    for entry in "${inputs[@]}"; do
      read -ra argv <<< "${entry%%:*}"
      printf "${entry#*:}" > plain.txt
      { printf '\xEF\xBB\xBF'; cat plain.txt; } > bom.txt
      "$cli" "${argv[@]}" < plain.txt > want.out 2>&1
      want_rc=$?
      "$cli" "${argv[@]}" < bom.txt > got.out 2>&1
      got_rc=$?
      [ "$want_rc" -eq 0 ] && [ "$got_rc" -eq 0 ] && cmp -s want.out got.out ||
        fail "${argv[*]}: with a byte-order mark exit status $got_rc, $(head -c 200 got.out); without $want_rc"
    done
    # The mark may come in pieces, as a pipe may deliver it.
    got=$({ printf '\xEF'; sleep 0.2; printf '\xBB'; sleep 0.2; printf '\xBF55.5\n'; } | "$cli" coord)
    [ $? -eq 0 ] && [ "$got" = 55.5 ] || fail "a byte-order mark in pieces: $(printf %q "$got")"
    # Only at the start: a second one is text.
    got=$(printf '55\n\xEF\xBB\xBF37\n' | "$cli" parse)
    [ $? -eq 1 ] && [ "$got" = $'0x1.b8p+5\nERROR: "\xEF\xBB\xBF37" is an invalid float' ] ||
      fail "a byte-order mark on the second line was skipped: $(printf %q "$got")"
    ;;

  coord_option_with_equals_read_as_coordinate)
    # "--to=mgrs" was taken for a coordinate: an ERROR line for it, the
    # position converted to decimal degrees, exit 1. Every option of coord
    # reads "--opt=VALUE" as "--opt VALUE", before or after the operands.
    got=$("$cli" coord --to=mgrs "55.75 37.62" 2> err.txt)
    rc=$?
    [ "$rc" -eq 0 ] && [ "$got" = 37UDB1338079118 ] && [ ! -s err.txt ] ||
      fail "coord --to=mgrs: exit status $rc, $(printf %q "$got") $(head -c 200 err.txt)"
    for forms in "--datum=sk42:wgs84|--datum sk42:wgs84" "--to=utm --precision=0.1|--to utm --precision 0.1" \
      "--to=dms|--to dms" "--precision=10 --to=mgrs|--to mgrs --precision 10" \
      "--datum=sk42 --to=mgrs|--to mgrs --datum sk42"; do
      read -ra equals <<< "${forms%%|*}"
      read -ra spaced <<< "${forms#*|}"
      "$cli" coord "${spaced[@]}" "55.75 37.62" > want.out 2>&1
      want_rc=$?
      "$cli" coord "55.75 37.62" "${equals[@]}" > got.out 2>&1
      rc=$?
      [ "$want_rc" -eq 0 ] && [ "$rc" -eq 0 ] && cmp -s want.out got.out ||
        fail "coord ... ${equals[*]}: exit status $rc, $(head -c 200 got.out); ${spaced[*]}: $(head -c 200 want.out)"
    done
    ;;

  coord_unknown_option_read_as_coordinate)
    # "--bogus" was taken for a coordinate (an ERROR line, the rest converted,
    # exit 1). An unknown option, before or after the operands, is a usage
    # error: nothing converted, exit 2.
    for args in "--bogus|55 37" "55 37|--bogus" "-x|55 37" "--bogus=1|55 37" "--t|dms"; do
      "$cli" coord "${args%%|*}" "${args#*|}" > got.out 2> err.txt < /dev/null
      rc=$?
      option=${args%%|*}
      [[ $option == -* ]] || option=${args#*|}
      [ "$rc" -eq 2 ] && [ ! -s got.out ] &&
        [ "$(head -n 1 err.txt)" = "vistopa-cli: coord: unknown option \"$option\"" ] ||
        fail "coord ${args/|/ }: exit status $rc, $(head -c 200 got.out) $(head -n 1 err.txt)"
    done
    # A negative number stays a coordinate, and after "--" any text is one.
    got=$("$cli" coord "-33.5 151" -33°52′ "-0,5 151,5" -.5 -- --bogus)
    rc=$?
    want=$'-33.5\t151\n-33.8666666666667\n-0.5\t151.5\n-0.5\nERROR: unexpected "-" in "--bogus"'
    [ "$rc" -eq 1 ] && [ "$got" = "$want" ] || fail "negative coordinates: exit status $rc, $(printf %q "$got")"
    ;;

  wpt_encoding_with_equals_unexpected_operand)
    # wpt said "unexpected operand" of "--encoding=cp1251" (and list "unknown
    # option"): both read "--opt=VALUE" as "--opt VALUE".
    printf '7\t1.5\t2.5\tМост\n' > in.tsv
    for forms in "wpt --encoding=cp1251|wpt --encoding cp1251" "wpt --format=gpx|wpt --format gpx" \
      "wpt --encoding=utf-8 --format=ozi|wpt --format ozi --encoding utf-8"; do
      read -ra equals <<< "${forms%%|*}"
      read -ra spaced <<< "${forms#*|}"
      "$cli" "${spaced[@]}" < in.tsv > want.out 2>&1
      want_rc=$?
      "$cli" "${equals[@]}" < in.tsv > got.out 2>&1
      rc=$?
      [ "$want_rc" -eq 0 ] && [ "$rc" -eq 0 ] && cmp -s want.out got.out ||
        fail "${equals[*]}: exit status $rc, $(head -c 200 got.out)"
    done
    "$cli" wpt --encoding cp1251 -o cp1251.wpt < in.tsv
    grep -q $'\xCC\xEE\xF1\xF2' cp1251.wpt || fail "wpt --encoding cp1251 wrote no cp1251 bytes"
    got=$("$cli" list cp1251.wpt --encoding=cp1251)
    rc=$?
    [ "$rc" -eq 0 ] && [ "$got" = $'7\t1.5\t2.5\tМост' ] || fail "list --encoding=cp1251: exit status $rc, $(printf %q "$got")"
    ;;

  list_first_line_with_trailing_blank_refused)
    # Blanks after "Version 1.1" on the first line (GPSBabel reads such a
    # file; the datum line took them already) made it "not an OziExplorer
    # waypoint file".
    for first in 'OziExplorer Waypoint File Version 1.1 ' $'OziExplorer Waypoint File Version 1.0\t \t'; do
      printf '%s\r\nWGS 84\r\nReserved 2\r\nmagellan\r\n1,1,  55.5,  37.5,0,  0, 0, 3,         0,     65535,d, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,\r\n' "$first" > blank.wpt
      got=$("$cli" list blank.wpt 2>&1)
      rc=$?
      [ "$rc" -eq 0 ] && [ "$got" = $'1\t55.5\t37.5\td' ] ||
        fail "first line $(printf %q "$first"): exit status $rc, $(printf %q "$got")"
    done
    ;;

  *)
    echo "unknown case $case_name" >&2
    exit 1
    ;;
esac

finish_case
