#!/usr/bin/env bash
# Which shared libraries a call of vistopa-cli loads: PROJ (and the forty
# libraries it brings) only for a call that converts SK-42, and a PROJ that
# cannot be loaded fails those lines alone.
#   library_loading_test.sh CLI CASE, exit 0 passed, 1 failed.
set -uo pipefail
source "$(dirname "$0")/case_script.sh"

# loaded ARGS...: the shared libraries that the call loads, one a line, as
# the dynamic linker reports them; the call's output goes to out.txt, its
# exit status to status.txt.
loaded() {
  LD_DEBUG=files "$cli" "$@" 2>debug.txt >out.txt </dev/null
  echo $? >status.txt
  sed -n 's/^ *[0-9]*:[[:space:]]*file=\([^ ]*\) .*generating link map.*/\1/p' debug.txt
}

case "$case_name" in
  plain_call_loaded_proj)
    # Every call loaded PROJ, and with it curl, TLS, Kerberos, LDAP, TIFF and
    # SQLite, at every start. A call that needs no SK-42 loads what
    # GeoConvert loads (GeographicLib and the C and C++ run-times), and
    # under the sanitizers their run-times; nothing of Qt, ever.
    allowed='^(libGeographicLib|libstdc\+\+|libm|libgcc_s|libc|libasan|libubsan)\.so\.'
    for args in "coord '55.75 37.62'" "coord --to mgrs '55.75 37.62'" "coord 37UDB1338079118" \
      "dms2dd 55 45 30" "dd2dms 45.1" "--version"; do
      eval "argv=($args)"
      libraries=$(loaded "${argv[@]}")
      [ "$(cat status.txt)" = 0 ] || fail "$args: exit status $(cat status.txt): $(cat out.txt)"
      [ -n "$libraries" ] || fail "$args: no libraries reported ($(head -c 200 debug.txt))"
      extra=$(grep -Ev "$allowed" <<<"$libraries")
      [ -z "$extra" ] || fail "$args loads $(echo $extra)"
    done
    # An SK-42 call loads PROJ when it converts, and gives the right answer.
    loaded coord --datum sk42:wgs84 '55.75 37.62' >libraries.txt
    grep -q '^libproj\.so' libraries.txt || fail "sk42:wgs84 loads no PROJ: $(cat libraries.txt)"
    grep -q 'file=libproj\.so.* dynamically loaded by ' debug.txt ||
      fail "sk42:wgs84: PROJ is not loaded at run time"
    [ "$(cat out.txt)" = "$(printf '55.7500426159168\t37.6181258448108')" ] ||
      fail "sk42:wgs84 gives $(cat out.txt)"
    ;;

  unusable_proj_fails_only_sk42_lines)
    # The PROJ library is looked for in LD_LIBRARY_PATH first: a file there
    # by its name that is no library, or a library that is not PROJ, fails
    # each SK-42 line with the library's name (exit 1, no crash), and every
    # other line is converted as always.
    loaded coord 'X=6181699 Y=7413345' >/dev/null
    soname=$(sed -n 's/.*file=\(libproj\.so[^ ]*\) .*dynamically loaded by .*/\1/p' debug.txt | head -n 1)
    [ -n "$soname" ] || { fail "the SK-42 call loads no PROJ at run time"; finish_case; }
    mkdir -p not-a-library other-library
    printf 'no library\n' >"not-a-library/$soname"
    cp "$(ldd "$cli" | sed -n 's/^[[:space:]]*libgcc_s\.so\.1 => \([^ ]*\) .*/\1/p')" \
      "other-library/$soname" || fail "no libgcc_s to copy"
    for folder in not-a-library other-library; do
      case $folder in
        not-a-library) problem="could not be loaded ($PWD/$folder/$soname: " ;;
        *) problem="has no proj_context_create" ;;
      esac
      printf 'X=6181699 Y=7413345\n55.75 37.62\n37UDB1338079118\nX=6181699 Y=7413345\n' |
        LD_LIBRARY_PATH=$PWD/$folder "$cli" coord >out.txt 2>err.txt
      rc=$?
      [ "$rc" -eq 1 ] || fail "$folder: exit status $rc ($(head -c 200 err.txt))"
      mapfile -t lines <out.txt
      error="ERROR: SK-42 needs the PROJ library $soname, which $problem"
      [[ ${lines[0]-} == "$error"* && ${lines[3]-} == "$error"* && ${#lines[@]} -eq 4 ]] ||
        fail "$folder: got $(cat out.txt)"
      [ "${lines[1]-}" = "$(printf '55.75\t37.62')" ] &&
        [ "${lines[2]-}" = "$(printf '55.750003133703\t37.6199963796939')" ] ||
        fail "$folder: lines without SK-42: $(cat out.txt)"
    done
    ;;

  *)
    echo "unknown case $case_name" >&2
    exit 1
    ;;
esac
finish_case
