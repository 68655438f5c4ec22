/*
 * Checks the range of a read or write against the window, then adds the window's offset and passes
 * the call to the shared source, whose own answers serve for writable and sync.
 */
#include "host/windowsource.h"

namespace host {

namespace {

class WindowSource : public ByteSource {
public:
    WindowSource(std::shared_ptr<ByteSource> inner, uint64_t offset, uint64_t size)
        : inner_(std::move(inner)), offset_(offset), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* buffer, size_t n) override {
        return inside(offset, n) && inner_->read(offset_ + offset, buffer, n);
    }
    bool write(uint64_t offset, const void* data, size_t n) override {
        return inside(offset, n) && inner_->write(offset_ + offset, data, n);
    }
    bool writable() const override { return inner_->writable(); }
    bool sync() override { return inner_->sync(); }

private:
    // Comparing n with what is left avoids a sum that could wrap: in a window of 100, offset 90
    // allows 10 bytes but not 11.
    bool inside(uint64_t offset, size_t n) const { return offset <= size_ && n <= size_ - offset; }
    std::shared_ptr<ByteSource> inner_;
    uint64_t offset_, size_;
};

}  // namespace

std::shared_ptr<ByteSource> window_source(std::shared_ptr<ByteSource> inner, uint64_t offset, uint64_t size) {
    return std::make_shared<WindowSource>(std::move(inner), offset, size);
}

}  // namespace host
