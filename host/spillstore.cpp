#include "host/spillstore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/fdio.h"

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

}  // namespace

SpillStore::~SpillStore() {
    if (fd_ >= 0) close(fd_);
}

bool SpillStore::spill() {
    int fd = nameless_temp();
    if (fd < 0) return false;
    if (!write_at(fd, 0, bytes_.data(), bytes_.size())) {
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
        if (!write_at(fd_, size_, data, n)) return false;
    } else {
        bytes_.append(static_cast<const char*>(data), n);
    }
    size_ += n;
    return true;
}

bool SpillStore::read(uint64_t offset, void* buffer, size_t n) {
    if (offset > size_ || n > size_ - offset) return false;
    if (fd_ >= 0) return read_at(fd_, offset, buffer, n);
    std::memcpy(buffer, bytes_.data() + offset, n);
    return true;
}

}  // namespace host
