#!/bin/sh
# Makes the seed inputs of the drive fuzz targets from the drive fixtures
# (tests/fixtures): the head of the small CD-ROM images (descriptors, root
# and its file), a small hard disk with every kind of partition entry, and
# the ImageDisk images as they are.
# Needs: sfdisk (fdisk).
set -eu
cd "$(dirname "$0")"
fix=../../fixtures
mkdir -p iso9660 partition imd
head -c $((26 * 2048)) $fix/cdrom/tz.iso > iso9660/tz-head.iso
head -c $((26 * 2352)) $fix/cdrom/tz.bin > iso9660/tz-head.bin
cp $fix/imd/disk360.imd $fix/imd/disk360bad.imd imd/

# 96 KB: two primary FAT partitions and an extended one holding two logical
# drives, all empty (what is in a partition is fuzz_fat's business).
img=partition/small.img
rm -f $img
truncate -s 96K $img
sfdisk -q $img <<'TABLE'
label: dos
unit: sectors
start=2, size=30, type=1
start=32, size=30, type=1
start=62, size=130, type=5
start=64, size=30, type=1
start=96, size=30, type=1
TABLE
echo "seeds made"
