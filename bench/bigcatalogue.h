// The catalogue the database benchmarks work on: disks as adding them would
// fill the tables (some 270 for the 16,379 entries the configuration
// screen allows, twice as many for the 32,767 a configuration file may
// ask for), each with a root marker (a comment on every third), a
// subdirectory with its marker, a ZIP with five members and some fifty
// files, a few with comments and categories.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/catalog.h"
#include "core/settings.h"

namespace bench {

inline void addentry(const char* name, const char* ext, uint16_t disk, uint16_t dir, const char* comment,
                     const char* category) {
    filerec& f = cat.files[cat.nf];
    f = filerec{};
    std::snprintf(f.name, sizeof f.name, "%s", name);
    std::snprintf(f.ext, sizeof f.ext, "%s", ext);
    f.disk = disk;
    f.dir = dir;
    f.size = 1000u + cat.nf;
    f.date = 0x12EF;
    f.time = 0x6000;
    f.comment = comment ? strsave(comment) : nullptr;
    f.category = category ? strsave(category) : nullptr;
    ++cat.nf;
}

// Fills tables of `files` entries the way adding disks would.
inline void bigcatalogue(uint16_t files) {
    const uint16_t disks = static_cast<uint16_t>(files / 50 + 1);
    cfg.maxfiles = files;
    cfg.maxsubdirs = static_cast<uint16_t>(disks + 1);
    cfg.maxdisks = disks;
    if (!alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks)) std::abort();
    initroot();
    for (uint16_t d = 0; d < disks && cat.nf < files; ++d) {
        char label[12];
        std::snprintf(label, sizeof label, "DISK%03u", d);
        padname(label, cat.disks[d].name);
        cat.disks[d].total = 1457664;
        cat.disks[d].free = 20480;
        cat.disks[d].indexed = 0x12EF;
        cat.disks[d].boot = 'N';
        cat.nv = d + 1;
        addentry("", "ID", d, 0, d % 3 == 0 ? "Backup of the accounts" : nullptr, "WORK");
        char path[20];
        std::snprintf(path, sizeof path, "\\DATA\\SET%03u", d);
        cat.dirpath[cat.ns] = strsave(path);
        cat.dirdisk[cat.ns] = d;
        uint16_t sub = cat.ns++;
        for (int i = 0; i < 54 && cat.nf < files; ++i) {
            char name[9];
            std::snprintf(name, sizeof name, "FILE%04d", i);
            if (i == 20) {
                uint16_t zip = cat.nf;
                addentry("PACK", "ZIP", d, 0, nullptr, nullptr);
                for (int m = 0; m < 5 && cat.nf < files; ++m)
                    addentry(name, "DOC", d | MEMBER_BIT, zip, nullptr, nullptr);
            } else if (i == 30) {
                addentry("", "ID", d, sub, nullptr, nullptr);
            } else {
                addentry(name, i % 2 ? "TXT" : "EXE", d, i < 30 ? 0 : sub, i % 7 == 0 ? "Old version, keep" : nullptr,
                         i % 11 == 0 ? "GAMES" : nullptr);
            }
        }
    }
}

}  // namespace bench
