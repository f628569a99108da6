# Shared by the case scripts of vistopa-cli (sourced, not run):
#   SCRIPT CLI CASE, exit 0 passed, 1 failed, 77 skipped.
# Sets cli and case_name, makes a fresh work folder and goes into it,
# defines fail(), and finish_case, which ends the script with its verdict.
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

finish_case() {
  if [ "$failures" -ne 0 ]; then
    echo "$case_name: $failures failed check(s)" >&2
    exit 1
  fi
  echo "$case_name: passed"
  exit 0
}
