#include "host/rawcd.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr uint64_t kRawSector = 2352;
constexpr uint64_t kUserData = 2048;
constexpr uint64_t kDescriptorSector = 16;
constexpr uint8_t kSync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr uint8_t kSubmodeForm2 = 0x20;

class RawCdSource : public ByteSource {
public:
    RawCdSource(std::shared_ptr<ByteSource> image, uint32_t data_offset)
        : image_(std::move(image)), data_offset_(data_offset) {}
    uint64_t size() const override { return image_->size() / kRawSector * kUserData; }
    bool read(uint64_t offset, void* buffer, size_t n) override {
        if (offset > size() || n > size() - offset) return false;
        auto* out = static_cast<uint8_t*>(buffer);
        while (n > 0) {
            uint64_t sector = offset / kUserData, within = offset % kUserData;
            size_t take = static_cast<size_t>(std::min<uint64_t>(n, kUserData - within));
            if (!image_->read(sector * kRawSector + data_offset_ + within, out, take)) return false;
            out += take;
            offset += take;
            n -= take;
        }
        return true;
    }
    bool write(uint64_t, const void*, size_t) override { return false; }
    bool writable() const override { return false; }
    bool sync() override { return true; }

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
    if (mode == 2 && !(head[18] & kSubmodeForm2)) return std::make_shared<RawCdSource>(std::move(image), 24);
    return nullptr;
}

}  // namespace host
