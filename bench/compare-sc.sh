#!/usr/bin/env bash
# Tabulor against sc, the terminal spreadsheet calculator, on the same worksheet: 255 rows by 70
# columns, 200 rows of values, 55 formula rows ("@Grow" chains and "Row1 * 1.1 + Row51 - 3") and a
# total column. Ours is written by the program's own file writer, sc's as its command file, both by
# the fullsheet tool; both must compute the same values before anything is measured.
# Prints, for each measure, our cost, sc's cost and the ratio (ours / sc's):
#   - a full recalculation, and storing one value with the recalculation that follows, in
#     instructions (valgrind's callgrind: the difference between a run that repeats the step and
#     one that does not, divided by the repeats), or CPU time where valgrind is missing;
#   - storing one value in the whole program as the user pays it (recalculation, undo, drawing
#     and output to the terminal), each program in a pseudo-terminal under callgrind, as an xterm
#     and as tmux's terminal type;
#   - the bytes an 80x25 xterm, and tmux's type (which has no background colour erase), receive
#     for a page down (and per row it moves), for typing a value, for a line down that scrolls
#     and for a whole new screen, each program run in a pseudo-terminal;
#   - beside each measure with a goal, the goal and whether it is met;
#   - the recalculation at four sizes (25x7, 64x18, 128x35, 255x70), per cell, to show that the
#     cost grows with the number of cells and no faster.
# Installs sc (and valgrind) from Debian when missing. Not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
need=()
command -v sc >/dev/null || need+=(sc)
command -v valgrind >/dev/null || need+=(valgrind)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" ||
    echo "could not install ${need[*]}" >&2
fi
command -v sc >/dev/null || { echo "sc is needed" >&2; exit 1; }
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target tabupgm tabuconv fullsheet sheetcost >/dev/null
bin="$PWD/build/bench"
bytes="$PWD/bench/terminal-bytes.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TERM=xterm
# Runs killed part way (the measures end the program with a signal) leave no recovery copies for
# the next run to offer.
export TABULOR_NO_RECOVERY=1
REPEATS=10

# Both programs' values for the sheet of the size given, compared cell by cell.
same_values() {  # size
  local columns=${1#*x}
  "$bin/bench/fullsheet" --size "$1" FULL.TAB FULL.sc
  "$bin/src/tabuconv" --values-only FULL.TAB ours.csv
  local last; last=$(python3 -c "
n, name = $columns, ''
while n: n, r = divmod(n - 1, 26); name = chr(65 + r) + name
print(name)")
  sc -v -P "A0:$last$((${1%x*} - 1))" FULL.sc </dev/null >theirs.txt 2>/dev/null
  python3 - ours.csv theirs.txt <<'PY'
import csv, math, re, sys
ours = [[float(f) if f else None for f in row] for row in csv.reader(open(sys.argv[1], newline=""))]
theirs = {}
for line in open(sys.argv[2]):
    m = re.match(r"let ([A-Z]+)(\d+) = (\S+)", line)
    if m:
        column = 0
        for letter in m.group(1):
            column = column * 26 + ord(letter) - 64
        theirs[(int(m.group(2)), column - 1)] = float(m.group(3))
cells = [(r, c, v) for r, row in enumerate(ours) for c, v in enumerate(row) if v is not None]
# sc computes in binary floating point, we in 14 decimal digits: they agree to 1e-9.
wrong = [(r, c, v, theirs.get((r, c))) for r, c, v in cells
         if theirs.get((r, c)) is None or not math.isclose(v, theirs[(r, c)], rel_tol=1e-9, abs_tol=1e-9)]
if wrong or len(cells) != len(theirs):
    sys.exit(f"the two programs' values differ: {wrong[:5]} ({len(cells)} cells against {len(theirs)})")
PY
}

if command -v valgrind >/dev/null; then
  unit="instructions"
  cost() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null </dev/null |
             sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'; }
else
  unit="CPU seconds"
  cost() { python3 - "$@" <<'PY'
import resource, statistics, subprocess, sys
times = []
for _ in range(5):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(sys.argv[1:], check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    times.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
print(statistics.median(times))
PY
  }
fi

# sc's command files: the sheet, one recalculation so that every cell holds its value, then the
# repeated step.
sc_with() {  # file, step lines...
  local file=$1; shift
  { cat FULL.sc; echo recalc; for ((i = 0; i < REPEATS; ++i)); do for line in "$@"; do echo "${line//@i/$i}"; done; done; } >"$file"
}
per_step() { python3 -c "print(($2 - $1) / $REPEATS)"; }

recalc_costs() {  # prints: ours sc's
  local base ours theirs
  base=$(cost "$bin/bench/sheetcost" FULL.TAB recalc 0)
  ours=$(cost "$bin/bench/sheetcost" FULL.TAB recalc "$REPEATS")
  { cat FULL.sc; echo recalc; } >base.sc
  sc_with steps.sc "recalc"
  echo "$(per_step "$base" "$ours") $(per_step "$(cost sc -q base.sc)" "$(cost sc -q steps.sc)")"
}

ratio_line() {  # label, ours, sc's, unit[, goal: the ratio ours must stay at or under]
  python3 -c "
label, ours, theirs, unit, goal = '$1', float('$2'), float('$3'), '$4', '${5:-}'
big = unit == 'instructions'
show = (lambda v: f'{v / 1e6:10.3f} M') if big else (lambda v: f'{v:12.6g}')
verdict = '' if not goal else f'   goal at most {float(goal):.2f}x: ' + ('met' if ours / theirs <= float(goal) else 'NOT MET')
print(f'{label:<52}{show(ours)}{show(theirs)}   {ours / theirs:6.2f}x  ({unit}){verdict}')"
}

echo "Same sheet, 255x70:"
same_values 255x70
echo "  both compute the same values"
printf '%-52s%12s%12s   %s\n' "measure" "Tabulor" "sc" "Tabulor/sc"
read -r ours theirs < <(recalc_costs)
ratio_line "full recalculation" "$ours" "$theirs" "$unit" 1.0
base=$(cost "$bin/bench/sheetcost" FULL.TAB recalc 0)
ours=$(cost "$bin/bench/sheetcost" FULL.TAB store "$REPEATS")
sc_with store.sc "let A0 = 10@i.5" "recalc"
ratio_line "store a value and recalculate" "$(per_step "$base" "$ours")" \
  "$(per_step "$(cost sc -q base.sc)" "$(cost sc -q store.sc)")" "$unit"

# A store as the user pays it: each program runs in a pseudo-terminal under callgrind, and a value
# is typed with Enter STORES times on successive rows; the cost is the difference from a run that
# types none, per store (recalculation, undo's record, drawing and the terminal's bytes included).
STORES=5
program_store() {  # stores, callgrind output, command...; keys in before=() and after=()
  local stores=$1 out=$2; shift 2
  local keys=("${before[@]}")
  for ((i = 0; i < stores; ++i)); do keys+=('=7' '=\r'); done
  keys+=("${after[@]}")
  python3 "$bytes" --term "$TERM" --quiet 1.5 --terminate "${keys[@]}" -- \
    valgrind --tool=callgrind --log-file=/dev/null --callgrind-out-file="$out" "$@" >/dev/null
  sed -n 's/^summary: *//p' "$out"
}
# Both in an xterm and in tmux's terminal type, which has no background colour erase.
store_costs() {
  before=(=2 '=\r' =1 '=\t' =FULL.TAB '=\r') after=()
  ours_none=$(program_store 0 ours0.cg "$bin/src/tabupgm")
  ours_some=$(program_store "$STORES" ours1.cg "$bin/src/tabupgm")
  # sc is left with q and n (do not save), as a user leaves it; Tabulor ends on SIGTERM.
  before=() after=(=q =n)
  sc_none=$(program_store 0 sc0.cg sc -n FULL.sc)
  sc_some=$(program_store "$STORES" sc1.cg sc -n FULL.sc)
  ratio_line "store a value, the whole program ($TERM)" "$(python3 -c "print(($ours_some - $ours_none) / $STORES)")" \
    "$(python3 -c "print(($sc_some - $sc_none) / $STORES)")" "instructions" 0.20
}
if command -v valgrind >/dev/null; then
  store_costs
  TERM=tmux-256color store_costs
fi

# Bytes to the terminal: the screen each program shows first is set up by keys not counted; then
# three page downs, four values typed with Enter (the digit and the Enter together), once the
# cursor is on the screen's last row three lines down, which scroll, and a whole new screen (F9's
# Formulas screen in Tabulor, Ctrl-L's redraw in sc). Keys are sent as an xterm sends them with the
# keypad switched on, as both programs switch it. sc runs with -n, so that a digit starts a value
# rather than a count. A page down moves 21 rows in Tabulor (the last row shown becomes the
# first) and 11 in sc (half a screen): page downs are compared per row moved as well.
ours_keys=(=2 '=\r' =1 '=\t' =FULL.TAB '=\r')
to_bottom=()
for ((i = 0; i < 30; ++i)); do to_bottom+=('=\033OB'); done
terminal_bytes() {  # program, whole-screen key, keys before...
  local program=$1 screen_key=$2; shift 2
  python3 "$bytes" --term "$TERM" "$@" '\033[6~' '\033[6~' '\033[6~' 7 '\r' 8 '\r' 7 '\r' 8 '\r' "${to_bottom[@]}" \
    '\033OB' '\033OB' '\033OB' "$screen_key" -- $program |
    awk 'NR <= 3 { page += $1 } NR > 3 && NR <= 11 { typed += $1 } NR > 11 && NR <= 14 { down += $1 }
         NR == 15 { screen = $1 } END { print page / 3, typed / 4, down / 3, screen }'
}
bytes_lines() {
  read -r ours_page ours_typed ours_down ours_screen < <(terminal_bytes "$bin/src/tabupgm" '\033[20~' "${ours_keys[@]}")
  read -r sc_page sc_typed sc_down sc_screen < <(terminal_bytes "sc -n FULL.sc" '\014')
  ratio_line "bytes for a page down ($TERM)" "$ours_page" "$sc_page" "bytes"
  ratio_line "bytes for a page down, per row moved ($TERM)" "$(python3 -c "print($ours_page / 21)")" \
    "$(python3 -c "print($sc_page / 11)")" "bytes" 1.0
  ratio_line "bytes for a value typed and Enter ($TERM)" "$ours_typed" "$sc_typed" "bytes"
  ratio_line "bytes for a line down at the bottom ($TERM)" "$ours_down" "$sc_down" "bytes" 1.2
  ratio_line "bytes for a whole new screen ($TERM)" "$ours_screen" "$sc_screen" "bytes" 1.0
}
bytes_lines
TERM=tmux-256color bytes_lines
echo
echo "Scaling of a full recalculation, $unit per cell:"
for size in 25x7 64x18 128x35 255x70; do
  same_values "$size"
  read -r ours theirs < <(recalc_costs)
  cells=$(( ${size%x*} * ${size#*x} ))
  python3 -c "
ours, theirs, cells = $ours, $theirs, $cells
print(f'  {\"$size\":>7} {cells:6d} cells: Tabulor {ours / cells:9.1f}, sc {theirs / cells:9.1f}, Tabulor/sc {ours / theirs:5.2f}x')"
done
