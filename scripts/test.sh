#!/usr/bin/env bash
# Check the formatting, then build everything and run every test twice: a normal build (with the
# static checks of .clang-tidy over its sources), then a build with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
jobs=$(nproc)

# Every source as .clang-format lays it out; a drift stops the run before anything is built.
# (Outside a git checkout there is no list of the project's files: the check is left out.)
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
fi

cmake -S . -B build/test-normal -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/test-normal -j "$jobs"
ctest --test-dir build/test-normal --output-on-failure -j "$jobs"

# The checks .clang-tidy names, over every source of the program, as the normal build compiles
# them (its flags for GCC alone are left to GCC).
run-clang-tidy -p build/test-normal -quiet -j "$jobs" -extra-arg=-Wno-unknown-warning-option "$PWD/src/" \
  > build/test-normal/clang-tidy.log 2>&1 || { grep -E "error:" build/test-normal/clang-tidy.log; exit 1; }

cmake -S . -B build/test-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTABU_SANITIZE=ON -DTABU_BENCHMARKS=OFF
cmake --build build/test-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/test-sanitize --output-on-failure -j "$jobs"
