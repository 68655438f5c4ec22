// The directory scan: FILEDIRX (one directory search that records, lists,
// collects subdirectory names or reads the label), dkmifl (the depth-first
// walk over a whole tree) and splitname. Drives are reached only through
// host/drives.h; library files go to the reader the type table names.
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "disks/disks.h"
#include "host/drives.h"
#include "library/library.h"

uint16_t curdir = 0;

void splitname(const char* text, char* base, char* ext) {
    size_t i = 0, n = 0;
    bool star = false;
    while (text[i] != '\0' && text[i] != '.' && n < 8) {
        if (text[i] == '*') star = true;
        base[n++] = text[i++];
    }
    base[n] = '\0';
    // An over-long base loses its tail up to the dot.
    while (text[i] != '\0' && text[i] != '.') ++i;
    size_t e = 0;
    if (text[i] == '.') {
        ++i;
        while (text[i] != '\0' && e < 3) ext[e++] = text[i++];
    } else if (star) {
        ext[e++] = '*';
    }
    ext[e] = '\0';
}

namespace {

// Name cleaning for names and labels from a disk: cut at the first line
// feed, then at the first carriage return; byte 255 becomes a blank. A NUL
// ends the name as it would in DOS's own buffers (and must not split the
// subdirectory name list).
std::string cleanname(const std::string& raw) {
    std::string name = raw.substr(0, raw.find('\0'));
    name = name.substr(0, name.find('\n'));
    name = name.substr(0, name.find('\r'));
    for (char& c : name)
        if (static_cast<uint8_t>(c) == 0xFF) c = ' ';
    return name;
}

// A search spec taken apart: the drive, the directory below its root ("\"
// or "\GAMES\CHESS") and the pattern of the last component.
struct SearchSpec {
    char letter = 0;
    std::string dir;
    std::string pattern;
};

bool isslash(char c) { return c == '\\' || c == '/'; }

SearchSpec parsespec(const char* spec) {
    SearchSpec s;
    std::string rest = spec;
    if (rest.size() >= 2 && rest[1] == ':') {
        s.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
        rest.erase(0, 2);
    }
    size_t cut = rest.find_last_of("\\/");
    if (cut == std::string::npos) {
        s.dir = "\\";
        s.pattern = rest;
        return s;
    }
    s.pattern = rest.substr(cut + 1);
    std::string dir = rest.substr(0, cut);
    s.dir = "\\";
    for (char c : dir) {
        if (isslash(c)) {
            if (s.dir.back() != '\\') s.dir += '\\';
        } else {
            s.dir += c;
        }
    }
    if (s.dir.size() > 1 && s.dir.back() == '\\') s.dir.pop_back();
    return s;
}

// The 11-character blank-padded form in which DOS compares names against a
// pattern: a "*" fills the rest of its field with "?".
std::string fcbform(const std::string& text) {
    std::string out(11, ' ');
    size_t dot = text.find('.');
    std::string base = text.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : text.substr(dot + 1);
    auto fill = [&](const std::string& part, size_t at, size_t width) {
        for (size_t i = 0; i < part.size() && i < width; ++i) {
            if (part[i] == '*') {
                for (size_t j = i; j < width; ++j) out[at + j] = '?';
                return;
            }
            out[at + i] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[i])));
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return out;
}

bool dosmatch(const std::string& pattern, const std::string& name) {
    std::string p = fcbform(pattern), n = fcbform(name);
    for (size_t i = 0; i < 11; ++i)
        if (p[i] != '?' && p[i] != n[i]) return false;
    return true;
}

void listline(const char* text) {
    pagerline();
    putname(text);
    scrnewline(1);
}

char* outofmemory() {
    putmsg("Out of memory in FILEDIRX", 0);
    return nullptr;
}

char* labelmode(const char* spec, int show) {
    host::Drive* drive = host::drive(spec[0]);
    std::string raw;
    if (drive == nullptr || !drive->label(raw)) {
        if (show) scrline("Volume is not labeled", 1);
        return nullptr;
    }
    raw.resize(DISKNAME_LEN, ' ');
    if (show) {
        scrputs("Volume label is ", 1);
        putname(raw.c_str());
        scrnewline(1);
        return nullptr;
    }
    auto* label = static_cast<char*>(zalloc(DISKNAME_LEN + 1));
    if (label == nullptr) return outofmemory();
    padname(cleanname(raw).c_str(), label);
    return label;
}

// Once this scan has reported a full table, nothing more fits in it: the
// walk ends there instead of reporting the limit again for every directory
// still to come.
bool tablefull() {
    return scancut && (cat.nf + 1 >= filelimit() || cat.ns + 1 >= subdirlimit());
}

// Writes the entry for one file found; false when the search must end (a
// limit or low memory).
bool recordfile(const host::DirEntry& entry, const std::string& name, const char* spec) {
    if (tablefull()) return false;
    uint16_t limit = filelimit();
    if (cat.nf >= limit) {
        limitmsg(cfg.maxfiles, "files");
        return false;
    }
    filerec& f = cat.files[cat.nf];
    splitname(name.c_str(), f.name, f.ext);
    f.date = entry.date;
    f.time = entry.time;
    f.size = entry.size;
    f.disk = cat.nv;
    f.dir = curdir;
    f.comment = nullptr;
    f.category = nullptr;
    if (++cat.nf >= limit) {
        limitmsg(cfg.maxfiles, "files");
        --cat.nf;
        return false;
    }
    if (memleft() < 4096) {
        lowmemmsg();
        return false;
    }
    int row = libfind(f.ext);
    if (row >= 0 && cfg.libextract[row]) libtypes[row].reader(spec, entry.name.c_str());
    return true;
}

}  // namespace

bool putmarker(uint16_t dir) {
    uint16_t limit = filelimit();
    if (cat.nf >= limit) {
        limitmsg(cfg.maxfiles, "files");
        return false;
    }
    filerec& m = cat.files[cat.nf];
    m.name[0] = '\0';
    std::strcpy(m.ext, "ID");
    m.date = m.time = 0;
    m.size = 0;
    m.disk = cat.nv;
    m.dir = dir;
    m.comment = m.category = nullptr;
    if (++cat.nf >= limit) {
        limitmsg(cfg.maxfiles, "files");
        --cat.nf;
        return false;
    }
    return true;
}

namespace {

// The entries of the directory a search spec names, as its drive lists
// them; none when there is no such drive or directory.
std::vector<host::DirEntry> listdir(const SearchSpec& where) {
    host::Drive* drive = where.letter ? host::drive(where.letter) : nullptr;
    std::vector<host::DirEntry> entries;
    if (drive == nullptr || !drive->list(where.dir, entries)) entries.clear();
    return entries;
}

// FILEDIRX in file or subdirectory mode over the entries already listed.
char* search(const char* spec, const SearchSpec& where, const std::vector<host::DirEntry>& entries, int attribute,
             int show) {
    bool subdirs = attribute == FD_SUBDIRS;
    auto* found = static_cast<char*>(zalloc(2));
    if (found == nullptr) return outofmemory();
    if (!subdirs && show && !brkflag) listline(spec);

    std::string names;   // subdirectory mode: each name and its NUL
    const uint8_t wanted = static_cast<uint8_t>(attribute) | 0x21;
    for (const host::DirEntry& entry : entries) {
        if (brkflag) break;
        if (entry.name.empty() || entry.name[0] == '.') continue;
        if ((entry.attr | 0x21) != wanted) continue;
        if (!dosmatch(where.pattern, entry.name)) continue;
        // Nothing is left of a name that begins with a line end: such an
        // entry cannot be named, and an empty name would end the name list.
        std::string name = cleanname(entry.name);
        if (name.empty()) continue;
        if (subdirs) {
            names += name;
            names += '\0';
            continue;
        }
        found[0] = 'F';
        if (show) {
            pagerline();
            scrspaces(2, 1);
            putname(entry.name.c_str());
            scrnewline(1);
            keywaiting();
            continue;
        }
        if (!recordfile(entry, name, spec)) break;
    }
    if (!subdirs) return found;
    dkmfree(found);
    auto* list = static_cast<char*>(zalloc(names.size() + 1));
    if (list == nullptr) return outofmemory();
    std::memcpy(list, names.data(), names.size());
    return list;
}

}  // namespace

char* FILEDIRX(const char* spec, int attribute, int show) {
    if (attribute == FD_LABEL) return labelmode(spec, show);
    SearchSpec where = parsespec(spec);
    return search(spec, where, listdir(where), attribute, show);
}

namespace {

// Work strings hold a DOS path; a subdirectory whose path would not fit is
// not entered, which also ends a directory that leads back into itself.
constexpr size_t WORKSTRING = 255;

void walkerror() { putmsg("Out of memory in routine dkmifl", 0); }

// Enters one subdirectory found in `path`; false when this directory's
// remaining subdirectories must be left (a limit or no memory).
bool entersubdir(const std::string& path, const char* name, int show) {
    if (!show && tablefull()) return false;
    std::string sub = path + name;
    if (sub.size() + 1 + 3 >= WORKSTRING) {
        pagerline();
        putname(sub.c_str());
        scrline(" - path too long, not entered", 1);
        return true;
    }
    if (!show) {
        uint16_t limit = subdirlimit();
        if (cat.ns >= limit) {
            limitmsg(cfg.maxsubdirs, "subdirectories");
            return false;
        }
        char* dirpath = strsave(sub.c_str() + 2);
        if (dirpath == nullptr) {
            walkerror();
            return false;
        }
        cat.dirpath[cat.ns] = dirpath;
        cat.dirdisk[cat.ns] = cat.nv;
        curdir = cat.ns;
        if (++cat.ns >= limit) {
            limitmsg(cfg.maxsubdirs, "subdirectories");
            --cat.ns;
            freestr(&cat.dirpath[cat.ns]);
            return false;
        }
        if (!putmarker(curdir)) return false;
    }
    sub += '\\';
    if (!(show && brkflag)) dkmifl(sub.c_str(), show);
    return true;
}

}  // namespace

void dkmifl(const char* path, int show) {
    std::string where = path;
    std::string spec = where + "*.*";
    // One listing serves both searches of the directory; it is let go
    // before the walk goes deeper.
    SearchSpec at = parsespec(spec.c_str());
    std::vector<host::DirEntry> entries = listdir(at);
    char* found = search(spec.c_str(), at, entries, FD_FILES, show);
    if (found == nullptr) {
        walkerror();
        return;
    }
    if (found[0] != 'F') {
        pagerline();
        scrputs("No files found in ", 1);
        putname(spec.c_str());
        scrnewline(1);
    }
    dkmfree(found);
    std::unique_ptr<char, void (*)(void*)> names(search(spec.c_str(), at, entries, FD_SUBDIRS, show), dkmfree);
    std::vector<host::DirEntry>().swap(entries);
    if (names == nullptr) {
        walkerror();
        return;
    }
    for (const char* name = names.get(); *name != '\0'; name += std::strlen(name) + 1)
        if (!entersubdir(where, name, show)) break;
}
