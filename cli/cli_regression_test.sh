#!/usr/bin/env bash
# Regression checks of vistopa-cli faults: cli_regression_test.sh CLI CASE
# Exit 0 passed, 1 failed, 77 skipped (the case cannot be set up here).
set -uo pipefail
source "$(dirname "$0")/case_script.sh"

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
    printf 'OziExplorer Waypoint File Version 1.1\r\nPulkovo 1942\r\nReserved 2\r\nmagellan\r\n10,20,10,20,  55.0,  37.0,0,  0, 0, 3,         0,     65535,d, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,\r\n2,2,  55.0,  37.0,0,  0, 0, 3,         0,     65535,d, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,\r\n' > comma.wpt
    got=$("$cli" list comma.wpt)
    rc=$?
    want=$'ERROR: comma.wpt: line 5: number "10,20" holds a comma: the latitude and longitude fields are ambiguous\n2\t54.999944525\t36.998114336\td'
    [ "$rc" -eq 1 ] && [ "$got" = "$want" ] ||
      fail "list of a Pulkovo 1942 number with a comma: exit status $rc, $(printf %q "$got")"
    ;;

  *)
    echo "unknown case $case_name" >&2
    exit 1
    ;;
esac

finish_case
