#!/usr/bin/env bash
# The whole program as a user runs it: diskomat started with its keys piped
# in, timed from its start to its exit, next to the tool a user would run
# instead over the same files (find -printf, mdir -/ -a, isoinfo -l) in the
# same run, one after the other pair by pair. Prints the median times and
# the median of the ratios; where the reference is a loop of processes the
# row says so. Keys from a pipe skip the start-up pause.
#
#   bench/whole.sh DISKOMAT [RUNS]
#
# DKM_BENCH_AGAINST=/path/to/another/diskomat adds that program's byte count
# to the terminal case (the start-up pause keeps it out of the timed ones).
set -euo pipefail
prog=$(realpath "$1")
here=$(cd "$(dirname "$0")/.." && pwd)
runs=${2:-5}
against=${DKM_BENCH_AGAINST:-}
work=$(mktemp -d /tmp/dkm-whole-XXXXXX)
trap 'rm -rf "$work"' EXIT
export MTOOLS_SKIP_CHECK=1

# ---- set-up ---------------------------------------------------------------

le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8)); }

# write_config DIR MODE MAXFILES MAXSUBDIRS MAXDISKS [LIBRARIES]: the
# configuration file diskomat reads at start (screen mode 0 ANSI, 2 colour
# cells; LIBRARIES Y reads the members of every library type).
write_config() {
    local dir=$1 mode=$2 libraries=${6:-N} segment=0 words=""
    [ "$mode" = 2 ] && segment=$((0xB800))
    for v in "$3" "$5" "$4" 80 60 0 0 $segment "$mode" 25 80 0 0 0 0 0 0 0 0 0 0 0 1 0 0 7 7 0 0 0 0 7 0; do
        words+=$(le16 "$v")
    done
    mkdir -p "$dir"
    {
        printf 'DKMconfig\nAA'
        for letter in {A..Z}; do printf '\n'; done
        printf 'NNNYNYNNYNNYYYYYYYYY' # switches
        printf "%.0s$libraries" {1..10} # library types read
        printf '%b' "$words"
        printf 'COMMAND\nCOM\n\n\n'
    } >"$dir/DISKOMAT.CNF"
}

# make_files DIR PATTERN FIRST LAST: empty files DIR/PATTERN with the numbers.
make_files() {
    mkdir -p "$1"
    (cd "$1" && seq -f "$2" "$3" "$4" | xargs -d '\n' touch)
}

# make_image IMAGE LABEL FILE...: a 1.44 MB FAT image holding the files.
make_image() {
    local image=$1 label=$2
    shift 2
    mkfs.fat -C -n "$label" "$image" 1440 >/dev/null
    [ $# -eq 0 ] || mcopy -i "$image" "$@" ::/
}

# ---- timing ---------------------------------------------------------------

micros() { echo "${EPOCHREALTIME/./}"; }
# Wall time of one run of a shell command, in microseconds.
once() {
    local t0 t1
    t0=$(micros)
    (eval "$1") >/dev/null 2>&1 || true
    t1=$(micros)
    echo $((t1 - t0))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ms() { awk -v us="$1" 'BEGIN { printf "%.1f", us / 1000 }'; }

declare -A median_of   # case name -> diskomat's median in microseconds

# pair NAME DISKOMAT-COMMAND REFERENCE-NAME REFERENCE-COMMAND
pair() {
    local name=$1 a=$2 refname=$3 b=$4 ta tb i
    local as=() bs=() ratios=()
    # A run whose keys ran out (a pager pause took them) did not do the
    # work: its row would flatter the program.
    local said=""
    if ! said=$( (eval "$a") 2>&1 >/dev/null ); then
        printf '%-56s invalid: the program failed: %s\n' "$name" "${said##*$'\n'}"
        return
    fi
    if grep -q "Input ended" <<<"$said"; then
        printf '%-56s invalid: the keys ran out before the work was done\n' "$name"
        return
    fi
    once "$b" >/dev/null
    for ((i = 0; i < runs; i++)); do
        ta=$(once "$a")
        tb=$(once "$b")
        as+=("$ta")
        bs+=("$tb")
        ratios+=("$(awk -v a="$ta" -v b="$tb" 'BEGIN { printf "%.3f", a / b }')")
    done
    local ma mb mr
    ma=$(printf '%s\n' "${as[@]}" | median)
    mb=$(printf '%s\n' "${bs[@]}" | median)
    mr=$(printf '%s\n' "${ratios[@]}" | median)
    median_of[$name]=$ma
    printf '%-56s %9s ms %9s ms  %-16s %6.2fx\n' "$name" "$(ms "$ma")" "$(ms "$mb")" "$refname" "$mr"
}

# growth TEXT SMALLER-CASE LARGER-CASE: how diskomat's time grew.
growth() {
    [ -n "${median_of[$2]:-}" ] && [ -n "${median_of[$3]:-}" ] || return 0
    printf '%-56s %9s    %9s     %-16s %6.2fx\n' "$1" "" "" "" \
        "$(awk -v a="${median_of[$3]}" -v b="${median_of[$2]}" 'BEGIN { print a / b }')"
}

have() { command -v "$1" >/dev/null 2>&1; }
skipped() { printf '%-56s skipped: %s missing\n' "$1" "$2"; }

# diskomat in directory $work/run, drive A mapped to $1, keys $2 (printf).
dkm() { echo "cd '$work/run' && printf '$2' | DKMTESTCLOCK=1 DKMICNF=DISKOMAT.CNF DKMDRIVE_A='$1' '$prog'"; }
find_printf() { echo "find '$1' -printf '%s %T@ %p\\n'"; }
# Adds the disk in A under the name typed, then leaves without saving.
named='\r\rA ED1\rxQY'

# ---- the cases ------------------------------------------------------------

write_config "$work/run" 0 30000 5000 1000

printf '%-56s %12s %12s  %-16s %7s\n' "work (median of $runs runs)" diskomat reference "" ratio

for d in $(seq 0 99); do make_files "$work/tree/DIR$((d / 10))/SUB$d" 'FILE%g.TXT' 0 99; done
pair "tree of 10,000 files, 8.3 upper-case names" "$(dkm "$work/tree" "$named")" "find -printf" "$(find_printf "$work/tree")"

for n in 1000 4000 16000; do
    make_files "$work/flat$n" 'a long file name %05g.text' 1 "$n"
    pair "flat directory, $n long names sharing a prefix" "$(dkm "$work/flat$n" "$named")" "find -printf" "$(find_printf "$work/flat$n")"
done
growth "  growth from 4,000 to 16,000 names" "flat directory, 4000 long names sharing a prefix" "flat directory, 16000 long names sharing a prefix"

for d in $(seq -f 'dir%04g' 1 2000); do make_files "$work/lower/$d" 'file%g.txt' 1 4; done
pair "2000 sibling dirs, lower-case 8.3 names, 4 files each" "$(dkm "$work/lower" "$named")" "find -printf" "$(find_printf "$work/lower")"

for n in 500 2000; do
    for d in $(seq -f 'directory_%04g' 1 "$n"); do make_files "$work/long$n/$d" 'file%g.txt' 1 4; done
    pair "$n sibling dirs, directory_0001.., 4 files each" "$(dkm "$work/long$n" "$named")" "find -printf" "$(find_printf "$work/long$n")"
done
growth "  growth from 500 to 2,000 directories" "500 sibling dirs, directory_0001.., 4 files each" "2000 sibling dirs, directory_0001.., 4 files each"

if have mkfs.fat && have mcopy; then
# A full floppy: 12 directories of 220 files of 100 bytes.
make_files "$work/small" 'F%g.DAT' 0 219
for f in "$work"/small/*; do head -c 100 /dev/zero >"$f"; done
make_image "$work/full.img" FULL
for d in $(seq 1 12); do mmd -i "$work/full.img" "::D$d" && mcopy -i "$work/full.img" "$work"/small/* "::D$d/"; done
pair "1.44 MB floppy image, full (2,640 files)" "$(dkm "$work/full.img" '\r\rA xQY')" "mdir -/ -a" "mdir -/ -a -i '$work/full.img'"

# Image changers: labelled images of one file each, one SPACE per disk.
echo "one file" >"$work/one.txt"
make_image "$work/one.img" ONE "$work/one.txt"
for n in 100 400; do
    mkdir -p "$work/changer$n"
    for i in $(seq -f '%04g' 1 "$n"); do
        cp "$work/one.img" "$work/changer$n/disk$i.img"
        mlabel -i "$work/changer$n/disk$i.img" "::DISK$i"
    done
    keys="\\r\\rA$(printf ' %.0s' $(seq 1 "$n"))xQY"
    pair "image changer over $n images" "$(dkm "$work/changer$n/*.img" "$keys")" "loop of $n mdir" \
        "for i in '$work/changer$n'/*.img; do mdir -/ -a -i \"\$i\"; done"
done
growth "  growth from 100 to 400 images" "image changer over 100 images" "image changer over 400 images"
# The same 400 images added from the shell, no screen at all.
pair "--add of 400 floppy images" \
    "cd '$work/run' && rm -f ADD.DIR && DKMTESTCLOCK=1 DKMICNF=DISKOMAT.CNF '$prog' --add '$work/changer400/*.img' --to ADD.DIR" \
    "loop of 400 mdir" "for i in '$work/changer400'/*.img; do mdir -/ -a -i \"\$i\"; done"
else
    skipped "FAT images and image changers" "mkfs.fat or mtools"
fi

# Library files with long lower-case names, their members read.
if have unzip; then
    mkdir -p "$work/zips"
    for i in $(seq -f '%04g' 1 2000); do cp "$here/tests/fixtures/archives/comments.zip" "$work/zips/archive_$i.zip"; done
    write_config "$work/run" 0 30000 5000 1000 Y
    pair "2000 ZIP files archive_0001.zip.., members read" "$(dkm "$work/zips" "$named")" "loop of 2000 unzip" \
        "for i in '$work/zips'/*.zip; do unzip -Z1 \"\$i\"; done"
    write_config "$work/run" 0 30000 5000 1000
else
    skipped "ZIP files" "unzip"
fi

# A tree beyond the file limit: the scan stops with one message.
for d in $(seq 0 199); do make_files "$work/big/DIR$((d / 10))/SUB$d" 'FILE%g.TXT' 0 99; done
write_config "$work/run" 0 16379 5000 1000
limit=$(eval "$(dkm "$work/big" '\r\rA ED1\r xQY')" 2>&1 | grep -a -c "Reached limit of 16379 files" || true)
# The program stops at the limit: find lists as many entries.
pair "tree of 20,000 files, stopped at the 16,379 file limit" "$(dkm "$work/big" '\r\rA ED1\r xQY')" "find -printf | head" \
    "$(find_printf "$work/big") | head -n 16379"
printf '  "Reached limit" messages: %s\n' "$limit"

# ---- shapes that real disks have ---------------------------------------------

# A real tree copied from this machine: documentation and headers, some
# 12,000 files in 1,800 directories of every depth and width, with the
# times they have here (files of a thousand different hours, as on a disk
# that was filled over years).
real_tree() {
    mkdir -p "$1"
    for t in /usr/share/doc /usr/include; do
        [ -d "$t" ] && cp -r --preserve=timestamps --no-preserve=ownership "$t" "$1/" 2>/dev/null || true
    done
    # Links and special files are no part of what is compared. A directory
    # with no file of its own gets one: each would be a "No files found"
    # line, and the pager's pauses would take the keys.
    find "$1" ! -type f ! -type d -delete 2>/dev/null || true
    keep_files "$1"
}
keep_files() {
    find "$1" -type d | while read -r d; do
        [ -n "$(find "$d" -maxdepth 1 -type f -print -quit)" ] || : >"$d/KEEP"
    done
}
real_tree "$work/real"
pair "host tree copied from this machine ($(find "$work/real" -type f | wc -l) files)" \
    "$(dkm "$work/real" "$named")" "find -printf" "$(find_printf "$work/real")"

# One folder of names like a log's, the stems sharing four and five
# characters.
for n in 4000 16000 64000; do
    mkdir -p "$work/logs$n"
    (cd "$work/logs$n" && seq 0 $((n - 1)) | awk '{ printf "logs%02d_2020-%02d-%02d.txt\n", $1 % 100, 1 + int($1 / 100) % 12, 1 + int($1 / 1200) % 28 }' | xargs -d '\n' touch)
    # Past the file limit its message takes a key of its own.
    keys=$named
    [ "$n" -gt 16379 ] && keys='\r\rA ED1\r xQY'
    pair "flat folder, $n names like logs00_2020-01-01.txt" "$(dkm "$work/logs$n" "$keys")" "find -printf" "$(find_printf "$work/logs$n")"
done
growth "  growth from 4,000 to 16,000 names" "flat folder, 4000 names like logs00_2020-01-01.txt" "flat folder, 16000 names like logs00_2020-01-01.txt"
growth "  growth from 16,000 to 64,000 names" "flat folder, 16000 names like logs00_2020-01-01.txt" "flat folder, 64000 names like logs00_2020-01-01.txt"

# Wide directories: siblings by the thousand, one file in each.
wide_tree() {
    local dir=$1 n=$2 d
    mkdir -p "$dir"
    for d in $(seq -f 'D%05g' 1 "$n"); do mkdir -p "$dir/$d" && : >"$dir/$d/F.TXT"; done
}
for n in 1000 4000; do wide_tree "$work/wide$n" "$n"; done

if have genisoimage && have isoinfo; then
    # ISO 9660 leaves out what lies deeper than eight levels: the image is
    # made of the tree down to seven, so that both read what is there.
    cp -r "$work/real" "$work/real7"
    find "$work/real7" -mindepth 7 -type d -prune -exec rm -rf {} +
    keep_files "$work/real7"
    genisoimage -quiet -o "$work/real.iso" "$work/real7" 2>/dev/null
    pair "ISO 9660 image of that tree" "$(dkm "$work/real.iso" '\r\rA xQY')" "isoinfo -l" "isoinfo -l -i '$work/real.iso'"
    for n in 1000 4000; do
        genisoimage -quiet -o "$work/wide$n.iso" "$work/wide$n" 2>/dev/null
        pair "ISO 9660 image, $n sibling directories" "$(dkm "$work/wide$n.iso" '\r\rA xQY')" "isoinfo -l" \
            "isoinfo -l -i '$work/wide$n.iso'"
    done
    growth "  growth from 1,000 to 4,000 directories" "ISO 9660 image, 1000 sibling directories" "ISO 9660 image, 4000 sibling directories"
else
    skipped "ISO 9660 images" "genisoimage or isoinfo"
fi

if have mkfs.fat && have mmd && have mcopy; then
    for n in 1000 4000; do
        img=$work/fat16_$n.img
        mkfs.fat -F 16 -C -n WIDE "$img" 131072 >/dev/null
        # (A FAT16 root holds 512 entries: the siblings stand one level down.)
        mmd -i "$img" ::W
        mcopy -s -i "$img" "$work/wide$n"/* ::W/
        pair "FAT16 image, $n sibling directories" "$(dkm "$img" '\r\rA xQY')" "mdir -/ -a" "mdir -/ -a -i '$img'"
    done
    growth "  growth from 1,000 to 4,000 directories" "FAT16 image, 1000 sibling directories" "FAT16 image, 4000 sibling directories"
    img=$work/fat32.img
    mkfs.fat -F 32 -C -n REAL "$img" 524288 >/dev/null
    mcopy -s -i "$img" "$work/real"/* ::/ 2>/dev/null || true
    pair "FAT32 image of the real tree" "$(dkm "$img" '\r\rA xQY')" "mdir -/ -a" "mdir -/ -a -i '$img'"
else
    skipped "FAT16 and FAT32 images" "mkfs.fat or mtools"
fi

# ---- disks kept in archives ---------------------------------------------------

# The 400 one-file floppies of the changer above, each zipped on its own. mdir
# cannot read an image from a pipe, so the reference unzips each into a file
# first: a loop of 400 unzip and 400 mdir processes.
if have zip && have unzip && [ -d "$work/changer400" ]; then
    mkdir -p "$work/zipped400"
    for i in $(seq -f '%04g' 1 400); do (cd "$work/changer400" && zip -qX "$work/zipped400/disk$i.zip" "disk$i.img"); done
    keys="\\r\\rA$(printf ' %.0s' $(seq 1 400))xQY"
    pair "image changer over 400 zipped floppy images" "$(dkm "$work/zipped400/*.zip" "$keys")" \
        "loop of 400 unzip+mdir" \
        "for i in '$work/zipped400'/*.zip; do unzip -p \"\$i\" >'$work/unzipped.img' && mdir -/ -a -i '$work/unzipped.img'; done"
else
    skipped "zipped floppy images" "zip, unzip or the floppy images"
fi
# The CD-ROM image of the real tree in an .xz: the reference unpacks it
# into a file and lists that, two processes one after the other.
if have xz && have isoinfo && [ -f "$work/real.iso" ]; then
    xz -1 -T1 -c "$work/real.iso" >"$work/real.iso.xz"
    pair "that ISO image ($(($(stat -c %s "$work/real.iso") >> 20)) MB) in an .xz" "$(dkm "$work/real.iso.xz" '\r\rA xQY')" \
        "xz -dc; isoinfo -l" "xz -dc '$work/real.iso.xz' >'$work/unxz.iso' && isoinfo -l -i '$work/unxz.iso'"
else
    skipped "an ISO image in an .xz" "xz, isoinfo or the ISO image"
fi

# ---- bytes to the terminal --------------------------------------------------

# The ^D listing of the full floppy in colour cells, in an 80x25 tmux
# terminal, every pager pause answered: the bytes the program wrote.
terminal_bytes() {
    local bin=$1 out=$work/bytes.out s last="" i
    local T="tmux -S $work/tmux.socket"   # a private server, gone with the work folder
    $T new-session -d -x 80 -y 25 "sleep 0.3; cd '$work/run' && DKMTESTCLOCK=1 DKMICNF=DISKOMAT.CNF DKMDRIVE_A='$work/full.img' exec '$bin'"
    $T pipe-pane -o -t 0 "cat > '$out'"
    screen() { $T capture-pane -p -t 0 2>/dev/null; }
    waitfor() { for i in $(seq 1 400); do screen | grep -qF -- "$1" && return 0; sleep 0.05; done; return 1; }
    waitfor "Name of input file" && $T send-keys -t 0 Enter
    waitfor "not found - hit any key" && $T send-keys -t 0 Enter
    waitfor "Enter option" && $T send-keys -t 0 C-d
    waitfor "Hit return for all files" && $T send-keys -t 0 Enter
    for i in $(seq 1 5000); do
        s=$(screen) || break
        grep -qF "Hit any key for main menu" <<<"$s" && break
        if grep -qF -- "--More--" <<<"$s" && [ "$s" != "$last" ]; then
            last=$s
            $T send-keys -t 0 Space
        fi
        sleep 0.02
    done
    $T send-keys -t 0 q
    sleep 0.3
    $T send-keys -t 0 Q
    sleep 0.3
    $T kill-server 2>/dev/null || true
    wc -c <"$out"
}

if have tmux && [ -f "$work/full.img" ]; then
    write_config "$work/run" 2 3000 600 300
    rm -f "$work/run/DISKOMAT.DIR"
    bytes=$(terminal_bytes "$prog")
    printf '%-56s %9s B\n' "^D listing of the full floppy, colour cells: bytes sent" "$bytes"
    if [ -n "$against" ]; then
        other=$(terminal_bytes "$(realpath "$against")")
        printf '%-56s %9s B    %9s B  %-16s %6.2fx\n' "  the same by another build" "$bytes" "$other" "$against" \
            "$(awk -v a="$bytes" -v b="$other" 'BEGIN { print a / b }')"
    fi
elif ! have tmux; then
    skipped "bytes sent to the terminal" "tmux"
fi
