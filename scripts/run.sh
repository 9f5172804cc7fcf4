#!/usr/bin/env bash
# Build tabupgm and start it in the user's own folder ($TABULOR_HOME, else ~/Tabulor) with the
# arguments given: a file to start on, --classic... The sample spreadsheets are put there only
# when missing, so nothing the user saved is ever overwritten; the help pages are found in the
# build's data folder.
set -euo pipefail
started_in=$PWD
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
# Arguments go on to the program. A file named relative to where the script was started is given
# by its full name, since the program starts in the folder; a name that is not there is left as
# typed, to be found in (or saved into) the folder.
arguments=()
for argument in "$@"; do
  if [[ "$argument" != -* && "$argument" != /* && -e "$started_in/$argument" ]]; then
    argument="$started_in/$argument"
  fi
  arguments+=("$argument")
done
cd "$folder"
exec "$program" "${arguments[@]}"
