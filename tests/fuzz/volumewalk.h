// What the drive fuzz targets share: a walk over every directory a volume
// lists (depth first, as a scan would), reading every file, within a budget
// of directories so that a volume whose directories fan out cannot keep the
// target busy.
#pragma once

#include <string>
#include <vector>

#include "host/volume.h"

namespace fuzzsupport {

inline void walk(const host::Volume& vol, const std::string& dir, int depth, int& budget) {
    std::vector<host::DirEntry> entries;
    if (depth > 16 || --budget < 0 || !vol.list(dir, entries)) return;
    for (const host::DirEntry& e : entries) {
        if (e.name.empty() || e.name[0] == '.') continue;
        std::string path = dir == "\\" ? "\\" + e.name : dir + "\\" + e.name;
        if (e.attr & host::ATTR_DIRECTORY) {
            walk(vol, path, depth + 1, budget);
        } else if (auto f = vol.open_file(path)) {
            char buf[4096];
            for (int i = 0; i < 64 && f->read(buf, sizeof buf) > 0; ++i) {
            }
            f->seek(f->size() / 2);
            f->read(buf, sizeof buf);
        }
    }
}

// Walks the whole volume and reads its label and space.
inline void visit(const host::Volume& vol) {
    host::FreeSpace s = vol.space();
    (void)s;
    int budget = 256;
    walk(vol, "\\", 0, budget);
    std::string label;
    vol.label(label);
}

}  // namespace fuzzsupport
