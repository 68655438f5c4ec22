#!/usr/bin/env bash
# Builds diskomat and starts it with drive A: holding the sample disk images
# under samples/ (one after another, as an image changer).
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target diskomat dkmsplit
mkdir -p build/demo
cd build/demo
export DKMDRIVE_A="$PWD/../../samples/*.img"
exec ../release/diskomat "$@"
