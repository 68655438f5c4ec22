#include "host/hostdir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "host/cp437.h"
#include "host/dircache.h"
#include "host/dospath.h"
#include "host/shortkeys.h"

namespace host {

namespace {

// What DOS refuses in a name: control bytes, the blank and the characters
// that mean something in a path or a pattern. A table: every character of
// every name of a tree is looked up.
constexpr std::array<bool, 256> refused_table() {
    std::array<bool, 256> refused{};
    for (int c = 0; c < 0x20; ++c) refused[c] = true;
    refused[0x7F] = true;
    for (unsigned char c : std::string_view(" \"*+,/:;<=>?[\\]|")) refused[c] = true;
    return refused;
}
constexpr std::array<bool, 256> REFUSED = refused_table();

// What each code page 437 byte of a host name is in a DOS name: "_" for
// what DOS refuses, else the byte upper-cased as DOS does it. A table:
// every character of every name of a tree goes through it.
const std::array<char, 256>& dos_chars() {
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int c = 0; c < 256; ++c) {
            const auto byte = static_cast<uint8_t>(c);
            t[byte] = REFUSED[byte] ? '_' : static_cast<char>(cp437_upper(byte));
        }
        return t;
    }();
    return table;
}

// A host name part as DOS shows it: code page 437, upper case as DOS makes
// it, "_" for what a name may not hold. `whole` says whether every
// character had a glyph in the code page.
std::string dos_text(const std::string& host_part, bool* whole = nullptr) {
    std::string out = host_to_cp437(host_part, whole);
    const std::array<char, 256>& dos = dos_chars();
    for (char& c : out) c = dos[static_cast<uint8_t>(c)];
    return out;
}

struct ShortForm {
    std::string base, ext;
    bool fits;  // the name is already a DOS name
};

ShortForm short_form(const std::string& host_name) {
    bool whole = true;
    std::string text = dos_text(host_name, &whole);
    size_t dot = text.rfind('.');
    ShortForm f;
    if (dot == std::string::npos) {
        f.base = text;
    } else {
        f.ext = text.substr(dot + 1);
        for (size_t i = 0; i < dot; ++i)
            if (text[i] != '.') f.base.push_back(text[i]);
    }
    bool one_dot = dot == std::string::npos || text.find('.') == dot;
    // A name with a character the code page lacks is no DOS name: it gets
    // a numbered one, so that two such names never come out the same.
    f.fits = whole && one_dot && !f.base.empty() && f.base.size() <= 8 && f.ext.size() <= 3 &&
             (dot == std::string::npos || !f.ext.empty());
    if (f.ext.size() > 3) f.ext.resize(3);
    return f;
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Finds `want` in host directory `dir` (see resolve_host). Without a
// cache an exact name is tried first, which reads no directory.
bool find_host_name(const std::string& dir, const std::string& want, DirCache* cache, std::string& out) {
    if (cache) {
        const HostListing* listing = cache->get(dir);
        return listing && listing->find(want, out);
    }
    struct stat st;
    if (lstat(join(dir, want).c_str(), &st) == 0) {
        out = want;
        return true;
    }
    std::unique_ptr<HostListing> listing = read_listing(dir);
    return listing && listing->find(want, out);
}

DirEntry entry_from(const DosClock& clock, const std::string& name, const struct stat& st, uint8_t attr) {
    DirEntry e;
    e.name = name;
    e.attr = attr;
    clock.stamp(st.st_mtime, e.date, e.time);
    if (attr == ATTR_ARCHIVE || attr == (ATTR_ARCHIVE | ATTR_READONLY))
        e.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    return e;
}

bool read_only_for_us(int dirfd, const char* name, const struct stat& st, bool root) {
    if (root) return (st.st_mode & 0222) == 0;  // root may write anything with a write bit
    return faccessat(dirfd, name, W_OK, AT_EACCESS) != 0;
}

}  // namespace

std::string host_to_cp437(const std::string& host_name, bool* whole) {
    if (whole) *whole = true;
    // Printable ASCII, nearly every name, is the same in both.
    if (printable_run(host_name.data(), host_name.size()) == host_name.size()) return host_name;
    std::string out;
    for (size_t i = 0; i < host_name.size();) {
        int byte = cp437_from_unicode(next_code_point(host_name, i));
        if (byte < 0 && whole) *whole = false;
        out.push_back(byte < 0 ? '_' : static_cast<char>(byte));
    }
    return out;
}

std::vector<std::string> dos_names(const std::vector<std::string>& host_names) {
    std::vector<std::string> out(host_names.size());
    std::vector<ShortForm> forms(host_names.size());
    // Every name given out is at most 12 bytes ("BASENAME.EXT") and is put
    // together in a buffer of its own. A name that starts with "." is never
    // among them: no other name does.
    ShortKeys used(host_names.size());
    char name[16];
    auto with_ext = [&name](size_t length, const std::string& ext) {
        if (ext.empty()) return length;
        name[length] = '.';
        std::memcpy(name + length + 1, ext.data(), ext.size());
        return length + 1 + ext.size();
    };
    // Names that are DOS names already keep them; the first in name order
    // wins when two differ only in case.
    for (size_t i = 0; i < host_names.size(); ++i) {
        const std::string& h = host_names[i];
        if (h == "." || h == "..") {
            out[i] = h;
            continue;
        }
        if (h[0] == '.') {
            out[i] = "." + dos_text(h.substr(1));
            continue;
        }
        forms[i] = short_form(h);
        const ShortForm& f = forms[i];
        if (!f.fits) continue;
        std::memcpy(name, f.base.data(), f.base.size());
        const std::string_view given(name, with_ext(f.base.size(), f.ext));
        if (used.insert(given)) out[i] = given;
    }
    // The numbered names are tried in the order 1, 2, 3, ... and a name
    // once taken stays taken. A number's name keeps as much of the base as
    // its tail leaves room for (six characters before "~1", five before
    // "~10"), and every base that keeps the same characters tries the same
    // names: the next number to try is kept for what the name keeps, so no
    // number is tried twice and a directory of n such names costs n tries.
    // Made when the first name needs a number: most directories hold
    // none.
    std::optional<ShortKeys> next_number;
    for (size_t i = 0; i < host_names.size(); ++i) {
        if (!out[i].empty()) continue;
        const ShortForm& f = forms[i];
        for (unsigned digits = 1, low = 1; out[i].empty() && digits <= 7; ++digits, low *= 10) {
            const size_t kept = std::min<size_t>(f.base.size(), 7 - digits);
            // The counter's key: what the name keeps, the extension and the
            // width of the number.
            std::memcpy(name, f.base.data(), kept);
            size_t keylength = with_ext(kept, f.ext);
            if (f.ext.empty()) name[keylength++] = '.';
            name[keylength++] = static_cast<char>('0' + digits);
            bool added = false;
            if (!next_number) next_number.emplace(host_names.size());
            unsigned& n = next_number->at(std::string_view(name, keylength), low, added);
            for (; n < low * 10; ++n) {
                name[kept] = '~';
                const size_t numbered = static_cast<size_t>(std::to_chars(name + kept + 1, name + sizeof name, n).ptr - name);
                const std::string_view candidate(name, with_ext(numbered, f.ext));
                if (used.insert(candidate)) {
                    out[i] = candidate;
                    ++n;
                    break;
                }
            }
        }
    }
    return out;
}

bool leads_inside(const std::string& root, const std::string& path) {
    char* real_root = realpath(root.c_str(), nullptr);
    char* real_path = realpath(path.c_str(), nullptr);
    bool inside = false;
    if (real_root && real_path) {
        std::string r = real_root, p = real_path;
        if (r.back() != '/') r += '/';
        inside = p + "/" == r || p.compare(0, r.size(), r) == 0;
    }
    std::free(real_root);
    std::free(real_path);
    return inside;
}

bool resolve_host(const std::string& base, const std::vector<std::string>& parts, bool confined,
                  bool creating, std::string& out, DirCache* cache) {
    std::string current = base;
    for (size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        std::string name;
        if (!find_host_name(current, parts[i], cache, name)) {
            if (!(last && creating)) return false;
            name = parts[i];
        }
        current = join(current, name);
        // A directory this scan has listed is known to be one.
        if (!last && !(cache && cache->listed(current))) {
            struct stat st;
            int rc = confined ? lstat(current.c_str(), &st) : stat(current.c_str(), &st);
            if (rc != 0 || !S_ISDIR(st.st_mode)) return false;
        }
    }
    out = current.empty() ? "." : current;
    return true;
}

DriveState HostDirDrive::probe(FreeSpace& space) {
    cache_.clear();  // every scan begins with the drive check
    auto notready = [this](const char* why) {
        why_ = why;
        return DriveState::not_ready;
    };
    struct stat st;
    if (stat(root_.c_str(), &st) != 0) return notready(std::strerror(errno));
    if (!S_ISDIR(st.st_mode)) return notready("not a directory");
    DIR* d = opendir(root_.c_str());
    if (!d) return notready(std::strerror(errno));
    closedir(d);
    struct statvfs vfs;
    if (statvfs(root_.c_str(), &vfs) != 0) return notready(std::strerror(errno));
    why_.clear();
    space = space_figures(static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize,
                          static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize);
    return DriveState::ready;
}

bool HostDirDrive::list(const std::string& dir, std::vector<DirEntry>& out) {
    out.clear();
    std::vector<std::string> parts;
    if (!split_below_root(dir, parts)) return false;
    std::string below;   // the DOS path below the root, as the cache keys it
    for (const std::string& part : parts) (below += below.empty() ? "" : "\\") += part;
    std::string path;
    if (const std::string* known = cache_.subdir(below)) path = *known;
    else if (!resolve_host(root_, parts, true, false, path, &cache_)) return false;
    // The root may be reached through a link; nothing below it may.
    int dfd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (parts.empty() ? 0 : O_NOFOLLOW));
    if (dfd < 0) return false;
    struct stat st;
    DIR* d = fstat(dfd, &st) == 0 ? fdopendir(dfd) : nullptr;
    if (!d) {
        close(dfd);
        return false;
    }
    std::unique_ptr<HostListing> listing = read_listing(d);
    const DosClock clock;
    if (!parts.empty()) {
        // A subdirectory answers with "." and ".." first, as on a FAT disk;
        // the parent was listed just before, as a walk goes.
        out.push_back(entry_from(clock, ".", st, ATTR_DIRECTORY));
        size_t cut = path.rfind('/');
        const struct stat* known = cut == std::string::npos ? nullptr : cache_.listed(path.substr(0, cut));
        if (!known && cut != std::string::npos) known = cache_.listed(path.substr(0, cut + 1));
        struct stat parent;
        if (known) out.push_back(entry_from(clock, "..", *known, ATTR_DIRECTORY));
        else if (fstatat(dfd, "..", &parent, 0) == 0) out.push_back(entry_from(clock, "..", parent, ATTR_DIRECTORY));
    }
    static const bool root = geteuid() == 0;
    const std::vector<std::string>& names = listing->names();
    out.reserve(out.size() + names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const char* n = names[i].c_str();
        struct stat es;
        if (fstatat(dfd, n, &es, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        uint8_t attr = ATTR_SYSTEM;  // devices, sockets, fifos, links to directories
        if (S_ISLNK(es.st_mode)) {
            struct stat target;
            if (fstatat(dfd, n, &target, 0) == 0 && S_ISREG(target.st_mode) && leads_inside(root_, join(path, names[i]))) {
                es = target;  // a link to a regular file is that file
                attr = ATTR_ARCHIVE;
            }
        } else if (S_ISDIR(es.st_mode)) {
            attr = ATTR_DIRECTORY;
        } else if (S_ISREG(es.st_mode)) {
            attr = ATTR_ARCHIVE;
        }
        if (attr == ATTR_ARCHIVE && read_only_for_us(dfd, n, es, root)) attr |= ATTR_READONLY;
        out.push_back(entry_from(clock, listing->dos()[i], es, attr));
        if (attr == ATTR_DIRECTORY) {
            out.back().place = es.st_ino;
            cache_.put_subdir(below.empty() ? listing->dos()[i] : below + "\\" + listing->dos()[i], join(path, names[i]));
        }
    }
    closedir(d);
    // The walk goes on into this directory's subdirectories: their paths
    // are found in it without reading it again.
    cache_.put(path, std::move(listing), st);
    return true;
}

}  // namespace host
