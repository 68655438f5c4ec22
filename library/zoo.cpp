// ZOO: the linked list of directory entries that starts in the archive
// header. Positions in the list are absolute; a list that comes back to an
// entry it has already visited is a damaged archive, never a walk without
// end.
#include <cstring>
#include <memory>
#include <unordered_set>

#include "core/settings.h"
#include "library/library.h"
#include "library/reader.h"

namespace {

constexpr const char* CORRUPT = " is corrupted or not a ZOO archive";
constexpr uint32_t TAG = 0xFDC4A7DC;
constexpr size_t HEADER = 43;
constexpr size_t ENTRY = 51;

// The comment of `length` bytes at `pos` into *out; false (after the
// message) when the walk must stop.
bool zoocomment(host::InFile& f, const char* path, uint32_t pos, int16_t length, char** out) {
    readresult r = seekto(f, pos) ? readcomment(f, static_cast<uint32_t>(length), out) : readresult::corrupt;
    if (r == readresult::corrupt) libcorrupt(path, CORRUPT);
    if (r == readresult::nomemory) libnomemory("zooadd");
    return r == readresult::ok;
}

}  // namespace

ScanEnd zooscan(host::InFile& f, const char* path, MemberSink& sink) {
    uint8_t h[ENTRY];
    if (!readall(f, h, HEADER) || get32(h + 20) != TAG) {
        libcorrupt(path, CORRUPT);
        return ScanEnd::complete;
    }
    uint32_t pos = get32(h + 24);
    auto commentlen = static_cast<int16_t>(get16(h + 39));
    if (cfg.libcomments && commentlen > 0) {
        char* text = nullptr;
        if (!zoocomment(f, path, get32(h + 35), commentlen, &text)) return ScanEnd::cut_short;
        sink.librarycomment(text);
    }
    std::unordered_set<uint32_t> visited;
    for (;;) {
        if (!visited.insert(pos).second || !seekto(f, pos) || !readall(f, h, ENTRY) || get32(h) != TAG) {
            libcorrupt(path, CORRUPT);
            return ScanEnd::complete;
        }
        if (get32(h + 10) == 0) return ScanEnd::complete;   // the end entry
        pos = get32(h + 6);
        if (h[30] != 0) continue;         // deleted
        // The member's data must lie inside the file.
        if (uint64_t{get32(h + 10)} + get32(h + 24) > f.size()) {
            libcorrupt(path, CORRUPT);
            return ScanEnd::complete;
        }
        char stored[14];
        std::memcpy(stored, h + 38, 13);
        stored[13] = '\0';
        upcase(stored);
        commentlen = static_cast<int16_t>(get16(h + 36));
        char* comment = nullptr;
        if (cfg.libcomments && commentlen > 0 && !zoocomment(f, path, get32(h + 32), commentlen, &comment))
            return ScanEnd::cut_short;
        if (!sink.member(memberentry(stored, get16(h + 14), get16(h + 16), get32(h + 20)), comment))
            return ScanEnd::cut_short;
    }
}
