// LZH (LZH, LZS): the chain of member headers of LHarc and LHA, header
// levels 0, 1 and 2. Each level says where the next header starts: level 0
// after its header and the packed data, level 1 after its header, its
// extended headers and the packed data (one skip size covers both), level 2
// after its whole header (extended headers included) and the packed data.
// The file name comes from the file-name extended header when there is one;
// directory names are dropped like any stored path.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

#include "core/catalog.h"
#include "host/drivemap.h"
#include "library/library.h"
#include "library/reader.h"

namespace {

constexpr const char* CORRUPT = " is corrupted or not an LZH archive";
constexpr uint8_t EXT_FILENAME = 0x01;
// Path separators inside stored names: DOS, Unix, and the 0FFh LHA uses.
constexpr const char* SEPARATORS = "\\/\xFF";

// A member's stored name as the headers give it.
struct storedname {
    char text[512];
};

// Walks extended headers starting at `pos`, the first of size `first`,
// none of them reaching past `limit`; a file-name header replaces `name`.
bool readexts(host::InFile& f, uint64_t pos, uint16_t first, uint64_t limit, storedname& name) {
    uint16_t size = first;
    while (size != 0) {
        // Type byte and the next header's size at least.
        if (size < 3 || pos + size > limit || !seekto(f, pos)) return false;
        uint8_t type;
        if (!readall(f, &type, 1)) return false;
        if (type == EXT_FILENAME) {
            size_t n = std::min<size_t>(size - 3u, sizeof name.text - 1);
            if (!readall(f, name.text, n)) return false;
            name.text[n] = '\0';
        }
        uint8_t next[2];
        if (!seekto(f, pos + size - 2) || !readall(f, next, 2)) return false;
        pos += size;
        size = get16(next);
    }
    return true;
}

}  // namespace

ScanEnd lzhscan(host::InFile& f, const char* spec, const char* name) {
    libscan scan{f, spec, name, static_cast<uint16_t>(cat.nf - 1)};
    uint8_t h[26];
    storedname member;
    for (;;) {
        uint64_t start = f.tell();
        if (!readall(f, h, 1)) break;
        if (h[0] == 0) return ScanEnd::complete;   // the end mark
        if (!readall(f, h + 1, 21)) break;
        uint8_t level = h[20];
        uint32_t packed = get32(h + 7), size = get32(h + 11);
        uint16_t date = get16(h + 17), time = get16(h + 15);
        uint64_t next = 0;
        if (level == 0 || level == 1) {
            uint8_t namelen = h[21];
            if (!readall(f, member.text, namelen)) break;
            member.text[namelen] = '\0';
            uint64_t base = start + 2 + h[0];   // end of the basic header
            if (level == 0) {
                // A header size too small for the name is ignored: the data
                // follow the name's CRC.
                next = std::max<uint64_t>(base, start + 24 + namelen) + packed;
            } else {
                // Name, CRC, system id and the first extended header's size.
                uint8_t tail[2];
                if (h[0] < 25u + namelen || !seekto(f, base - 2) || !readall(f, tail, 2) ||
                    !readexts(f, base, get16(tail), base + packed, member))
                    break;
                next = base + packed;
            }
        } else if (level == 2) {
            uint16_t headersize = get16(h);
            member.text[0] = '\0';
            if (headersize < 26 || !readall(f, h + 22, 4) ||
                !readexts(f, start + 26, get16(h + 24), start + headersize, member))
                break;
            next = start + headersize + packed;
            // Level 2 stamps are Unix times.
            host::dos_datetime(static_cast<time_t>(get32(h + 15)), date, time);
        } else {
            break;
        }
        char* stored = basename_of(member.text, SEPARATORS);
        upcase(stored);
        if (!newmember(scan, stored, date, time, size) || !memberdone()) return ScanEnd::cut_short;
        if (!seekto(f, next)) break;
    }
    libcorrupt(scan, CORRUPT);
    return ScanEnd::complete;
}

ScanEnd lzhadd(const char* spec, const char* name) { return libread(spec, name, lzhscan); }
