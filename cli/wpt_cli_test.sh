#!/usr/bin/env bash
# End-to-end checks of the waypoint files of vistopa-cli (wpt writes them,
# list reads them): wpt_cli_test.sh CLI CASE
# Exit 0 passed, 1 failed, 77 skipped (a tool the case needs is missing).
set -uo pipefail

data=$(cd "$(dirname "$0")/../waypoints/testdata" && pwd)
source "$(dirname "$0")/case_script.sh"
# expect_status WANT GOT WHAT
expect_status() {
  [ "$1" -eq "$2" ] || fail "$3: exit status $2, expected $1"
}
# expect_same_bytes WANT_FILE GOT_FILE
expect_same_bytes() {
  cmp -s "$1" "$2" || { fail "$2 differs from $1"; diff <(od -c "$1") <(od -c "$2") | head -20 >&2; }
}

# gpsbabel_gives_back WANT_TSV GPSBABEL_ARGS...: gpsbabel turns the file
# into CSV; the name, latitude, longitude and description of each waypoint,
# found by the column names of its header, the numbers to six decimals, must
# be those of the tab-separated input.
gpsbabel_gives_back() {
  local want=$1
  shift
  gpsbabel "$@" -o unicsv -F - > points.csv
  expect_status 0 $? "gpsbabel $*"
  tr -d '\r' < points.csv | awk -F, '
    NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    { name = $col["Name"]; desc = $col["Description"]
      gsub(/"/, "", name); gsub(/"/, "", desc)
      printf "%s\t%.6f\t%.6f\t%s\n", name, $col["Latitude"], $col["Longitude"], desc }' > got.tsv
  awk -F'\t' '{ printf "%s\t%.6f\t%.6f\t%s\n", $1, $2, $3, $4 }' "$want" > want.tsv
  if ! cmp -s want.tsv got.tsv; then
    fail "gpsbabel $* read other waypoints"
    diff want.tsv got.tsv >&2
    cat points.csv >&2
  fi
}

need_gpsbabel() {
  command -v gpsbabel > /dev/null || { echo "gpsbabel is not installed"; exit 77; }
}

case "$case_name" in
  good_batch)
    # Every field as typed, LF and CR LF input lines alike, into a new file
    # and over an existing longer one.
    "$cli" wpt -o out.wpt < "$data/batch.tsv"
    expect_status 0 $? "wpt -o"
    expect_same_bytes "$data/batch.wpt" out.wpt
    head -c 100000 /dev/zero > out.wpt
    "$cli" wpt -o out.wpt < "$data/batch.tsv"
    expect_status 0 $? "wpt -o over a longer file"
    expect_same_bytes "$data/batch.wpt" out.wpt
    [ "$(ls -A)" = out.wpt ] || fail "files left beside the output: $(ls -A)"
    ;;

  standard_output)
    "$cli" wpt < "$data/batch.tsv" > out.wpt
    expect_status 0 $? "wpt to standard output"
    expect_same_bytes "$data/batch.wpt" out.wpt
    # No input at all: the header alone, 69 bytes.
    "$cli" wpt < /dev/null > header.wpt
    expect_status 0 $? "wpt with empty input"
    printf 'OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nmagellan\r\n' > want.wpt
    expect_same_bytes want.wpt header.wpt
    ;;

  bad_line)
    # A line without exactly four fields: reported with its number, exit 1,
    # and no file written or changed.
    printf '1\t2\t3\t4\n5\t6\t7\n8\t9\t10\t11\t12\n13\t14\t15\t16\n' > in.tsv
    "$cli" wpt -o new.wpt < in.tsv 2> err.txt
    expect_status 1 $? "wpt with bad lines"
    [ ! -e new.wpt ] || fail "a file was written for a bad batch"
    grep -q '^ERROR: line 2: .*found 3$' err.txt || fail "no report of line 2: $(cat err.txt)"
    grep -q '^ERROR: line 3: .*found 5$' err.txt || fail "no report of line 3: $(cat err.txt)"
    [ "$(grep -c ERROR err.txt)" -eq 2 ] || fail "good lines reported: $(cat err.txt)"
    printf 'old' > old.wpt
    "$cli" wpt -o old.wpt < in.tsv 2> /dev/null
    expect_status 1 $? "wpt with bad lines over a file"
    [ "$(cat old.wpt)" = old ] || fail "an existing file was changed by a bad batch"
    printf '1\t2\t3\t\xD0\n' | "$cli" wpt > out.wpt 2> err.txt
    expect_status 1 $? "wpt with a line that is not UTF-8"
    grep -q '^ERROR: line 1: not valid UTF-8$' err.txt || fail "no UTF-8 report: $(cat err.txt)"
    [ ! -s out.wpt ] || fail "output written for a bad batch"
    ;;

  write_error)
    "$cli" wpt -o missing/x.wpt < "$data/interop.tsv" 2> err.txt
    expect_status 1 $? "wpt -o into a missing folder"
    [ "$(cat err.txt)" = 'ERROR: Unable to create file "missing/x.wpt"' ] ||
      fail "unexpected message: $(cat err.txt)"
    mkdir folder
    "$cli" wpt -o folder < "$data/interop.tsv" 2> err.txt
    expect_status 1 $? "wpt -o onto a folder"
    [ "$(cat err.txt)" = 'ERROR: Unable to create file "folder"' ] ||
      fail "unexpected message: $(cat err.txt)"
    ;;

  write_error_without_reason)
    # Every failed write says why, in the one form of all subcommands (wpt
    # said "ERROR: Stream write error"). The input holds no comma, so the
    # message is all that standard error gets.
    [ -w /dev/full ] || { echo "/dev/full is not writable here"; exit 77; }
    full="No space left on device"
    for args in "wpt" "wpt --encoding cp1251" "wpt --format gpx" "wpt -o /dev/full" "list -"; do
      read -ra argv <<< "$args"
      input="$data/interop.tsv"
      [[ $args == list* ]] && input="$data/batch.wpt"
      "$cli" "${argv[@]}" < "$input" > /dev/full 2> err.txt
      expect_status 1 $? "$args onto a full device"
      want="vistopa-cli: write error: $full"
      [[ $args == *-o* ]] && want="vistopa-cli: write error: \"/dev/full\": $full"
      [ "$(cat err.txt)" = "$want" ] || fail "$args onto a full device: $(cat err.txt)"
    done
    ;;

  usage_errors)
    for args in "-x" "-o" "-o a.wpt -o b.wpt" "extra" "--help -o a.wpt" "--encoding" \
      "--encoding latin1" "--format kml" "--format gpx --format ozi" \
      "--format gpx --encoding cp1251"; do
      # shellcheck disable=SC2086
      "$cli" wpt $args < /dev/null > out.txt 2> err.txt
      expect_status 2 $? "wpt $args"
      grep -q 'wpt .*\[-o FILE\]' err.txt || fail "wpt $args: no usage on standard error"
    done
    [ -z "$(ls -A | grep -v -e '^out.txt$' -e '^err.txt$')" ] || fail "files written: $(ls -A)"
    # wpt and list say the same of their --encoding.
    for command in wpt list; do
      for args in "--encoding:needs a value" "--encoding x:takes utf-8 or cp1251, not \"x\"" \
        "--encoding cp1251 --encoding utf-8:given twice"; do
        # shellcheck disable=SC2086
        "$cli" $command ${args%%:*} < /dev/null > out.txt 2> err.txt
        expect_status 2 $? "$command ${args%%:*}"
        [ "$(head -n 1 err.txt)" = "vistopa-cli: $command: --encoding ${args#*:}" ] ||
          fail "$command ${args%%:*}: $(head -n 1 err.txt)"
      done
    done
    "$cli" wpt --help > out.txt
    expect_status 0 $? "wpt --help"
    grep -q 'wpt .*\[-o FILE\]' out.txt || fail "wpt --help: no usage"
    ;;

  gpsbabel_reads_it)
    need_gpsbabel
    "$cli" wpt -o points.wpt < "$data/interop.tsv"
    expect_status 0 $? "wpt -o"
    # gpsbabel's OziExplorer reader takes windows-1252 unless told otherwise.
    gpsbabel_gives_back "$data/interop.tsv" -i ozi,codec=utf-8 -f points.wpt
    ;;

  gpsbabel_reads_cp1251)
    need_gpsbabel
    "$cli" wpt --encoding cp1251 -o points.wpt < "$data/interop.tsv"
    expect_status 0 $? "wpt --encoding cp1251"
    # The file holds the cp1251 bytes: "Красная площадь" is 15 bytes there.
    grep -q $'\xCA\xF0\xE0\xF1\xED\xE0\xFF \xEF\xEB\xEE\xF9\xE0\xE4\xFC' points.wpt ||
      fail "no cp1251 bytes in the file"
    gpsbabel_gives_back "$data/interop.tsv" -i ozi,codec=windows-1251 -f points.wpt
    # What --encoding cp1251 writes, GPSBabel's OziExplorer reader reads as
    # typed: guillemets, semicolons, apostrophes, "№", "ё" and the fields
    # after them. (It trims blanks around a field and gives an empty
    # description the name, so the texts here have neither; the check of
    # its CSV output cannot take double quotes.)
    printf '%s\n' $'1\t55.1\t37.1\t«Мост» на реке' $'2\t-55.2\t-37.2\tДом №5; вход со двора' \
      $'Ёлка\t0.5\t0.001\tO\'Brien | Пётр' $'4\t55.75\t37.62\tx' > in.tsv
    "$cli" wpt --encoding cp1251 -o more.wpt < in.tsv 2> err.txt
    expect_status 0 $? "wpt --encoding cp1251"
    [ ! -s err.txt ] || fail "wpt said: $(cat err.txt)"
    gpsbabel_gives_back in.tsv -i ozi,codec=windows-1251 -f more.wpt
    ;;

  gpsbabel_reads_gpx)
    need_gpsbabel
    "$cli" wpt --format gpx -o points.gpx < "$data/interop.tsv"
    expect_status 0 $? "wpt --format gpx"
    if command -v xmllint > /dev/null; then
      xmllint --noout points.gpx || fail "the GPX file is not well-formed XML"
    fi
    gpsbabel_gives_back "$data/interop.tsv" -i gpx -f points.gpx
    # Notations that the coord reader takes give the same waypoints.
    printf '7\t1°30′N\t2:30 E\tx & y\n8\t33 52 08 S\tW 151.2\t<b>\n' |
      "$cli" wpt --format gpx -o more.gpx
    expect_status 0 $? "wpt --format gpx with notations"
    printf '7\t1.5\t2.5\tx & y\n8\t-33.868889\t-151.2\t<b>\n' > more.tsv
    gpsbabel_gives_back more.tsv -i gpx -f more.gpx
    ;;

  encoding_and_format_errors)
    # A character that cp1251 cannot hold, a coordinate that GPX cannot
    # take: reported with the line, nothing written.
    printf '1\t2\t3\tok\n2\t2\t3\tomega \xCE\xA9\n' > in.tsv
    "$cli" wpt --encoding cp1251 -o out.wpt < in.tsv 2> err.txt
    expect_status 1 $? "wpt --encoding cp1251 with Ω"
    [ "$(cat err.txt)" = $'ERROR: line 2: "\xCE\xA9" (U+03A9) cannot be written in cp1251' ] ||
      fail "unexpected message: $(cat err.txt)"
    [ ! -e out.wpt ] || fail "a file was written"
    printf '1\t91\t3\tok\n2\t55N\t37E\tok\n3\t55E\t37\tok\n' > in.tsv
    "$cli" wpt --format gpx -o out.gpx < in.tsv 2> err.txt
    expect_status 1 $? "wpt --format gpx with bad coordinates"
    printf 'ERROR: line 1: latitude beyond 90 degrees in "91"\nERROR: line 3: a longitude for a latitude in "55E"\n' > want.txt
    expect_same_bytes want.txt err.txt
    [ ! -e out.gpx ] || fail "a file was written"
    ;;

  list_gives_the_file_back)
    # wpt's files (the window writes the same bytes), in UTF-8 and cp1251,
    # with LF line ends too: list | wpt gives the very bytes back.
    "$cli" list "$data/batch.wpt" > batch.tsv
    expect_status 0 $? "list batch.wpt"
    "$cli" wpt < batch.tsv > again.wpt
    expect_same_bytes "$data/batch.wpt" again.wpt
    # (cp1251 is for OziExplorer, which takes no comma in a field.)
    "$cli" wpt --encoding cp1251 < "$data/interop.tsv" > cp.wpt
    "$cli" list cp.wpt | "$cli" wpt --encoding cp1251 > cp-again.wpt
    expect_status 0 $? "list cp.wpt | wpt --encoding cp1251"
    expect_same_bytes cp.wpt cp-again.wpt
    tr -d '\r' < "$data/batch.wpt" > lf.wpt
    "$cli" list lf.wpt > lf.tsv
    expect_same_bytes batch.tsv lf.tsv
    # Several files one after the other; standard input as "-".
    "$cli" list "$data/batch.wpt" - < cp.wpt > two.tsv
    "$cli" list cp.wpt > cp.tsv
    cat batch.tsv cp.tsv > want.tsv
    expect_same_bytes want.tsv two.tsv
    # --encoding overrides the guess: these cp1251 bytes are valid UTF-8 too.
    printf 'OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nmagellan\r\n1,1,  2,  3,0,  0, 0, 3,         0,     65535,\xD0\xA0, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,\r\n' > both.wpt
    [ "$("$cli" list both.wpt)" = $'1\t2\t3\t\xD0\xA0' ] || fail "UTF-8 not taken as UTF-8"
    [ "$("$cli" list --encoding cp1251 both.wpt)" = $'1\t2\t3\t\xD0\xA0\xC2\xA0' ] ||
      fail "--encoding cp1251 not taken"
    ;;

  list_reads_gpsbabel_files)
    need_gpsbabel
    # GPSBabel's 18-field lines, in UTF-8 and in cp1251, version 1.1.
    "$cli" wpt --format gpx -o points.gpx < "$data/interop.tsv"
    gpsbabel -i gpx -f points.gpx -o ozi,codec=utf-8 -F utf8.wpt
    expect_status 0 $? "gpsbabel -o ozi"
    gpsbabel -i gpx -f points.gpx -o ozi,codec=windows-1251 -F cp1251.wpt
    expect_status 0 $? "gpsbabel -o ozi,codec=windows-1251"
    awk -F'\t' '{ printf "%s\t%.6f\t%.6f\t%s\n", $1, $2, $3, $4 }' "$data/interop.tsv" > want.tsv
    for f in utf8.wpt cp1251.wpt; do
      "$cli" list "$f" > "$f.tsv"
      expect_status 0 $? "list $f"
      awk -F'\t' '{ printf "%s\t%.6f\t%.6f\t%s\n", $1, $2, $3, $4 }' "$f.tsv" > got.tsv
      cmp -s want.tsv got.tsv || { fail "list $f"; diff want.tsv got.tsv >&2; }
    done
    ;;

  cp1251_comma_splits_the_field)
    # A comma ends an OziExplorer field: with --encoding cp1251 (made for
    # OziExplorer) it is an error naming the line and the fields, and
    # nothing is written, neither a new file nor over an old one.
    printf '7\t55.7539\t37.6208\tМост, река\n8\t1\t2\tok\n9,1\t1,5\t2,5\tx\n' > in.tsv
    "$cli" wpt --encoding cp1251 -o new.wpt < in.tsv 2> err.txt
    expect_status 1 $? "wpt --encoding cp1251 with commas"
    printf '%s\n' 'ERROR: line 1: a comma in the description: OziExplorer would end the field there' \
      'ERROR: line 3: a comma in the number, the latitude and the longitude: OziExplorer would end the field there' > want.txt
    expect_same_bytes want.txt err.txt
    [ ! -e new.wpt ] || fail "a file was written"
    printf 'old' > old.wpt
    "$cli" wpt --encoding cp1251 -o old.wpt < in.tsv 2> /dev/null
    expect_status 1 $? "wpt --encoding cp1251 with commas over a file"
    [ "$(cat old.wpt)" = old ] || fail "an existing file was changed"
    [ "$(ls -A)" = "$(printf 'err.txt\nin.tsv\nold.wpt\nwant.txt')" ] || fail "files left: $(ls -A)"
    "$cli" wpt --encoding cp1251 < in.tsv > out.wpt 2> /dev/null
    [ ! -s out.wpt ] || fail "output written for a batch with commas"
    # The default output keeps the window's bytes and says once per line
    # which fields other readers split; exit 0.
    "$cli" wpt -o utf8.wpt < "$data/batch.tsv" 2> err.txt
    expect_status 0 $? "wpt with commas"
    expect_same_bytes "$data/batch.wpt" utf8.wpt
    printf '%s\n' 'WARNING: line 3: a comma in the description: OziExplorer and other readers end the field there' \
      'WARNING: line 4: a comma in the latitude: OziExplorer and other readers end the field there' > want.txt
    expect_same_bytes want.txt err.txt
    "$cli" wpt --encoding utf-8 < in.tsv > /dev/null 2> err.txt
    expect_status 0 $? "wpt --encoding utf-8 with commas"
    [ "$(grep -c '^WARNING: line 3: a comma in the number, the latitude and the longitude:' err.txt)" -eq 1 ] &&
      [ "$(wc -l < err.txt)" -eq 2 ] || fail "not one warning per line: $(cat err.txt)"
    # GPX has no such separator: no warning.
    "$cli" wpt --format gpx < in.tsv > /dev/null 2> err.txt
    expect_status 0 $? "wpt --format gpx with commas"
    [ ! -s err.txt ] || fail "GPX warned: $(cat err.txt)"
    ;;

  gpx_text_xml_forbids)
    # A character that XML 1.0 forbids in a name or description makes
    # GPSBabel and every XML reader refuse the whole file: an error naming
    # the line, and nothing written.
    printf '1\t1\t2\tok\n2\t1\t2\tbad \xEF\xBF\xBE\n\x1F\t1\t2\tx\n4\t1\t2\t\xEF\xBF\xBF\n' > in.tsv
    printf 'old' > old.gpx
    "$cli" wpt --format gpx -o old.gpx < in.tsv 2> err.txt
    expect_status 1 $? "wpt --format gpx with U+FFFE"
    printf '%s\n' 'ERROR: line 2: in the description, U+FFFE cannot be written in GPX' \
      'ERROR: line 3: in the number, U+001F cannot be written in GPX' \
      'ERROR: line 4: in the description, U+FFFF cannot be written in GPX' > want.txt
    expect_same_bytes want.txt err.txt
    [ "$(cat old.gpx)" = old ] || fail "an existing file was changed"
    "$cli" wpt --format gpx < in.tsv > out.gpx 2> /dev/null
    [ ! -s out.gpx ] || fail "output written for a bad batch"
    # Characters next to the forbidden ones are written, and read back.
    printf '1\t1\t2\t\xEF\xBF\xBD \x7F \xEE\x80\x80 \xF4\x8F\xBF\xBF\n' > in.tsv
    "$cli" wpt --format gpx -o ok.gpx < in.tsv
    expect_status 0 $? "wpt --format gpx with U+FFFD, U+007F, U+E000, U+10FFFF"
    if command -v xmllint > /dev/null; then
      xmllint --noout ok.gpx || fail "the GPX file is not well-formed XML"
    fi
    if command -v gpsbabel > /dev/null; then
      gpsbabel_gives_back in.tsv -i gpx -f ok.gpx
    fi
    ;;

  list_damaged_utf8_read_as_cp1251)
    # A UTF-8 file with one cut character was read as cp1251, every Cyrillic
    # text of it garbled, exit 0. It is damaged UTF-8: an error naming the
    # file and its first line that is not UTF-8; nothing of it is listed.
    head='OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nmagellan\r\n'
    mid=',0,  0, 0, 3,         0,     65535,'
    tail=', 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,\r\n'
    printf "${head}1,1,  2,  3${mid}Мост${tail}2,2,  2,  3${mid}Мос\xD1${tail}3,3,  2,  3${mid}ok${tail}" > cut.wpt
    "$cli" list cut.wpt > out.txt
    expect_status 1 $? "list of a damaged UTF-8 file"
    printf 'ERROR: cut.wpt: line 6: not valid UTF-8, in a file of UTF-8 text (damaged?); --encoding cp1251 reads it as cp1251\n' > want.txt
    expect_same_bytes want.txt out.txt
    # --encoding says how: UTF-8 lists the good lines and reports the bad
    # one; cp1251 reads every byte as cp1251, as asked.
    "$cli" list --encoding utf-8 cut.wpt > out.txt
    expect_status 1 $? "list --encoding utf-8 of a damaged file"
    printf '1\t2\t3\tМост\nERROR: cut.wpt: line 6: not valid UTF-8\n3\t2\t3\tok\n' > want.txt
    expect_same_bytes want.txt out.txt
    "$cli" list --encoding cp1251 cut.wpt > out.txt
    expect_status 0 $? "list --encoding cp1251 of a damaged file"
    [ "$(sed -n 1p out.txt)" = $'1\t2\t3\tРњРѕСЃС‚' ] || fail "--encoding cp1251: $(cat out.txt)"
    # Damage in the header counts too, and the next file is still listed.
    printf "OziExplorer Waypoint File Version 1.1\r\nWGS 84 \xD0\r\nReserved 2\r\nmagellan\r\n1,1,  2,  3${mid}Мост${tail}" > header.wpt
    "$cli" list header.wpt "$data/batch.wpt" > out.txt
    expect_status 1 $? "list of a file damaged in its header"
    { printf 'ERROR: header.wpt: line 2: not valid UTF-8, in a file of UTF-8 text (damaged?); --encoding cp1251 reads it as cp1251\n'
      "$cli" list "$data/batch.wpt"; } > want.txt
    expect_same_bytes want.txt out.txt
    # cp1251 files are read as before, though "Пётр" and "ТЁ" hold byte
    # pairs that are UTF-8.
    printf "${head}1,1,  2,  3${mid}\xCF\xB8\xF2\xF0${tail}2,2,  2,  3${mid}\xC4\xCE\xCC \xD2\xA8\xCF\xCB\xDB\xC9${tail}" > cp.wpt
    "$cli" list cp.wpt > out.txt
    expect_status 0 $? "list of a cp1251 file"
    printf '1\t2\t3\tПётр\n2\t2\t3\tДОМ ТЁПЛЫЙ\n' > want.txt
    expect_same_bytes want.txt out.txt
    ;;

  list_bad_lines)
    # A short line and a file that is no waypoint file: each an ERROR line
    # in place, naming file and line; the good lines are still listed.
    printf 'OziExplorer Waypoint File Version 1.0\nWGS 84\nReserved 2\nReserved 3\n1,A,1,2\n2,B\n3,C,5,6,,,,,,,D\n' > v10.wpt
    printf 'hello\n' > other.txt
    "$cli" list v10.wpt other.txt missing.wpt > out.txt
    expect_status 1 $? "list with bad lines"
    printf 'A\t1\t2\t\nERROR: v10.wpt: line 6: expected at least 4 fields separated by commas, found 2\nC\t5\t6\tD\nERROR: other.txt: line 1: not an OziExplorer waypoint file (version 1.0 or 1.1)\nERROR: Unable to open file "missing.wpt"\n' > want.txt
    expect_same_bytes want.txt out.txt
    printf 'OziExplorer Waypoint File Version 1.1\nWGS 84\nReserved 2\nmagellan\n1,A\tB,1,2\n2,\x98,1,2\n' > odd.wpt
    "$cli" list odd.wpt > out.txt
    expect_status 1 $? "list with a tab and a byte that cp1251 leaves undefined"
    printf 'ERROR: odd.wpt: line 6: byte 0x98 is no cp1251 character\n' > want.txt
    expect_same_bytes want.txt out.txt
    printf 'OziExplorer Waypoint File Version 1.1\nWGS 84\nReserved 2\nmagellan\n1,A\tB,1,2\n' > tab.wpt
    "$cli" list tab.wpt > out.txt
    expect_status 1 $? "list with a tab in a field"
    printf 'ERROR: tab.wpt: line 5: a tab inside a field\n' > want.txt
    expect_same_bytes want.txt out.txt
    ;;

  list_shifts_pulkovo_1942)
    need_gpsbabel
    # A Pulkovo 1942 file, as OziExplorer writes one: list gives its points in
    # WGS 84 as gpsbabel does, to 1E-6 degrees in gpsbabel's CSV and to its
    # last digit (1E-9) in its GPX. Then list | wpt makes a WGS 84 file of
    # the same points.
    points='Moscow 55.753930 37.620795
Vladivostok 43.115000 131.885000
Kaliningrad 54.710000 20.510000
Equator 0.000000 0.000000
Across-equator 0.000800 -0.000100
Franz-Josef-Land 80.500000 58.000000
West -45.000000 -120.000000
Cape-Horn -55.980000 -67.270000
Antimeridian 10.000000 179.999900'
    {
      printf 'OziExplorer Waypoint File Version 1.1\r\nPulkovo 1942\r\nReserved 2\r\nmagellan\r\n'
      n=0
      while read -r name lat lon; do
        n=$((n + 1))
        printf '%d,%s,%11s,%11s,0,  0, 0, 3,         0,     65535,%s, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,\r\n' \
          "$n" "$name" "$lat" "$lon" "$name"
      done <<< "$points"
    } > pulkovo.wpt
    "$cli" list pulkovo.wpt > got.tsv
    expect_status 0 $? "list pulkovo.wpt"
    gpsbabel -i ozi -f pulkovo.wpt -o unicsv -F - > gpsbabel.csv
    expect_status 0 $? "gpsbabel -i ozi -o unicsv"
    gpsbabel -i ozi -f pulkovo.wpt -o gpx -F - > gpsbabel.gpx
    expect_status 0 $? "gpsbabel -i ozi -o gpx"
    # name latitude longitude, one line per point, from each program
    tr -d '\r' < gpsbabel.csv | awk -F, '
      NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
      { name = $col["Name"]; gsub(/"/, "", name); print name, $col["Latitude"], $col["Longitude"] }' > csv.txt
    sed -n 's/.*<wpt lat="\([^"]*\)" lon="\([^"]*\)".*/\1 \2/p' gpsbabel.gpx > gpx-coordinates.txt
    awk '{ print $1 }' csv.txt | paste -d' ' - gpx-coordinates.txt > gpx.txt
    awk -F'\t' '{ print $1, $2, $3 }' got.tsv > ours.txt
    # within TOLERANCE WANT GOT: the same names in the same order, each
    # coordinate within the tolerance.
    within() {
      awk -v tolerance="$1" '
        NR == FNR { name[FNR] = $1; lat[FNR] = $2; lon[FNR] = $3; n = FNR; next }
        { d1 = $2 - lat[FNR]; d2 = $3 - lon[FNR]
          if ($1 != name[FNR] || d1 > tolerance || -d1 > tolerance || d2 > tolerance || -d2 > tolerance) {
            print "  " $0 " against " name[FNR] " " lat[FNR] " " lon[FNR]; bad = 1 }
          m = FNR }
        END { if (m != n) print "  " m " points against " n; exit bad || m != n }' "$2" "$3"
    }
    [ "$(wc -l < ours.txt)" -eq 9 ] || fail "list gave $(wc -l < ours.txt) points, expected 9"
    within 1e-6 csv.txt ours.txt >&2 || fail "list differs from gpsbabel's CSV by more than 1E-6 degrees"
    within 1.5e-9 gpx.txt ours.txt >&2 || fail "list differs from gpsbabel's GPX by more than 1E-9 degrees"
    # The file's own text is no longer what is listed.
    grep -q '55.753930' got.tsv && fail "Moscow listed as the file has it"
    "$cli" wpt -o wgs84.wpt < got.tsv
    expect_status 0 $? "list pulkovo.wpt | wpt"
    [ "$(sed -n 2p wgs84.wpt)" = $'WGS 84\r' ] || fail "wpt wrote another datum"
    gpsbabel -i ozi -f wgs84.wpt -o unicsv -F - | tr -d '\r' | awk -F, '
      NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
      { name = $col["Name"]; gsub(/"/, "", name); print name, $col["Latitude"], $col["Longitude"] }' > again.txt
    within 1e-6 csv.txt again.txt >&2 || fail "the WGS 84 file of list | wpt holds other points"
    ;;

  list_unknown_datum)
    # Any datum but WGS 84 and Pulkovo 1942 is an error naming the file and
    # the datum, and none of the file's points is listed; names are matched
    # without regard to letter case or blanks at the ends.
    row='1,1,  55.753930,  37.620795,0,  0, 0, 3,         0,     65535,d, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,\r\n'
    for datum in 'Pulkovo 1942 (1)' 'European 1950' 'Pulkovo  1942' ''; do
      printf "OziExplorer Waypoint File Version 1.1\r\n%s\r\nReserved 2\r\nmagellan\r\n$row" "$datum" > other.wpt
      printf "OziExplorer Waypoint File Version 1.1\r\nWGS 84\r\nReserved 2\r\nmagellan\r\n$row" > wgs84.wpt
      "$cli" list other.wpt wgs84.wpt > out.txt
      expect_status 1 $? "list of a file in \"$datum\""
      printf 'ERROR: other.wpt: line 2: unknown datum "%s" (known: WGS 84, Pulkovo 1942)\n1\t55.753930\t37.620795\td\n' "$datum" > want.txt
      expect_same_bytes want.txt out.txt
    done
    for datum in 'pulkovo 1942' 'PULKOVO 1942 ' 'wgs 84' 'WGS84'; do
      printf "OziExplorer Waypoint File Version 1.1\r\n%s\r\nReserved 2\r\nmagellan\r\n$row" "$datum" > named.wpt
      got=$("$cli" list named.wpt)
      expect_status 0 $? "list of a file in \"$datum\""
      case "$datum" in
        [pP]*) want=$'1\t55.753896981\t37.618882886\td' ;;
        *) want=$'1\t55.753930\t37.620795\td' ;;
      esac
      [ "$got" = "$want" ] || fail "\"$datum\": $(printf %q "$got")"
    done
    # A point that cannot be shifted is an error in its place; the others are listed.
    printf 'OziExplorer Waypoint File Version 1.1\nPulkovo 1942\nReserved 2\nmagellan\n1,A,55.5x,37\n2,B,89.5,37\n3,C,0.0008,-0.0001\n' > bad.wpt
    "$cli" list bad.wpt > out.txt
    expect_status 1 $? "list of unshiftable points"
    printf 'ERROR: bad.wpt: line 5: latitude "55.5x" is not a number\nERROR: bad.wpt: line 6: latitude "89.5" too near a pole for the Pulkovo 1942 shift (89 degrees at most)\nC\t-0.000059138\t-0.001267790\t\n' > want.txt
    expect_same_bytes want.txt out.txt
    ;;

  list_error_line_read_as_waypoint)
    # list puts an ERROR line in place of what it cannot read, on standard
    # output, so that list | wpt stops there. A datum line or a file name
    # with three tabs made that line four fields: wpt wrote the message as a
    # waypoint at 55, 37 and exit 0, and the error was seen by no one. Tabs
    # and line breaks in an ERROR line are written as \t, \n, \r.
    row='1,1,  1,  2,0,  0, 0, 3,         0,     65535,d, 0, 0,    0,   -777, 6, 0,17,0,10.0,2,,,\r\n'
    printf "OziExplorer Waypoint File Version 1.1\r\nx\t55\t37\ty\r\nReserved 2\r\nmagellan\r\n$row" > datum.wpt
    printf 'junk\n' > $'x\t55\t37\ty.wpt'
    "$cli" list datum.wpt $'x\t55\t37\ty.wpt' $'no\nsuch\tfile' > out.txt
    expect_status 1 $? "list of bad files"
    printf '%s\n' 'ERROR: datum.wpt: line 2: unknown datum "x\t55\t37\ty" (known: WGS 84, Pulkovo 1942)' \
      'ERROR: x\t55\t37\ty.wpt: line 1: not an OziExplorer waypoint file (version 1.0 or 1.1)' \
      'ERROR: Unable to open file "no\nsuch\tfile"' > want.txt
    expect_same_bytes want.txt out.txt
    for format in ozi gpx; do
      "$cli" list datum.wpt | "$cli" wpt --format $format -o copy 2> /dev/null
      expect_status 1 "${PIPESTATUS[1]}" "wpt --format $format after list datum.wpt"
      [ ! -e copy ] || fail "list | wpt --format $format wrote the error as a waypoint"
    done
    ;;

  *)
    echo "unknown case $case_name" >&2
    exit 1
    ;;
esac

finish_case
