// LZH (LZH, LZS): the chain of member headers of LHarc and LHA, header
// levels 0 to 3. Each level says where the next header starts: level 0
// after its header and the packed data, level 1 after its header, its
// extended headers and the packed data (one skip size covers both), levels
// 2 and 3 after their whole header (extended headers included) and the
// packed data. Level 3 is level 2 with 32-bit sizes: the header length at
// offset 24 and the size field of each extended header are four bytes.
// The file name comes from the file-name extended header when there is one;
// directory names are dropped like any stored path. A member larger than
// 4 GiB has its sizes in a 64-bit extended header.
#include <algorithm>
#include <cstring>
#include <string>
#include <ctime>
#include <memory>

#include "core/catalog.h"
#include "host/drivemap.h"
#include "library/library.h"
#include "library/reader.h"

namespace {

constexpr const char* CORRUPT = " is corrupted or not an LZH archive";
constexpr uint8_t EXT_FILENAME = 0x01;
constexpr uint8_t EXT_DIRECTORY = 0x02;
constexpr uint8_t EXT_SIZES64 = 0x42;
// Path separators inside stored names: DOS, Unix, and the 0FFh LHA uses.
constexpr const char* SEPARATORS = "\\/\xFF";
// OS-9/68k LHA writes level-2 headers whose length field is two bytes
// short of the header it wrote.
constexpr uint8_t OS_OS9 = 'K';
constexpr uint64_t OS9_SHORTFALL = 2;

// What the headers of one member said beyond the fixed fields.
struct Extended {
    char name[512] = {};       // the stored name, path included
    std::string dir;           // the directory header's path, '/' between its parts
    uint64_t end = 0;          // where the last extended header ends
    bool sizes64 = false;      // the 64-bit sizes below were given
    uint64_t packed = 0, size = 0;
};

uint64_t getsize(const uint8_t* p, unsigned width) { return width == 4 ? get32(p) : get16(p); }

// Walks extended headers starting at `pos`, the first of size `first`, each
// ending in the `width`-byte size of the next one, none of them reaching
// past `limit`; a file-name header replaces the stored name.
bool readexts(host::InFile& f, uint64_t pos, uint64_t first, uint64_t limit, unsigned width, Extended& out) {
    uint64_t size = first;
    while (size != 0) {
        // Type byte and the next header's size at least.
        if (size < 1u + width || size > limit || pos > limit - size || !seekto(f, pos)) return false;
        uint8_t type;
        if (!readall(f, &type, 1)) return false;
        uint64_t data = size - 1 - width;
        if (type == EXT_FILENAME) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(data, sizeof out.name - 1));
            if (!readall(f, out.name, n)) return false;
            out.name[n] = '\0';
        } else if (type == EXT_DIRECTORY) {
            char dir[512];
            size_t n = static_cast<size_t>(std::min<uint64_t>(data, sizeof dir));
            if (!readall(f, dir, n)) return false;
            out.dir.assign(dir, n);
            for (char& c : out.dir)
                if (static_cast<uint8_t>(c) == 0xFF) c = '/';
        } else if (type == EXT_SIZES64) {
            uint8_t sizes[16];
            if (data < sizeof sizes || !readall(f, sizes, sizeof sizes)) return false;
            out.sizes64 = true;
            out.packed = get64(sizes);
            out.size = get64(sizes + 8);
        }
        uint8_t next[4];
        if (!seekto(f, pos + size - width) || !readall(f, next, width)) return false;
        pos += size;
        size = getsize(next, width);
    }
    out.end = pos;
    return true;
}

// The name a member is catalogued under: LHA for UNIX stores a symbolic
// link as a member without data (method -lhd-) named "link|target", and the
// member is the link itself. A target with slashes in it is split between
// the directory header and the name, so the two are read as one path there.
// Then any stored path is dropped.
char* membername(const uint8_t* method, Extended& ext) {
    if (std::memcmp(method, "-lhd-", 5) == 0) {
        std::string whole = ext.dir + ext.name;
        whole = whole.substr(0, whole.find('|'));
        whole.resize(std::min(whole.size(), sizeof ext.name - 1));
        std::memcpy(ext.name, whole.c_str(), whole.size() + 1);
    }
    char* stored = basename_of(ext.name, SEPARATORS);
    upcase(stored);
    return stored;
}

// The size field of the catalogue holds 32 bits: larger members get the
// largest size it can hold rather than their low 32 bits.
uint32_t clamped(uint64_t size) { return static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX)); }

uint64_t plus(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

}  // namespace

ScanEnd lzhscan(host::InFile& f, const char* path, MemberSink& sink) {
    uint8_t h[32];
    for (;;) {
        uint64_t start = f.tell();
        if (!readall(f, h, 1)) break;
        if (h[0] == 0) return ScanEnd::complete;   // the end mark
        if (!readall(f, h + 1, 21)) break;
        uint8_t level = h[20];
        uint64_t packed = get32(h + 7), size = get32(h + 11);
        uint16_t date = get16(h + 17), time = get16(h + 15);
        uint64_t next = 0;
        Extended ext;
        if (level == 0 || level == 1) {
            uint8_t namelen = h[21];
            if (!readall(f, ext.name, namelen)) break;
            ext.name[namelen] = '\0';
            uint64_t base = start + 2 + h[0];   // end of the basic header
            if (level == 0) {
                // A header size too small for the name is ignored: the data
                // follow the name's CRC.
                next = std::max<uint64_t>(base, start + 24 + namelen) + packed;
            } else {
                // Name, CRC, system id and the first extended header's size.
                uint8_t tail[2];
                if (h[0] < 25u + namelen || !seekto(f, base - 2) || !readall(f, tail, 2) ||
                    !readexts(f, base, get16(tail), base + packed, 2, ext))
                    break;
                next = ext.sizes64 ? plus(ext.end, ext.packed) : base + packed;
            }
        } else if (level == 2 || level == 3) {
            const unsigned width = level == 2 ? 2 : 4;
            const unsigned fixed = level == 2 ? 26 : 32;   // the header before its extended headers
            if (!readall(f, h + 22, fixed - 22)) break;
            // Level 3 puts the width of its size fields where level 2 has
            // the header length.
            if (level == 3 && get16(h) != 4) break;
            uint64_t headersize = level == 2 ? get16(h) : get32(h + 24);
            uint64_t first = level == 2 ? get16(h + 24) : get32(h + 28);
            // An OS-9 header may reach two bytes past its length field; it
            // is taken to do so only when its extended headers end exactly
            // there, so a right length from that system reads as written.
            uint64_t reach = h[23] == OS_OS9 && level == 2 ? OS9_SHORTFALL : 0;
            ext.name[0] = '\0';
            if (headersize < fixed || !readexts(f, start + fixed, first, start + headersize + reach, width, ext))
                break;
            uint64_t end = ext.end == start + headersize + reach ? ext.end : start + headersize;
            next = plus(end, ext.sizes64 ? ext.packed : packed);
            // These levels stamp Unix times.
            host::dos_datetime(static_cast<time_t>(get32(h + 15)), date, time);
        } else {
            break;
        }
        if (ext.sizes64) size = ext.size;
        if (!sink.member(memberentry(membername(h + 2, ext), date, time, clamped(size)), nullptr))
            return ScanEnd::cut_short;
        if (!seekto(f, next)) break;
    }
    libcorrupt(path, CORRUPT);
    return ScanEnd::complete;
}
