// ZIP: the central directory, found from the end-of-central-directory
// record at the end of the file (searched back over an archive comment),
// with the ZIP64 end records when the 32-bit fields are full. The end
// record is trusted first because walking the local headers fails on
// archives whose sizes follow the data, on empty archives and on archives
// with anything in front of the first header (self-extracting ones). Only
// when no usable end record is left (a file cut short) are the local
// headers walked from the start to reach the directory, so that the members
// whose central entries survived are still entered.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/settings.h"
#include "core/catalog.h"
#include "library/library.h"
#include "library/reader.h"

namespace {

constexpr const char* CORRUPT = " is corrupted or not a ZIP archive";
constexpr size_t EOCD = 22;            // end record without its comment
constexpr size_t CENTRAL = 46;         // central header without its name
constexpr size_t LOCAL = 30;           // local header without its name
constexpr size_t LOCATOR = 20;         // ZIP64 end record locator
constexpr size_t EOCD64 = 56;          // ZIP64 end record, fixed part
constexpr uint32_t FULL32 = 0xFFFFFFFF;

bool issig(const uint8_t* p, uint8_t a, uint8_t b) { return p[0] == 'P' && p[1] == 'K' && p[2] == a && p[3] == b; }

// Where the archive's directory is.
struct zipend {
    uint64_t eocd = 0;          // position of the end record
    uint16_t commentlen = 0;    // archive comment length
    uint16_t entries = 0;       // members, as the 16-bit field says
    uint64_t cdstart = 0;       // central directory start
    uint64_t shift = 0;         // bytes in front of the archive that its offsets leave out
    uint64_t cdsize = 0;        // and size
};

bool sigat(host::InFile& f, uint64_t pos, uint8_t a, uint8_t b) {
    uint8_t sig[4];
    return seekto(f, pos) && readall(f, sig, 4) && issig(sig, a, b);
}

// The last end record whose comment fits in the file; failing that, the
// last end record at all (its comment was cut off).
bool findeocd(host::InFile& f, zipend& end) {
    uint64_t size = f.size();
    if (size < EOCD) return false;
    uint64_t span = std::min<uint64_t>(size, EOCD + 0xFFFF);
    std::vector<uint8_t> tail(span);
    if (!seekto(f, size - span) || !readall(f, tail.data(), span)) return false;
    size_t found = span;
    for (size_t i = span - EOCD + 1; i-- > 0;) {
        const uint8_t* p = tail.data() + i;
        if (!issig(p, 5, 6)) continue;
        if (found == span) found = i;
        if (i + EOCD + get16(p + 20) <= span) {   // else perhaps a signature inside a comment
            found = i;
            break;
        }
    }
    if (found == span) return false;
    const uint8_t* p = tail.data() + found;
    end.eocd = size - span + found;
    end.commentlen = get16(p + 20);
    end.entries = get16(p + 10);
    end.cdsize = get32(p + 12);
    end.cdstart = get32(p + 16);
    return true;
}

// The position of the first end record (the ZIP64 one when a locator in
// front of the 32-bit record names it), and the 64-bit figures when the
// 32-bit ones are full; false when they are full and the ZIP64 record
// cannot be found.
bool readzip64(host::InFile& f, zipend& end, uint64_t& recordpos) {
    bool full = end.entries == 0xFFFF || end.cdsize == FULL32 || end.cdstart == FULL32;
    recordpos = end.eocd;
    uint8_t loc[LOCATOR];
    if (end.eocd < LOCATOR || !seekto(f, end.eocd - LOCATOR) || !readall(f, loc, LOCATOR) || !issig(loc, 6, 7))
        return !full || end.entries == 0xFFFF;   // 65,535 members fit the 32-bit record

    // The stored position counts from the start of the archive, which need
    // not be the start of the file; the record normally sits right in front
    // of its locator.
    uint64_t candidates[2] = {get64(loc + 8), end.eocd - LOCATOR - std::min<uint64_t>(end.eocd - LOCATOR, EOCD64)};
    for (uint64_t pos : candidates) {
        uint8_t rec[EOCD64];
        if (!seekto(f, pos) || !readall(f, rec, EOCD64) || !issig(rec, 6, 6)) continue;
        if (full) {
            end.cdsize = get64(rec + 40);
            end.cdstart = get64(rec + 48);
        }
        recordpos = pos;
        return true;
    }
    return !full;
}

// Places the central directory: at its stored position, or, when data in
// front of the archive moved everything, right in front of the end records.
bool placecd(host::InFile& f, zipend& end, uint64_t recordpos) {
    if (end.cdsize > recordpos) return false;
    uint64_t before = recordpos - end.cdsize;
    if (end.cdsize != 0 && end.cdstart <= before && sigat(f, end.cdstart, 1, 2)) return true;
    end.shift = end.cdstart < before ? before - end.cdstart : 0;
    end.cdstart = before;
    return end.cdsize == 0 || sigat(f, before, 1, 2);
}

// The real size of a member whose 32-bit size field is full, from the
// ZIP64 record of its central header's extra field. The date and time stay
// the DOS fields as stored: they are what the writer recorded, and a time
// stamp converted to this machine's zone would make the same disk catalogue
// differently from one place to the next.
void readextra(const std::vector<uint8_t>& extra, uint32_t& size) {
    for (size_t i = 0; i + 4 <= extra.size();) {
        uint16_t tag = get16(&extra[i]), len = get16(&extra[i + 2]);
        if (i + 4 + len > extra.size()) break;
        if (tag == 0x0001 && size == FULL32 && len >= 8)
            size = static_cast<uint32_t>(std::min<uint64_t>(get64(&extra[i + 4]), FULL32));
        i += 4 + len;
    }
}

// What reading one central header came to.
enum class entry {
    entered,   // a member was entered; the next header follows
    bad,       // the header is incomplete or damaged: nothing entered
    stopped,   // the file limit or memory ended the scan (already reported)
};

// Reads the central header at `pos` and enters its member. `cdstart` is
// where the directory starts and `shift` the bytes in front of the archive,
// so that a member whose data would overlap the directory is caught.
entry readentry(host::InFile& f, MemberSink& sink, uint64_t pos, uint64_t cdstart, uint64_t shift, uint64_t& next) {
    uint8_t h[CENTRAL];
    if (!seekto(f, pos) || !readall(f, h, CENTRAL) || !issig(h, 1, 2)) return entry::bad;
    uint16_t namelen = get16(h + 28), extralen = get16(h + 30), commentlen = get16(h + 32);
    next = pos + CENTRAL + namelen + extralen + commentlen;
    char member[512];
    if (namelen > sizeof member - 1 || next > f.size() || !readall(f, member, namelen)) return entry::bad;
    // The member's local header and data lie in front of the central
    // directory (on this disk, when the 32-bit fields hold them).
    uint32_t packed = get32(h + 20), offset = get32(h + 42);
    if (get16(h + 34) == 0 && packed != FULL32 && offset != FULL32 && shift + offset + LOCAL + packed > cdstart)
        return entry::bad;
    member[namelen] = '\0';
    uint32_t size = get32(h + 24);
    std::vector<uint8_t> extra(extralen);
    if (!readall(f, extra.data(), extralen)) return entry::bad;
    readextra(extra, size);
    // Some writers separate directories with backslashes.
    char* stored = basename_of(member, "/\\");
    upcase(stored);
    char* comment = nullptr;
    if (cfg.libcomments && commentlen > 0) {
        readresult r = seekto(f, pos + CENTRAL + namelen + extralen) ? readcomment(f, commentlen, &comment)
                                                                      : readresult::corrupt;
        if (r == readresult::nomemory) {
            libnomemory("zipadd");
            return entry::stopped;
        }
        if (r == readresult::corrupt) return entry::bad;
    }
    return sink.member(memberentry(stored, get16(h + 14), get16(h + 12), size), comment) ? entry::entered
                                                                                          : entry::stopped;
}

// The start of the central directory, reached by skipping the local
// headers from the start of the file; false when a header is damaged or
// its sizes follow the data (the data's end cannot be found then).
bool findforward(host::InFile& f, uint64_t& cdstart) {
    uint8_t h[LOCAL];
    for (uint64_t pos = 0;;) {
        if (!seekto(f, pos) || !readall(f, h, 4)) return false;
        if (issig(h, 1, 2)) {
            cdstart = pos;
            return true;
        }
        if (!issig(h, 3, 4) || !readall(f, h + 4, LOCAL - 4)) return false;
        uint32_t packed = get32(h + 18);
        if ((get16(h + 6) & 8) != 0 || packed == FULL32) return false;
        pos += LOCAL + get16(h + 26) + get16(h + 28) + uint64_t{packed};
    }
}

// A file without a usable end record: the central entries that are whole
// are entered, one after another, up to the damage.
ScanEnd scanforward(host::InFile& f, const char* path, MemberSink& sink) {
    uint64_t cdstart = 0;
    if (findforward(f, cdstart)) {
        uint64_t next = 0;
        for (uint64_t pos = cdstart;; pos = next) {
            entry e = readentry(f, sink, pos, cdstart, 0, next);
            if (e == entry::stopped) return ScanEnd::cut_short;
            if (e == entry::bad) break;
        }
    }
    libcorrupt(path, CORRUPT);
    return ScanEnd::complete;
}

}  // namespace

ScanEnd zipscan(host::InFile& f, const char* path, MemberSink& sink) {
    zipend end;
    uint64_t recordpos = 0;
    if (!findeocd(f, end) || !readzip64(f, end, recordpos) || !placecd(f, end, recordpos)) {
        return scanforward(f, path, sink);
    }
    uint64_t pos = end.cdstart, cdend = end.cdstart + end.cdsize;
    while (pos < cdend) {
        if (sigat(f, pos, 5, 5)) break;   // the central directory's digital signature ends it
        uint64_t next = 0;
        entry e = readentry(f, sink, pos, end.cdstart, end.shift, next);
        if (e == entry::stopped) return ScanEnd::cut_short;
        if (e == entry::bad) break;
        pos = next;
    }
    if (pos < cdend) {
        libcorrupt(path, CORRUPT);
        return ScanEnd::complete;
    }
    if (cfg.libcomments && end.commentlen > 0) {
        char* text = nullptr;
        readresult r = seekto(f, end.eocd + EOCD) ? readcomment(f, end.commentlen, &text) : readresult::corrupt;
        if (r == readresult::corrupt) {
            libcorrupt(path, CORRUPT);
        } else if (r == readresult::nomemory) {
            libnomemory("zipadd");
        } else {
            sink.librarycomment(text);
        }
    }
    return ScanEnd::complete;
}
