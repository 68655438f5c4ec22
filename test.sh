#!/usr/bin/env bash
# Builds the tests (clang, AddressSanitizer + UndefinedBehaviorSanitizer, the
# fuzz targets) and runs every one of them with ctest.
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)
# libarchive for the build; the tools the tests make archives with and
# read reports with (Python's csv module, groff for the manual pages).
./setup.sh --tests
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_COMPILER=clang++ -DDKM_TESTS=ON -DDKM_SANITIZE=ON >/dev/null
cmake --build build/test -j "$jobs"
cd build/test
ctest --output-on-failure -j "$jobs" "$@"
