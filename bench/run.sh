#!/usr/bin/env bash
# Builds the benchmarks optimised (no sanitizers) and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
# The CD-ROM benchmark makes its image with genisoimage and compares with
# isoinfo (both in Debian's genisoimage); install it when missing and root.
if ! command -v isoinfo >/dev/null 2>&1 && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  apt-get install -y -q genisoimage >/dev/null 2>&1 || echo "genisoimage not installed: the CD-ROM benchmark is skipped" >&2
fi
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDKM_BENCH=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
for b in build/bench/bench/bench_*; do
  [ -x "$b" ] && "$b" "$@"
done
