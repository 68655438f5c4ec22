/*
 * Picks the user-data offset from one sector's header, then serves reads by mapping each 2048-byte
 * piece into its 2352-byte raw sector.
 */
#include "host/rawcd.h"

#include <cstring>

#include "host/sectorsource.h"

namespace host {

namespace {

constexpr uint64_t kRawSector = 2352;
constexpr uint32_t kUserData = 2048;
constexpr uint64_t kDescriptorSector = 16;
constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr uint8_t kSubmodeForm2 = 0x20;

class RawCdSource : public SectorSource {
public:
    // The base is initialised before `image_`, so the size is taken before the pointer is moved;
    // the division drops a partial last sector.
    RawCdSource(std::shared_ptr<ByteSource> image, uint32_t data_offset)
        : SectorSource(kUserData, image->size() / kRawSector), image_(std::move(image)), data_offset_(data_offset) {}

protected:
    bool read_part(uint64_t sector, size_t within, uint8_t* out, size_t n) override {
        // With offset 16, user byte 2050 is sector 1, `within` 2: image byte 2352 + 16 + 2 = 2370.
        return image_->read(sector * kRawSector + data_offset_ + within, out, n);
    }

private:
    std::shared_ptr<ByteSource> image_;
    uint32_t data_offset_;
};

}  // namespace

std::shared_ptr<ByteSource> raw_cd_source(std::shared_ptr<ByteSource> image) {
    uint8_t head[24];
    if (!image || !image->read(kDescriptorSector * kRawSector, head, sizeof head)) return nullptr;
    if (std::memcmp(head, kSync, sizeof kSync) != 0) return nullptr;
    uint8_t mode = head[15];
    if (mode == 1) return std::make_shared<RawCdSource>(std::move(image), 16);
    // Form 2 sectors hold more than 2048 user bytes, so they are refused.
    if (mode == 2 && !(head[18] & kSubmodeForm2)) return std::make_shared<RawCdSource>(std::move(image), 24);
    return nullptr;
}

}  // namespace host
