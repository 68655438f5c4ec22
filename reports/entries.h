// What the selection, the sort and the listing see of an entry besides its
// own fields: a library member is filed under its library file's directory
// and disk.
#pragma once

#include <cstdint>
#include <vector>

#include "core/catalog.h"

// The library file of a member (the entry whose index its dir holds); any
// other entry is its own.
inline uint16_t libfile(uint16_t index) {
    const filerec& f = cat.files[index];
    return ismember(f) && f.dir < cat.nf ? f.dir : index;
}
// The directory the entry is listed in: a member's is its library file's.
inline uint16_t owndir(uint16_t index) { return cat.files[libfile(index)].dir; }
inline const char* dirpath(uint16_t dir) {
    return dir < cat.ns && cat.dirpath[dir] != nullptr ? cat.dirpath[dir] : "";
}
inline const char* diskname(uint16_t index) {
    uint16_t d = diskof(cat.files[index]);
    return d < cat.nv ? cat.disks[d].name : "";
}
// Directory markers have no name.
inline bool nameless(const filerec& f) { return f.name[0] == '\0'; }
// The entry whose comment and category stand for each disk (its root
// marker's), -1 for none; one pass over the entries for all disks.
inline std::vector<int32_t> disknotes() {
    std::vector<int32_t> notes(cat.nv, -1);
    for (uint16_t i = 0; i < cat.nf; ++i) {
        const filerec& f = cat.files[i];
        if (nameless(f) && f.dir == 0 && !ismember(f) && diskof(f) < cat.nv &&
            (f.comment != nullptr || f.category != nullptr))
            notes[diskof(f)] = i;
    }
    return notes;
}
