#!/usr/bin/env bash
# Fuzz the spreadsheet reader with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer
# for a bounded time (seconds, default 120): scripts/fuzz.sh [SECONDS]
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
cmake --build build/fuzz --target spreadsheet_reader_fuzz fuzz_seeds
mkdir -p build/fuzz/corpus
build/fuzz/fuzz/fuzz_seeds build/fuzz/corpus
build/fuzz/fuzz/spreadsheet_reader_fuzz -max_total_time="$seconds" -max_len=65536 build/fuzz/corpus
