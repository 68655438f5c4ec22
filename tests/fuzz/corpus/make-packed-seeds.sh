#!/bin/sh
# Makes the seed inputs of fuzz_packed: a small FAT image and a small tree
# of two folders, zipped, in 7z, in a gzipped tar, gzipped and in xz.
# Needs: mkfs.fat (dosfstools), zip, 7z, tar, gzip, xz.
set -eu
cd "$(dirname "$0")"
out=$PWD/packed
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out" "$work/tree/DOCS"
mkfs.fat -C -n SEED "$work/DISK.IMG" 160 >/dev/null
echo readme > "$work/tree/README.TXT"
echo notes > "$work/tree/DOCS/NOTES.DOC"
cd "$work"
zip -qX "$out/image.zip" DISK.IMG
gzip -c DISK.IMG > "$out/image.img.gz"
xz -c DISK.IMG > "$out/image.img.xz"
7z a -bd -bso0 "$out/image.7z" DISK.IMG
cd tree
zip -qrX "$out/tree.zip" .
tar cf - . | gzip -c > "$out/tree.tgz"
echo "seeds made"
