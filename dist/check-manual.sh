#!/usr/bin/env bash
# check-manual.sh CLI MANUAL: every command that "CLI --help" lists has its
# line in the manual's synopsis and an entry of its own under COMMANDS.
set -uo pipefail
cli=$1 manual=$2
help=$("$cli" --help) || { echo "FAIL: $cli --help exits $?"; exit 1; }
commands=$(sed -n 's/^  \([a-z][a-z0-9]*\) .*/\1/p' <<<"$help")
[ -n "$commands" ] || { echo "FAIL: --help lists no command"; exit 1; }
failed=0
for command in $commands; do
  if ! grep -q "^\.B vistopa-cli $command\$" "$manual"; then
    echo "FAIL: the synopsis has no line for \"$command\""; failed=1
  fi
  if ! grep -Eq "^\.B[IR]? \"$command( |\")" "$manual"; then
    echo "FAIL: COMMANDS has no entry for \"$command\""; failed=1
  fi
done
[ $failed -eq 0 ] && echo "every command has its place: $(echo $commands)"
exit $failed
