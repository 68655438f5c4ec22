// A host directory as a drive: its root is the directory, the directory
// search lists the host entries, and files are found below it without regard
// to case and never above it.
//
// Host names become DOS names so that the catalogue holds what DOS would show
// for the same files copied onto a FAT disk:
//   - the name is turned into code page 437 ("_" for a character it cannot
//     hold, and for the characters DOS refuses in names, spaces included),
//     and upper-cased as DOS upper-cases code page 437 (é becomes É);
//   - a name that then fits 8.3 (one dot at most, base 1..8, extension 0..3)
//     and lost no character to the code page is that name;
//   - any other name gets a short name the way long names get one on a FAT
//     disk: the base (dots removed) cut to six characters, "~" and a number,
//     and the first three characters after the last dot as the extension
//     (my long name.text -> MYLONG~1.TEX); numbers are given in name order
//     and never repeat a name already in the directory;
//   - a name that starts with "." keeps its dot (such names are not entered
//     in the catalogue).
// Every DOS name found this way leads back to its host entry when a path
// names it, so a scan can enter the directories it lists.
#pragma once

#include <string>
#include <vector>

#include "host/dircache.h"
#include "host/drivemap.h"

namespace host {

class HostDirDrive : public MappedDrive {
public:
    explicit HostDirDrive(std::string root) : root_(std::move(root)) {}
    DriveState probe(FreeSpace& space) override;
    bool list(const std::string& dir, std::vector<DirEntry>& out) override;
    bool label(std::string&) override { return false; }  // a directory has no label
    LabelResult setlabel(const std::string&) override { return LabelResult::unsupported; }
    bool host_root(std::string& out) override { out = root_; return true; }
    DirCache* scan_cache() override { return &cache_; }
    std::string why_not_ready() override { return why_.empty() ? why_ : root_ + ": " + why_; }

private:
    std::string root_;
    std::string why_;   // why the last probe found the directory not ready
    DirCache cache_;  // the directories this scan has read
};

// The DOS names of the entries of one directory, `host_names` in byte order.
std::vector<std::string> dos_names(const std::vector<std::string>& host_names);
// A host name (UTF-8) in code page 437, "_" for a control character or a
// character it has no glyph for; `whole`, when given, says whether every
// character had one.
std::string host_to_cp437(const std::string& host_name, bool* whole = nullptr);

// Finds `parts` below `base` (a host directory; empty for the current
// directory): each component by its exact name, else without regard to
// case, else by its DOS name. Inside a drive (`confined`) no component but
// the last may be a link. With `creating`, a last component that is not
// there is taken as given. False when a component is missing or an inner one
// is not a directory. With a `cache`, each directory is looked in as the
// cache holds it (read once per scan).
bool resolve_host(const std::string& base, const std::vector<std::string>& parts, bool confined,
                  bool creating, std::string& out, DirCache* cache = nullptr);

// True when `path` (a link is followed) lies at or below the directory
// `root` once both are fully resolved.
bool leads_inside(const std::string& root, const std::string& path);

}  // namespace host
