#!/usr/bin/env bash
# End-to-end checks of vistopa-cli: cli_test.sh PATH-TO-vistopa-cli CASES-FILE
#
# First every command gets all of its lines from the cases file on standard
# input in one run; each output line must match, and the exit status must be 1
# exactly when a case expects an error. Then the "run" rows of the file, each
# a run of its own with whole input and output. Then the operand forms, the
# status codes and a few inputs that a tab-separated table cannot hold.
set -u
cli=$1
cases=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
pass() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); printf 'FAIL: %s\n' "$*"; }

# expect NAME EXPECTED-STATUS EXPECTED-STDOUT COMMAND... (stdin from $work/in)
expect() {
  local name=$1 status=$2 want=$3
  shift 3
  local got rc
  got=$("$@" <"$work/in" 2>"$work/err")
  rc=$?
  if [[ $rc -ne $status ]]; then
    fail "$name: exit status $rc, expected $status"
  elif [[ "$got" != "$want" ]]; then
    fail "$name: got $(printf '%q' "$got"), expected $(printf '%q' "$want")"
  else
    pass
  fi
}

# --- the table ---------------------------------------------------------------
for command in parse format dms2dd dd2dms coord "coord --to dms"; do
  awk -F'\t' -v c="$command" '$1 == c { print $2 }' "$cases" >"$work/in"
  awk -F'\t' -v c="$command" '$1 == c { sub(/^[^\t]*\t[^\t]*\t/, ""); print }' "$cases" >"$work/want"
  if [[ ! -s "$work/in" ]]; then
    fail "$command: no cases in $cases"
    continue
  fi
  read -ra argv <<<"$command"
  "$cli" "${argv[@]}" <"$work/in" >"$work/got" 2>"$work/err"
  rc=$?
  want_rc=0
  grep -q '^ERROR: ' "$work/want" && want_rc=1
  [[ $rc -eq $want_rc ]] || fail "$command table: exit status $rc, expected $want_rc"
  [[ -s "$work/err" ]] && fail "$command table: wrote to standard error: $(head -c 200 "$work/err")"
  mapfile -t ins <"$work/in"
  mapfile -t wants <"$work/want"
  mapfile -t gots <"$work/got"
  [[ ${#gots[@]} -eq ${#wants[@]} ]] ||
    fail "$command table: ${#gots[@]} output lines for ${#wants[@]} input lines"
  for i in "${!wants[@]}"; do
    if [[ "${gots[i]-<missing>}" == "${wants[i]}" ]]; then
      pass
    else
      fail "$command $(printf '%q' "${ins[i]}"): got $(printf '%q' "${gots[i]-<missing>}"), expected $(printf '%q' "${wants[i]}")"
    fi
  done
done

# --- whole runs --------------------------------------------------------------
# run, the operands, standard input, and standard output followed by standard
# error, both in printf %b escapes (\t, \r, \n, \xHH); the exit status must be
# 1 exactly when the output holds "ERROR: ".
runs=0
while IFS= read -r row; do
  IFS=$'\t' read -r kind args input want <<<"$row"
  [[ $kind == run ]] || continue
  runs=$((runs + 1))
  read -ra argv <<<"$args"
  printf '%b' "$input" >"$work/in"
  printf '%b' "$want" >"$work/want"
  "$cli" "${argv[@]}" <"$work/in" >"$work/out" 2>"$work/err"
  rc=$?
  cat "$work/out" "$work/err" >"$work/got"
  want_rc=0
  grep -q 'ERROR: ' "$work/want" && want_rc=1
  if [[ $rc -ne $want_rc ]]; then
    fail "run $args $(printf '%q' "$input"): exit status $rc, expected $want_rc"
  elif ! cmp -s "$work/want" "$work/got"; then
    fail "run $args $(printf '%q' "$input"): got $(od -c "$work/got" | head -5)"
  else
    pass
  fi
done <"$cases"
[[ $runs -gt 0 ]] || fail "no run rows in $cases"

# --- operands ----------------------------------------------------------------
: >"$work/in"
expect "dms2dd operands" 0 "55.7583333333333" "$cli" dms2dd 55 45 30
expect "dms2dd negative operands" 0 "-55.7583333333333" "$cli" dms2dd -55 -45 -30
expect "dms2dd empty degrees" 1 'ERROR: "" is an invalid float' "$cli" dms2dd "" 45 30
expect "dd2dms operand" 0 $'55\t45\t29.9999999998704' "$cli" dd2dms 55.7583333333333
expect "parse -0" 0 "-0x0p+0" "$cli" parse -0
expect "parse -.5" 0 "-0x1p-1" "$cli" parse -.5
expect "format -Infinity" 0 "-Inf" "$cli" format -Infinity
expect "parse keeps the blanks of its operand" 0 "0x1.b8p+5" "$cli" parse "  55 "
expect "format hex" 0 "3" "$cli" format 0x1.8p+1
expect "coord operand" 0 $'-33.8688888888889\t151.209166666667' "$cli" coord "33°52′08″S 151°12′33″E"
expect "coord operand with a sign" 0 $'-33.8688\t151.2093' "$cli" coord "-33.8688, 151.2093"
expect "coord --to dms operand" 0 $'55\t30\t0' "$cli" coord --to dms 55.5N
expect "coord -- ends the options" 0 "55.5" "$cli" coord -- 55.5
expect "coord error operand" 1 'ERROR: two latitudes in "55N 37S"' "$cli" coord "55N 37S"
expect "format rejects trailing text" 1 'ERROR: "1.5 " is not a C floating-point number' "$cli" format "1.5 "
ones=$(printf '1%.0s' {1..255})
got=$("$cli" parse "$ones")
[[ $? -eq 0 && $got == 0x* ]] && pass || fail "255 digits rejected: $got"
expect "256 digits" 1 "ERROR: \"${ones}1\" is an invalid float" "$cli" parse "${ones}1"
got=$("$cli" parse "  $ones  ")
[[ $? -eq 0 && $got == 0x* ]] && pass || fail "255 digits with blanks around rejected: $got"

# --- standard input ----------------------------------------------------------
# A bad line in the middle: its output line says so and the others stay aligned.
printf '55 45 30\n55 45 x\n10 -30 0\n' >"$work/in"
expect "batch with a bad line" 1 $'55.7583333333333\nERROR: "x" is an invalid float\n9.5' "$cli" dms2dd
# Tabs separate fields too; a last line without a line feed is converted.
printf '55\t45 30\t\t37 37 37.5\n-10 30 0' >"$work/in"
expect "tabs and an unterminated last line" 0 $'55.7583333333333\t37.6270833333333\n-9.5' "$cli" dms2dd
# parse takes the whole line, blanks and tabs included.
printf ' \t55\t \n1\t2\n' >"$work/in"
expect "parse takes whole lines" 1 $'0x1.b8p+5\nERROR: "1\t2" is an invalid float' "$cli" parse
# Lines longer than a read block (blanks are separators, however many).
long=$(head -c 3000000 /dev/zero | tr '\0' ' ')
printf '%s1 0 0%s\n2 0 0\n' "$long" "$long" >"$work/in"
expect "a line longer than the input buffer" 0 $'1\n2' "$cli" dms2dd
: >"$work/in"
expect "empty input" 0 "" "$cli" dd2dms

# --- usage, help and version -------------------------------------------------
: >"$work/in"
for args in "" "frobnicate" "dms2dd 1 2" "dd2dms 1 2" "parse a b" "--version x" \
  "coord --to" "coord --to x 1" "coord --to dd --to dd 1" "list --encoding x" "list -x" \
  "dms2dd 55 45 30 --bogus" "dd2dms -x 1" "parse 1 --help" "format --bogus=1 1" "coord 55N -x" \
  "wpt --bogus" "list a.wpt --encoding=x"; do
  read -ra argv <<<"$args"
  "$cli" "${argv[@]}" >"$work/out" 2>"$work/err" </dev/null
  rc=$?
  if [[ $rc -eq 2 && ! -s "$work/out" ]] && grep -q '^Usage: vistopa-cli' "$work/err"; then
    pass
  else
    fail "usage error for '$args': exit status $rc, stdout $(head -c 100 "$work/out")"
  fi
done
expect "--version" 0 "vistopa-cli 1.7.0" "$cli" --version
"$cli" --help >"$work/out" 2>"$work/err"
rc=$?
if [[ $rc -eq 0 && ! -s "$work/err" ]] && grep -q '^Usage: vistopa-cli' "$work/out" &&
  grep -q 'dms2dd DEG MIN SEC' "$work/out"; then
  pass
else
  fail "--help: exit status $rc"
fi

# --- the wpt subcommand is dispatched (its own behaviour is tested with it) ---
for form in 'wpt \[--encoding utf-8|cp1251\] \[--format ozi|gpx\] \[-o FILE\]' \
  'coord \[--to dd|dms|utm|mgrs|gk\] \[--datum DATUM\] \[--precision METRES\] \[TEXT\.\.\.\]' 'list \[--encoding utf-8|cp1251\] \[FILE...\]' \
  'vistopa-cli coord "' "vistopa-cli wpt --format gpx" "vistopa-cli list trip.wpt"; do
  grep -q "$form" "$work/out" && pass || fail "--help does not show $form"
done
: >"$work/in"
"$cli" wpt <"$work/in" >"$work/out" 2>"$work/err"
rc=$?
if [[ $rc -eq 0 && $(head -n 1 "$work/out") == $'OziExplorer Waypoint File Version 1.1\r' ]]; then
  pass
else
  fail "wpt: exit status $rc, first line $(head -n 1 "$work/out" | od -c | head -n 2)"
fi

printf '%d passed, %d failed\n' "$passed" "$failed"
[[ $failed -eq 0 ]]
