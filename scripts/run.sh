#!/usr/bin/env bash
# Build tabupgm and start it in the user's own folder: $TABULOR_HOME, else ~/Tabulor. The sample
# spreadsheets are put there only when missing, so nothing the user saved is ever overwritten;
# the help pages are found in the build's data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABU_BENCHMARKS=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target installable
program="$PWD/build/release/src/tabupgm"
folder="${TABULOR_HOME:-${HOME:-$PWD}/Tabulor}"
mkdir -p "$folder"
for sample in build/release/data/*.TAB build/release/data/*.DAT; do
  [ -e "$folder/$(basename "$sample")" ] || cp "$sample" "$folder/"
done
cd "$folder"
exec "$program"
