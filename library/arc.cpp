// ARC family (ARC, ARK, PAK, PKA): the chain of headers, each followed by
// its packed data, and the 32-byte comment records some archivers put after
// the end mark.
#include <cstring>
#include <memory>

#include "core/settings.h"
#include "library/library.h"
#include "library/reader.h"

namespace {

constexpr const char* CORRUPT = " is corrupted or not an ARC archive";
constexpr size_t BLOCK = 32;

bool issignature(const uint8_t* block) {
    return block[0] == 'P' && block[1] == 'K' && block[2] == 0xAA && block[3] == 0x55;
}

// A comment block as text: up to its first zero byte, cleaned; null when
// nothing is left. *nomemory is set when the copy cannot be made.
char* blocktext(const uint8_t* block, bool* nomemory) {
    char text[BLOCK + 1];
    std::memcpy(text, block, BLOCK);
    text[BLOCK] = '\0';
    squeeze(text);
    if (trimblanks(text) == 0) return nullptr;
    char* copy = strsave(text);
    if (copy == nullptr) *nomemory = true;
    return copy;
}

// The comment records after the end mark at position p: the archive's own,
// then one for each of its `members` in order.
void arccomments(host::InFile& f, uint64_t p, size_t members, MemberSink& sink) {
    uint8_t block[BLOCK];
    uint32_t v = 0;
    for (;;) {
        std::memset(block, 0, sizeof block);
        size_t got = readsome(f, block, BLOCK);
        if (got >= 4 && issignature(block)) {
            v = get32(block + 4);
            break;
        }
        if (got < BLOCK) return;   // no signature: no comments
    }
    if (!seekto(f, p)) return;
    bool nomemory = false;
    if (v == p + BLOCK) {
        if (!readall(f, block, BLOCK)) return;
        if (char* text = blocktext(block, &nomemory)) sink.librarycomment(text);
        if (nomemory || !skipby(f, BLOCK)) {
            if (nomemory) libnomemory("arcadd");
            return;
        }
    } else if (!skipby(f, BLOCK)) {
        return;
    }
    for (size_t i = 0; i < members; ++i) {
        if (!readall(f, block, BLOCK) || issignature(block)) return;
        if (char* text = blocktext(block, &nomemory)) sink.membercomment(i, text);
        if (nomemory) {
            libnomemory("arcadd");
            return;
        }
    }
}

}  // namespace

ScanEnd arcscan(host::InFile& f, const char* path, MemberSink& sink) {
    size_t members = 0;
    uint8_t head[2];
    uint8_t h[27];
    for (;;) {
        if (!readall(f, head, 1) || head[0] != 0x1A || !readall(f, head + 1, 1) || head[1] >= 128) {
            libcorrupt(path, CORRUPT);
            return ScanEnd::complete;
        }
        if (head[1] == 0) break;
        size_t length = head[1] == 1 ? 23 : 27;
        if (!readall(f, h, length)) {
            libcorrupt(path, CORRUPT);
            return ScanEnd::complete;
        }
        char stored[14];
        std::memcpy(stored, h, 13);
        stored[13] = '\0';
        uint32_t packed = get32(h + 13);
        uint32_t size = head[1] == 1 ? packed : get32(h + 23);
        if (!sink.member(memberentry(stored, get16(h + 17), get16(h + 19), size), nullptr)) return ScanEnd::cut_short;
        ++members;
        if (!skipby(f, packed)) {
            libcorrupt(path, CORRUPT);
            return ScanEnd::complete;
        }
    }
    if (cfg.libcomments) arccomments(f, f.tell(), members, sink);
    return ScanEnd::complete;
}
