#include "host/imd.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/sectorsource.h"

namespace host {

namespace {

constexpr uint64_t kMaxFile = 64u << 20;   // far above any floppy's image
constexpr uint8_t kMaxMode = 5;            // transfer rate and density
constexpr uint8_t kMaxSizeCode = 6;        // 128 << 6 = 8192 bytes
constexpr uint8_t kHeadMask = 0x01, kCylinderMap = 0x80, kHeadMap = 0x40;
constexpr uint8_t kMaxDataRecord = 8;

// Where one sector's bytes are.
struct Sector {
    enum class Kind : uint8_t { missing, data, fill } kind = Kind::missing;
    uint8_t fill = 0;
    size_t offset = 0;   // in the file, for data
};

struct Track {
    uint8_t cylinder = 0, head = 0;
    uint32_t sector_bytes = 0;
    std::vector<uint8_t> numbers;
    std::vector<Sector> sectors;
};

// Reads the track record at `pos`; false (and `pos` unchanged) when it is
// damaged or cut short.
bool read_track(const std::string& f, size_t& pos, Track& t) {
    size_t p = pos;
    auto have = [&](size_t n) { return n <= f.size() - p; };
    auto byte = [&]() { return static_cast<uint8_t>(f[p++]); };
    if (!have(5)) return false;
    uint8_t mode = byte();
    t.cylinder = byte();
    uint8_t head = byte();
    uint8_t count = byte();
    uint8_t code = byte();
    if (mode > kMaxMode || (head & ~(kHeadMask | kCylinderMap | kHeadMap)) || code > kMaxSizeCode) return false;
    t.head = head & kHeadMask;
    t.sector_bytes = 128u << code;
    size_t maps = count * (1 + (head & kCylinderMap ? 1 : 0) + (head & kHeadMap ? 1 : 0));
    if (!have(maps)) return false;
    t.numbers.assign(f.begin() + static_cast<std::ptrdiff_t>(p), f.begin() + static_cast<std::ptrdiff_t>(p + count));
    p += maps;  // the cylinder and head maps say what the sector headers hold; the place is the track's
    t.sectors.assign(count, Sector{});
    for (Sector& s : t.sectors) {
        if (!have(1)) return false;
        uint8_t type = byte();
        if (type > kMaxDataRecord) return false;
        if (type == 0) continue;  // unavailable: no data could be read
        if (type % 2 == 0) {      // compressed: every byte the same
            if (!have(1)) return false;
            s = Sector{Sector::Kind::fill, static_cast<uint8_t>(f[p++]), 0};
        } else {                  // normal, deleted or with a data error: the bytes as read
            if (!have(t.sector_bytes)) return false;
            s = Sector{Sector::Kind::data, 0, p};
            p += t.sector_bytes;
        }
    }
    pos = p;
    return true;
}

class ImdSource : public SectorSource {
public:
    ImdSource(std::string file, uint32_t sector_bytes, std::vector<Sector> sectors)
        : SectorSource(sector_bytes, sectors.size()), file_(std::move(file)), sectors_(std::move(sectors)) {}

protected:
    bool read_part(uint64_t sector, size_t within, uint8_t* out, size_t n) override {
        const Sector& s = sectors_[sector];
        if (s.kind == Sector::Kind::missing) return false;
        if (s.kind == Sector::Kind::fill) std::memset(out, s.fill, n);
        else std::memcpy(out, file_.data() + s.offset + within, n);
        return true;
    }

private:
    std::string file_;
    std::vector<Sector> sectors_;
};

}  // namespace

bool is_imd(ByteSource& file) {
    char magic[4];
    return file.read(0, magic, sizeof magic) && std::memcmp(magic, "IMD ", 4) == 0;
}

std::shared_ptr<ByteSource> imd_source(ByteSource& file) {
    if (file.size() > kMaxFile || !is_imd(file)) return nullptr;
    std::string f(file.size(), '\0');
    if (!file.read(0, f.data(), f.size())) return nullptr;
    size_t pos = f.find('\x1A');
    if (pos == std::string::npos) return nullptr;
    ++pos;
    std::vector<Track> tracks;
    for (Track t; pos < f.size() && read_track(f, pos, t);) tracks.push_back(t);
    if (tracks.empty()) return nullptr;

    // The geometry: the sector size of the first track, the most sectors a
    // track of that size has, the lowest sector number among them.
    uint32_t sector_bytes = tracks.front().sector_bytes;
    unsigned cylinders = 0, heads = 0, per_track = 0, lowest = 255;
    for (const Track& t : tracks) {
        cylinders = std::max(cylinders, t.cylinder + 1u);
        heads = std::max(heads, t.head + 1u);
        if (t.sector_bytes != sector_bytes || t.numbers.empty()) continue;
        per_track = std::max(per_track, static_cast<unsigned>(t.numbers.size()));
        lowest = std::min<unsigned>(lowest, *std::min_element(t.numbers.begin(), t.numbers.end()));
    }
    if (per_track == 0) return nullptr;
    std::vector<Sector> sectors(static_cast<size_t>(cylinders) * heads * per_track);
    std::vector<bool> placed(sectors.size(), false);
    for (const Track& t : tracks) {
        if (t.sector_bytes != sector_bytes) continue;  // another format: not part of this volume
        for (size_t i = 0; i < t.numbers.size(); ++i) {
            unsigned n = t.numbers[i];
            if (n < lowest || n - lowest >= per_track) continue;
            size_t at = (static_cast<size_t>(t.cylinder) * heads + t.head) * per_track + (n - lowest);
            if (placed[at]) continue;  // a sector number given twice: the first one counts
            placed[at] = true;
            sectors[at] = t.sectors[i];
        }
    }
    return std::make_shared<ImdSource>(std::move(f), sector_bytes, std::move(sectors));
}

}  // namespace host
