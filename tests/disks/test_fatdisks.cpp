// Adding, listing and labelling real FAT volumes: images made by mkfs.fat
// and mtools (tests/fixtures/fat), whose mdir listings beside them are the
// expected answers, and an image changer over several of them.
#include "tests/disks/diskfixture.h"

#include <iterator>

#include "disks/disks.h"
#include "host/drives.h"
#include "library/library.h"
#include "core/runstart.h"
#include "tests/host/test_fat_support.h"

namespace disktest {
namespace {

const fs::path FAT = fs::path(DKM_FIXTURES) / "fat";

// Copies a fixture image ("fat16.img", kept whole or sparse) to `to`.
void copyimage(const std::string& name, const fs::path& to) {
    std::string bytes = fatfix::image_bytes(fs::path(name).stem().string());
    ASSERT_FALSE(bytes.empty()) << name;
    std::ofstream(to, std::ios::binary) << bytes;
}

class FatTest : public DiskTest {
protected:
    void SetUp() override {
        DiskTest::SetUp();
        started.year = 2024, started.month = 1, started.day = 2;
    }
    // Maps drive A to a fresh copy of a fixture image.
    fs::path useimage(const std::string& name) {
        fs::path copy = root / (fs::path(name).stem().string() + ".img");
        copyimage(name, copy);
        mapdrive('A', copy.string());
        return copy;
    }
    // The walk of the root as add-disks starts it, after the root marker.
    void record_root() {
        DiskBuilder disk;
        disk.addmarker(0);
        CatalogueEntries entries(disk);
        dkmifl("A:\\", entries);
    }
    std::string label() {
        char* l = disklabel("A:\\*.*");
        std::string out = l ? l : "(none)";
        dkmfree(l);
        return out;
    }
};

struct Volume {
    const char* image;
    const char* label;               // as the listing shows it, or null
    uint32_t free;                   // "bytes free" of the listing
    char boot;
    std::vector<std::string> dirs;   // subdirectory records in walk order
    std::vector<Entry> entries;      // every entry of the disk, markers included
};

// From each image's mdir -/ -a listing (seconds from the script that made
// it, which mdir does not print). Hidden and system files and hidden
// directories are the ones the catalogue leaves out.
const Volume volumes[] = {
    {"fat12.img", "FAT12 DISK ", 342016, 'N', {"\\GAMES", "\\GAMES\\CHESS"},
     {
         {"", "ID", 0, 0, 0, 0, 0},
         {"README", "", dosdate(1991, 3, 4), dostime(5, 6, 8), 7, 0, 0},
         {"HELLO", "TXT", dosdate(2001, 12, 31), dostime(23, 59, 58), 12, 0, 0},
         {"BIG", "DAT", dosdate(1995, 6, 15), dostime(12, 30, 0), 9000, 0, 0},
         {"RDONLY", "TXT", dosdate(1988, 8, 8), dostime(8, 8, 8), 9, 0, 0},
         {"LONGFI~1", "TXT", dosdate(2010, 10, 10), dostime(10, 10, 10), 4, 0, 0},
         {"", "ID", 0, 0, 0, 0, 1},
         {"README", "1ST", dosdate(1985, 5, 5), dostime(5, 5, 4), 5, 0, 1},
         {"", "ID", 0, 0, 0, 0, 2},
         {"BOARD", "DAT", dosdate(1986, 6, 6), dostime(6, 6, 6), 3, 0, 2},
     }},
    {"nobpb360.img", nullptr, 358400, 'Y', {"\\DIR1"},
     {
         {"", "ID", 0, 0, 0, 0, 0},
         {"COMMAND", "COM", dosdate(1983, 3, 8), dostime(12, 0, 0), 7, 0, 0},
         {"AUTOEXEC", "BAT", dosdate(1984, 1, 2), dostime(3, 4, 6), 3, 0, 0},
         {"", "ID", 0, 0, 0, 0, 1},
         {"FILE", "TXT", dosdate(1984, 2, 3), dostime(4, 5, 6), 12, 0, 1},
     }},
    {"fat16.img", "FAT16 DISK ", 8292352, 'N', {"\\DOS", "\\DOS\\UTIL"},
     {
         {"", "ID", 0, 0, 0, 0, 0},
         {"AUTOEXEC", "BAT", dosdate(1996, 7, 7), dostime(7, 7, 6), 9, 0, 0},
         {"DATA", "BIN", dosdate(1997, 1, 1), dostime(0, 0, 0), 40000, 0, 0},
         {"", "ID", 0, 0, 0, 0, 1},
         {"EDIT", "COM", dosdate(1993, 4, 4), dostime(4, 4, 4), 4, 0, 1},
         {"", "ID", 0, 0, 0, 0, 2},
         {"TREE", "EXE", dosdate(1994, 5, 5), dostime(5, 5, 0), 4, 0, 2},
     }},
    {"fat32.img", "FAT32 DISK ", 41275392, 'N', {"\\WIN", "\\WIN\\SYSTEM"},
     {
         {"", "ID", 0, 0, 0, 0, 0},
         {"CONFIG", "SYS", dosdate(2002, 2, 2), dostime(20, 20, 20), 8, 0, 0},
         {"BIG", "TXT", dosdate(2003, 3, 3), dostime(3, 3, 2), 3000, 0, 0},
         {"", "ID", 0, 0, 0, 0, 1},
         {"WIN", "INI", dosdate(2004, 4, 4), dostime(14, 14, 14), 9, 0, 1},
         {"", "ID", 0, 0, 0, 0, 2},
         {"VGA", "DRV", dosdate(2005, 5, 5), dostime(15, 15, 14), 3, 0, 2},
     }},
};

TEST_F(FatTest, AddingAVolumeRecordsWhatTheListingShows) {
    for (const Volume& v : volumes) {
        tables(3000, 600, 300);
        useimage(v.image);
        testcon::start(0);
        testcon::keys({' '});
        if (v.label == nullptr) {
            testcon::keys({'E'});
            testcon::type("NOLABEL");
            testcon::keys({KEY_ENTER});
        }
        testcon::keys({'q'});
        diskadd(AddMode::disks);
        ASSERT_EQ(cat.nv, 1) << v.image;
        const diskrec& d = cat.disks[0];
        EXPECT_STREQ(d.name, v.label ? v.label : "NOLABEL    ") << v.image;
        EXPECT_EQ(d.free, v.free) << v.image;
        EXPECT_GE(d.total, d.free) << v.image;
        EXPECT_EQ(d.boot, v.boot) << v.image;
        EXPECT_EQ(d.indexed, dosdate(2024, 1, 2));
        EXPECT_EQ(d.subdirs, v.dirs.size()) << v.image;
        EXPECT_EQ(d.files, v.entries.size() - 1 - v.dirs.size()) << v.image;
        EXPECT_EQ(entries(), v.entries) << v.image;
        std::vector<std::string> dirs = dirpaths();
        dirs.erase(dirs.begin());
        EXPECT_EQ(dirs, v.dirs) << v.image;
        EXPECT_EQ(testcon::pending(), 0u) << v.image;
        output();
    }
}

TEST_F(FatTest, TotalSpaceIsTheDataArea) {
    // 360 KB, two-sector clusters: 354 clusters of data after the FATs,
    // the root directory and the boot sector (mkfs.fat's own figure).
    useimage("fat12.img");
    testcon::keys({' ', 'q'});
    diskadd(AddMode::disks);
    ASSERT_EQ(cat.nv, 1);
    EXPECT_EQ(cat.disks[0].total, 354u * 1024);
}

TEST_F(FatTest, ListingShowsLabelAndEveryDirectory) {
    useimage("fat12.img");
    diskadd(AddMode::list);
    EXPECT_EQ(output(),
              "\n"
              "Volume label is FAT12 DISK \n"
              "A:\\*.*\n  README\n  HELLO.TXT\n  BIG.DAT\n  RDONLY.TXT\n  LONGFI~1.TXT\n"
              "A:\\GAMES\\*.*\n  README.1ST\n"
              "A:\\GAMES\\CHESS\\*.*\n  BOARD.DAT\n");
    EXPECT_EQ(cat.nv, 0);
    EXPECT_EQ(cat.nf, 0);
}

TEST_F(FatTest, DirectoryLeadingBackIntoItselfIsWalkedOnce) {
    useimage("loops.img");
    testcon::keys({' ', 'q'});
    diskadd(AddMode::disks);
    ASSERT_EQ(cat.nv, 1);
    EXPECT_EQ(dirpaths(), (std::vector<std::string>{"Root", "\\LOOP"}));
    std::vector<std::string> inloop;
    for (const Entry& e : entries())
        if (e.dir == 1 && e.ext != "ID") inloop.push_back(e.name);
    std::vector<std::string> expected;
    for (int i = 1; i <= 20; ++i) expected.push_back((i < 10 ? "F0" : "F") + std::to_string(i));
    EXPECT_EQ(inloop, expected);
    // BACK leads to LOOP again: it is not entered, and the walk says so.
    EXPECT_NE(output().find("Subdirectories that lead to a directory already read, not entered: 1\n"),
              std::string::npos);
}

TEST_F(FatTest, LabelWrittenOnUnlabelledAndChangedOnLabelled) {
    struct Case {
        const char* image;
        const char* typed;
        const char* message;
        const char* label;
    } cases[] = {
        {"unlabelled160.img", "abc", "New volume label written", "ABC        "},
        {"fat12.img", "abc", "Volume label changed", "ABC        "},
        {"fat12.img", "FAT12 DISK", "Volume label changed", "FAT12 DISK "},
        {"fat12.img", "eleven char", "Volume label changed", "ELEVEN CHAR"},
        {"nobpb360.img", "old disk", "New volume label written", "OLD DISK   "},
    };
    for (const Case& c : cases) {
        useimage(c.image);
        testcon::start(0);
        testcon::type(c.typed);
        testcon::keys({KEY_ENTER});
        char* written = putlabel("A:\\");
        ASSERT_NE(written, nullptr) << c.image;
        EXPECT_STREQ(written, c.label);
        dkmfree(written);
        EXPECT_NE(output().find(std::string(c.message) + "\n"), std::string::npos) << c.image;
        mapdrive('A', (root / (fs::path(c.image).stem().string() + ".img")).string());
        EXPECT_EQ(label(), c.label) << c.image;
    }
}

TEST_F(FatTest, LabelOnADirectoryDriveFails) {
    mapdrive('A', root.string());
    testcon::type("NEW");
    testcon::keys({KEY_ENTER, ' '});
    EXPECT_EQ(putlabel("A:\\"), nullptr);
    EXPECT_NE(output().find("Unable to write volume name"), std::string::npos);
}

TEST_F(FatTest, LabelNotWrittenWhenNothingTypedOrDriveCancelled) {
    fs::path image = useimage("fat12.img");
    std::string before((std::istreambuf_iterator<char>(std::ifstream(image, std::ios::binary).rdbuf())), {});
    testcon::keys({KEY_ENTER});
    EXPECT_EQ(putlabel("A:\\"), nullptr);
    testcon::keys({KEY_ESC});
    EXPECT_EQ(putlabel("A:\\"), nullptr);
    mapdrive('A', (root / "missing.img").string());
    testcon::type("X");
    testcon::keys({KEY_ENTER, 'N'});
    EXPECT_EQ(putlabel("A:\\"), nullptr);
    EXPECT_EQ(testcon::pending(), 0u);
    std::string after((std::istreambuf_iterator<char>(std::ifstream(image, std::ios::binary).rdbuf())), {});
    EXPECT_TRUE(before == after);
}

TEST_F(FatTest, LabelCommandShowsThePresentLabelFirst) {
    struct Case {
        const char* image;
        const char* shown;
    } cases[] = {
        {"fat12.img", "\nVolume name: FAT12 DISK \nEnter desired volume name: "},
        {"unlabelled160.img", "\nDisk is not labeled\nEnter desired volume name: "},
    };
    for (const Case& c : cases) {
        useimage(c.image);
        testcon::start(0);
        testcon::keys({KEY_ENTER});
        labelcmd();
        EXPECT_NE(output().find(c.shown), std::string::npos) << c.image;
    }
    // No disk in the drive: what the drive is and why it cannot be read,
    // then the retry question, before anything else.
    mapdrive('A', (root / "missing.img").string());
    testcon::start(0);
    testcon::keys({'N'});
    labelcmd();
    std::string out = output();
    EXPECT_EQ(out.substr(0, out.find("Error reading drive A:")),
              "A: is " + (root / "missing.img").string() + ": No such file or directory\n\a\n")
        << out;
    EXPECT_EQ(out.find("Volume"), std::string::npos);
}

TEST_F(FatTest, ChangerOffersEachImageInTurn) {
    fs::create_directories(root / "box");
    copyimage("fat12.img", root / "box" / "1.img");
    copyimage("unlabelled160.img", root / "box" / "2.img");
    copyimage("nobpb360.img", root / "box" / "3.img");
    mapdrive('A', (root / "box" / "*.img").string());
    testcon::keys({' '});
    testcon::keys({' ', 'E'});
    testcon::type("SECOND");
    testcon::keys({KEY_ENTER, ' ', 'E'});
    testcon::type("THIRD");
    testcon::keys({KEY_ENTER});
    testcon::keys({' ', 'N'});   // the changer is empty: cancel the retry
    diskadd(AddMode::disks);
    ASSERT_EQ(cat.nv, 3);
    EXPECT_STREQ(cat.disks[0].name, "FAT12 DISK ");
    EXPECT_STREQ(cat.disks[1].name, "SECOND     ");
    EXPECT_STREQ(cat.disks[2].name, "THIRD      ");
    EXPECT_EQ(cat.disks[2].boot, 'Y');
    EXPECT_NE(output().find("Error reading drive A:, is disk properly inserted?"), std::string::npos);
    EXPECT_EQ(testcon::pending(), 0u);
}

}  // namespace
}  // namespace disktest

namespace disktest {
namespace {

TEST_F(FatTest, NamesAreCutAtLineEndsAndByte255IsABlank) {
    struct Case {
        const char* stored;   // the 11 bytes of the directory entry
        const char* base;
        const char* ext;
    } cases[] = {
        {"ONE     TXT", "ONE", "TXT"},
        {"O\xFF" "E     TXT", "O E", "TXT"},
        // A name is cut at a carriage return or line feed.
        {"AB\rCD   TXT", "AB", ""},
        {"AB\nCD   TXT", "AB", ""},
    };
    for (const Case& c : cases) {
        fs::path image = useimage("unlabelled160.img");
        {
            // The root directory of this 160 KB disk starts at sector 3;
            // ONE.TXT is its first entry.
            std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(3 * 512);
            f.write(c.stored, 11);
        }
        host::reset_drives();
        tables(3000, 600, 300);
        testcon::start(0);
        testcon::keys({' '});
        record_root();
        std::vector<Entry> got = entries(1);
        ASSERT_EQ(got.size(), 1u) << c.stored;
        EXPECT_EQ(got[0].name, c.base);
        EXPECT_EQ(got[0].ext, c.ext);
        EXPECT_EQ(got[0].size, 3u);
    }
}

// What the screen row starting with `lead` shows after it (cells, in
// every mode), or "(no such row)".
std::string after(const std::string& lead, size_t n) {
    for (int r = 0; r < 25; ++r) {
        std::string row = testcon::row(r);
        if (row.rfind(lead, 0) == 0) return row.substr(lead.size(), n);
    }
    return "(no such row)";
}

// A label, a file name and an archive member name holding a control byte:
// the catalogue keeps the byte as the disk holds it (names found on a disk
// are cut at a line end, and a NUL ends them), and every screen mode shows
// its glyph in the row where it stands.
TEST_F(FatTest, ControlBytesInNamesAreKeptAndShownAsGlyphs) {
    cfg.libextract[libfind("LZH")] = 1;
    std::vector<uint8_t> bytes = {0x7F};
    for (uint8_t b = 0; b < 0x20; ++b) bytes.push_back(b);
    for (uint8_t b : bytes) {
        const std::string c(1, static_cast<char>(b));
        fs::path image = useimage("unlabelled160.img");
        {
            // The root directory is at sector 3 (one boot sector, two
            // one-sector FATs); its first entry, ONE.TXT, has its data in
            // the first cluster at sector 7. It becomes A.LZH holding the
            // member M?.TXT; the next entry the volume label, the one
            // after it an empty file N?.TXT.
            std::string member = "M" + c + ".TXT";
            std::string header = std::string("-lh0-") + std::string(4, '\0') + std::string("\x05\0\0\0", 4) +
                                 std::string(4, '\0') + "\x20" + std::string(1, '\0') +
                                 static_cast<char>(member.size()) + member + std::string(2, '\0');
            std::string lzh = static_cast<char>(header.size()) + std::string(1, '\0') + header + std::string(1, '\0');
            std::fstream f(image, std::ios::in | std::ios::out | std::ios::binary);
            std::string entry(32, '\0');
            f.seekg(3 * 512);
            f.read(entry.data(), 32);
            entry.replace(0, 11, "A       LZH");
            entry[28] = static_cast<char>(lzh.size());
            std::string label = "LAB" + c + "EL     " + "\x08" + std::string(20, '\0');
            std::string empty = entry;
            empty.replace(0, 11, "N" + c + "      TXT");
            empty.replace(26, 6, std::string(6, '\0'));   // no cluster, no bytes
            f.seekp(3 * 512);
            f.write((entry + label + empty).data(), 96);
            f.seekp(7 * 512);
            f.write(lzh.data(), static_cast<std::streamsize>(lzh.size()));
        }
        host::reset_drives();
        const bool lineend = b == '\n' || b == '\r';
        // The volume reader shows a NUL in a name as "_"; the label ends
        // at one.
        const std::string labelshown = b == 0 ? "LAB" : "LAB" + c + "EL";
        const std::string labelkept = b == 0 || lineend ? "LAB" : labelshown;
        const std::string nameshown = b == 0 ? "N_" : "N" + c;
        const Entry file{b == 0 ? "N_" : lineend ? "N" : "N" + c, lineend ? "" : "TXT", 0, 0, 0, 0, 0};
        // Members keep every byte up to a NUL, which ends the stored name.
        const Entry inside{b == 0 ? "M" : "M" + c, b == 0 ? "" : "TXT", 0, 0, 5, 0x8000, 1};
        for (int mode = 0; mode <= 2; ++mode) {
            SCOPED_TRACE("byte " + std::to_string(b) + ", mode " + std::to_string(mode));
            tables(3000, 600, 300);
            testcon::start(mode);
            EXPECT_EQ(label(), labelkept + std::string(11 - labelkept.size(), ' '));
            record_root();
            std::vector<Entry> got = entries(1);
            ASSERT_EQ(got.size(), 3u);
            EXPECT_EQ(got[1], inside);
            EXPECT_EQ(got[2].name, file.name);
            EXPECT_EQ(got[2].ext, file.ext);

            testcon::start(mode);
            showlabel("A:\\*.*");
            ScreenListing screen;
            dkmifl("A:\\", screen);
            EXPECT_EQ(after("Volume label is ", labelshown.size() + 1), labelshown + " ");
            EXPECT_EQ(after("  N", nameshown.size() + 3), nameshown.substr(1) + ".TXT");
            scrgoto(0, 20, To::screen);
            scrname(cat.files[2].name, To::screen);
            scrname(".", To::screen);
            EXPECT_EQ(testcon::row(20).substr(0, inside.name.size() + 1), inside.name + ".");
        }
    }
}

}  // namespace
}  // namespace disktest
