// The catalogue model: the tables, their allocation and clearing, the Root
// entry. Calls the console for the one message clearing shows.
#include "core/catalog.h"

#include <cstring>

#include "console/console.h"

Catalog cat;

bool alloctabs(uint16_t maxfiles, uint16_t maxsubdirs, uint16_t maxdisks) {
    auto* files = static_cast<filerec*>(lalloc(size_t{maxfiles} * sizeof(filerec)));
    auto* sel = static_cast<uint16_t*>(files ? zalloc(size_t{maxfiles} * sizeof(uint16_t)) : nullptr);
    // The path array holds 4-byte far pointers on the machine these limits
    // were made for; the small allocator's bound is applied to that size so
    // the same limits succeed and fail everywhere.
    auto* dirpath = sel && size_t{maxsubdirs} * 4 <= 65535
                        ? static_cast<char**>(lalloc(size_t{maxsubdirs} * sizeof(char*)))
                        : nullptr;
    auto* dirdisk = static_cast<uint16_t*>(dirpath ? zalloc(size_t{maxsubdirs} * sizeof(uint16_t)) : nullptr);
    auto* disks = static_cast<diskrec*>(dirdisk ? lalloc(size_t{maxdisks} * sizeof(diskrec)) : nullptr);
    if (disks == nullptr) {
        dkmfree(dirdisk);
        dkmfree(dirpath);
        dkmfree(sel);
        dkmfree(files);
        return false;
    }
    cat.files = files;
    cat.sel = sel;
    cat.dirpath = dirpath;
    cat.dirdisk = dirdisk;
    cat.disks = disks;
    cat.cap_files = maxfiles;
    cat.cap_subdirs = maxsubdirs;
    cat.cap_disks = maxdisks;
    cat.nf = cat.ns = cat.nv = 0;
    return true;
}

void freeall() {
    if (cat.nv != 0) {
        scrputs("Freeing previously used space, may take a while for large database...", To::screen);
        scrcursor(To::screen);
    }
    // Most entries have neither text: only those that do are freed.
    for (uint16_t i = 0; i < cat.ns; ++i) freestr(&cat.dirpath[i]);
    for (uint16_t i = 0; i < cat.nf; ++i) {
        filerec& f = cat.files[i];
        if (f.comment != nullptr) freestr(&f.comment);
        if (f.category != nullptr) freestr(&f.category);
    }
    bool announced = cat.nv != 0;
    cat.nf = cat.nv = cat.ns = 0;
    if (announced) scrnewline(To::screen);
}

void freetabs() {
    if (!tables_exist()) return;
    freeall();
    dkmfree(cat.sel);
    dkmfree(cat.dirpath);
    dkmfree(cat.dirdisk);
    dkmfree(cat.files);
    dkmfree(cat.disks);
    cat.sel = nullptr;
    cat.dirpath = nullptr;
    cat.dirdisk = nullptr;
    cat.files = nullptr;
    cat.disks = nullptr;
    cat.cap_files = cat.cap_subdirs = cat.cap_disks = 0;
}

void initroot() {
    cat.dirpath[0] = strsave("Root");
    cat.dirdisk[0] = 0;
    cat.ns = 1;
}

void padname(const char* typed, char out[12]) {
    size_t n = std::strlen(typed);
    if (n > DISKNAME_LEN) n = DISKNAME_LEN;
    std::memcpy(out, typed, n);
    std::memset(out + n, ' ', DISKNAME_LEN - n);
    out[DISKNAME_LEN] = '\0';
}
