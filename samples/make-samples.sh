#!/bin/sh
# Makes the sample disks for trying diskomat out (see the README's run
# command): small FAT images with labels, nested directories, hidden and
# system files, COMMAND.COM on one, an unlabelled one, and archives of the
# five kinds the cataloguer opens (ZIP, ARC, LZH, ZOO, LBR).
# Needs: mkfs.fat (dosfstools), mtools, zip, arc, LHa for UNIX as lha,
# python3; the ZOO archive is the real one the reader tests use.
set -eu
cd "$(dirname "$0")"
. ../tests/fixtures/fatimage.sh

# Members for the archives.
mkdir -p "$work/m"
printf 'Read me first.\n' > "$work/m/README.TXT"
printf 'PROGRAM NOTES\nVersion 1.0\n' > "$work/m/NOTES.DOC"
python3 -c "print('\n'.join('line %d of the manual' % i for i in range(200)))" > "$work/m/MANUAL.TXT"
touch -d "1990-05-17 10:20:30" "$work/m/README.TXT"
touch -d "1991-02-03 04:05:06" "$work/m/NOTES.DOC"
touch -d "1992-11-12 13:14:16" "$work/m/MANUAL.TXT"
(cd "$work/m" && zip -q -X -z ../TOOLS.ZIP README.TXT NOTES.DOC MANUAL.TXT <<'Z'
Sample archive for the diskomat demo
Z
)
(cd "$work/m" && arc a ../OLDTOOLS.ARC README.TXT NOTES.DOC > /dev/null)
(cd "$work/m" && lha -aq ../MANUAL.LZH MANUAL.TXT README.TXT > /dev/null)
# LBR: a directory of 32-byte entries in 128-byte sectors, the first
# describing the directory itself; dates as CP/M day numbers.
python3 - "$work/m" "$work/CPMUTILS.LBR" <<'PY'
import sys, os
src, out = sys.argv[1], sys.argv[2]
members = ['README.TXT', 'NOTES.DOC']
dir_sectors = 1
entries, data, index = [], b'', dir_sectors
for name in members:
    body = open(os.path.join(src, name), 'rb').read()
    sectors = (len(body) + 127) // 128
    pad = sectors * 128 - len(body)
    base, ext = name.split('.')
    e = bytes([0]) + base.ljust(8).encode() + ext.ljust(3).encode()
    e += index.to_bytes(2, 'little') + sectors.to_bytes(2, 'little') + b'\0\0'
    e += (4019 + len(entries)).to_bytes(2, 'little') * 2        # 1 January 1989 onwards
    e += ((10 << 11) | (30 << 5)).to_bytes(2, 'little') * 2     # 10:30:00
    e += bytes([pad]) + b'\0' * 5
    entries.append(e)
    data += body.ljust(sectors * 128, b'\x1a')
    index += sectors
first = bytes([0]) + b' ' * 11 + (0).to_bytes(2, 'little') + dir_sectors.to_bytes(2, 'little') + b'\0' * 16
directory = first + b''.join(entries)
directory += b'\xff' + b' ' * 11 + b'\0' * 20
directory = directory.ljust(dir_sectors * 128, b'\xff')
open(out, 'wb').write(directory + data)
PY
for a in TOOLS.ZIP OLDTOOLS.ARC MANUAL.LZH CPMUTILS.LBR; do touch -d "1993-09-09 09:09:10" "$work/$a"; done
zoo=../tests/fixtures/real/zoo/comments.zoo

# utils.img: 360 KB, labelled UTILITIES, bootable-looking (COMMAND.COM),
# hidden and system files, archives in nested directories.
img=utils.img
fat_format $img 360 UTILITIES
fat_put $img IO.SYS "1991-04-09 05:00:00" "system file\n"
fat_put $img MSDOS.SYS "1991-04-09 05:00:00" "system file\n"
mattrib -i $img +h +s +r ::IO.SYS ::MSDOS.SYS
fat_put $img COMMAND.COM "1991-04-09 05:00:00" "command interpreter\n"
fat_put $img AUTOEXEC.BAT "1992-01-01 08:00:00" "@ECHO OFF\n"
fat_put $img CONFIG.SYS "1992-01-01 08:00:02" "FILES=20\n"
mmd -i $img ::UTIL ::UTIL/ARCHIVE ::DOCS
fat_copy $img "$work/TOOLS.ZIP" UTIL/TOOLS.ZIP
fat_copy $img "$work/OLDTOOLS.ARC" UTIL/ARCHIVE/OLDTOOLS.ARC
fat_copy $img "$work/MANUAL.LZH" DOCS/MANUAL.LZH
fat_copy $img "$work/m/MANUAL.TXT" DOCS/MANUAL.TXT
fat_put $img DOCS/HIDDEN.TXT "1993-03-03 03:03:04" "you found it\n"
mattrib -i $img +h ::DOCS/HIDDEN.TXT

# games.img: 720 KB, labelled GAMES, a deeper tree, a ZOO and an LBR.
img=games.img
fat_format $img 720 GAMES
mmd -i $img ::GAMES ::GAMES/CHESS ::GAMES/CHESS/OPENINGS ::GAMES/CARDS ::CPM
fat_put $img GAMES/README.TXT "1989-12-24 18:00:00" "Games collection\n"
fat_put $img GAMES/CHESS/CHESS.EXE "1988-06-01 12:00:00" "chess program\n"
fat_put $img GAMES/CHESS/OPENINGS/SICILIAN.PGN "1988-06-02 12:00:00" "1. e4 c5\n"
fat_put $img GAMES/CARDS/SOLITAIR.EXE "1990-07-07 07:07:06" "solitaire\n"
fat_copy $img "$zoo" GAMES/CARDS/CARDS.ZOO
fat_copy $img "$work/CPMUTILS.LBR" CPM/CPMUTILS.LBR

# blank.img: 360 KB, no label, a couple of plain files.
img=blank.img
fat_format $img 360 ""
fat_put $img LETTER.TXT "1994-02-14 14:14:14" "Dear diary\n"
fat_put $img BUDGET.WKS "1994-03-01 09:00:00" "numbers\n"

for img in utils.img games.img blank.img; do
    fsck.fat -n $img > /dev/null
    mdir -/ -a -i $img :: > /dev/null
done
echo "samples made"
