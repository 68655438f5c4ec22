/*
 * Puts an image file or block device behind the drive interface. device_source opens a path for
 * reading and wraps it as a ByteSource; FatDrive answers its calls from the volume that open_image
 * finds in the image. That volume is opened when first needed and kept in disk_, so each method
 * calls volume() before it uses disk_.volume. probe and setlabel may empty disk_, and the next
 * call then opens the image again.
 */
#include "host/fatdrive.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/clock.h"
#include "host/fdio.h"

namespace host {

namespace {

// Owns both descriptors and closes them at the end. Reads use fd_; wfd_ is opened at the first
// write, so a volume that is only read is never held open for writing.
class DeviceSource : public ByteSource {
public:
    DeviceSource(std::string path, int fd, uint64_t size, bool block)
        : path_(std::move(path)), fd_(fd), size_(size), block_(block) {}
    ~DeviceSource() override {
        close(fd_);
        if (wfd_ >= 0) close(wfd_);
    }
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void* buffer, size_t n) override { return read_at(fd_, offset, buffer, n); }
    bool write(uint64_t offset, const void* data, size_t n) override {
        if (wfd_ < 0) {
            if (!writable()) return false;
            wfd_ = open(path_.c_str(), O_RDWR | O_CLOEXEC);
            if (wfd_ < 0) return false;
        }
        return write_at(wfd_, offset, data, n);
    }
    // Write-protected: a read-only image (whoever we are: root can write
    // through a missing write bit, DOS could not) or a read-only device.
    bool writable() const override {
        struct stat st;
        if (fstat(fd_, &st) != 0) return false;
        if (block_) {
            // Starts as read-only, and a failed query counts as read-only too.
            int ro = 1;
            if (ioctl(fd_, BLKROGET, &ro) != 0 || ro) return false;
        } else if ((st.st_mode & 0222) == 0) {
            return false;
        }
        return access(path_.c_str(), W_OK) == 0;
    }
    // Without a write descriptor nothing has been written, so there is nothing to flush.
    bool sync() override { return wfd_ < 0 || fsync(wfd_) == 0; }

private:
    std::string path_;
    int fd_;
    int wfd_ = -1;
    uint64_t size_;
    bool block_;
};

// The year has 7 bits counted from 1980, so 2107 (1980 + 127) is the last that fits; years outside
// are moved to the nearer end.
uint16_t pack_date(const DateTime& t) {
    int year = t.year < 1980 ? 1980 : t.year > 2107 ? 2107 : t.year;
    return static_cast<uint16_t>((year - 1980) << 9 | t.month << 5 | t.day);
}
// Seconds are kept in steps of two to fit 5 bits: 13:45:30 is 13 << 11 | 45 << 5 | 15 = 28079.
uint16_t pack_time(const DateTime& t) {
    return static_cast<uint16_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
}

}  // namespace

std::shared_ptr<ByteSource> device_source(const std::string& path, std::string* why) {
    // Non-blocking, because opening a fifo would otherwise wait for a writer before its type can
    // be checked. The flag is taken off again once the type is known.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return nullptr;
    }
    struct stat st;
    uint64_t size = 0;
    bool block = false;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        size = static_cast<uint64_t>(st.st_size);
    } else if (fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && ioctl(fd, BLKGETSIZE64, &size) == 0) {
        block = true;
    } else {
        close(fd);  // a fifo or a character device would hang or lie
        if (why) *why = S_ISDIR(st.st_mode) ? "a directory" : "neither a file nor a block device";
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_shared<DeviceSource>(path, fd, size, block);
}

DriveState FatDrive::probe(FreeSpace& space) {
    // An archive is unpacked again only when its file has changed: at
    // every disk reset it would cost what the first unpacking did.
    if (still_unpacked(disk_)) {
        if (disk_.reads) disk_.reads->forget();
    } else {
        disk_ = {};
    }
    if (!volume()) return DriveState::not_ready;
    space = disk_.volume->space();
    return DriveState::ready;
}

// After a failed open disk_.volume is still null, so every further call tries again. The caller
// shares ownership, and its volume lives on when disk_ is emptied.
std::shared_ptr<Volume> FatDrive::volume() {
    if (!disk_.volume) disk_ = open_image(image_);
    return disk_.volume;
}

bool FatDrive::list(const std::string& dir, std::vector<DirEntry>& out) {
    out.clear();
    return volume() && disk_.volume->list(dir, out);
}

bool FatDrive::label(std::string& out) { return volume() && disk_.volume->label(out); }

LabelResult FatDrive::setlabel(const std::string& name) {
    if (!volume()) return LabelResult::failed;
    // One reading of the clock serves both stamps, so date and time cannot fall on different sides
    // of midnight.
    DateTime t = now();
    LabelResult r = disk_.volume->setlabel(name, pack_date(t), pack_time(t));
    // Done after a failure too, since part of the label may have been written by then.
    disk_ = {};  // read the volume again as it now is
    return r;
}

}  // namespace host
