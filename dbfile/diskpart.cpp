// Writing the catalogue, whole or the disks chosen by their marks. A part
// is a database of its own: its disks, subdirectories and entries are
// numbered from 0 again in the order they stand in the tables, and every
// index a record carries (disk, subdirectory, a member's library file)
// follows its record to the new number. The tables keep each disk's
// subdirectories and entries together and every index inside its own disk
// (the load refuses anything else), so a record only ever points at
// records of the same part.
#include <vector>

#include "core/catalog.h"
#include "dbfile/dbfile.h"

bool dbwritedisks(dbf::DbOut& out, const uint16_t* marks, uint16_t which) {
    auto kept = [&](uint16_t disk) { return marks == nullptr || marks[disk] == which; };
    std::vector<uint16_t> newdisk(cat.nv), newsub(cat.ns), newfile(cat.nf);
    // Root is in every part, as subdirectory 0.
    uint16_t nv = 0, ns = cat.ns > 0 ? 1 : 0, nf = 0;
    for (uint16_t i = 0; i < cat.nv; ++i)
        if (kept(i)) newdisk[i] = nv++;
    for (uint16_t i = 1; i < cat.ns; ++i)
        if (kept(cat.dirdisk[i])) newsub[i] = ns++;
    for (uint16_t i = 0; i < cat.nf; ++i)
        if (kept(diskof(cat.files[i]))) newfile[i] = nf++;

    dbf::wr_header(out, nv, ns, nf);
    for (uint16_t i = 0; i < cat.nv; ++i)
        if (kept(i)) dbf::wr_disk(out, cat.disks[i]);
    if (cat.ns > 0) dbf::wr_subdir(out, 0, cat.dirpath[0]);
    for (uint16_t i = 1; i < cat.ns; ++i)
        if (kept(cat.dirdisk[i])) dbf::wr_subdir(out, newdisk[cat.dirdisk[i]], cat.dirpath[i]);
    for (uint16_t i = 0; i < cat.nf; ++i) {
        const filerec& f = cat.files[i];
        if (marks == nullptr) {
            // The whole catalogue keeps every number: W writes it as it is.
            dbf::wr_image(out, f);
        } else {
            if (!kept(diskof(f))) continue;
            filerec renumbered = f;
            renumbered.disk = static_cast<uint16_t>(newdisk[diskof(f)] | (f.disk & MEMBER_BIT));
            renumbered.dir = ismember(f) ? newfile[f.dir] : newsub[f.dir];
            dbf::wr_image(out, renumbered);
        }
        dbf::wr_text(out, f.comment);
        dbf::wr_text(out, f.category);
    }
    return out.finish();
}
