// Files by DOS-style name over the drive map: host files (drive letters
// mapped to directories, and plain host paths) and files inside volumes
// (FAT, CD-ROM).
#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "host/dospath.h"
#include "host/drivemap.h"
#include "host/volume.h"
#include "host/hostdir.h"

namespace host {

namespace {

// The tests that kill a save at every point slow it down or stop it at a
// chosen step: with DKM_TEST_SAVE_PAUSE set, each step of it waits that
// many microseconds; with DKM_TEST_SAVE_KILL=N, the process kills itself
// at its Nth step.
long test_setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::strtol(value, nullptr, 10) : 0L;
}

void step() {
    static const long pause = test_setting("DKM_TEST_SAVE_PAUSE");
    static const long kill_at = test_setting("DKM_TEST_SAVE_KILL");
    static long steps = 0;
    if (kill_at > 0 && ++steps == kill_at) raise(SIGKILL);
    if (pause <= 0) return;
    struct timespec wait {pause / 1000000, pause % 1000000 * 1000};
    nanosleep(&wait, nullptr);
}

// Temporary files live beside the file they stand in for, named after it:
// ".NAME." and six letters or digits. The leading dot keeps them out of
// every listing and scan.
constexpr size_t kTempTail = 6;
constexpr char kTempLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string dir_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string base_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string temp_name(const std::string& target) {
    static std::mt19937_64 random{std::random_device{}()};
    std::string name = dir_of(target) + "." + base_of(target) + ".";
    for (size_t i = 0; i < kTempTail; ++i) name += kTempLetters[random() % (sizeof kTempLetters - 1)];
    return name;
}

bool is_temp_of(const std::string& entry, const std::string& base) {
    std::string head = "." + base + ".";
    if (entry.size() != head.size() + kTempTail || entry.compare(0, head.size(), head) != 0) return false;
    for (size_t i = head.size(); i < entry.size(); ++i)
        if (std::strchr(kTempLetters, entry[i]) == nullptr) return false;
    return true;
}

// Removes the temporary files of `target` that a killed save left behind,
// so they never pile up.
void remove_leftovers(const std::string& target) {
    std::string dir = dir_of(target), base = base_of(target);
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return;
    std::vector<std::string> stale;
    while (dirent* e = readdir(d))
        if (is_temp_of(e->d_name, base)) stale.push_back(dir + e->d_name);
    closedir(d);
    for (const std::string& path : stale) {
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
    }
}

// Creates a new temporary file for `target`; its descriptor, or -1.
int create_temp(const std::string& target, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temp_name(target);
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

// Flushes the directory that holds `path`: a rename is only safe on disk
// once its directory is.
void sync_dir_of(const std::string& path) {
    std::string dir = dir_of(path);
    int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
}

// A second name for the file `from` under a temporary name for `target`.
bool link_temp(const std::string& from, const std::string& target, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temp_name(target);
        if (link(from.c_str(), name.c_str()) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// The bytes of `from`, flushed, in a new temporary file for `target`.
bool copy_temp(const std::string& from, const std::string& target, std::string& name) {
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st;
    int out = fstat(in, &st) == 0 && S_ISREG(st.st_mode) ? create_temp(target, st.st_mode & 07777, name) : -1;
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = write_all(out, buffer, static_cast<size_t>(got));
        step();
    }
    close(in);
    if (out < 0) return false;
    ok = ok && fsync(out) == 0;
    ok = close(out) == 0 && ok;
    if (!ok) unlink(name.c_str());
    return ok;
}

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
        closefile();
        if (!committed_) unlink(temp_.c_str());
    }
    bool write(const void* data, size_t n) override {
        // A full disk or an I/O error: nothing more goes in.
        if (!failed_ && (fd_ < 0 || !write_all(fd_, static_cast<const char*>(data), n))) failed_ = true;
        step();
        return !failed_;
    }
    FILE* stream() override {
        if (stream_ == nullptr && fd_ >= 0) stream_ = fdopen(fd_, "w");
        return stream_;
    }
    bool complete() override {
        if (fd_ < 0) return !failed_;
        if (stream_ != nullptr && (std::fflush(stream_) != 0 || std::ferror(stream_))) failed_ = true;
        bool ok = !failed_ && fsync(fd_) == 0;
        step();
        ok = closefile() && ok;
        if (!ok) failed_ = true;
        return ok;
    }
    bool take_name() override {
        if (failed_ || committed_ || fd_ >= 0) return false;
        if (rename(temp_.c_str(), target_.c_str()) != 0) {
            failed_ = true;
            return false;
        }
        committed_ = true;
        return true;
    }
    bool commit() override {
        if (!complete() || !take_name()) return false;
        step();
        sync_dir_of(target_);
        return true;
    }
    const std::string& target() const { return target_; }

private:
    bool closefile() {
        bool ok = true;
        if (stream_ != nullptr) ok = std::fclose(stream_) == 0;
        else if (fd_ >= 0) ok = close(fd_) == 0;
        stream_ = nullptr;
        fd_ = -1;
        return ok;
    }
    int fd_;
    FILE* stream_ = nullptr;
    std::string temp_, target_;
    bool failed_ = false;
    bool committed_ = false;
};

// Where a name leads: a host file, or a file inside a volume.
struct Place {
    std::string host;                 // host path, when on the host
    std::shared_ptr<Volume> vol;      // else the volume ...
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
            bool found = read && resolve_host(root, p.parts, true, false, out.host, read) && lstat(out.host.c_str(), &st) == 0;
            if (!found && !resolve_host(root, p.parts, true, creating, out.host)) return false;
            // A link that leads out of the drive is no file of it.
            return lstat(out.host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || leads_inside(root, out.host);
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

// The path a chain of symbolic links at `path` ends at (`path` itself when
// it is no link); false for a chain that runs in a circle.
bool follow_links(std::string path, std::string& out) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = path;
            return true;
        }
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return false;
        std::string next(target.data(), static_cast<size_t>(n));
        path = next[0] == '/' ? next : dir_of(path) + next;
    }
    return false;
}

// Where output for `path` goes: the host file, or the file a link there
// leads to. Inside a drive a link must not lead out of it.
bool output_target(const std::string& path, std::string& out) {
    std::string named;
    if (!locate_host(path, true, named) || !follow_links(named, out)) return false;
    if (out == named) return true;
    DosPath p;
    std::string root;
    if (!split_dospath(path, p) || !p.drive) return true;
    MappedDrive* d = mapped_drive(p.drive);
    return d != nullptr && d->host_root(root) && leads_inside(root, out);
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
    if (!output_target(path, target)) return nullptr;
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) return nullptr;  // never replace a directory or a device
    remove_leftovers(target);
    std::string temp;
    int fd = create_temp(target, 0600, temp);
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
    step();
    return std::make_unique<HostOutFile>(fd, temp, target);
}

BackupResult backup_file(const std::string& path, const std::string& bak) {
    std::string named, from, to;
    if (!locate_host(path, false, named) || !follow_links(named, from) || !locate_host(bak, true, to))
        return BackupResult::nocopy;
    remove_leftovers(to);
    std::string temp;
    if (!link_temp(from, to, temp) && !copy_temp(from, to, temp)) return BackupResult::nocopy;
    step();
    bool replaced = rename(temp.c_str(), to.c_str()) == 0;
    // When the backup already was the same file (a save killed before it
    // replaced the name), the rename leaves both names: the temporary one
    // goes.
    unlink(temp.c_str());
    if (!replaced) return BackupResult::noreplace;
    step();
    return BackupResult::made;
}

bool commit_together(OutFile& first, OutFile& second) {
    if (!first.complete() || !second.complete()) return false;
    step();
    // Nothing but the two renames between the two names changing.
    bool moved = first.take_name() && second.take_name();
    step();
    for (OutFile* f : {&first, &second})
        if (auto* host_file = dynamic_cast<HostOutFile*>(f)) sync_dir_of(host_file->target());
    return moved;
}

std::string link_target(const std::string& path) {
    std::string named, target;
    if (!locate_host(path, true, named) || !follow_links(named, target) || target == named) return path;
    return output_target(path, target) ? target : path;
}

bool file_stamp(const std::string& path, FileStamp& out) {
    Place place;
    struct stat st;
    if (!locate(path, false, place) || place.vol || stat(place.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    out.size = static_cast<uint64_t>(st.st_size);
    out.seconds = st.st_mtim.tv_sec;
    out.nanoseconds = st.st_mtim.tv_nsec;
    return true;
}

bool file_exists(const std::string& path) {
    Place place;
    if (!locate(path, false, place)) return false;
    if (place.vol) return place.vol->open_file(place.inner) != nullptr;
    struct stat st;
    return stat(place.host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool same_file(const std::string& a, const std::string& b) {
    Place pa, pb;
    if (!locate(a, true, pa) || !locate(b, true, pb)) return false;
    if (pa.vol || pb.vol) return pa.vol == pb.vol && same_name_nocase(pa.inner, pb.inner);
    struct stat sa, sb;
    bool ina = stat(pa.host.c_str(), &sa) == 0, inb = stat(pb.host.c_str(), &sb) == 0;
    if (ina || inb) return ina && inb && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    std::string dira = dir_of(pa.host), dirb = dir_of(pb.host);
    if (stat(dira.empty() ? "." : dira.c_str(), &sa) != 0 || stat(dirb.empty() ? "." : dirb.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && base_of(pa.host) == base_of(pb.host);
}

bool rename_file(const std::string& from, const std::string& to) {
    std::string a, b;
    if (!locate_host(from, false, a) || !locate_host(to, true, b)) return false;
    return rename(a.c_str(), b.c_str()) == 0;
}

std::unique_ptr<Drive> host_directory(const std::string& path) {
    std::string dir;
    struct stat st;
    if (!locate_host(path.empty() ? "." : path, false, dir) || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    return std::make_unique<HostDirDrive>(dir);
}

bool remove_file(const std::string& path) {
    std::string target;
    if (!locate_host(path, false, target)) return false;
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return unlink(target.c_str()) == 0;
}

}  // namespace host
