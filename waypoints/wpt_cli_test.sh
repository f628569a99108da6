#!/usr/bin/env bash
# End-to-end checks of "vistopa-cli wpt": wpt_cli_test.sh CLI CASE
# Exit 0 passed, 1 failed, 77 skipped (a tool the case needs is missing).
set -uo pipefail

cli=$1
case_name=$2
data=$(cd "$(dirname "$0")" && pwd)/testdata
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# expect_status WANT GOT WHAT
expect_status() {
  [ "$1" -eq "$2" ] || fail "$3: exit status $2, expected $1"
}
# expect_same_bytes WANT_FILE GOT_FILE
expect_same_bytes() {
  cmp -s "$1" "$2" || { fail "$2 differs from $1"; diff <(od -c "$1") <(od -c "$2") | head -20 >&2; }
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
    "$cli" wpt -o missing/x.wpt < "$data/batch.tsv" 2> err.txt
    expect_status 1 $? "wpt -o into a missing folder"
    [ "$(cat err.txt)" = 'ERROR: Unable to create file "missing/x.wpt"' ] ||
      fail "unexpected message: $(cat err.txt)"
    mkdir folder
    "$cli" wpt -o folder < "$data/batch.tsv" 2> err.txt
    expect_status 1 $? "wpt -o onto a folder"
    [ "$(cat err.txt)" = 'ERROR: Unable to create file "folder"' ] ||
      fail "unexpected message: $(cat err.txt)"
    if [ -w /dev/full ]; then
      "$cli" wpt < "$data/batch.tsv" > /dev/full 2> err.txt
      expect_status 1 $? "wpt onto a full device"
      [ "$(cat err.txt)" = 'ERROR: Stream write error' ] || fail "unexpected message: $(cat err.txt)"
    fi
    ;;

  usage_errors)
    for args in "-x" "-o" "-o a.wpt -o b.wpt" "extra" "--help -o a.wpt"; do
      # shellcheck disable=SC2086
      "$cli" wpt $args < /dev/null > out.txt 2> err.txt
      expect_status 2 $? "wpt $args"
      grep -q 'wpt \[-o FILE\]' err.txt || fail "wpt $args: no usage on standard error"
    done
    [ -z "$(ls -A | grep -v -e '^out.txt$' -e '^err.txt$')" ] || fail "files written: $(ls -A)"
    "$cli" wpt --help > out.txt
    expect_status 0 $? "wpt --help"
    grep -q 'wpt \[-o FILE\]' out.txt || fail "wpt --help: no usage"
    ;;

  gpsbabel_reads_it)
    command -v gpsbabel > /dev/null || { echo "gpsbabel is not installed"; exit 77; }
    "$cli" wpt -o points.wpt < "$data/interop.tsv"
    expect_status 0 $? "wpt -o"
    # gpsbabel's OziExplorer reader takes windows-1252 unless told otherwise.
    gpsbabel -i ozi,codec=utf-8 -f points.wpt -o unicsv -F - > points.csv
    expect_status 0 $? "gpsbabel"
    # Name, latitude, longitude and description of each waypoint, found by
    # the column names of the header, the numbers to six decimals.
    tr -d '\r' < points.csv | awk -F, '
      NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
      { name = $col["Name"]; desc = $col["Description"]
        gsub(/"/, "", name); gsub(/"/, "", desc)
        printf "%s\t%.6f\t%.6f\t%s\n", name, $col["Latitude"], $col["Longitude"], desc }' > got.tsv
    awk -F'\t' '{ printf "%s\t%.6f\t%.6f\t%s\n", $1, $2, $3, $4 }' "$data/interop.tsv" > want.tsv
    if ! cmp -s want.tsv got.tsv; then
      fail "gpsbabel read other waypoints"
      diff want.tsv got.tsv >&2
      cat points.csv >&2
    fi
    ;;

  *)
    echo "unknown case $case_name" >&2
    exit 1
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$case_name: $failures failed check(s)" >&2
  exit 1
fi
echo "$case_name: passed"
