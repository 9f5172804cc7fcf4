#!/usr/bin/env bash
# The bytes a page down sends on the 80x25 screen and on larger windows, on the full worksheet
# (255 rows by 70 columns), per cell of the sheet shown and per cell of the window: a window that
# shows more of the sheet must cost no more per cell shown. Each page down is counted in a
# pseudo-terminal of the window's size (bench/terminal-bytes.py). Not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target tabupgm fullsheet >/dev/null
bin="$PWD/build/bench"
bytes="$PWD/bench/terminal-bytes.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export TERM=xterm
"$bin/bench/fullsheet" FULL.TAB
PAGES=4
printf '%-8s %12s %14s %16s %18s\n' window "bytes/page" "sheet cells" "bytes/sheet cell" "bytes/window cell"
for size in 80x25 132x43 200x60; do
  keys=()
  for _ in $(seq "$PAGES"); do keys+=('\033[6~'); done
  total=$(python3 "$bytes" --size "$size" "${keys[@]}" -- "$bin/src/tabupgm" FULL.TAB | awk '{ sum += $1 } END { print sum }')
  # The sheet's cells a page shows: its rows (the window's lines but the one heading line and the
  # message and status lines) times the 8-character columns beside the 10-character row headings.
  python3 - "$size" "$total" "$PAGES" <<'PY'
import sys
columns, rows = (int(n) for n in sys.argv[1].split("x"))
total, pages = int(sys.argv[2]), int(sys.argv[3])
per_page = total / pages
sheet_cells = (rows - 3) * ((columns - 10) // 8)
print(f"{sys.argv[1]:<8} {per_page:12.0f} {sheet_cells:14d} {per_page / sheet_cells:16.2f} {per_page / (columns * rows):18.3f}")
PY
done
