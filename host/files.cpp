// Files by DOS-style name over the drive map: host files (drive letters
// mapped to directories, and plain host paths) and files inside FAT volumes.
#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/dospath.h"
#include "host/drivemap.h"
#include "host/fat.h"
#include "host/hostdir.h"

namespace host {

namespace {

class HostInFile : public InFile {
public:
    HostInFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~HostInFile() override { close(fd_); }
    uint64_t size() const override { return size_; }
    long read(void* buffer, size_t n) override {
        for (;;) {
            ssize_t got = ::read(fd_, buffer, n);
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) pos_ += static_cast<uint64_t>(got);
            return got < 0 ? -1 : static_cast<long>(got);
        }
    }
    bool seek(uint64_t position) override {
        if (position > size_ || lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0) return false;
        pos_ = position;
        return true;
    }
    uint64_t tell() const override { return pos_; }

private:
    int fd_;
    uint64_t size_;
    uint64_t pos_ = 0;
};

class MemoryInFile : public InFile {
public:
    explicit MemoryInFile(std::string bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    long read(void* buffer, size_t n) override {
        size_t take = std::min(n, bytes_.size() - pos_);
        std::memcpy(buffer, bytes_.data() + pos_, take);
        pos_ += take;
        return static_cast<long>(take);
    }
    bool seek(uint64_t position) override {
        if (position > bytes_.size()) return false;
        pos_ = static_cast<size_t>(position);
        return true;
    }
    uint64_t tell() const override { return pos_; }

private:
    std::string bytes_;
    size_t pos_ = 0;
};

class HostOutFile : public OutFile {
public:
    HostOutFile(int fd, std::string temp, std::string target)
        : fd_(fd), temp_(std::move(temp)), target_(std::move(target)) {}
    ~HostOutFile() override {
        if (fd_ >= 0) close(fd_);
        if (!committed_) unlink(temp_.c_str());
    }
    bool write(const void* data, size_t n) override {
        const char* p = static_cast<const char*>(data);
        while (!failed_ && n > 0) {
            ssize_t put = ::write(fd_, p, n);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) failed_ = true;  // a full disk or an I/O error: nothing more goes in
            else {
                p += put;
                n -= static_cast<size_t>(put);
            }
        }
        return !failed_;
    }
    bool commit() override {
        if (failed_ || committed_ || fd_ < 0) return false;
        bool ok = fsync(fd_) == 0;
        ok = close(fd_) == 0 && ok;
        fd_ = -1;
        if (!ok || rename(temp_.c_str(), target_.c_str()) != 0) {
            failed_ = true;
            return false;
        }
        committed_ = true;
        // The rename is only safe on disk once the directory is.
        std::string dir = target_.substr(0, target_.rfind('/') + 1);
        int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            fsync(dfd);
            close(dfd);
        }
        return true;
    }

private:
    int fd_;
    std::string temp_, target_;
    bool failed_ = false;
    bool committed_ = false;
};

// Where a name leads: a host file, or a file inside a FAT volume.
struct Place {
    std::string host;                 // host path, when on the host
    std::shared_ptr<FatVolume> vol;   // else the volume ...
    std::string inner;                // ... and the path on it
};

// Resolves `path`; with `creating`, a last component that does not exist is
// taken as given (a new file).
bool locate(const std::string& path, bool creating, Place& out) {
    DosPath p;
    if (path.empty() || !split_dospath(path, p)) return false;
    if (p.drive) {
        MappedDrive* d = mapped_drive(p.drive);
        if (!d) return false;
        std::string root;
        if (d->host_root(root)) {
            // The directories the drive's scan has read find the library
            // files it meets without reading their directory once more;
            // what they do not hold (any more) is looked up afresh.
            DirCache* read = creating ? nullptr : d->scan_cache();
            struct stat st;
            if (read && resolve_host(root, p.parts, true, false, out.host, read) && lstat(out.host.c_str(), &st) == 0)
                return true;
            return resolve_host(root, p.parts, true, creating, out.host);
        }
        out.vol = d->volume();
        if (!out.vol) return false;
        for (const std::string& part : p.parts) out.inner += "\\" + part;
        return true;
    }
    return resolve_host(p.absolute ? "/" : "", p.parts, false, creating, out.host);
}

bool locate_host(const std::string& path, bool creating, std::string& out) {
    Place place;
    if (!locate(path, creating, place) || place.vol) return false;
    out = place.host;
    return true;
}

}  // namespace

std::unique_ptr<InFile> open_in(const std::string& path) {
    Place place;
    if (!locate(path, false, place)) return nullptr;
    if (place.vol) return place.vol->open_file(place.inner);
    // Non-blocking so that a fifo cannot stall us before we see it is one.
    int fd = open(place.host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::make_unique<HostInFile>(fd, static_cast<uint64_t>(st.st_size));
}

std::unique_ptr<InFile> memory_file(std::string bytes) { return std::make_unique<MemoryInFile>(std::move(bytes)); }

std::unique_ptr<OutFile> open_out(const std::string& path) {
    std::string target;
    if (!locate_host(path, true, target)) return nullptr;
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return nullptr;  // never replace a directory or a device
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = dir + "." + base + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    return std::make_unique<HostOutFile>(fd, temp, target);
}

bool file_exists(const std::string& path) {
    Place place;
    if (!locate(path, false, place)) return false;
    if (place.vol) return place.vol->open_file(place.inner) != nullptr;
    struct stat st;
    return stat(place.host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool rename_file(const std::string& from, const std::string& to) {
    std::string a, b;
    if (!locate_host(from, false, a) || !locate_host(to, true, b)) return false;
    return rename(a.c_str(), b.c_str()) == 0;
}

bool remove_file(const std::string& path) {
    std::string target;
    if (!locate_host(path, false, target)) return false;
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(target.c_str()) == 0;
}

}  // namespace host
