#!/usr/bin/env bash
# Build the Debian package (build/package/tabulor_*.deb): the programs, help pages, samples,
# printer information, manual and man pages, laid out as `cmake --install` lays them out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-packages.sh
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTABU_INSTALLED_LAYOUT=ON -DTABU_BENCHMARKS=OFF >/dev/null
cmake --build build/package -j "$(nproc)" --target installable
(cd build/package && cpack -G DEB >/dev/null)
ls build/package/tabulor_*.deb
