#include "host/spillstore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// A file in TMPDIR (else /tmp) that is unlinked as soon as it is open.
int nameless_temp() {
    const char* dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') dir = "/tmp";
    int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // A file system without O_TMPFILE: a named file, unlinked at once.
    std::string name = std::string(dir) + "/diskomat-unpacked-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlink(name.c_str());
    return fd;
}

bool write_all(int fd, uint64_t offset, const char* p, size_t n) {
    while (n > 0) {
        ssize_t put = pwrite(fd, p, n, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<size_t>(put);
        offset += static_cast<uint64_t>(put);
    }
    return true;
}

class SliceSource : public ByteSource {
public:
    SliceSource(std::shared_ptr<ByteSource> inner, uint64_t offset, uint64_t length)
        : inner_(std::move(inner)), offset_(offset), length_(length) {}
    uint64_t size() const override { return length_; }
    bool read(uint64_t offset, void* buffer, size_t n) override {
        if (offset > length_ || n > length_ - offset) return false;
        return inner_->read(offset_ + offset, buffer, n);
    }
    bool write(uint64_t, const void*, size_t) override { return false; }
    bool writable() const override { return false; }
    bool sync() override { return true; }

private:
    std::shared_ptr<ByteSource> inner_;
    uint64_t offset_, length_;
};

}  // namespace

SpillStore::~SpillStore() {
    if (fd_ >= 0) close(fd_);
}

bool SpillStore::spill() {
    int fd = nameless_temp();
    if (fd < 0) return false;
    if (!write_all(fd, 0, bytes_.data(), bytes_.size())) {
        close(fd);
        return false;
    }
    fd_ = fd;
    std::string().swap(bytes_);
    return true;
}

bool SpillStore::append(const void* data, size_t n) {
    if (fd_ < 0 && size_ + n > in_memory_ && !spill()) return false;
    if (fd_ >= 0) {
        if (!write_all(fd_, size_, static_cast<const char*>(data), n)) return false;
    } else {
        bytes_.append(static_cast<const char*>(data), n);
    }
    size_ += n;
    return true;
}

bool SpillStore::read(uint64_t offset, void* buffer, size_t n) {
    if (offset > size_ || n > size_ - offset) return false;
    if (fd_ < 0) {
        std::memcpy(buffer, bytes_.data() + offset, n);
        return true;
    }
    auto* p = static_cast<char*>(buffer);
    while (n > 0) {
        ssize_t got = pread(fd_, p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

std::shared_ptr<ByteSource> slice_source(std::shared_ptr<ByteSource> inner, uint64_t offset, uint64_t length) {
    return std::make_shared<SliceSource>(std::move(inner), offset, length);
}

}  // namespace host
