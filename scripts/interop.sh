#!/usr/bin/env bash
# Checks DIF and SYLK files against the spreadsheets people use (Gnumeric and LibreOffice Calc,
# installed here as Debian packages): a sheet typed into tabupgm and saved as DIF and as SYLK must
# open in both with the same headings and values, and the files both write (tests/data/exchange)
# must read as their tables say, a table with its column names first among them; a workbook
# tabuconv writes opens in both with its headings and values, and its formulas, recalculated by
# both, give our values; workbooks written by hand as other libraries write them read as openpyxl
# reads them; the same for ODS documents, LibreOffice's own format, both ways. Not part of the test
# command: it installs large packages.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
if ! command -v ssconvert >/dev/null || ! command -v soffice >/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends gnumeric libreoffice-calc-nogui
fi
cmake -S . -B build/interop -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABU_BENCHMARKS=ON >/dev/null
cmake --build build/interop --target keyplay tabu_tests tabuconv fullsheet samples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Compares CSV tables as the programs write them: numbers to 8 places (thousands separators
# dropped), empty lines and empty fields at the ends of lines left out. Prints each file's verdict;
# fails when one differs from the first.
cat > "$work/same-tables.py" <<'PY'
import csv, re, sys
def field(text):
    text = text.strip()
    plain = text.replace(",", "")
    if re.fullmatch(r"-?[0-9.]+(E[-+]?[0-9]+)?", plain, re.IGNORECASE):
        try:
            return round(float(plain), 8)
        except ValueError:
            pass
    return text
def table(path):
    rows = []
    for row in csv.reader(open(path, newline="", encoding="utf-8")):
        row = [field(f) for f in row]
        while row and row[-1] == "":
            row.pop()
        if row:
            rows.append(row)
    return rows
wanted, failed = table(sys.argv[1]), False
for path in sys.argv[2:]:
    got = table(path)
    print(f"{path.rsplit('/', 1)[-1]}: {'as expected' if got == wanted else got}")
    failed |= got != wanted
sys.exit(1 if failed else 0)
PY

# Ours, read by them.
cat > "$work/sheet.keys" <<KEYS
"1" Enter
Up "Jan" Tab "Feb" Tab "Mar"
Ctrl-Home Left "Sales" Down "Costs" Down "Notes; all"
Ctrl-Home "1234.5" Tab "-2" Tab "0.125"
Down Home "100000" Tab "-0.00000015"
Esc
"3" Enter "2" Tab "$work/ours.dif" Enter
"3" Enter "3" Tab "$work/ours.slk" Enter
KEYS
build/interop/tools/keyplay "$work/sheet.keys" >/dev/null
for kind in dif slk; do
  ssconvert "$work/ours.$kind" "$work/gnumeric-$kind.csv" 2>/dev/null
  mkdir -p "$work/lo"
  soffice --headless --convert-to csv --outdir "$work/lo" "$work/ours.$kind" >/dev/null 2>&1
  mv "$work/lo/ours.csv" "$work/libreoffice-$kind.csv"
done
python3 - "$work" <<'PY'
import csv, sys, pathlib
expected = [["", "Jan", "Feb", "Mar"], ["Sales", 1234.5, -2, 0.125], ["Costs", 100000, -1.5e-7, ""],
            ["Notes; all", "", "", ""]]
def field(text):
    text = text.strip()
    try:
        return float(text)
    except ValueError:
        return text
failed = False
for path in sorted(pathlib.Path(sys.argv[1]).glob("*-*.csv")):
    rows = [[field(f) for f in row] for row in csv.reader(open(path, newline=""))]
    rows = [row for row in rows if any(f != "" for f in row)]
    if rows != expected:
        failed = True
        print(f"{path.name}: {rows}")
    else:
        print(f"{path.name}: as typed")
sys.exit(1 if failed else 0)
PY

# Theirs, read by us.
build/interop/tests/tabu_tests --gtest_filter='*PeerFile*:*Exchange*:*Csv*'

# A sample spreadsheet converted by tabuconv into each kind, read by both of them; and their CSV
# files converted back by tabuconv into a spreadsheet with the same headings and values.
cmake --build build/interop --target tabuconv sample_sheets
conv=build/interop/src/tabuconv
"$conv" build/interop/data/REGIONS.TAB "$work/regions.csv"
for kind in csv dif slk; do
  "$conv" build/interop/data/REGIONS.TAB "$work/regions.$kind"
  ssconvert "$work/regions.$kind" "$work/converted-gnumeric-$kind.csv" 2>/dev/null
  mkdir -p "$work/lo"
  soffice --headless --convert-to csv --outdir "$work/lo" "$work/regions.$kind" >/dev/null 2>&1
  mv "$work/lo/regions.csv" "$work/converted-libreoffice-$kind.csv"
done
for peer in gnumeric libreoffice; do
  "$conv" "$work/converted-$peer-csv.csv" "$work/back-$peer.tab"
  "$conv" "$work/back-$peer.tab" "$work/back-$peer.csv"
done
python3 "$work/same-tables.py" "$work/regions.csv" "$work"/converted-*.csv "$work"/back-*.csv
# A table with its column names in its first line, as people have them (and as a report has it,
# under a title line and two columns in): written by both of them as DIF, SYLK, CSV, XLSX and ODS, each
# converted by tabuconv keeps its names; and what tabuconv makes of it, read by both of them, shows
# the same names and values.
for name in header offset; do
  table=tests/data/exchange/$name.csv
  for kind in dif slk csv xlsx ods; do
    ssconvert "$table" "$work/names-gnumeric-$name.$kind" 2>/dev/null
    mkdir -p "$work/lo"
    soffice --headless --convert-to "$kind" --outdir "$work/lo" "$table" >/dev/null 2>&1
    mv "$work/lo/$name.$kind" "$work/names-libreoffice-$name.$kind"
  done
done
table=tests/data/exchange/header.csv
for file in "$work"/names-*.*; do
  "$conv" "$file" --to csv "$file.ours.csv" 2>/dev/null
done
"$conv" "$table" "$work/names.tab" 2>/dev/null
for kind in dif slk; do
  "$conv" "$work/names.tab" "$work/named.$kind"
  ssconvert "$work/named.$kind" "$work/named-gnumeric-$kind.csv" 2>/dev/null
  soffice --headless --convert-to csv --outdir "$work/lo" "$work/named.$kind" >/dev/null 2>&1
  mv "$work/lo/named.csv" "$work/named-libreoffice-$kind.csv"
done
# The names and values the sheet holds; the texts among the values ("red", "ripe") are left out.
printf ',Q1,Q2,Note\nApples,2,3\nPears,4.5,-1\nPlums,,7\n' > "$work/names-expected.csv"
python3 "$work/same-tables.py" "$work/names-expected.csv" "$work"/names-*.ours.csv "$work"/named-*.csv
# A table of tests/data/exchange, NAME.csv, as both peers write it in DIF, XLSX, ODS and SYLK (but the
# kind Gnumeric loses it in, SKIPPED), and as the CSV itself, converted by tabuconv to CSV: each
# must read as EXPECTED.
peers_read_as() {
  local name=$1 skipped=$2 expected=$3 kind file
  for kind in dif xlsx ods slk; do
    [ "$kind" != "$skipped" ] && ssconvert "tests/data/exchange/$name.csv" "$work/$name-gnumeric.$kind" 2>/dev/null
    soffice --headless --infilter="CSV:44,34,76,1" --convert-to "$kind" --outdir "$work/lo" \
      "tests/data/exchange/$name.csv" >/dev/null 2>&1
    mv "$work/lo/$name.$kind" "$work/$name-libreoffice.$kind"
  done
  for file in "$work/$name"-*.* "tests/data/exchange/$name.csv"; do
    "$conv" "$file" --to csv "$work/$(basename "$file").ours.csv" 2>/dev/null
  done
  printf '%b' "$expected" > "$work/$name-expected.csv"
  python3 "$work/same-tables.py" "$work/$name-expected.csv" "$work/$name"*.ours.csv
}
# Letters beyond the code page (Gnumeric's SYLK writes "?"): ours are in their nearest form.
peers_read_as letters slk ',L\xc3\xb3dz EUR,Tokyo\nZ\xc3\xbcrich,1,2\nKrak\xc3\xb3w,3,4.5\n'
# Dates and date-times (Gnumeric's DIF rounds them to the digits shown): ours are day numbers of
# the 1900 numbering, the time their fraction.
peers_read_as dates dif ',Begun,Due\nOrder,44200,44197.423726852\nRepair,36525,36526.75\n'
# A sample spreadsheet written as an XLSX workbook and as an ODS document opens in both with the
# headings and values that tabuconv writes as CSV.
"$conv" build/interop/data/BUDGET.TAB "$work/budget.csv"
for kind in xlsx ods; do
  "$conv" build/interop/data/BUDGET.TAB "$work/budget.$kind"
  ssconvert "$work/budget.$kind" "$work/book-gnumeric-$kind.csv" 2>/dev/null
  soffice --headless --convert-to csv --outdir "$work/lo" "$work/budget.$kind" >/dev/null 2>&1
  mv "$work/lo/budget.csv" "$work/book-libreoffice-$kind.csv"
done
python3 "$work/same-tables.py" "$work/budget.csv" "$work"/book-*.csv

# Workbooks as other programs and libraries write them (tests/data/workbooks): openpyxl, an
# independent reader, gives each value under its row and column names, dates as day numbers of the
# 1900 numbering and numbers kept as texts as numbers; tabuconv's sheet must hold the same.
if ! /usr/bin/python3 -c "import openpyxl" 2>/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends python3-openpyxl
fi
cat > "$work/same-workbook.py" <<'PY'
import csv, datetime, subprocess, sys, warnings
import openpyxl
from openpyxl.utils.datetime import to_excel
warnings.simplefilter("ignore")
book, sheet, ours = sys.argv[1], int(sys.argv[2]), sys.argv[3]
def fitted(text):
    # The sheet's characters: what the code page lacks in its nearest form, as ours writes it.
    cp437 = subprocess.run(["iconv", "-f", "UTF-8", "-t", "CP437//TRANSLIT"], input=text.encode(),
                           capture_output=True, check=True).stdout
    return cp437.decode("cp437")
def number(value):
    if isinstance(value, (datetime.datetime, datetime.date)):
        return float(to_excel(value))
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return float(value)
    try:
        return float(str(value).strip())
    except ValueError:
        return None
rows = [[cell.value for cell in line] for line in openpyxl.load_workbook(book, data_only=True).worksheets[sheet].iter_rows()]
# The table: its first line of two things or more, its first column holding anything from there.
top = next(i for i, line in enumerate(rows) if sum(v is not None for v in line) >= 2)
left = min(next(k for k, v in enumerate(line) if v is not None) for line in rows[top:] if any(v is not None for v in line))
names = rows[top][left + 1:]
theirs = {}
for line in rows[top + 1:]:
    for name, value in zip(names, line[left + 1:]):
        if value is not None and number(value) is not None:
            theirs[(fitted(str(line[left])), fitted(str(name)))] = number(value)
with open(ours, newline="", encoding="utf-8") as f:
    table = list(csv.reader(f))
mine = {}
for line in table[3:]:
    for name, value in zip(table[2][1:], line[1:]):
        if value != "":
            mine[(line[0], name)] = float(value)
same = theirs.keys() == mine.keys() and all(abs(theirs[k] - mine[k]) <= 1e-9 * max(1.0, abs(theirs[k])) for k in theirs)
print(f"{book.rsplit('/', 1)[-1]}: {'the same values' if same else 'DIFFERENT'}")
if not same:
    print("  openpyxl:", sorted(theirs.items()))
    print("  ours:    ", sorted(mine.items()))
    sys.exit(1)
PY
for book in tests/data/workbooks/*.xlsx; do
  sheet=1; [ "$(basename "$book")" = sheets.xlsx ] && sheet=2
  "$conv" "$book" --sheet "$sheet" --to csv "$work/corpus.csv" 2>/dev/null
  /usr/bin/python3 "$work/same-workbook.py" "$book" "$((sheet - 1))" "$work/corpus.csv"
done

# A hostile workbook, made here rather than kept (one cell given two million times, each a 1 KB text
# an entity makes): refused with its message, in bounded memory.
/usr/bin/python3 tests/data/workbooks/make-workbooks.py --huge "$work/huge.xlsx"
/usr/bin/python3 - "$conv" "$work/huge.xlsx" "$work/huge.csv" <<'PY'
import resource, subprocess, sys
run = subprocess.run([sys.argv[1], sys.argv[2], "--to", "csv", sys.argv[3]], capture_output=True, text=True)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
refused = run.returncode == 1 and "Workbook is too large to read" in run.stderr
print(f"huge.xlsx: {'refused' if refused else 'NOT REFUSED'}, {peak} KB at most")
sys.exit(0 if refused and peak < 100 * 1024 else 1)
PY
# The same for ODS documents: content that unpacks to 80 MB, and a billion laughs.
/usr/bin/python3 - "$work" <<'PY'
import sys, zipfile
work = sys.argv[1]
start = ('<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
         'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"><office:body><office:spreadsheet>'
         '<table:table table:name="A">')
with zipfile.ZipFile(f"{work}/huge.ods", "w", zipfile.ZIP_DEFLATED) as book:
    book.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
    book.writestr("content.xml", start + "<table:table-row/>" * (80 * 1024 * 1024 // 18))
laughs = '<?xml version="1.0"?><!DOCTYPE d [<!ENTITY a "aaaaaaaaaa">'
for n in range(1, 10):
    laughs += f'<!ENTITY {chr(97 + n)} "' + f"&{chr(96 + n)};" * 10 + '">'
with zipfile.ZipFile(f"{work}/laughs.ods", "w", zipfile.ZIP_DEFLATED) as book:
    book.writestr("mimetype", "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
    book.writestr("content.xml", laughs + "]>" + start + "<table:table-row><table:table-cell>&j;</table:table-cell>"
                  "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>")
PY
for hostile in "huge.ods:Workbook is too large to read" "laughs.ods:File is not an ODS document"; do
  /usr/bin/python3 - "$conv" "$work/${hostile%%:*}" "$work/hostile.csv" "${hostile#*:}" <<'PY'
import resource, subprocess, sys
run = subprocess.run([sys.argv[1], sys.argv[2], "--to", "csv", sys.argv[3]], capture_output=True, text=True)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
refused = run.returncode == 1 and sys.argv[4] in run.stderr
print(f"{sys.argv[2].rsplit('/', 1)[-1]}: {'refused' if refused else 'NOT REFUSED: ' + run.stderr}, {peak} KB at most")
sys.exit(0 if refused and peak < 100 * 1024 else 1)
PY
done

# The formulas keep computing: every sample and the full 255x70 sheet, written as workbooks and as
# ODS documents whose formula results are then overwritten with 0, are recalculated by both; every
# value must be ours to 1e-9 of its size (ours is decimal, theirs binary floating point).
cat > "$work/zero-results.py" <<'PY'
import re, sys, zipfile
formulas = 0
with zipfile.ZipFile(sys.argv[1]) as book, zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as out:
    for item in book.infolist():
        data = book.read(item.filename)
        if item.filename.startswith("xl/worksheets/"):
            data, count = re.subn(rb"(<f>[^<]*</f>)<v>[^<]*</v>", rb"\1<v>0</v>", data)
            formulas += count
        if item.filename == "content.xml":
            data, count = re.subn(rb'(table:formula="[^"]*" office:value-type="float" office:value=")[^"]*"',
                                  rb'\g<1>0"', data)
            formulas += count
        # An ODS document's mimetype stays first and stored.
        out.writestr(item, data, zipfile.ZIP_STORED if item.filename == "mimetype" else zipfile.ZIP_DEFLATED)
print(f"{sys.argv[1].rsplit('/', 1)[-1]}: {formulas} cell formulas")
PY
cat > "$work/same-values.py" <<'PY'
import csv, sys
def table(path):
    rows = []
    for row in csv.reader(open(path, newline="", encoding="utf-8")):
        while row and row[-1] == "":
            row.pop()
        if row:
            rows.append(row)
    return rows
def same(a, b):
    try:
        x, y = float(a), float(b)
    except ValueError:
        return a.strip() == b.strip()
    return abs(x - y) <= 1e-9 * max(1.0, abs(x))
wanted, failed = table(sys.argv[1]), False
for path in sys.argv[2:]:
    got, wrong = table(path), []
    if len(got) != len(wanted):
        wrong.append(f"{len(got)} lines, not {len(wanted)}")
    for line, (ours, theirs) in enumerate(zip(wanted, got), 1):
        for column in range(max(len(ours), len(theirs))):
            a = ours[column] if column < len(ours) else ""
            b = theirs[column] if column < len(theirs) else ""
            if not same(a, b):
                wrong.append(f"line {line} field {column + 1}: {b!r}, ours {a!r}")
    print(f"{path.rsplit('/', 1)[-1]}: {'the same values' if not wrong else wrong[:5]}")
    failed |= bool(wrong)
sys.exit(1 if failed else 0)
PY
# LibreOffice recalculates a workbook on loading only when its settings say so.
mkdir -p "$work/profile/user"
cat > "$work/profile/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
XCU
raw_csv='csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false'
build/interop/bench/fullsheet "$work/full.tab"
mkdir -p "$work/typed"
cat > "$work/typed/RICH.keys" <<'KEYS'
# Every kind of formula a workbook computes again.
"1" Enter
Left "Sales" Down "Costs" Down "Profit" Down "Margin" Down "Growth" Down "Saved" Down "Last" Down "Mixed" Down "Fixed" Down "Part" Down "Loan" Down "Future" Down "Most" Down "Net" Down "Worth"
Ctrl-Home Up "Jan" Tab "Feb" Tab "Mar" Tab "Apr" Tab "Total"
Ctrl-Home "1200" Tab "1350" Tab "1280" Tab "1410"
Down Home "800" Tab "840" Tab "910" Tab "905"
Down Down Down Home "1000"
Shift-F9 "Tax" Down "20%" Up Tab "Bonus" Down "50" Esc
F9 Ctrl-Home Down Down Left Left "Sales - Costs" Down "Profit / Sales * 100" Down "@Grow by 5%" Down "@Cum Profit" Down "@Prev Profit" Down "(Sales + Costs) * 2 - Profit / 4" Down "Sales IN Jan + Costs" Down "Sales for Jan; Costs" Down "@Payment on 5000 over 12 at 1%" Down "@FV of Profit at 2%" Down "@Max" Down "Profit * (1 - Tax) + Bonus" Down "@NPV of Profit at 10%" Down
Ctrl-Home Tab Tab Tab Tab Up Up "@Total" Down F9
KEYS
build/interop/tools/samples "$work/typed" "$work/typed"
for sheet in build/interop/data/*.TAB "$work/typed/RICH.TAB" "$work/full.tab"; do
  name=$(basename "$sheet" .TAB); name=${name%.tab}
  "$conv" "$sheet" "$work/$name-ours.csv"
  for kind in xlsx ods; do
    "$conv" "$sheet" "$work/$name.$kind"
    python3 "$work/zero-results.py" "$work/$name.$kind" "$work/$name-zeroed.$kind"
    ssconvert --recalc -T Gnumeric_stf:stf_assistant -O 'format=raw separator=,' \
      "$work/$name-zeroed.$kind" "$work/$name-$kind-gnumeric.csv" 2>/dev/null
    soffice -env:UserInstallation="file://$work/profile" --headless --convert-to "$raw_csv" --outdir "$work/lo" \
      "$work/$name-zeroed.$kind" >/dev/null 2>&1
    mv "$work/lo/$name-zeroed.csv" "$work/$name-$kind-libreoffice.csv"
    python3 "$work/same-values.py" "$work/$name-ours.csv" "$work/$name-$kind-gnumeric.csv" \
      "$work/$name-$kind-libreoffice.csv"
  done
done
echo "interop: both ways agree"
