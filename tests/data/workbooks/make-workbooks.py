#!/usr/bin/env python3
"""Writes the workbooks of this folder by hand, each an odd but valid case that the programs people
use seldom write themselves: dates of every kind, the 1904 date system, inline and rich texts,
numbers kept as texts, shared formulas, several sheets, a table under a title and further in, and
texts beyond the sheet's characters. Run it only to make them again; the bytes are fixed (a fixed
time in the archive), so the same files come out. With --huge FILE it makes a hostile workbook of
two million repeats instead, which the interop script makes where it needs it."""
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    "{sheets}"
    '<Override PartName="/xl/styles.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
    '<Override PartName="/xl/sharedStrings.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
    "</Types>"
)
SHEET_TYPE = (
    '<Override PartName="/xl/worksheets/sheet{n}.xml" '
    'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
)
# Style 0 is plain; style 1 shows a date (built-in format 14), style 2 a date and time of its own code.
STYLES = (
    f'<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="{MAIN}">'
    '<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd hh:mm"/></numFmts>'
    '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
    '<fills count="1"><fill><patternFill patternType="none"/></fill></fills>'
    '<borders count="1"><border/></borders>'
    '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
    '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
    '<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>'
    '<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>'
    "</styleSheet>"
)


def shared(texts):
    items = "".join(f"<si>{t if t.startswith('<r>') else '<t>' + t + '</t>'}</si>" for t in texts)
    return f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN}" count="{len(texts)}">{items}</sst>'


def worksheet(rows):
    body = "".join(f'<row r="{n}">{cells}</row>' for n, cells in rows)
    return f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData>{body}</sheetData></worksheet>'


def s(ref, index):
    return f'<c r="{ref}" t="s"><v>{index}</v></c>'


def n(ref, value, style=0):
    styled = f' s="{style}"' if style else ""
    return f'<c r="{ref}"{styled}><v>{value}</v></c>'


def inline(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


def write(name, sheets, texts, date1904=False):
    """sheets: (name, rows) pairs, or (name, the worksheet's XML); texts: the shared texts."""
    entries = {
        "[Content_Types].xml": TYPES.format(sheets="".join(SHEET_TYPE.format(n=i + 1) for i in range(len(sheets)))),
        "_rels/.rels": f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}">'
        f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
        "xl/workbook.xml": f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" xmlns:r="{REL}">'
        + ('<workbookPr date1904="1"/>' if date1904 else "")
        + "<sheets>"
        + "".join(f'<sheet name="{title}" sheetId="{i + 1}" r:id="rId{i + 1}"/>' for i, (title, _) in enumerate(sheets))
        + "</sheets></workbook>",
        "xl/_rels/workbook.xml.rels": f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}">'
        + "".join(
            f'<Relationship Id="rId{i + 1}" Type="{REL}/worksheet" Target="worksheets/sheet{i + 1}.xml"/>'
            for i in range(len(sheets))
        )
        + f'<Relationship Id="rId90" Type="{REL}/styles" Target="styles.xml"/>'
        + f'<Relationship Id="rId91" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
        + "</Relationships>",
        "xl/styles.xml": STYLES,
        "xl/sharedStrings.xml": shared(texts),
    }
    for i, (_, rows) in enumerate(sheets):
        entries[f"xl/worksheets/sheet{i + 1}.xml"] = rows if isinstance(rows, str) else worksheet(rows)
    with zipfile.ZipFile(name, "w", zipfile.ZIP_DEFLATED) as book:
        for path, text in entries.items():
            info = zipfile.ZipInfo(path, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            book.writestr(info, text.encode("utf-8"))


import sys

if len(sys.argv) == 3 and sys.argv[1] == "--huge":
    # A hostile workbook, made where it is asked for rather than kept: a small archive whose one
    # cell is given two million times, each a 1 KB text an internal entity makes.
    cells = '<c r="B2" t="inlineStr"><is><t>&k;</t></is></c>' * 2_000_000
    sheet = (f'<?xml version="1.0"?><!DOCTYPE w [<!ENTITY k "{"x" * 1000}">]><worksheet xmlns="{MAIN}">'
             f'<sheetData><row r="2">{cells}</row></sheetData></worksheet>')
    write(sys.argv[2], [("Huge", sheet)], [])
    sys.exit(0)

# Dates as ISO date cells, as numbers in a date format and in a date-and-time code of their own.
write("dates.xlsx", [("Dates", [
    (1, s("A1", 0) + s("B1", 1) + s("C1", 2)),
    (2, s("A2", 3) + '<c r="B2" t="d"><v>2021-01-01T10:10:10</v></c>' + n("C2", "44200", 1)),
    (3, s("A3", 4) + '<c r="B3" t="d"><v>1999-12-31</v></c>' + n("C3", "36526.75", 2)),
])], ["Item", "Begun", "Due", "Order", "Repair"])

# The same dates in a workbook that counts from 1904: one date has one number in every sheet.
write("dates1904.xlsx", [("Dates", [
    (1, s("A1", 0) + s("B1", 1) + s("C1", 2)),
    (2, s("A2", 3) + n("B2", "1", 1) + n("C2", "42738", 1)),
    (3, s("A3", 4) + n("B3", "34064.75", 2) + n("C3", "7")),
])], ["Item", "Begun", "Due", "Order", "Repair"], date1904=True)

# Inline texts, a rich text of two runs, numbers kept as texts.
write("strings.xlsx", [("Texts", [
    (1, inline("A1", "Item") + inline("B1", "Amount") + s("C1", 1)),
    (2, s("A2", 0) + s("B2", 2) + n("C2", "3")),
    (3, inline("A3", "Pears") + inline("B3", "100000.00") + inline("C3", "-7.5")),
])], ["<r><t>Ap</t></r><r><rPr><b/></rPr><t>ples</t></r>", "Count", "4210"])

# Shared formulas with their results kept: the results are read.
write("shared.xlsx", [("Formulas", [
    (1, s("A1", 0) + s("B1", 1) + s("C1", 2)),
    (2, s("A2", 3) + n("B2", "4") + '<c r="C2"><f t="shared" ref="C2:C4" si="0">B2*2</f><v>8</v></c>'),
    (3, s("A3", 4) + n("B3", "5.5") + '<c r="C3"><f t="shared" si="0"/><v>11</v></c>'),
    (4, s("A4", 5) + n("B4", "-1") + '<c r="C4"><f t="shared" si="0"/><v>-2</v></c>'),
])], ["Item", "Base", "Twice", "North", "South", "West"])

# Two sheets: the second is asked for.
write("sheets.xlsx", [
    ("First", [(1, s("A1", 0) + s("B1", 1)), (2, s("A2", 2) + n("B2", "1"))]),
    ("Second", [(1, s("A1", 0) + s("B1", 3)), (2, s("A2", 2) + n("B2", "2")), (3, s("A3", 4) + n("B3", "3"))]),
], ["Item", "Jan", "Sales", "Feb", "Costs"])

# A report: a title, a blank line, then the table from C4.
write("report.xlsx", [("Report", [
    (1, s("A1", 0)),
    (4, s("C4", 1) + s("D4", 2) + s("E4", 3)),
    (5, s("C5", 4) + n("D5", "10") + n("E5", "20")),
    (6, s("C6", 5) + n("D6", "5") + n("E6", "6.5")),
])], ["Fruit sales 2026", "Item", "Q1", "Q2", "Apples", "Pears"])

# Texts beyond the sheet's characters, written in their nearest form.
write("letters.xlsx", [("Letters", [
    (1, s("A1", 0) + s("B1", 1) + s("C1", 2)),
    (2, s("A2", 3) + n("B2", "1") + n("C2", "2")),
    (3, s("A3", 4) + n("B3", "3") + n("C3", "4")),
])], ["Item", "Łódź €", "Tōkyō", "Zürich", "Kraków"])
