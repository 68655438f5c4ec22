#!/usr/bin/env bash
# Prints which folder includes headers of which other folder, and how often:
# the include graph the floors in CMakeLists.txt hold. Run it on any
# checkout: cmake/includes.sh [SOURCE_DIR]
set -euo pipefail
root=${1:-$(dirname "$0")/..}
cd "$root"
for dir in */; do
  dir=${dir%/}
  case $dir in build|tests|bench|samples|cmake) continue ;; esac
  ls "$dir"/*.cpp "$dir"/*.h >/dev/null 2>&1 || continue
  { grep -ho '^#include "[a-z_]*/' "$dir"/*.cpp "$dir"/*.h 2>/dev/null || true; } |
    sed 's/#include "//; s/\/$//' | { grep -vx "$dir" || true; } | sort | uniq -c |
    while read -r count target; do echo "$dir -> $target ($count)"; done
done
