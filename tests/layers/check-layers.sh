#!/usr/bin/env bash
# The layer check on a tree of two floors: an include down a floor passes,
# one that climbs fails the check and is named in its message.
set -euo pipefail
check=$1
tree=$(mktemp -d "${TMPDIR:-/tmp}/dkmlayers.XXXXXX")
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/low" "$tree/high"
echo '#include "low/a.h"' > "$tree/high/b.h"
echo '#pragma once' > "$tree/low/a.h"
floors='+low:+high:low'
cmake -DFLOORS="$floors" -DROOT="$tree" -DSTAMP="$tree/ok" -P "$check" >/dev/null
[ -f "$tree/ok" ] || { echo "a tree whose includes run down was refused"; exit 1; }
echo '#include "high/b.h"' >> "$tree/low/a.h"
rm -f "$tree/ok"
if out=$(cmake -DFLOORS="$floors" -DROOT="$tree" -DSTAMP="$tree/ok" -P "$check" 2>&1); then
  echo "an include that climbs passed the check"; exit 1
fi
[ ! -f "$tree/ok" ] || { echo "the refused tree was stamped as in order"; exit 1; }
grep -q 'low/a.h: #include "high/b.h" (low/ stands below high/)' <<<"$out" || { echo "the message does not name the include: $out"; exit 1; }
echo "1 passed, 0 failed"
