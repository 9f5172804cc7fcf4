#!/usr/bin/env bash
# Build tabupgm and start it in a folder that holds the sample spreadsheets and help pages.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABU_BENCHMARKS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target tabupgm help_pages sample_sheets
folder=build/run
mkdir -p "$folder"
# Sample spreadsheets and the help pages sit beside the user's files, as the program expects.
find data -maxdepth 1 -type f ! -name README.txt -exec cp {} "$folder"/ \;
cp build/release/data/*.HLP build/release/data/*.TAB "$folder"/
cd "$folder"
exec ../release/src/tabupgm
