#!/usr/bin/env bash
# The diary box at scale: the program against the floor, a bare window
# holding one plain QPlainTextEdit of the diary box's size and word wrap,
# filled with the same journal.vtp by setPlainText (vistopa_diary_floor).
# Like the program's diary, the floor's box is on a page that is not shown
# at start; the floor with its box in front (laid out before the window is
# shown) is listed too, for reference.
# For each diary of the table below:
#   shown      start of the process to the window on the screen (median)
#   peak       peak resident memory when the window is shown (median)
#   close      the program's close unedited, and after one typed character
#              (the close saves the diary twice), with the peak memory of
#              the run at its end
#   keystroke  one typed character in the one-line diary, until painted
# Targets: shown and peak within 1.10 x the floor; a close after one typed
# character within 1.5 x the unedited close; a keystroke in the one-line
# diary no slower than in the floor (checked with 1.10 x for the noise of
# single keystrokes).
#   bench/diary.sh [BUILD_DIR]   (default build/bench; the two programs are
#                                 built there; ROWS="1 2 3 4" picks rows,
#                                 RUNS=3 runs per figure; PROBE=path runs
#                                 another build of vistopa_diary_probe;
#                                 BEFORE=path measures an earlier build of
#                                 it too, run for run beside this one)
# Runs under Xvfb (xvfb-run) when there is no display and Xvfb is installed,
# else offscreen; the output says which. Needs python3 for the diaries.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/bench}
case $build in /*) ;; *) build=$root/$build ;; esac
runs=${RUNS:-3}
rows=${ROWS:-1 2 3 4}

if [ -z "${DISPLAY:-}" ] && [ -z "${VISTOPA_BENCH_NO_XVFB:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" env VISTOPA_BENCH_NO_XVFB=1 "$0" "$@"
fi
if [ -n "${DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=xcb
  platform="X display $DISPLAY (Xvfb when started by this script)"
else
  export QT_QPA_PLATFORM=offscreen
  platform="offscreen (no Xvfb)"
fi

[ -f "$build/CMakeCache.txt" ] || cmake --preset bench >/dev/null
cmake --build "$build" --target vistopa_diary_probe vistopa_diary_floor -j "$(nproc)" >&2
probe=${PROBE:-$build/bench/vistopa_diary_probe}
floor=$build/bench/vistopa_diary_floor

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/xdg"
export XDG_RUNTIME_DIR=$work/xdg

# The diaries: Russian and Latin diary text, CR LF breaks.
make_diary() {  # ROW FILE
  python3 - "$1" "$2" <<'PY'
import random, sys
row, path = int(sys.argv[1]), sys.argv[2]
rng = random.Random(8)
words = ["Дневник", "сегодня", "шли", "по", "берегу", "реки", "к", "мосту", "N55.758",
         "E37.618", "waypoint", "camp", "дождь", "ветер", "привал", "и", "the", "track"]
def text_lines(size, count):
    # count lines of about size bytes in all, CR LF after each but the last
    target = size // count - 2
    out = []
    for _ in range(count):
        line, n = [], 0
        want = rng.randint(0, 2 * target)
        while n < want:
            w = rng.choice(words)
            line.append(w)
            n += len(w.encode()) + 1
        out.append(" ".join(line))
    return "\r\n".join(out)
if row == 1:
    text = text_lines(10_000_000, 161_000)
elif row == 2:
    text = "\r\n".join(str(rng.randint(0, 99999)) for _ in range(1_000_000))
elif row == 3:
    text = text_lines(50_000_000, 805_000)
else:
    line = []
    n = 0
    while n < 10_000_000:
        w = rng.choice(words)
        line.append(w)
        n += len(w.encode()) + 1
    text = " ".join(line)
with open(path, "wb") as f:
    f.write(text.encode())
PY
}
row_name() {
  case $1 in
    1) echo "10 MB, 161k lines" ;;
    2) echo "1,000,000 short lines" ;;
    3) echo "50 MB, 805k lines" ;;
    4) echo "10 MB in one line" ;;
  esac
}

# One run in a fresh folder with a fresh copy of the diary; prints the
# probe's "name value" lines.
run_once() {  # PROGRAM MODE DIARY [ARGUMENT]
  local dir
  dir=$(mktemp -d "$work/run.XXXXXX")
  cp "$3" "$dir/journal.vtp"
  (cd "$dir" && VISTOPA_BENCH_START_US=${EPOCHREALTIME/./} exec "$1" "$2" ${4:+"$4"})
  rm -rf "$dir"
}
median() {  # values on standard input
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
pick() {  # FILE NAME: the median of NAME's values in FILE
  awk -v n="$2" '$1 == n { print $2 }' "$1" | median
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }

status=0
check() {  # WHAT RATIO LIMIT
  if ! awk -v r="$2" -v l="$3" 'BEGIN { exit !(r != "-" && r <= l) }'; then
    echo "  MISSED: $1 $2 x (target <= $3 x)"
    status=1
  fi
}

# The figures of one program: shown time, peak when shown (both from its
# unedited and edited runs), unedited and edited close, peak at the end.
figures() {  # UNEDITED EDITED
  cat "$1" "$2" >"$1.both"
  echo "$(pick "$1.both" shown_ms) $(pick "$1.both" shown_kb) $(pick "$1" close_ms)" \
    "$(pick "$2" close_ms) $(pick "$1" end_kb) $(pick "$2" end_kb)"
}
line() {  # LABEL FLOOR [BEFORE] AFTER: with ratios to the floor
  local label=$1 floor=$2
  shift 2
  printf '  %-42s %11s' "$label" "$floor"
  for value in "$@"; do printf ' %11s %5s' "$value" "$(ratio "$value" "$floor")"; done
  printf '\n'
}

echo "platform: $platform; $runs runs per figure, medians; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for row in $rows; do
  diary=$work/diary$row.vtp
  make_diary "$row" "$diary"
  bytes=$(stat -c %s "$diary")
  lines=$(($(tr -cd '\n' <"$diary" | wc -c) + 1))
  f=$work/floor$row.txt
  v=$work/front$row.txt
  : >"$f"
  : >"$v"
  programs=("$probe")
  [ -n "${BEFORE:-}" ] && programs=("$BEFORE" "$probe")
  for k in "${!programs[@]}"; do : >"$work/unedited$row.$k" >"$work/edited$row.$k"; done
  for _ in $(seq "$runs"); do
    run_once "$floor" shown "$diary" >>"$f"
    for k in "${!programs[@]}"; do run_once "${programs[$k]}" close "$diary" >>"$work/unedited$row.$k"; done
    run_once "$floor" shown "$diary" front >>"$v"
    run_once "$floor" shown "$diary" >>"$f"
    for k in "${!programs[@]}"; do run_once "${programs[$k]}" edit-close "$diary" >>"$work/edited$row.$k"; done
  done
  fs=$(pick "$f" shown_ms)
  fk=$(pick "$f" shown_kb)
  declare -a S=() K=() U=() E=() UK=() EK=()
  for k in "${!programs[@]}"; do
    read -r S[k] K[k] U[k] E[k] UK[k] EK[k] < <(figures "$work/unedited$row.$k" "$work/edited$row.$k")
  done
  echo
  echo "== $(row_name "$row"): $bytes bytes, $lines lines"
  if [ ${#programs[@]} = 2 ]; then
    printf '  %-42s %11s %11s %5s %11s %5s\n' "" floor before ratio after ratio
  else
    printf '  %-42s %11s %11s %5s\n' "" floor program ratio
  fi
  line "window shown (ms)" "$fs" "${S[@]}"
  line "peak RSS when shown (kB)" "$fk" "${K[@]}"
  for k in "${!programs[@]}"; do
    what=program
    [ ${#programs[@]} = 2 ] && { [ "$k" = 0 ] && what=before || what=after; }
    line "$what: close unedited / one char (ms)" "${U[k]}" "${E[k]}"
    line "$what: peak RSS at end, unedited / edited" "${UK[k]}" "${EK[k]}"
  done
  printf '  %-42s %11s %11s\n' "floor, box in front: shown (ms), peak" "$(pick "$v" shown_ms)" "$(pick "$v" shown_kb)"
  last=$((${#programs[@]} - 1))
  printf '  %-42s %11s\n' "program peak RSS / file size" "$(ratio "$((${K[last]%.*} * 1024))" "$bytes")"
  if [ "$row" = 4 ]; then
    fkey=$(run_once "$floor" keystroke "$diary" | awk '$1 == "key_ms" { print $2 }')
    keys=()
    for k in "${!programs[@]}"; do
      keys+=("$(run_once "${programs[$k]}" keystroke "$diary" | awk '$1 == "key_ms" { print $2 }')")
    done
    line "keystroke, median of 3 (ms)" "$fkey" "${keys[@]}"
    check "keystroke" "$(ratio "${keys[last]}" "$fkey")" 1.10
  fi
  check "shown" "$(ratio "${S[last]}" "$fs")" 1.10
  check "peak RSS" "$(ratio "${K[last]}" "$fk")" 1.10
  check "close after one char" "$(ratio "${E[last]}" "${U[last]}")" 1.50
done
exit $status
