#!/usr/bin/env bash
# check-install.sh BUILD_DIR DEST WITH_WINDOW: installs BUILD_DIR into the
# empty prefix DEST through scripts/install (DEST given relative to its own
# folder, which is where it must land) and checks that every file is where a
# desktop, man and AppStream look for it, that the files name each other
# rightly, and that the installed vistopa-cli finds PROJ.
# check-install.sh --tree PREFIX WITH_WINDOW: the same checks of files that
# are already in PREFIX (an unpacked package's usr/).
set -uo pipefail
if [ "$1" = --tree ]; then
  dest=$2 window=$3
else
  build=$(cd "$1" && pwd) dest=$2 window=$3
  rm -rf "$dest"
  # Through scripts/install, given DEST as a relative PREFIX from DEST's
  # folder: the files must land there, not in the checkout. The script runs
  # from a copy of scripts/, so a wrong folder gets nothing of the real
  # checkout. The packages are there and BUILD_DIR is built: install-deps and
  # the preset's configure and build stand aside, and the install is
  # BUILD_DIR's.
  scratch=$(mktemp -d) || exit 1
  trap 'rm -rf "$scratch"' EXIT
  mkdir "$scratch/scripts" "$scratch/stubs" || exit 1
  cp "$(dirname "$0")/../scripts/install" "$scratch/scripts/" || exit 1
  printf '#!/bin/sh\nexit 0\n' >"$scratch/scripts/install-deps"
  printf '#!/bin/sh\n[ "$1" = --install ] || exit 0\nshift 2\nexec "%s" --install "%s" "$@"\n' \
    "$(command -v cmake)" "$build" >"$scratch/stubs/cmake"
  chmod +x "$scratch/scripts/install-deps" "$scratch/stubs/cmake"
  (cd "$(dirname "$dest")" && PATH=$scratch/stubs:$PATH "$scratch/scripts/install" "${dest##*/}") \
    >/dev/null || { echo "FAIL: scripts/install"; exit 1; }
  misplaced=$(cd "$scratch" && ls -A | grep -vx -e scripts -e stubs)
  [ -z "$misplaced" ] || { echo "FAIL: a relative PREFIX went into the checkout: $misplaced"; exit 1; }
fi
id=io.github.vistopa.Vistopa
expected=(bin/vistopa-cli share/man/man1/vistopa-cli.1.gz share/doc/vistopa/copyright
          share/doc/vistopa/changelog.gz share/vistopa/magnetic/wmm2025.wmm
          share/vistopa/magnetic/wmm2025.wmm.cof)
case $window in
  ON|1|TRUE|YES|on|true|yes)
    expected+=(bin/vistopa share/man/man1/vistopa.1.gz share/applications/$id.desktop
               share/metainfo/$id.metainfo.xml share/icons/hicolor/32x32/apps/vistopa.png) ;;
esac
failed=0
for file in "${expected[@]}"; do
  [ -f "$dest/$file" ] || { echo "FAIL: $file is not installed"; failed=1; }
done
for file in bin/vistopa bin/vistopa-cli; do
  if [ -e "$dest/$file" ] && [ ! -x "$dest/$file" ]; then echo "FAIL: $file is not executable"; failed=1; fi
done
for page in "$dest"/share/man/man1/*.1.gz; do
  gzip -t "$page" || { echo "FAIL: $page is no gzip file"; failed=1; }
done
entry=$dest/share/applications/$id.desktop
if [ -f "$entry" ]; then
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -x "$dest/bin/$exec_name" ] || { echo "FAIL: Exec=$exec_name is not an installed program"; failed=1; }
  [ -f "$dest/share/icons/hicolor/32x32/apps/$icon.png" ] ||
    { echo "FAIL: Icon=$icon is not an installed icon"; failed=1; }
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "$dest/share/metainfo/$id.metainfo.xml" ||
    { echo "FAIL: the metainfo does not launch $id.desktop"; failed=1; }
  grep -q "<id>$id</id>" "$dest/share/metainfo/$id.metainfo.xml" ||
    { echo "FAIL: the metainfo's id is not $id"; failed=1; }
fi
# vistopa-cli loads PROJ only when it converts SK-42: the installed program
# must still find it.
if [ -x "$dest/bin/vistopa-cli" ]; then
  sk42=$("$dest/bin/vistopa-cli" coord --datum sk42:wgs84 '55.75 37.62' 2>&1)
  [ "$sk42" = "$(printf '55.7500426159168\t37.6181258448108')" ] ||
    { echo "FAIL: the installed vistopa-cli converts no SK-42: $sk42"; failed=1; }
fi
# The installed program finds its magnetic model beside its own folder (NOAA's
# test value: declination 1.28° at 80°N 0°E on 2025-01-01).
if [ -x "$dest/bin/vistopa-cli" ]; then
  got=$("$dest/bin/vistopa-cli" declination --grid utm --date 2025-01-01 "80 0" 2>&1)
  case $got in
    1.28*) ;;
    *) echo "FAIL: the installed vistopa-cli gives no declination: $got"; failed=1 ;;
  esac
fi
[ $failed -eq 0 ] && echo "${#expected[@]} files in place, naming each other rightly"
exit $failed
