#!/usr/bin/env bash
# Makes the DIF, SYLK, XLSX and ODS fixtures of this folder from their CSV tables with the programs people
# use (Debian packages gnumeric and libreoffice-calc-nogui). The files are kept as those programs
# wrote them; run this only to make them again.
set -euo pipefail
cd "$(dirname "$0")"
for table in numbers single full header offset letters dates; do
  ssconvert "$table.csv" "$table.gnumeric.dif"
  ssconvert "$table.csv" "$table.gnumeric.slk"
  ssconvert "$table.csv" "$table.gnumeric.xlsx"
  ssconvert "$table.csv" "$table.gnumeric.ods"
  if command -v soffice >/dev/null; then
    for kind in dif slk xlsx ods; do
      # The tables are UTF-8 (its number 76 in the import options), which LibreOffice does not guess.
      soffice --headless --infilter="CSV:44,34,76,1" --convert-to "$kind" --outdir lo "$table.csv" >/dev/null
      mv "lo/$table.$kind" "$table.libreoffice.$kind"
    done
    rmdir lo
  fi
done
