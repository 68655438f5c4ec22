#!/usr/bin/env bash
# The manual pages format without a warning (groff -ww), and an install of
# the build into a fresh prefix holds both programs and both pages.
#   check-install.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1 source=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/dkm-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
for page in diskomat.1 dkmsplit.1; do
    warnings=$(groff -ww -z -man "$source/man/$page" 2>&1)
    [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
done
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/diskomat bin/dkmsplit share/man/man1/diskomat.1 share/man/man1/dkmsplit.1; do
    [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
"$prefix/bin/diskomat" --version | grep -q '^diskomat 4.05'
