#!/usr/bin/env bash
# Builds diskomat and starts it with drive A: holding copies of the sample
# disk images under samples/ (one after another, as an image changer).
#
#   ./demo.sh [--keep] [diskomat's own parameters]
#
# Every run starts from fresh copies of the samples; with --keep it starts
# with the disks and the catalogue that the last run left (fresh copies when
# there was none). DKMDEMO_PROGRAM names a diskomat already built, which
# then runs instead of a new build.
set -euo pipefail
cd "$(dirname "$0")"
keep=no
if [ "${1-}" = --keep ]; then
    keep=yes
    shift
fi
program=${DKMDEMO_PROGRAM-}
if [ -z "$program" ]; then
    ./setup.sh --build
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build/release -j "$(nproc)" --target diskomat dkmsplit
    program=$PWD/build/release/diskomat
fi
# The demo works on copies, so writing a label does not change the samples.
demo=build/demo
if [ "$keep" = no ] || [ ! -d "$demo/disks" ]; then
    rm -rf "$demo"
    mkdir -p "$demo/disks"
    cp samples/*.img "$demo/disks/"
    cp samples/DISKOMAT.CNF "$demo/"
fi
cd "$demo"
export DKMDRIVE_A="$PWD/disks/*.img"
exec "$program" "$@"
