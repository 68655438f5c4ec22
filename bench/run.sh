#!/usr/bin/env bash
# Builds optimised (no sanitizers) and runs the benchmarks: first the whole
# program as a user runs it next to the tools a user would run instead
# (bench/whole.sh: times, ratios, the bytes sent to the terminal), then the
# Google Benchmark programs (bench_*, given this script's arguments).
#
#   bench/run.sh [--benchmark_filter=...]
#   DKM_BENCH_RUNS=9 bench/run.sh          runs per case of the whole-process suite (default 7)
#   DKM_BENCH_AGAINST=old/diskomat ...     also counts another build's terminal bytes
set -euo pipefail
cd "$(dirname "$0")/.."

# What the suite compares with and makes its images with; installed when
# missing and this runs as root on Debian, else those cases are skipped.
apt_install() {
    [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1 || return 0
    apt-get install -y "$1" >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y "$1" >/dev/null 2>&1; } || true
}
need() { command -v "$1" >/dev/null 2>&1 || apt_install "$2"; }
need mdir mtools
need mkfs.fat dosfstools
need tmux tmux
need find findutils
need unzip unzip
# The CD-ROM benchmark makes its image with genisoimage and compares with
# isoinfo (both in Debian's genisoimage).
need isoinfo genisoimage
# The packed-disk cases make their archives with zip and xz.
need zip zip
need xz xz-utils
./setup.sh --build
[ -f /usr/include/benchmark/benchmark.h ] || apt_install libbenchmark-dev
have_gbench=1
if ! cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDKM_BENCH=ON >/dev/null 2>&1; then
    echo "Google Benchmark not found: only the whole-process suite runs" >&2
    have_gbench=0
    cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DDKM_BENCH=OFF >/dev/null
fi
cmake --build build/bench -j "$(nproc)"
bench/whole.sh build/bench/diskomat "${DKM_BENCH_RUNS:-7}"
[ "$have_gbench" = 1 ] || exit 0
for b in build/bench/bench/bench_*; do
  [ -x "$b" ] && "$b" "$@"
done
