// A database file written out byte by byte from the format's description,
// not by our writer: the loader must make of it exactly the tables below,
// and the save command must give back the same bytes. Checks the layout
// from a second side, so the reader and the writer cannot agree on a
// mistake.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "core/settings.h"
#include "core/catalog.h"
#include "dbfile/dbfile.h"
#include "host/memory.h"
#include "tests/support/sample.h"

namespace {

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}
// A marker and text line, as a record's comment or category is stored.
std::string text(const char* line) { return std::string("C") + line + "\n"; }
const std::string NOTEXT = " ";

// Two disks; Root, \GAMES and \GAMES\CHESS on GAMES, \UTIL on TOOLS; a ZIP
// with two members; comments and categories on a disk (its root marker), a
// directory (its marker) and a file, a category alone on the ZIP and a
// comment alone on a member.
std::string handbuilt() {
    std::string f = "DISKOMAT\n4.05\n";
    f += bytes({2, 0, 4, 0, 11, 0});   // nv, ns, nf

    // Disks: name, total, free, files, subdirectories, date indexed, boot.
    f += "GAMES      " + bytes({0x00, 0x88, 0x05, 0x00, 0x00, 0x04, 0x00, 0x00, 3, 0, 2, 0, 0xEF, 0x12, 'Y'});
    f += "TOOLS      " + bytes({0x00, 0x80, 0x16, 0x00, 0x60, 0xAE, 0x0A, 0x00, 1, 0, 1, 0, 0x01, 0x13, '?'});

    // Subdirectories: disk, path line.
    f += bytes({0, 0}) + "Root\n";
    f += bytes({0, 0}) + "\\GAMES\n";
    f += bytes({0, 0}) + "\\GAMES\\CHESS\n";
    f += bytes({1, 0}) + "\\UTIL\n";

    // Files: name (9), extension (4), date, time, size, disk, directory,
    // then the comment and the category.
    const std::string noname(9, '\0'), id = bytes({'I', 'D', 0, 0}), nostamp(8, '\0');
    // 0: GAMES's root marker, the disk's comment and category.
    f += noname + id + nostamp + bytes({0, 0, 0, 0}) + text("My games") + text("FUN");
    // 1: COMMAND.COM in the root.
    f += bytes({'C', 'O', 'M', 'M', 'A', 'N', 'D', 0, 0, 'C', 'O', 'M', 0}) +
         bytes({0x81, 0x11, 0x00, 0x60, 0xDB, 0x62, 0x00, 0x00, 0, 0, 0, 0}) + NOTEXT + NOTEXT;
    // 2: the marker of \GAMES, the directory's comment and category.
    f += noname + id + nostamp + bytes({0, 0, 1, 0}) + text("All the games") + text("PLAY");
    // 3: PACK.ZIP in \GAMES, a category only.
    f += bytes({'P', 'A', 'C', 'K', 0, 0, 0, 0, 0, 'Z', 'I', 'P', 0}) +
         bytes({0xA1, 0x12, 0x3C, 0x5A, 0xA0, 0x0F, 0x00, 0x00, 0, 0, 1, 0}) + NOTEXT + text("ARCHIVE");
    // 4 and 5: its members (disk with bit 15, directory = the ZIP's record).
    f += bytes({'R', 'E', 'A', 'D', 0, 0, 0, 0, 0, 'M', 'E', 0, 0}) +
         bytes({0xA0, 0x12, 0x01, 0x00, 0xB0, 0x04, 0x00, 0x00, 0x00, 0x80, 3, 0}) + text("Read me first") + NOTEXT;
    f += bytes({'G', 'O', 0, 0, 0, 0, 0, 0, 0, 'B', 'A', 'T', 0}) +
         bytes({0xA0, 0x12, 0x02, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x80, 3, 0}) + NOTEXT + NOTEXT;
    // 6: the marker of \GAMES\CHESS.
    f += noname + id + nostamp + bytes({0, 0, 2, 0}) + NOTEXT + NOTEXT;
    // 7: CHESS.EXE in \GAMES\CHESS, the file's comment and category.
    f += bytes({'C', 'H', 'E', 'S', 'S', 0, 0, 0, 0, 'E', 'X', 'E', 0}) +
         bytes({0xC5, 0x12, 0x9D, 0x7B, 0x66, 0x56, 0x01, 0x00, 0, 0, 2, 0}) + text("Plays well") + text("BOARD");
    // 8 and 9: TOOLS's root marker and the marker of \UTIL.
    f += noname + id + nostamp + bytes({1, 0, 0, 0}) + NOTEXT + NOTEXT;
    f += noname + id + nostamp + bytes({1, 0, 3, 0}) + NOTEXT + NOTEXT;
    // 10: FIND.EXE in \UTIL.
    f += bytes({'F', 'I', 'N', 'D', 0, 0, 0, 0, 0, 'E', 'X', 'E', 0}) +
         bytes({0x02, 0x13, 0x00, 0x08, 0x70, 0x17, 0x00, 0x00, 1, 0, 3, 0}) + NOTEXT + NOTEXT;
    return f;
}

struct Disk {
    const char* name;
    uint32_t total, free;
    uint16_t files, subdirs, indexed;
    char boot;
};
struct Subdir {
    uint16_t disk;
    const char* path;
};
struct File {
    const char* name;
    const char* ext;
    uint16_t date, time;
    uint32_t size;
    uint16_t disk, dir;
    const char* comment;
    const char* category;
};

std::string text_or_none(const char* s) { return s ? "\"" + std::string(s) + "\"" : "none"; }

class HandBuilt : public ::testing::Test {
protected:
    void TearDown() override {
        host::set_memory_budget(-1);
        freetabs();
    }
};

TEST_F(HandBuilt, LoadsIntoTheTablesItDescribesAndSavesToTheSameBytes) {
    const Disk disks[] = {
        {"GAMES      ", 362496, 1024, 3, 2, 0x12EF, 'Y'},
        {"TOOLS      ", 1474560, 700000, 1, 1, 0x1301, '?'},
    };
    const Subdir subdirs[] = {{0, "Root"}, {0, "\\GAMES"}, {0, "\\GAMES\\CHESS"}, {1, "\\UTIL"}};
    const File files[] = {
        {"", "ID", 0, 0, 0, 0, 0, "My games", "FUN"},
        {"COMMAND", "COM", 0x1181, 0x6000, 25307, 0, 0, nullptr, nullptr},
        {"", "ID", 0, 0, 0, 0, 1, "All the games", "PLAY"},
        {"PACK", "ZIP", 0x12A1, 0x5A3C, 4000, 0, 1, nullptr, "ARCHIVE"},
        {"READ", "ME", 0x12A0, 0x0001, 1200, 0x8000, 3, "Read me first", nullptr},
        {"GO", "BAT", 0x12A0, 0x0002, 12, 0x8000, 3, nullptr, nullptr},
        {"", "ID", 0, 0, 0, 0, 2, nullptr, nullptr},
        {"CHESS", "EXE", 0x12C5, 0x7B9D, 87654, 0, 2, "Plays well", "BOARD"},
        {"", "ID", 0, 0, 0, 1, 0, nullptr, nullptr},
        {"", "ID", 0, 0, 0, 1, 3, nullptr, nullptr},
        {"FIND", "EXE", 0x1302, 0x0800, 6000, 1, 3, nullptr, nullptr},
    };
    const std::string file = handbuilt();

    sample::tables();
    LoadReport report;
    ASSERT_EQ(sample::load(file, report), LoadStatus::ok);

    ASSERT_EQ(cat.nv, std::size(disks));
    for (uint16_t i = 0; i < cat.nv; ++i) {
        SCOPED_TRACE("disk " + std::to_string(i));
        const diskrec& d = cat.disks[i];
        EXPECT_STREQ(d.name, disks[i].name);
        EXPECT_EQ(d.total, disks[i].total);
        EXPECT_EQ(d.free, disks[i].free);
        EXPECT_EQ(d.files, disks[i].files);
        EXPECT_EQ(d.subdirs, disks[i].subdirs);
        EXPECT_EQ(d.indexed, disks[i].indexed);
        EXPECT_EQ(d.boot, disks[i].boot);
    }
    ASSERT_EQ(cat.ns, std::size(subdirs));
    for (uint16_t i = 0; i < cat.ns; ++i) {
        SCOPED_TRACE("subdirectory " + std::to_string(i));
        EXPECT_EQ(cat.dirdisk[i], subdirs[i].disk);
        EXPECT_STREQ(cat.dirpath[i], subdirs[i].path);
    }
    ASSERT_EQ(cat.nf, std::size(files));
    for (uint16_t i = 0; i < cat.nf; ++i) {
        SCOPED_TRACE("file " + std::to_string(i));
        const filerec& f = cat.files[i];
        EXPECT_STREQ(f.name, files[i].name);
        EXPECT_STREQ(f.ext, files[i].ext);
        EXPECT_EQ(f.date, files[i].date);
        EXPECT_EQ(f.time, files[i].time);
        EXPECT_EQ(f.size, files[i].size);
        EXPECT_EQ(f.disk, files[i].disk);
        EXPECT_EQ(f.dir, files[i].dir);
        EXPECT_EQ(text_or_none(f.comment), text_or_none(files[i].comment));
        EXPECT_EQ(text_or_none(f.category), text_or_none(files[i].category));
    }
    // The tables read as the catalogue sees them: members belong to the
    // ZIP's disk and follow it, markers stand for their directories.
    EXPECT_TRUE(ismember(cat.files[4]));
    EXPECT_EQ(diskof(cat.files[4]), 0);
    EXPECT_FALSE(ismember(cat.files[3]));

    EXPECT_EQ(sample::image(), file);
}

}  // namespace
