# Shared by the case scripts of vistopa-cli (sourced, not run):
#   SCRIPT CLI CASE, exit 0 passed, 1 failed, 77 skipped.
# Sets cli and case_name, makes a fresh work folder and goes into it,
# defines fail(), expect(), and finish_case, which ends the script with its
# verdict.
cli=$1
case_name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect NAME STATUS INPUT-LINES EXPECTED-OUTPUT ARGS...: runs the program
# with ARGS on the input, and checks its exit status and its standard output
# (input and output in printf %b; standard error is kept in err.txt).
expect() {
  local name=$1 status=$2 input=$3 want=$4
  shift 4
  local got rc
  got=$(printf '%b' "$input" | "$cli" "$@" 2>err.txt)
  rc=$?
  [ "$rc" -eq "$status" ] || fail "$name: exit status $rc, expected $status ($(cat err.txt))"
  [ "$got" = "$(printf '%b' "$want")" ] || fail "$name: got $(printf %q "$got")"
}

finish_case() {
  if [ "$failures" -ne 0 ]; then
    echo "$case_name: $failures failed check(s)" >&2
    exit 1
  fi
  echo "$case_name: passed"
  exit 0
}
