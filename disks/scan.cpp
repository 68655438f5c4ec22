// The directory scan: FILEDIRX (one directory search that hands its files
// to a sink or collects subdirectory names), the label lookup, dkmifl (the
// depth-first walk over a whole tree), and the two sinks: the catalogue
// (adding a disk) and the screen (listing one). Drives are reached only
// through host/drives.h; library files go to the reader the type table
// names.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/limits.h"
#include "core/names.h"
#include "disks/disks.h"
#include "host/ascii.h"
#include "host/drives.h"
#include "library/library.h"

namespace {

// Name cleaning for names and labels from a disk: cut at the first line
// feed, carriage return or NUL (a NUL ends the name as it would in DOS's
// own buffers, and must not split the subdirectory name list); byte 255
// becomes a blank.
std::string cleanname(const std::string& raw) {
    std::string name = raw.substr(0, raw.find_first_of(std::string_view("\0\n\r", 3)));
    std::replace(name.begin(), name.end(), '\xFF', ' ');
    return name;
}

// A search spec taken apart: the drive, the directory below its root ("\"
// or "\GAMES\CHESS") and the pattern of the last component. A spec without
// a drive letter searches a directory of this machine instead (`hostdir`,
// as typed), which is the root of a directory drive made for the search.
struct SearchSpec {
    char letter = 0;
    std::string dir;
    std::string pattern;
    std::string hostdir;
};

bool isslash(char c) { return c == '\\' || c == '/'; }

SearchSpec parsespec(const char* spec) {
    SearchSpec s;
    std::string rest = spec;
    if (rest.size() >= 2 && rest[1] == ':') {
        s.letter = host::upper(rest[0]);
        rest.erase(0, 2);
    }
    size_t cut = rest.find_last_of("\\/");
    if (cut == std::string::npos) {
        s.dir = "\\";
        s.pattern = rest;
        return s;
    }
    s.pattern = rest.substr(cut + 1);
    if (s.letter == 0) {
        s.dir = "\\";
        s.hostdir = rest.substr(0, cut + 1);
        return s;
    }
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
            out[at + i] = host::upper(part[i]);
        }
    };
    fill(base, 0, 8);
    fill(ext, 8, 3);
    return out;
}

// A name against a pattern in FCB form (fcbform of it, made once for a
// whole directory); "*.*" is all '?' and matches every name at once.
bool dosmatch(const std::string& fcbpattern, const std::string& name) {
    if (fcbpattern.find_first_not_of('?') == std::string::npos) return true;
    std::string n = fcbform(name);
    for (size_t i = 0; i < 11; ++i)
        if (fcbpattern[i] != '?' && fcbpattern[i] != n[i]) return false;
    return true;
}

void listline(const char* text) {
    pagerline();
    scrname(text, To::screen);
    scrnewline(To::screen);
}

// File mode's first byte of the result when the directory could not be
// read at all (no permission, gone meanwhile): the line saying so is shown,
// and nothing below the directory can be reached.
constexpr char UNREADABLE = 'U';

// Says that the directory of `spec` could not be read, below the line that
// heads its listing when listing.
void unreadable(const char* spec, const EntrySink& sink) {
    if (sink.shows() && !brkflag) listline(spec);
    std::string dir = spec;
    dir.resize(dir.find_last_of("\\/") + 1);
    pagerline();
    scrputs("Unable to read directory ", To::screen);
    scrname(dir.c_str(), To::screen);
    scrnewline(To::screen);
}

char* outofmemory() {
    putmsg("Out of memory in FILEDIRX", 0);
    return nullptr;
}

// The label of the disk in the drive of `spec`, as stored; false when it
// has none.
bool rawlabel(const char* spec, std::string& raw) {
    host::Drive* drive = host::drive(spec[0]);
    if (drive == nullptr || !drive->label(raw)) return false;
    raw.resize(DISKNAME_LEN, ' ');
    return true;
}

}  // namespace

char* disklabel(const char* spec) {
    std::string raw;
    if (!rawlabel(spec, raw)) return nullptr;
    auto* label = static_cast<char*>(zalloc(DISKNAME_LEN + 1));
    if (label == nullptr) return outofmemory();
    padname(cleanname(raw).c_str(), label);
    return label;
}

void showlabel(const char* spec) {
    std::string raw;
    if (!rawlabel(spec, raw)) {
        scrline("Volume is not labeled", To::screen);
        return;
    }
    scrputs("Volume label is ", To::screen);
    scrname(raw.c_str(), To::screen);
    scrnewline(To::screen);
}

ScanEnd ScreenListing::file(const host::DirEntry& entry, const std::string&, const char*) {
    pagerline();
    scrspaces(2, To::screen);
    scrname(entry.name.c_str(), To::screen);
    scrnewline(To::screen);
    keywaiting();
    return ScanEnd::complete;
}

ScanEnd CatalogueEntries::file(const host::DirEntry& entry, const std::string& name, const char* spec) {
    FoundEntry found;
    splitname(name.c_str(), found.name, found.ext);
    found.date = entry.date;
    found.time = entry.time;
    found.size = entry.size;
    uint16_t index = 0;
    ScanEnd added = disk_.addfile(found, index);
    if (added != ScanEnd::complete) return added;
    if (index % 256 == 0) tell();
    int row = libfind(found.ext);
    if (row < 0 || !cfg.libextract[row]) return ScanEnd::complete;
    std::string path = spec;
    path.resize(path.size() - 3);   // the "*.*" of the search
    CatalogueMembers members(disk_, index);
    if (libadd(row, path + entry.name, members) == ScanEnd::complete) return ScanEnd::complete;
    // A reader stops at the file limit (which leaves one entry free) or
    // for low memory.
    return cat.nf + 1 >= filelimit() ? ScanEnd::table_full : ScanEnd::cut_short;
}

ScanEnd CatalogueEntries::subdir(const char* path) {
    ScanEnd added = disk_.adddir(path);
    if (added == ScanEnd::cut_short) putmsg("Out of memory in routine dkmifl", 0);
    tell();
    return added;
}

void CatalogueEntries::tell() const {
    if (progress_) progress_(static_cast<unsigned>(cat.nf - disk_.firstfile()));
}

namespace {

// The entries of the directory a search spec names, as its drive lists
// them (a spec without a drive letter names a host directory); false when
// there is no such drive or the directory cannot be read.
bool listdir(const SearchSpec& where, std::vector<host::DirEntry>& entries) {
    std::unique_ptr<host::Drive> hostdir = where.letter ? nullptr : host::host_directory(where.hostdir);
    host::Drive* drive = where.letter ? host::drive(where.letter) : hostdir.get();
    entries.clear();
    if (drive != nullptr && drive->list(where.dir, entries)) return true;
    entries.clear();
    return false;
}

// FILEDIRX in file or subdirectory mode over the entries already listed;
// *end as FILEDIRX gives it. In subdirectory mode `places`, when given,
// receives where each subdirectory named lies on the disk.
char* search(const char* spec, const SearchSpec& where, const std::vector<host::DirEntry>& entries, FindMode mode,
             EntrySink& sink, ScanEnd* end, std::vector<uint64_t>* places = nullptr) {
    bool subdirs = mode == FindMode::subdirs;
    HeapText found(static_cast<char*>(zalloc(2)));
    if (!found) return outofmemory();
    if (!subdirs && sink.shows() && !brkflag) listline(spec);

    const std::string pattern = fcbform(where.pattern);
    std::string names;   // subdirectory mode: each name and its NUL
    const uint8_t wanted = static_cast<uint8_t>(mode) | 0x21;
    for (const host::DirEntry& entry : entries) {
        if (brkflag) break;
        if (entry.name.empty() || entry.name[0] == '.') continue;
        if ((entry.attr | 0x21) != wanted) continue;
        if (!dosmatch(pattern, entry.name)) continue;
        // Nothing is left of a name that begins with a line end: such an
        // entry cannot be named, and an empty name would end the name list.
        std::string name = cleanname(entry.name);
        if (name.empty()) continue;
        if (subdirs) {
            names += name;
            names += '\0';
            if (places) places->push_back(entry.place);
            continue;
        }
        found.get()[0] = 'F';
        ScanEnd recorded = sink.file(entry, name, spec);
        if (recorded == ScanEnd::complete) continue;
        if (end) *end = recorded;
        break;
    }
    if (!subdirs) return found.release();
    auto* list = static_cast<char*>(zalloc(names.size() + 1));
    if (list == nullptr) return outofmemory();
    std::memcpy(list, names.data(), names.size());
    return list;
}

}  // namespace

char* FILEDIRX(const char* spec, FindMode mode, EntrySink& sink, ScanEnd* end) {
    if (end) *end = ScanEnd::complete;
    SearchSpec where = parsespec(spec);
    std::vector<host::DirEntry> entries;
    if (!listdir(where, entries) && mode == FindMode::files) {
        unreadable(spec, sink);
        auto* found = static_cast<char*>(zalloc(2));
        if (found == nullptr) return outofmemory();
        found[0] = UNREADABLE;
        return found;
    }
    return search(spec, where, entries, mode, sink, end);
}

namespace {

// Work strings hold a DOS path; a subdirectory whose path would not fit is
// not entered, which also ends a directory that leads back into itself.
constexpr size_t WORKSTRING = 255;

void walkerror() { putmsg("Out of memory in routine dkmifl", 0); }

// What one walk over a disk keeps: the directories it has read, by where
// they lie on the disk, so that each is read once however many entries
// lead to it (a crafted image can make every level of a tree point twice at
// the next: 2^40 paths for 40 levels); and the subdirectories left out, so
// that the reason is said once.
struct Walk {
    std::unordered_set<uint64_t> read;
    unsigned toolong = 0;      // subdirectories whose path would not fit
    unsigned again = 0;        // entries that lead to a directory already read
};

// How entering one subdirectory went: `stop` when this level's remaining
// subdirectories must be left (a limit met here, or no memory), `below` how
// the walk of the subdirectory itself ended.
struct SubdirEnd {
    bool stop = false;
    ScanEnd below = ScanEnd::complete;
};
constexpr SubdirEnd TABLE_FULL{true, ScanEnd::table_full};
constexpr SubdirEnd NO_MEMORY{true, ScanEnd::cut_short};

ScanEnd walkdir(const char* path, EntrySink& sink, Walk& walk);

// Enters one subdirectory found in `path`.
SubdirEnd entersubdir(const std::string& path, const char* name, EntrySink& sink, Walk& walk) {
    std::string sub = path + name;
    if (sub.size() + 1 + 3 >= WORKSTRING) {
        if (walk.toolong++ == 0) {
            pagerline();
            scrname(sub.c_str(), To::screen);
            scrline(" - path too long, not entered", To::screen);
        }
        return {};
    }
    // The subdirectory's path below the drive: without "X:".
    ScanEnd added = sink.subdir(sub.c_str() + 2);
    if (added == ScanEnd::table_full) return TABLE_FULL;
    if (added == ScanEnd::cut_short) return NO_MEMORY;
    sub += '\\';
    if (sink.shows() && brkflag) return {};
    ScanEnd below = walkdir(sub.c_str(), sink, walk);
    return {below == ScanEnd::table_full, below};
}

// Says once, at the end of the walk, what was left out.
void leftout(const Walk& walk) {
    if (walk.toolong > 1) {
        std::snprintf(msgbuf, sizeof msgbuf, "Subdirectories with a path too long, not entered: %u", walk.toolong);
        pagerline();
        scrline(msgbuf, To::screen);
    }
    if (walk.again > 0) {
        std::snprintf(msgbuf, sizeof msgbuf, "Subdirectories that lead to a directory already read, not entered: %u",
                      walk.again);
        pagerline();
        scrline(msgbuf, To::screen);
    }
}

ScanEnd walkdir(const char* path, EntrySink& sink, Walk& walk) {
    std::string where = path;
    std::string spec = where + "*.*";
    // One listing serves both searches of the directory; it is let go
    // before the walk goes deeper.
    SearchSpec at = parsespec(spec.c_str());
    std::vector<host::DirEntry> entries;
    if (!listdir(at, entries)) {
        unreadable(spec.c_str(), sink);
        // A directory that cannot be read leaves the disk not recorded whole.
        return ScanEnd::cut_short;
    }
    ScanEnd end = ScanEnd::complete;
    HeapText found(search(spec.c_str(), at, entries, FindMode::files, sink, &end));
    if (!found) {
        walkerror();
        return ScanEnd::cut_short;
    }
    if (found.get()[0] != 'F') {
        pagerline();
        scrputs("No files found in ", To::screen);
        scrname(spec.c_str(), To::screen);
        scrnewline(To::screen);
    }
    found.reset();   // before the walk goes deeper: the heap is counted
    // A full table ends the whole walk (nothing more fits, and the limit is
    // said once); low memory ends only this directory's files.
    if (end == ScanEnd::table_full) return end;
    std::vector<uint64_t> places;
    HeapText names(search(spec.c_str(), at, entries, FindMode::subdirs, sink, nullptr, &places));
    std::vector<host::DirEntry>().swap(entries);
    if (names == nullptr) {
        walkerror();
        return ScanEnd::cut_short;
    }
    std::unordered_set<std::string> named;   // a name given twice is one directory
    size_t i = 0;
    for (const char* name = names.get(); *name != '\0'; name += std::strlen(name) + 1, ++i) {
        uint64_t place = i < places.size() ? places[i] : 0;
        if (!named.insert(name).second) continue;
        if (place != 0 && !walk.read.insert(place).second) {
            ++walk.again;
            continue;
        }
        SubdirEnd entered = entersubdir(where, name, sink, walk);
        if (entered.below != ScanEnd::complete) end = entered.below;
        if (entered.stop) {
            if (end == ScanEnd::complete) end = ScanEnd::cut_short;
            break;
        }
    }
    return end;
}

}  // namespace

ScanEnd dkmifl(const char* path, EntrySink& sink) {
    Walk walk;
    ScanEnd end = walkdir(path, sink, walk);
    leftout(walk);
    return end;
}
