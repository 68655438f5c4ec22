#!/usr/bin/env bash
# Builds diskomat and starts it with drive A: holding copies of the sample
# disk images under samples/ (one after another, as an image changer).
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target diskomat dkmsplit
# The demo works on copies, so writing a label does not change the samples.
mkdir -p build/demo/disks
cp -n samples/*.img build/demo/disks/
cp -n samples/DISKOMAT.CNF build/demo/
cd build/demo
export DKMDRIVE_A="$PWD/disks/*.img"
exec ../release/diskomat "$@"
