/*
 * Builds catalogues directly in the global tables and turns them into bytes or text for
 * comparison. The functions that add a disk, subdirectory or file fill the row at the current
 * count and return its index, which later calls pass as the owner of what they add. Owners
 * therefore come before what they own, and the tables must first be set up with room for all of
 * it, because adding does not check the limits. Saving and loading go through memory, and the text
 * form shows the tables as they stand.
 */
#include "tests/support/sample.h"

#include <cstring>

#include "core/settings.h"
#include "host/files.h"

namespace sample {

// The old tables are released before new ones are allocated, so one test can call this repeatedly.
// The limits in `cfg` are set to the same numbers as the real capacities, so the two agree. A
// failed allocation ends the run.
void tables(uint16_t maxfiles, uint16_t maxsubdirs, uint16_t maxdisks) {
    freetabs();
    cfg.maxfiles = maxfiles;
    cfg.maxsubdirs = maxsubdirs;
    cfg.maxdisks = maxdisks;
    if (!alloctabs(maxfiles, maxsubdirs, maxdisks)) std::abort();
    initroot();
}

// The counts and the boot mark are stored as given; adding files later does not update them, so
// the caller passes totals that suit the test.
uint16_t disk(const char* name, uint32_t total, uint32_t free, uint16_t files, uint16_t subdirs, uint16_t indexed,
              char boot) {
    diskrec& d = cat.disks[cat.nv];
    padname(name, d.name);
    d.total = total;
    d.free = free;
    d.files = files;
    d.subdirs = subdirs;
    d.indexed = indexed;
    d.boot = boot;
    return cat.nv++;
}

uint16_t subdir(uint16_t disk, const char* path) {
    cat.dirpath[cat.ns] = strsave(path);
    cat.dirdisk[cat.ns] = disk;
    return cat.ns++;
}

// For a library member, `disk` carries MEMBER_BIT and `dir` is the index of the library's own file
// record, not of a directory.
uint16_t file(const char* name, const char* ext, uint16_t disk, uint16_t dir, uint32_t size, uint16_t date,
              uint16_t time, const char* comment, const char* category) {
    filerec& f = cat.files[cat.nf];
    // Clears whatever an earlier catalogue left in the row. The name and extension copied next
    // must fit their fields.
    f = filerec{};
    std::strcpy(f.name, name);
    std::strcpy(f.ext, ext);
    f.disk = disk;
    f.dir = dir;
    f.size = size;
    f.date = date;
    f.time = time;
    // A null text stays null while an empty one goes through strsave, so "no comment" and "empty
    // comment" remain distinct.
    f.comment = comment ? strsave(comment) : nullptr;
    f.category = category ? strsave(category) : nullptr;
    return cat.nf++;
}

// The file count of 5 for GAMES covers COMMAND, PACK, its two members and CHESS; the "ID" markers
// are not counted.
void mixed() {
    tables();
    uint16_t games = disk("GAMES", 362496, 1024, 5, 1, 0x12EF, 'Y');
    uint16_t work = disk("Work disk", 1474560, 700000, 1, 0, 0x1301, '?');
    file("", "ID", games, 0, 0, 0, 0, "My games", "FUN");
    file("COMMAND", "COM", games, 0, 25307, 0x1181, 0x6000);
    // The index is kept because READ.ME and GO.BAT name this record as their library.
    uint16_t zip = file("PACK", "ZIP", games, 0, 4000, 0x12A1, 0x5A3C, nullptr, "ARCHIVE");
    file("READ", "ME", games | MEMBER_BIT, zip, 1200, 0x12A0, 0x0001, std::string(254, 'x').c_str());
    file("GO", "BAT", games | MEMBER_BIT, zip, 12, 0x12A0, 0x0002);
    uint16_t chess = subdir(games, "\\GAMES\\CHESS");
    file("", "ID", games, chess, 0, 0, 0, nullptr, "BOARD");
    file("CHESS", "EXE", games, chess, 87654, 0x12C5, 0x7BFF, "Plays well", nullptr);
    file("", "ID", work, 0);
    file("NOTES", "", work, 0, 77, 0x1302, 0x0800, "a;b \"c\"", "misc");
}

void shelves() {
    tables(1000, 20, 10);
    uint16_t games = disk("GAMES", 362496, 1024, 4, 1, 0x12EF, 'Y');
    uint16_t tools = disk("TOOLS", 737280, 20480, 6, 2, 0x1301, 'N');
    uint16_t work = disk("WORK", 1474560, 700000, 3, 1, 0x1280, '?');
    file("", "ID", games, 0, 0, 0, 0, "My games", "FUN");
    file("COMMAND", "COM", games, 0, 25307, 0x1181, 0x6000);
    uint16_t chess = subdir(games, "\\CHESS");
    file("", "ID", games, chess, 0, 0, 0, nullptr, "BOARD");
    uint16_t pack = file("PACK", "ZIP", games, chess, 4000, 0x12A1, 0x5A3C, nullptr, "ARCHIVE");
    file("KNIGHT", "DOC", games | MEMBER_BIT, pack, 1200, 0x12A0, 0x0001, "how it moves");
    file("GO", "BAT", games | MEMBER_BIT, pack, 12, 0x12A0, 0x0002);

    file("", "ID", tools, 0, 0, 0, 0, "Utilities", nullptr);
    file("SORT", "EXE", tools, 0, 9000, 0x1290, 0x4000, nullptr, "BIN");
    uint16_t bin = subdir(tools, "\\BIN");
    file("", "ID", tools, bin, 0, 0, 0, "programs", "BIN");
    uint16_t arc = file("EDIT", "ARC", tools, bin, 50000, 0x12B0, 0x3000, "the editor");
    file("EDIT", "EXE", tools | MEMBER_BIT, arc, 60000, 0x12AF, 0x2000, nullptr, "EDITOR");
    file("EDIT", "HLP", tools | MEMBER_BIT, arc, 8000, 0x12AF, 0x2001);
    uint16_t old = subdir(tools, "\\BIN\\OLD");
    file("", "ID", tools, old, 0, 0, 0);
    file("SORT", "OLD", tools, old, 7000, 0x1101, 0x1000, "superseded", "ATTIC");

    file("", "ID", work, 0, 0, 0, 0, nullptr, "OFFICE");
    uint16_t letters = subdir(work, "\\LETTERS");
    file("", "ID", work, letters, 0, 0, 0, "to the bank");
    file("BANK", "TXT", work, letters, 2000, 0x1302, 0x0800, "a;b \"c\"", "misc");
    uint16_t lzh = file("MAIL", "LZH", work, letters, 3000, 0x1303, 0x0900);
    file("JUNE", "TXT", work | MEMBER_BIT, lzh, 4000, 0x1300, 0x0100, "June", "MAIL");
}

std::string image() {
    dbf::DbOut out;
    if (!dbwrite(out)) std::abort();
    return out.bytes();
}

// The old contents go first, so what is found afterwards comes from `bytes`. The file and buffer
// are locals that outlive the reader using them.
LoadStatus load(const std::string& bytes, LoadReport& report) {
    dbdiscard();
    freeall();
    auto in = host::memory_file(bytes);
    uint8_t buffer[dbf::READBUF_BYTES];
    dbf::DbIn reader(*in, buffer, sizeof buffer);
    return dbread(reader, report);
}

// One line per record, disks first, then directories, then files, with '|' after each field.
// Numbers are decimal: the GAMES disk of mixed() gives "362496,1024,5,1,4847,Y|" after its name,
// 0x12EF being 4847. Null pointers print as "(null)", which keeps them apart from empty texts.
std::string dump() {
    std::string s;
    auto add = [&s](const std::string& field) { s += field + "|"; };
    for (uint16_t i = 0; i < cat.nv; ++i) {
        const diskrec& d = cat.disks[i];
        // The name is taken as exactly 12 bytes, padding included, without relying on a
        // terminator.
        add(std::string(d.name, 12));
        add(std::to_string(d.total) + "," + std::to_string(d.free) + "," + std::to_string(d.files) + "," +
            std::to_string(d.subdirs) + "," + std::to_string(d.indexed) + "," + d.boot);
        s += "\n";
    }
    for (uint16_t i = 0; i < cat.ns; ++i) {
        add(std::to_string(cat.dirdisk[i]));
        add(cat.dirpath[i] ? cat.dirpath[i] : "(null)");
        s += "\n";
    }
    for (uint16_t i = 0; i < cat.nf; ++i) {
        const filerec& f = cat.files[i];
        add(f.name);
        add(f.ext);
        add(std::to_string(f.date) + "," + std::to_string(f.time) + "," + std::to_string(f.size) + "," +
            std::to_string(f.disk) + "," + std::to_string(f.dir));
        add(f.comment ? f.comment : "(null)");
        add(f.category ? f.category : "(null)");
        s += "\n";
    }
    return s;
}

}  // namespace sample
