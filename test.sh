#!/usr/bin/env bash
# Builds the tests (clang, AddressSanitizer + UndefinedBehaviorSanitizer, the
# fuzz targets) and runs every one of them with ctest.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
# The export test reads the files back with Python's csv module.
if ! command -v python3 >/dev/null 2>&1 && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  apt-get install -y -q python3-minimal >/dev/null 2>&1 || echo "python3 not installed: the export test will fail" >&2
fi
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_COMPILER=clang++ -DDKM_TESTS=ON -DDKM_SANITIZE=ON >/dev/null
cmake --build build/test -j "$jobs"
cd build/test
ctest --output-on-failure -j "$jobs" "$@"
