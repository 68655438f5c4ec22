/*
 * Runs the commands that change a catalogue already in memory: removing a disk, renaming one,
 * clearing everything and choosing drives. Most tests work on the global cat, which the ThreeDisks
 * fixture fills before each test and frees after it. A test queues the typed keys first, then
 * calls the command, then compares the tables and the in-memory screen. After removals,
 * expect_consistent walks the file table to see that the links between entries, directories and
 * disks still agree. Settings and the memory budget are global too, so tests that change them
 * reset them at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "program/maintcmds.h"
#include "core/maint.h"
#include "dbfile/dbfile.h"
#include "dbfile/layout.h"
#include "host/files.h"
#include "host/memory.h"
#include "tests/support/sample.h"
#include "tests/support/testconsole.h"
#include "tests/support/caseprint.h"

namespace {

// A catalogue of three disks built the way adding disks builds one: each
// disk's root marker, its files, its subdirectories (record, then marker,
// then their files), a ZIP with two members in disk 1's and disk 2's roots.
class ThreeDisks : public ::testing::Test {
protected:
    // Disk ONE takes 8 entries, five in its root and three for its subdirectory, TWO takes 11 and
    // THREE 14. Files 0 to 7, 8 to 18 and 19 to 32 therefore belong to disks 0, 1 and 2. With Root
    // at 0, directory 1 is ONE's, 2 and 3 are TWO's, and 4 to 6 are THREE's.
    void SetUp() override {
        testcon::start(1);
        sample::tables(200, 50, 10);
        adddisk("ONE", 1);
        adddisk("TWO", 2);
        adddisk("THREE", 3);
        // Cleared last, so that a flag found set afterwards comes from the command under test. The
        // default answer of clearcmd depends on it as well.
        cat.unsaved = false;
    }
    void TearDown() override { freetabs(); }

    // Sizes grow with the index, so every entry can be told from the others.
    uint16_t addfile(const char* name, const char* ext, uint16_t disk, uint16_t dir) {
        return sample::file(name, ext, disk, dir, 100u * cat.nf);
    }

    void adddisk(const char* name, int subdirs) {
        uint16_t disk = sample::disk(name, 0, 0, 0, 0, 0, 'N');
        addfile("", "ID", disk, 0);
        addfile("README", "TXT", disk, 0);
        uint16_t zip = addfile("PACK", "ZIP", disk, 0);
        // A member keeps the file-table index of its archive in dir, where a plain file keeps a
        // directory number. MEMBER_BIT in the disk field tells the two apart.
        addfile("A", "DOC", disk | MEMBER_BIT, zip);
        addfile("B", "DOC", disk | MEMBER_BIT, zip);
        for (int s = 0; s < subdirs; ++s) {
            std::string path = std::string("\\") + name + "\\SUB" + std::to_string(s);
            uint16_t dir = sample::subdir(disk, path.c_str());
            addfile("", "ID", disk, dir);
            uint16_t inner = addfile("INNER", "ZIP", disk, dir);
            addfile("M", "TXT", disk | MEMBER_BIT, inner);
        }
    }

    // Checks the invariants every command must keep.
    void expect_consistent() {
        for (uint16_t i = 0; i < cat.nf; ++i) {
            const filerec& f = cat.files[i];
            ASSERT_LT(diskof(f), cat.nv) << "entry " << i;
            if (ismember(f)) {
                // An archive has to come before its members. The ASSERT also guards the table
                // accesses after it: a bad index ends the check instead of reading outside the
                // table.
                ASSERT_LT(f.dir, i);
                EXPECT_EQ(diskof(cat.files[f.dir]), diskof(f));
                EXPECT_STREQ(cat.files[f.dir].ext, "ZIP");
            } else {
                ASSERT_LT(f.dir, cat.ns);
                // Directory 0 is the Root shared by all disks, so it has no single owner to
                // compare with.
                if (f.dir != 0) EXPECT_EQ(cat.dirdisk[f.dir], diskof(f)) << "entry " << i;
            }
        }
    }
};

// Removing a disk from the middle is the case where everything behind it shifts: disk numbers by
// 1, directories by 2 and file indices by 11.
TEST_F(ThreeDisks, RemovingTheMiddleDiskRenumbersWhatFollows) {
    // Disk 2's entries before the removal, to compare with afterwards.
    std::vector<filerec> before;
    for (uint16_t i = 0; i < cat.nf; ++i)
        if (diskof(cat.files[i]) == 2) before.push_back(cat.files[i]);
    uint16_t removed_entries = 0;
    for (uint16_t i = 0; i < cat.nf; ++i)
        if (diskof(cat.files[i]) == 1) ++removed_entries;
    uint16_t nf = cat.nf, ns = cat.ns;

    // Room for a name padded with blanks to eleven characters, and its NUL.
    char name[12];
    padname("TWO", name);
    EXPECT_EQ(deldisk(name, "deleted"), 0);
    EXPECT_EQ(testcon::row(0).substr(0, 27), "Volume TWO         deleted ");

    EXPECT_EQ(cat.nv, 2);
    EXPECT_STREQ(cat.disks[1].name, "THREE      ");
    EXPECT_EQ(cat.nf, nf - removed_entries);
    EXPECT_EQ(cat.ns, ns - 2);
    EXPECT_TRUE(cat.unsaved);
    EXPECT_STREQ(cat.dirpath[1], "\\ONE\\SUB0");
    // Directories 2 and 3 are gone, so THREE's first directory moved from 4 to 2 and its owner
    // from disk 2 to disk 1.
    EXPECT_STREQ(cat.dirpath[2], "\\THREE\\SUB0");
    EXPECT_EQ(cat.dirdisk[2], 1);

    std::vector<filerec> after;
    for (uint16_t i = 0; i < cat.nf; ++i)
        if (diskof(cat.files[i]) == 1) after.push_back(cat.files[i]);
    ASSERT_EQ(after.size(), before.size());
    // THREE's PACK.ZIP moves from entry 21 to 10, so its members' dir goes from 21 to 10, while
    // files in directory 4 now name directory 2. Files in the Root keep 0.
    for (size_t k = 0; k < before.size(); ++k) {
        EXPECT_EQ(after[k].disk, before[k].disk - 1) << k;   // member bit kept
        if (ismember(before[k]))
            EXPECT_EQ(after[k].dir, before[k].dir - removed_entries) << k;
        else if (before[k].dir != 0)
            EXPECT_EQ(after[k].dir, before[k].dir - 2) << k;
        else
            EXPECT_EQ(after[k].dir, 0) << k;
    }
    expect_consistent();

    // What is left saves and loads back whole, with the same counts.
    dbf::DbOut out;
    ASSERT_TRUE(dbwrite(out));
    ASSERT_TRUE(out.finish());
    uint16_t saved_nf = cat.nf, saved_ns = cat.ns, saved_nv = cat.nv;
    // Emptying the tables first means that the counts checked below can only come from the saved
    // bytes.
    freeall();
    std::unique_ptr<host::InFile> in = host::memory_file(out.bytes());
    uint8_t buffer[512];
    dbf::DbIn reader(*in, buffer, sizeof buffer);
    LoadReport report;
    EXPECT_EQ(dbread(reader, report), LoadStatus::ok);
    EXPECT_EQ(cat.nf, saved_nf);
    EXPECT_EQ(cat.ns, saved_ns);
    EXPECT_EQ(cat.nv, saved_nv);
    expect_consistent();
}

TEST_F(ThreeDisks, RemovingEveryDiskLeavesRootOnly) {
    // The order covers the last disk, then the first with another behind it, then the only one
    // left.
    for (const char* n : {"THREE", "ONE", "TWO"}) {
        char name[12];
        padname(n, name);
        ASSERT_EQ(deldisk(name, "deleted"), 0) << n;
        expect_consistent();
    }
    EXPECT_EQ(cat.nv, 0);
    EXPECT_EQ(cat.nf, 0);
    EXPECT_EQ(cat.ns, 1);
    EXPECT_STREQ(cat.dirpath[0], "Root");
}

// deldisk compares names exactly and returns 1 when there is no match. Nothing may change then:
// not the tables, the unsaved flag or the screen.
TEST_F(ThreeDisks, UnknownOrDifferentlyCasedNameRemovesNothing) {
    uint16_t nf = cat.nf;
    for (const char* n : {"FOUR", "two"}) {
        char name[12];
        padname(n, name);
        EXPECT_EQ(deldisk(name, "deleted"), 1) << n;
    }
    EXPECT_EQ(cat.nf, nf);
    EXPECT_EQ(cat.nv, 3);
    EXPECT_FALSE(cat.unsaved);
    EXPECT_EQ(testcon::row(0).find_first_not_of(' '), std::string::npos);
}

TEST_F(ThreeDisks, CommentsOfRemovedEntriesAreFreedAndOthersKept) {
    cat.files[1].comment = strsave("disk one readme");
    uint16_t two_readme = 0;
    for (uint16_t i = 0; i < cat.nf; ++i)
        if (diskof(cat.files[i]) == 1 && std::strcmp(cat.files[i].name, "README") == 0) two_readme = i;
    cat.files[two_readme].comment = strsave("gone");
    host::set_memory_budget(10'000'000);   // so memleft counts what is freed
    int32_t before = memleft();
    char name[12];
    padname("TWO", name);
    // This should give back 25 bytes: 5 for the comment with its NUL and 10 for each of the two
    // paths.
    ASSERT_EQ(deldisk(name, "deleted"), 0);
    // Disk TWO's comment and its two directory paths went back to the heap.
    EXPECT_EQ(memleft(), before + static_cast<int32_t>(sizeof "gone" + 2 * sizeof "\\TWO\\SUB0"));
    host::set_memory_budget(-1);
    EXPECT_STREQ(cat.files[1].comment, "disk one readme");
}

// One dialog of renamecmd. In keys, \r is Enter and \x1b is ESC; the first line is the old name,
// the second the new one.
struct RenameCase {
    const char* what;
    const char* keys;
    int upcase;
    const char* expect_name;   // disk 0's name afterwards
    const char* expect_text;   // somewhere on the screen
};
void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.what; }

class Rename : public ThreeDisks, public ::testing::WithParamInterface<RenameCase> {};

// With NameCase::upper both typed names are raised to upper case before they are looked up, so
// "one" finds ONE and "two" collides with TWO. With NameCase::mixed they are taken as typed.
TEST_P(Rename, FollowsTheCaseRuleAndRefusesConflicts) {
    const RenameCase& c = GetParam();
    testcon::type(c.keys);
    renamecmd(c.upcase ? NameCase::upper : NameCase::mixed);
    EXPECT_STREQ(cat.disks[0].name, c.expect_name);
    std::string screen;
    for (int r = 0; r < 25; ++r) screen += testcon::row(r) + "\n";
    EXPECT_NE(screen.find(c.expect_text), std::string::npos) << screen;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rename,
    ::testing::Values(
        RenameCase{"one to first, upper case", "one\rfirst\r", 1, "FIRST      ",
                   "Name changed to FIRST       in database."},
        RenameCase{"ONE to Mixed, as typed", "ONE\rMixed\r", 0, "Mixed      ",
                   "Name changed to Mixed       in database."},
        RenameCase{"lower-case one, as typed, is not there", "one\r", 0, "ONE        ", "Not found in database"},
        RenameCase{"ONE to its own name", "ONE\rONE\r", 1, "ONE        ", "That name already exists in the database"},
        RenameCase{"ONE to the name of another disk", "ONE\rtwo\r", 1, "ONE        ",
                   "That name already exists in the database"},
        RenameCase{"ESC at the new name", "ONE\r\x1b", 1, "ONE        ", "*** Command aborted ***"}));

// Enter alone takes the default: yes while nothing is unsaved, no once something is. The second
// half therefore keeps its disk.
TEST_F(ThreeDisks, ClearDefaultsToYesOnlyWhenSaved) {
    testcon::type("\r");
    clearcmd();
    EXPECT_EQ(cat.nv, 0);
    EXPECT_EQ(cat.ns, 1);
    EXPECT_STREQ(cat.dirpath[0], "Root");

    adddisk("AGAIN", 0);
    cat.unsaved = true;
    testcon::type("\r");
    clearcmd();
    EXPECT_EQ(cat.nv, 1);
    EXPECT_TRUE(cat.unsaved);
}

TEST(DrivesCommand, RewritesTheMenuLetters) {
    cfg = Settings{};
    testcon::start(2);
    testcon::keys({'b', 'c'});
    drivescmd();
    EXPECT_EQ(testcon::row(7).substr(34, 4), "B, C");
    EXPECT_EQ(testcon::row(8).substr(35, 1), "B");
    EXPECT_EQ(testcon::attr(8, 35), con.highlight);

    // In expert mode there is no menu to rewrite.
    testcon::start(2);
    // The screen was started afresh, so blanks in row 7 show that nothing was written there, while
    // the drive roots still change.
    cfg.expert = 1;
    testcon::keys({'d', 'e'});
    drivescmd();
    EXPECT_EQ(testcon::row(7).substr(34, 4), "    ");
    EXPECT_STREQ(idrive.root[0], "D:\\");
    EXPECT_STREQ(idrive.root[1], "E:\\");
    cfg = Settings{};
}

}  // namespace
