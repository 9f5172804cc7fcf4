#!/usr/bin/env bash
# tabuconv against Gnumeric's ssconvert, each converting the same full worksheet (255 rows by 70
# columns, 55 formula rows and a total column) to CSV, the whole process each time. ssconvert
# cannot read our spreadsheet file, so it is given the same sheet as SYLK, values only: it has
# less to do than tabuconv, which compiles and recalculates every formula first.
# Prints each one's CPU time per conversion (the median of several runs) and the ratio; with
# --instructions also their instruction counts under valgrind, which a busy machine does not
# scatter. Then the same for writing and reading the sheet as an XLSX workbook and as an ODS
# document. Installs gnumeric (and valgrind) from Debian when missing. Not part of the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
instructions=false
[ "${1:-}" = "--instructions" ] && instructions=true
scripts/ensure-packages.sh
need=()
command -v ssconvert >/dev/null || need+=(gnumeric)
$instructions && ! command -v valgrind >/dev/null && need+=(valgrind)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench --target tabuconv fullsheet >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/bench/bench/fullsheet "$work/FULL.TAB"
build/bench/src/tabuconv "$work/FULL.TAB" "$work/FULL.slk"

ours=(build/bench/src/tabuconv "$work/FULL.TAB" "$work/ours.csv")
theirs=(ssconvert "$work/FULL.slk" "$work/theirs.csv")
# Both must hold the same values before their times mean anything.
"${ours[@]}"
"${theirs[@]}" 2>/dev/null
python3 - "$work/ours.csv" "$work/theirs.csv" <<'PY'
import csv, math, sys
# SYLK holds eight decimals and ssconvert writes its own shortest form: numbers agree to 1e-8.
def table(path):
    def field(text):
        try:
            return float(text)
        except ValueError:
            return text.strip()
    rows = [[field(f) for f in row] for row in csv.reader(open(path, newline="", encoding="utf-8"))]
    return [row for row in rows if any(f != "" for f in row)]
def same(a, b):
    if isinstance(a, float) and isinstance(b, float):
        return math.isclose(a, b, rel_tol=1e-8, abs_tol=1e-8)
    return a == b
ours, theirs = table(sys.argv[1]), table(sys.argv[2])
if len(ours) != len(theirs) or any(len(o) != len(t) or not all(map(same, o, t)) for o, t in zip(ours, theirs)):
    sys.exit("the two programs' CSV files differ")
print(f"same values: {len(ours)} lines of {len(ours[0])} fields")
PY

cpu_per_run() {  # median CPU seconds (user + system) of the command, run $1 times
  python3 - "$@" <<'PY'
import resource, statistics, subprocess, sys
runs, command = int(sys.argv[1]), sys.argv[2:]
times = []
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    times.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
print(statistics.median(times))
PY
}
ours_cpu=$(cpu_per_run 21 "${ours[@]}")
theirs_cpu=$(cpu_per_run 7 "${theirs[@]}")
python3 -c "
o, t = $ours_cpu, $theirs_cpu
print(f'CPU per conversion: tabuconv {o*1000:.1f} ms, ssconvert {t*1000:.1f} ms, ssconvert/tabuconv {t/o:.1f}x')"

if $instructions; then
  count() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
      sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
  }
  ours_ir=$(count "${ours[@]}")
  theirs_ir=$(count "${theirs[@]}")
  python3 -c "
o, t = $ours_ir, $theirs_ir
print(f'instructions per conversion: tabuconv {o/1e6:.1f} M, ssconvert {t/1e6:.1f} M, ssconvert/tabuconv {t/o:.1f}x')"
fi

# Workbooks and ODS documents of the same sheet, written and read by each program, whole processes:
# writing from our spreadsheet (ssconvert from the SYLK file, as above), reading each program's own
# file of the kind back to CSV. With --instructions, instruction counts beside the times.
echo "writing and reading the full sheet as a workbook, whole processes (median CPU):"
for kind in xlsx ods; do
  build/bench/src/tabuconv "$work/FULL.TAB" "$work/ours.$kind"
  ssconvert "$work/FULL.slk" "$work/theirs.$kind" 2>/dev/null
  for step in write read; do
    if [ "$step" = write ]; then
      ours=(build/bench/src/tabuconv "$work/FULL.TAB" "$work/ours-again.$kind")
      theirs=(ssconvert "$work/FULL.slk" "$work/theirs-again.$kind")
    else
      ours=(build/bench/src/tabuconv "$work/ours.$kind" "$work/ours-back.csv")
      theirs=(ssconvert "$work/theirs.$kind" "$work/theirs-back.csv")
    fi
    ours_cpu=$(cpu_per_run 11 "${ours[@]}")
    theirs_cpu=$(cpu_per_run 5 "${theirs[@]}")
    line=$(python3 -c "
o, t = $ours_cpu, $theirs_cpu
print(f'  $step $kind: tabuconv {o*1000:.1f} ms, ssconvert {t*1000:.1f} ms, ssconvert/tabuconv {t/o:.1f}x', end='')")
    if $instructions; then
      ours_ir=$(count "${ours[@]}")
      theirs_ir=$(count "${theirs[@]}")
      line+=$(python3 -c "print(f'; instructions {$ours_ir/1e6:.1f} M against {$theirs_ir/1e6:.1f} M, {$theirs_ir/$ours_ir:.1f}x', end='')")
    fi
    echo "$line"
  done
done
