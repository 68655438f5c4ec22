// CD-ROM images built byte by byte: the primary descriptor, directory
// records, and directories laid out sector by sector, for the records and
// the damage that no tool writes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/iso9660.h"
#include "host/fat.h"

namespace isodisc {

constexpr uint32_t kSector = 2048;

inline void put32both(std::string& img, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        img[at + i] = static_cast<char>(v >> (8 * i));
        img[at + 7 - i] = static_cast<char>(v >> (8 * i));
    }
}

struct Rec {
    std::string name;   // bytes as recorded; "\0" and "\1" for "." and ".."
    uint32_t lba = 0, length = 0;
    uint8_t flags = 0;
    std::string date = std::string("\x5F\x03\x0F\x0A\x14\x1E\x00", 7);  // 1995-03-15 10:20:30 UTC
};

inline std::string record(const Rec& r) {
    size_t len = 33 + r.name.size();
    len += len % 2;
    std::string b(len, '\0');
    b[0] = static_cast<char>(len);
    put32both(b, 2, r.lba);
    put32both(b, 10, r.length);
    b.replace(18, 7, r.date);
    b[25] = static_cast<char>(r.flags);
    b[28] = 1;
    b[32] = static_cast<char>(r.name.size());
    b.replace(33, r.name.size(), r.name);
    return b;
}

// A disc of `blocks` sectors: the primary descriptor at 16 naming the root
// at sector 20, the terminator at 17.
struct Disc {
    std::string img;
    explicit Disc(uint32_t blocks = 64, const std::string& label = "BUILT HERE") : img(blocks * kSector, '\0') {
        size_t p = 16 * kSector;
        img[p] = 1;
        img.replace(p + 1, 5, "CD001");
        img[p + 6] = 1;
        std::string id = label + std::string(32 - label.size(), ' ');
        img.replace(p + 40, 32, id);
        put32both(img, p + 80, blocks);
        img[p + 128] = 0x00, img[p + 129] = 0x08, img[p + 130] = 0x08, img[p + 131] = 0x00;  // 2048, both ways
        img.replace(p + 156, 34, record(Rec{std::string(1, '\0'), 20, kSector, 2}));
        size_t t = 17 * kSector;
        img[t] = static_cast<char>(255);
        img.replace(t + 1, 5, "CD001");
        img[t + 6] = 1;
    }
    // Writes a directory's records from sector `lba` on, "." and ".."
    // first, each sector filled before the next is started.
    void dir(uint32_t lba, uint32_t parent, const std::vector<Rec>& recs, uint32_t sectors = 1) {
        std::vector<Rec> all{Rec{std::string(1, '\0'), lba, sectors * kSector, 2},
                             Rec{std::string(1, '\1'), parent, kSector, 2}};
        all.insert(all.end(), recs.begin(), recs.end());
        if (lba == 20) img.replace(16 * kSector + 156, 34, record(all[0]));  // the root's own size
        size_t at = lba * kSector, end = at + kSector;
        for (const Rec& r : all) {
            std::string b = record(r);
            if (at + b.size() > end) at = end, end += kSector;
            img.replace(at, b.size(), b);
            at += b.size();
        }
    }
    void fill(uint32_t lba, char c, size_t n) { img.replace(lba * kSector, n, std::string(n, c)); }
    std::unique_ptr<host::IsoVolume> open() const { return host::IsoVolume::open(host::memory_source(img, false)); }
};

}  // namespace isodisc
