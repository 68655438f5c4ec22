#!/usr/bin/env bash
# Installs what the build and the tests need beyond the compilers, when run
# as root on a machine with apt-get (anywhere else it only says what is
# missing):
#   --build   libarchive, which the drive layer reads archives with
#   --tests   also the tools the tests make archives with and read reports
#             with: zip, xz, compress, 7z, python3, groff
set -uo pipefail
want=(libarchive-dev:/usr/include/archive.h)
if [ "${1-}" = --tests ]; then
  want+=(zip:zip unzip:unzip xz-utils:xz bzip2:bzip2 ncompress:compress p7zip-full:7z python3-minimal:python3 groff-base:groff)
fi
missing=()
for item in "${want[@]}"; do
  package=${item%%:*} probe=${item#*:}
  if [ "${probe:0:1}" = / ]; then [ -e "$probe" ] && continue
  else command -v "$probe" >/dev/null 2>&1 && continue
  fi
  missing+=("$package")
done
[ ${#missing[@]} = 0 ] && exit 0
if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  apt-get install -y -q "${missing[@]}" >/dev/null 2>&1 ||
    { apt-get update -q >/dev/null 2>&1 && apt-get install -y -q "${missing[@]}" >/dev/null 2>&1; } ||
    echo "setup.sh: could not install ${missing[*]}" >&2
else
  echo "setup.sh: please install ${missing[*]}" >&2
fi
exit 0
