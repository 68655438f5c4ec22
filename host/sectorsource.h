// A read-only source of fixed-size sectors whose bytes each live somewhere
// else (inside a raw CD sector, in an ImageDisk track record): reads are cut
// at sector ends and each piece is fetched on its own. A read fails whole
// when any sector in it cannot be read.
#pragma once

#include <algorithm>
#include <cstdint>

#include "host/fat.h"

namespace host {

class SectorSource : public ByteSource {
public:
    SectorSource(uint32_t sector_bytes, uint64_t sectors) : sector_bytes_(sector_bytes), sectors_(sectors) {}
    uint64_t size() const override { return sectors_ * sector_bytes_; }
    bool read(uint64_t offset, void* buffer, size_t n) override {
        if (offset > size() || n > size() - offset) return false;
        auto* out = static_cast<uint8_t*>(buffer);
        while (n > 0) {
            uint64_t sector = offset / sector_bytes_;
            size_t within = static_cast<size_t>(offset % sector_bytes_);
            size_t take = std::min<size_t>(n, sector_bytes_ - within);
            if (!read_part(sector, within, out, take)) return false;
            out += take;
            offset += take;
            n -= take;
        }
        return true;
    }
    bool write(uint64_t, const void*, size_t) override { return false; }
    bool writable() const override { return false; }
    bool sync() override { return true; }

protected:
    // Bytes `within` .. `within + n` of sector `sector` into `out`.
    virtual bool read_part(uint64_t sector, size_t within, uint8_t* out, size_t n) = 0;

private:
    uint32_t sector_bytes_;
    uint64_t sectors_;
};

}  // namespace host
