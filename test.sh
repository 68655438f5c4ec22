#!/usr/bin/env bash
# Builds the tests (clang, AddressSanitizer + UndefinedBehaviorSanitizer, the
# fuzz targets) and runs every one of them with ctest.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
# The export tests read the files back with Python's csv module; the
# manual pages are checked with groff.
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  command -v python3 >/dev/null 2>&1 || apt-get install -y -q python3-minimal >/dev/null 2>&1 ||
    echo "python3 not installed: the export tests will fail" >&2
  command -v groff >/dev/null 2>&1 || apt-get install -y -q groff-base >/dev/null 2>&1 ||
    echo "groff not installed: the manual page test will fail" >&2
fi
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_COMPILER=clang++ -DDKM_TESTS=ON -DDKM_SANITIZE=ON >/dev/null
cmake --build build/test -j "$jobs"
cd build/test
ctest --output-on-failure -j "$jobs" "$@"
