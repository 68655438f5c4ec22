// Catalogue core: the tables, their allocation and clearing, the Root entry,
// and the allocators with the memory query that drives every low-memory
// warning. Calls the console for the one message clearing shows.
#include "core/catalog.h"

#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "host/memory.h"

Catalog cat;

namespace {

// Every block carries its size in front, so the live total that the budget
// and the memory query need is exact.
struct BlockHeader {
    size_t bytes;
    size_t pad;   // keeps the payload 16-byte aligned
};
size_t live_bytes = 0;

bool budget_allows(size_t bytes) {
    int64_t budget = host::memory_budget();
    return budget < 0 || static_cast<int64_t>(live_bytes + bytes) <= budget;
}

void* allocate(size_t bytes) {
    if (!budget_allows(bytes)) return nullptr;
    // A block of no bytes still gets one, so that its pointer lies inside
    // the memory it stands for rather than one past it.
    size_t payload = bytes == 0 ? 1 : bytes;
    auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + payload));
    if (header == nullptr) return nullptr;
    header->bytes = bytes;
    live_bytes += bytes;
    return header + 1;
}

}  // namespace

void* zalloc(size_t bytes) {
    if (bytes > 65535) return nullptr;
    return allocate(bytes);
}

void* lalloc(size_t bytes) { return allocate(bytes); }

void dkmfree(void* block) {
    if (block == nullptr) return;
    auto* header = static_cast<BlockHeader*>(block) - 1;
    live_bytes -= header->bytes;
    std::free(header);
}

char* strsave(const char* text) {
    size_t n = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(zalloc(n));
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}

void freestr(char** p) {
    dkmfree(*p);
    *p = nullptr;
}

int32_t memleft() {
    int64_t left = host::available_memory();
    int64_t budget = host::memory_budget();
    if (budget >= 0 && budget - static_cast<int64_t>(live_bytes) < left)
        left = budget - static_cast<int64_t>(live_bytes);
    if (left < 0) left = 0;
    if (left > 2147483647) left = 2147483647;
    return static_cast<int32_t>(left);
}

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
        scrputs("Freeing previously used space, may take a while for large database...", 1);
        scrcursor(1);
    }
    for (uint16_t i = 0; i < cat.ns; ++i) freestr(&cat.dirpath[i]);
    for (uint16_t i = 0; i < cat.nf; ++i) {
        freestr(&cat.files[i].comment);
        freestr(&cat.files[i].category);
    }
    bool announced = cat.nv != 0;
    cat.nf = cat.nv = cat.ns = 0;
    if (announced) scrnewline(1);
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
