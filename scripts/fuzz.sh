#!/usr/bin/env bash
# Fuzz the spreadsheet reader, the DIF, SYLK, CSV, XLSX and ODS readers, the formula compiler, setup's readers and the
# filing program's data file reader with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, each for a bounded time (seconds, default 120): scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
if ! command -v clang++ >/dev/null; then
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq clang
fi
seconds=${1:-120}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTABU_SANITIZE=ON -DTABU_BENCHMARKS=OFF -DTABU_FUZZ=ON
cmake --build build/fuzz --target spreadsheet_reader_fuzz fuzz_seeds formula_fuzz exchange_reader_fuzz xlsx_reader_fuzz ods_reader_fuzz \
  setup_readers_fuzz tabupgm printer_info cardinor_reader_fuzz cardinorgen
mkdir -p build/fuzz/corpus
build/fuzz/fuzz/fuzz_seeds build/fuzz/corpus
build/fuzz/fuzz/spreadsheet_reader_fuzz -max_total_time="$seconds" -max_len=65536 build/fuzz/corpus
mkdir -p build/fuzz/formula-corpus
printf 'Sales - Costs\n@Total\n' > build/fuzz/formula-corpus/budget
printf '@Start 1 2; @Grow by 5%%\n@Cum Jan\n@NPV of Sales at Rate\n' > build/fuzz/formula-corpus/keywords
printf 'Sales IN Q1 Jan for Feb, Mar; (East + West) / 2\n@Payment on 1000 over 12 at 1%%\n' > build/fuzz/formula-corpus/clauses
build/fuzz/fuzz/formula_fuzz -max_total_time="$seconds" -max_len=1024 build/fuzz/formula-corpus
# The exchange readers, seeded with the files other spreadsheets wrote and the tables they were
# written from (a first byte of 0 reads DIF, 1 SYLK, 2 CSV; 4 and 5 DIF and SYLK as other
# programs' tables, their layout worked out).
mkdir -p build/fuzz/exchange-corpus
for file in tests/data/exchange/*.dif tests/data/exchange/*.slk tests/data/exchange/*.csv; do
  case "$file" in *.dif) firsts='\x00 \x04' ;; *.slk) firsts='\x01 \x05' ;; *) firsts='\x02' ;; esac
  for first in $firsts; do
    { printf "$first"; head -c 60000 "$file"; } > "build/fuzz/exchange-corpus/$(basename "$file")-${first#\\x}"
  done
done
build/fuzz/fuzz/exchange_reader_fuzz -max_total_time="$seconds" -max_len=65536 build/fuzz/exchange-corpus
# The XLSX reader, seeded with the workbooks other spreadsheets wrote (first byte 0: the archive as
# it is) and with their worksheet and shared texts unpacked (first byte 128: the XML alone).
mkdir -p build/fuzz/xlsx-corpus
for file in tests/data/exchange/*.xlsx tests/data/workbooks/*.xlsx; do
  { printf '\x00'; cat "$file"; } > "build/fuzz/xlsx-corpus/$(basename "$file")"
  # (unzip ends on a broken pipe when head has its fill, which is no failure here.)
  { printf '\x80'; (unzip -p "$file" xl/worksheets/sheet1.xml || true) | head -c 30000; printf '\x00';
    (unzip -p "$file" xl/sharedStrings.xml 2>/dev/null || true) | head -c 20000; } \
    > "build/fuzz/xlsx-corpus/$(basename "$file").xml"
done
build/fuzz/fuzz/xlsx_reader_fuzz -max_total_time="$seconds" -max_len=131072 build/fuzz/xlsx-corpus
# The ODS reader, seeded with the documents both peers wrote (first byte 0: the archive as it is;
# 0x40: its second table asked for) and with their content unpacked (first byte 128).
mkdir -p build/fuzz/ods-corpus
for file in tests/data/exchange/*.ods; do
  { printf '\x00'; cat "$file"; } > "build/fuzz/ods-corpus/$(basename "$file")"
  { printf '\x80'; (unzip -p "$file" content.xml || true) | head -c 60000; } > "build/fuzz/ods-corpus/$(basename "$file").xml"
done
build/fuzz/fuzz/ods_reader_fuzz -max_total_time="$seconds" -max_len=131072 build/fuzz/ods-corpus
# setup's readers, seeded with the block's section alone in a small ELF file, the block framed as
# a DOS-format program, and the shipped printer information.
mkdir -p build/fuzz/setup-corpus
object=build/fuzz/src/CMakeFiles/tabupgm.dir/app/main.cpp.o
objcopy -j .tabucfg "$object" build/fuzz/block.o
{ printf '\x00'; cat build/fuzz/block.o; } > build/fuzz/setup-corpus/program
objcopy -O binary --only-section=.tabucfg "$object" build/fuzz/block.bin
{ printf '\x00MZ\x00\x00\x00\x00\x00\x00\x04'; head -c 75 /dev/zero; cat build/fuzz/block.bin; } \
  > build/fuzz/setup-corpus/dos-program
{ printf '\x01'; cat build/fuzz/data/printers.lc; } > build/fuzz/setup-corpus/printers
build/fuzz/fuzz/setup_readers_fuzz -max_total_time="$seconds" -max_len=65536 build/fuzz/setup-corpus
# The filing program's data file, seeded with the sample made from its description.
mkdir -p build/fuzz/cardinor-corpus
build/fuzz/tools/cardinorgen data/cardinor/SALES.txt build/fuzz/cardinor-corpus/SALES.DAT
build/fuzz/fuzz/cardinor_reader_fuzz -max_total_time="$seconds" -max_len=65536 build/fuzz/cardinor-corpus
