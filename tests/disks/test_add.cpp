// Adding disks from host directory drives: the space-bar prompt, the label
// menu, dummy entries, the listing run, replacing a disk with its comments
// and categories carried over, the limits and the two indexing drives.
#include "tests/disks/diskfixture.h"

#include "disks/disks.h"
#include "library/library.h"
#include "core/runstart.h"

namespace disktest {
namespace {

// Drive A holds four files in two directories, so a full reading of it gives six records: the
// root's marker, its two files, the marker of \GAMES and its two files. README stands in both
// directories on purpose, so that a lookup by name alone would mix them up. A test queues all its
// keys first, then runs diskadd, which uses them up, and then compares the catalogue and the
// console text.
class AddTest : public DiskTest {
protected:
    void SetUp() override {
        DiskTest::SetUp();
        // Fixes the run's date, which diskadd stores as the disk's date indexed; with the real
        // date the comparison with 17 May 2024 would fail.
        started.year = 2024, started.month = 5, started.day = 17;
        makefile(root / "one" / "COMMAND.COM", 100, 1995, 6, 15, 12, 0, 0);
        makefile(root / "one" / "README", 5, 2001, 2, 3, 4, 5, 6);
        makefile(root / "one" / "GAMES" / "TETRIS.EXE", 700, 1990, 1, 1, 0, 0, 0);
        makefile(root / "one" / "GAMES" / "README", 9, 1990, 1, 1, 0, 0, 0);
        makefile(root / "two" / "BOOT" / "COMMAND.COM", 100, 1995, 6, 15, 12, 0, 0);
        fs::create_directories(root / "empty");
        mapdrive('A', (root / "one").string());
    }
    // Space, E and a name: the keys that add one unlabelled disk.
    void typedisk(const char* name) {
        // The keys are only queued here and wait for diskadd, so several calls in a row line up
        // several disks for one run. The caller must still queue the key that answers the prompt
        // after the last disk.
        testcon::keys({' ', 'E'});
        testcon::type(name);
        testcon::keys({KEY_ENTER});
    }
    // Index of the first record that matches and is no archive member; a member's dir is the
    // record number of its archive and could equal a directory number by chance. The disk is not
    // compared, so with two copies of a disk in the catalogue the older one is found. An empty
    // name with extension ID finds a directory's marker. A miss fails the test but returns 0, the
    // first record, so the test runs on.
    uint16_t find(const char* name, const char* ext, uint16_t dir) {
        for (uint16_t i = 0; i < cat.nf; ++i)
            if (std::strcmp(cat.files[i].name, name) == 0 && std::strcmp(cat.files[i].ext, ext) == 0 &&
                cat.files[i].dir == dir && !ismember(cat.files[i]))
                return i;
        ADD_FAILURE() << name << "." << ext << " in " << dir << " not found";
        return 0;
    }
};

const char* const PROMPT_A = "\nHit SPACE bar to read next disk from drive A, any other key if done: ";

// Each search resumes one character after the last hit, so overlapping matches would count too.
// The tests use the count of prompts to tell how often the command asked for a disk.
size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(AddTest, UnlabelledDiskNamedByHand) {
    typedisk("mydisk");
    testcon::keys({'x'});
    diskadd(AddMode::disks);
    // The name comes back in capitals and padded with blanks to eleven characters. The four files
    // are counted without the two markers, and the one subdirectory without the root.
    ASSERT_EQ(cat.nv, 1);
    const diskrec& d = cat.disks[0];
    EXPECT_STREQ(d.name, "MYDISK     ");
    EXPECT_EQ(d.files, 4);
    EXPECT_EQ(d.subdirs, 1);
    EXPECT_EQ(d.boot, 'Y');
    EXPECT_EQ(d.indexed, dosdate(2024, 5, 17));
    // The sizes depend on the host the test runs on, so only their relation can be checked.
    EXPECT_GT(d.total, 0u);
    EXPECT_LE(d.free, d.total);
    EXPECT_TRUE(cat.unsaved);
    // The order matters as well: a directory's marker comes before its files, the files are sorted
    // by name, and the root is finished before \GAMES begins. Times keep seconds in steps of two:
    // 04:05:06 is packed as 4<<11 | 5<<5 | 3, or 8355.
    EXPECT_EQ(entries(), (std::vector<Entry>{
                             {"", "ID", 0, 0, 0, 0, 0},
                             {"COMMAND", "COM", dosdate(1995, 6, 15), dostime(12, 0, 0), 100, 0, 0},
                             {"README", "", dosdate(2001, 2, 3), dostime(4, 5, 6), 5, 0, 0},
                             {"", "ID", 0, 0, 0, 0, 1},
                             {"README", "", dosdate(1990, 1, 1), 0, 9, 0, 1},
                             {"TETRIS", "EXE", dosdate(1990, 1, 1), 0, 700, 0, 1},
                         }));
    std::string out = output();
    // Once for the disk and once more for the next one, which the x declines.
    EXPECT_EQ(occurrences(out, PROMPT_A), 2u);
    EXPECT_NE(out.find("No volume name found, enter\n    L - to write a label on the disk in drive A\n"
                       "    E - to enter a name to use without writing on disk\n"
                       "    D - to list directory\n    ENTER - to skip\nEnter option L,E,D,ENTER: "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Enter name for this disk: "), std::string::npos);
    EXPECT_NE(out.find("Volume name: MYDISK     \n"), std::string::npos);
    EXPECT_NE(out.find("Name used but not written to disk\n"), std::string::npos);
}

TEST_F(AddTest, TypedNameHoldsElevenCharactersAndNoMore) {
    // Twelve characters: the plus sign is refused with the one bell counted below, and the eleven
    // before it fill the name with no padding.
    typedisk("elevenchars+");
    testcon::keys({'x'});
    diskadd(AddMode::disks);
    ASSERT_EQ(cat.nv, 1);
    EXPECT_STREQ(cat.disks[0].name, "ELEVENCHARS");
    EXPECT_EQ(testcon::bells(), 1);
}

TEST_F(AddTest, EndsWithoutReadingTheDriveOnAnyOtherKey) {
    mapdrive('A', "");   // reading the drive now would complain
    // The lower-case a is the drive's own letter and Enter is often a default, yet both must end
    // the command like any other key.
    for (uint16_t key : {uint16_t{'N'}, uint16_t{KEY_ENTER}, uint16_t{KEY_ESC}, uint16_t{'a'}}) {
        testcon::start(0);
        testcon::keys({key});
        diskadd(AddMode::disks);
        std::string out = output();
        EXPECT_EQ(out.find("Invalid"), std::string::npos) << key;
        EXPECT_EQ(cat.nv, 0);
    }
    EXPECT_FALSE(cat.unsaved);
}

TEST_F(AddTest, LabelMenuWaysOut) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
        // How often the SPACE prompt appears: 2 where the command goes on to ask for another disk,
        // 1 where it ends at the menu.
        size_t prompts;
    } cases[] = {
        {"empty name asks for the next disk", {' ', 'E', KEY_ENTER, 'q'}, 2},
        {"Esc at the name ends", {' ', 'E', KEY_ESC}, 1},
        {"Enter skips and ends", {' ', KEY_ENTER}, 1},
        {"another key ends", {' ', 'Z'}, 1},
        {"D lists and asks again", {' ', 'D', 'q'}, 2},
        {"^D lists and asks again", {' ', 4, 'q'}, 2},
    };
    // The catalogue is not reset between the cases, so a disk added by one of them would fail
    // those after it too.
    for (const Case& c : cases) {
        testcon::start(0);
        for (uint16_t k : c.keys) testcon::keys({k});
        diskadd(AddMode::disks);
        std::string out = output();
        EXPECT_EQ(cat.nv, 0) << c.what;
        EXPECT_EQ(cat.nf, 0) << c.what;
        EXPECT_EQ(occurrences(out, PROMPT_A), c.prompts) << c.what;
        // Each key list must be used up exactly; a key left over means the command ended earlier
        // than the case says.
        EXPECT_EQ(testcon::pending(), 0u) << c.what;
        // The first key is the space bar, so the second is the choice in the label menu; code 4 is
        // Ctrl-D.
        if (c.keys[1] == 'D' || c.keys[1] == 4)
            EXPECT_NE(out.find("A:\\GAMES\\*.*\n  README\n  TETRIS.EXE\n"), std::string::npos) << c.what;
    }
    EXPECT_FALSE(cat.unsaved);
}

TEST_F(AddTest, DummyEntryHasNameAndSpaceOnly) {
    typedisk("SPARE");
    testcon::keys({'q'});
    diskadd(AddMode::dummy);
    ASSERT_EQ(cat.nv, 1);
    EXPECT_STREQ(cat.disks[0].name, "SPARE      ");
    // A dummy counts one file although its only record is the root marker, whereas the empty disk
    // that was really read counts 0. Its boot flag is '?', not 'N', because no directory was
    // searched for COMMAND.COM.
    EXPECT_EQ(cat.disks[0].files, 1);
    EXPECT_EQ(cat.disks[0].subdirs, 0);
    EXPECT_EQ(cat.disks[0].boot, '?');
    EXPECT_GT(cat.disks[0].total, 0u);
    EXPECT_EQ(entries(), (std::vector<Entry>{{"", "ID", 0, 0, 0, 0, 0}}));
    EXPECT_EQ(cat.ns, 1);
    EXPECT_NE(output().find("Making dummy entries into database (file names not entered)"), std::string::npos);
}

TEST_F(AddTest, ListingRunAddsNothing) {
    // No keys are queued, since a listing run starts without the SPACE prompt.
    diskadd(AddMode::list);
    EXPECT_EQ(cat.nv, 0);
    EXPECT_EQ(cat.nf, 0);
    EXPECT_FALSE(cat.unsaved);
    std::string out = output();
    EXPECT_EQ(out.find("Hit SPACE"), std::string::npos);
    EXPECT_NE(out.find("Volume is not labeled\nA:\\*.*\n  COMMAND.COM\n  README\nA:\\GAMES\\*.*\n"), std::string::npos)
        << out;
}

TEST_F(AddTest, EmptyRootRecordsOnlyItsMarker) {
    mapdrive('A', (root / "empty").string());
    typedisk("BLANK");
    testcon::keys({'q'});
    diskadd(AddMode::disks);
    ASSERT_EQ(cat.nv, 1);
    EXPECT_EQ(entries(), (std::vector<Entry>{{"", "ID", 0, 0, 0, 0, 0}}));
    EXPECT_EQ(cat.disks[0].files, 0);
    // The root was read and held no COMMAND.COM, so the answer is a definite no.
    EXPECT_EQ(cat.disks[0].boot, 'N');
    EXPECT_NE(output().find("No files found in A:\\*.*\n"), std::string::npos);
}

TEST_F(AddTest, BootFlagFromCommandComInAnyDirectory) {
    // This tree has COMMAND.COM only in \BOOT and no files in its root, so a check of the root
    // alone would miss it.
    mapdrive('A', (root / "two").string());
    typedisk("TWO");
    testcon::keys({'q'});
    diskadd(AddMode::disks);
    ASSERT_EQ(cat.nv, 1);
    EXPECT_EQ(cat.disks[0].boot, 'Y');
}

TEST_F(AddTest, IndexingDrivesAlternate) {
    mapdrive('B', (root / "two").string());
    // The fixture sets both indexing drives to A; a different second one makes the prompts take
    // turns.
    setdrive(1, 'B');
    typedisk("FIRST");
    typedisk("SECOND");
    typedisk("THIRD");
    testcon::keys({'q'});
    diskadd(AddMode::disks);
    ASSERT_EQ(cat.nv, 3);
    std::string out = output();
    // The search text runs on into ", any" because the label menu also names the drive, and a bare
    // "drive A" would match there as well. Three disks give four prompts, A, B, A, B, and the q
    // answers the last.
    size_t a1 = out.find("drive A, any"), b = out.find("drive B, any"), a2 = out.find("drive A, any", a1 + 1),
           b2 = out.find("drive B, any", b + 1);
    EXPECT_LT(a1, b);
    EXPECT_LT(b, a2);
    EXPECT_LT(a2, b2);
    EXPECT_EQ(cat.disks[1].boot, 'Y');
    EXPECT_EQ(cat.disks[1].subdirs, 1);
    // Each disk's entries carry its own index; directories their disk's.
    for (uint16_t i = 0; i < cat.nf; ++i) EXPECT_LT(diskof(cat.files[i]), 3);
    // Row 0 is the Root entry shared by all disks, so the rows from 1 on are \GAMES of the first
    // disk, \BOOT of the second and \GAMES of the third.
    EXPECT_EQ(cat.dirdisk[1], 0);
    EXPECT_EQ(cat.dirdisk[2], 1);
    EXPECT_EQ(cat.dirdisk[3], 2);
    // Starting again starts with the first drive.
    testcon::start(0);
    testcon::keys({'q'});
    diskadd(AddMode::disks);
    EXPECT_NE(output().find(PROMPT_A), std::string::npos);
}

TEST_F(AddTest, LimitsRefuseBeforeReadingADisk) {
    tables(3000, 600, 2);
    typedisk("D0");
    typedisk("D1");
    testcon::keys({' '});   // acknowledges the message
    diskadd(AddMode::disks);
    EXPECT_EQ(cat.nv, 2);
    std::string out = output();
    EXPECT_NE(out.find("Reached limit of 2 disks"), std::string::npos);
    // Two prompts for two disks: the limit is reported in place of a third one.
    EXPECT_EQ(occurrences(out, PROMPT_A), 2u);
    EXPECT_EQ(testcon::pending(), 0u);

    // A file limit lowered below what the catalogue holds.
    tables(3000, 600, 300);
    typedisk("D0");
    testcon::keys({'q'});
    diskadd(AddMode::disks);
    output();
    // Only the setting changes, the tables keep their size. A limit equal to the number of
    // records, 6 here, is already enough to refuse. The output was emptied just before, so the
    // prompt looked for below could only come from the second run.
    cfg.maxfiles = cat.nf;
    testcon::keys({' '});
    diskadd(AddMode::disks);
    out = output();
    EXPECT_NE(out.find("Reached limit of " + std::to_string(cfg.maxfiles) + " files"), std::string::npos);
    EXPECT_EQ(out.find("Hit SPACE"), std::string::npos);
    EXPECT_EQ(cat.nv, 1);
}

TEST_F(AddTest, ReplacingKeepsCommentsAndCategoriesOfFilesFoundAgain) {
    typedisk("WORK");
    testcon::keys({'q'});
    diskadd(AddMode::disks);
    ASSERT_EQ(cat.nv, 1);
    // Annotate the first copy directly.
    cat.files[0].comment = strsave("the disk itself");
    // One README gets a comment and its namesake in \GAMES a category, so the checks at the end
    // show whether each text returned to the right directory.
    cat.files[find("README", "", 0)].comment = strsave("top readme");
    cat.files[find("README", "", 1)].category = strsave("games");
    cat.files[find("TETRIS", "EXE", 1)].comment = strsave("falling blocks");
    cat.files[find("TETRIS", "EXE", 1)].category = strsave("fun");
    cat.files[find("", "ID", 1)].comment = strsave("game folder");
    cat.files[find("COMMAND", "COM", 0)].comment = strsave("gone later");
    // The disk changes: COMMAND.COM goes, a README moves nowhere, a new file.
    fs::remove(root / "one" / "COMMAND.COM");
    makefile(root / "one" / "TETRIS.EXE", 700, 1990, 1, 1, 0, 0, 0);   // same name, other directory
    // Cleared so that the flag checked after the second run can only have been set by the
    // replacement.
    cat.unsaved = false;
    output();

    // The same name again is what brings up the question about replacing.
    typedisk("WORK");
    testcon::keys({KEY_ENTER, 'q'});   // Enter takes the default: replace
    diskadd(AddMode::disks);
    ASSERT_EQ(cat.nv, 1);
    EXPECT_TRUE(cat.unsaved);
    std::string out = output();
    EXPECT_NE(out.find("This volume is already in the database, replace it (Y/N)? "), std::string::npos);
    EXPECT_NE(out.find("Volume WORK        replaced"), std::string::npos) << out;
    // Only the new copy is left, renumbered as disk 0.
    for (uint16_t i = 0; i < cat.nf; ++i) EXPECT_EQ(diskof(cat.files[i]), 0);
    EXPECT_EQ(dirpaths(), (std::vector<std::string>{"Root", "\\GAMES"}));
    // A null text is shown as "-", so a missing comment can be compared as a string.
    auto comment = [&](uint16_t i) { return std::string(cat.files[i].comment ? cat.files[i].comment : "-"); };
    auto category = [&](uint16_t i) { return std::string(cat.files[i].category ? cat.files[i].category : "-"); };
    EXPECT_EQ(comment(0), "the disk itself");
    EXPECT_EQ(comment(find("README", "", 0)), "top readme");
    EXPECT_EQ(category(find("README", "", 0)), "-");
    // Directory 1 is \GAMES again only because the old copy's row was removed and the new one
    // moved up.
    EXPECT_EQ(category(find("README", "", 1)), "games");
    EXPECT_EQ(comment(find("TETRIS", "EXE", 1)), "falling blocks");
    EXPECT_EQ(category(find("TETRIS", "EXE", 1)), "fun");
    // The new TETRIS.EXE in the root matches the old one in name, size and date but not in
    // directory, so it must start without texts.
    EXPECT_EQ(comment(find("TETRIS", "EXE", 0)), "-");
    EXPECT_EQ(category(find("TETRIS", "EXE", 0)), "-");
    EXPECT_EQ(comment(find("", "ID", 1)), "game folder");
    for (uint16_t i = 0; i < cat.nf; ++i) EXPECT_NE(comment(i), "gone later");
}

TEST_F(AddTest, NoRoomForACarriedCommentKeepsBothCopies) {
    typedisk("WORK");
    testcon::keys({'q'});
    diskadd(AddMode::disks);
    ASSERT_EQ(cat.nv, 1);
    // A comment too long for the small allocator cannot be copied.
    auto* huge = static_cast<char*>(lalloc(70001));
    ASSERT_NE(huge, nullptr);
    std::memset(huge, 'x', 70000);
    cat.files[find("README", "", 0)].comment = huge;
    cat.unsaved = false;
    output();

    typedisk("WORK");
    // Y agrees to the replacement and the space acknowledges the error message; the command then
    // ends without another prompt, so no q is queued.
    testcon::keys({'y', ' '});
    diskadd(AddMode::disks);
    std::string out = output();
    EXPECT_NE(out.find("Out of core in diskadd, in-core data for this disk garbaged"), std::string::npos);
    EXPECT_EQ(out.find("replaced"), std::string::npos);
    EXPECT_EQ(occurrences(out, PROMPT_A), 1u);
    EXPECT_EQ(cat.nv, 2);
    EXPECT_STREQ(cat.disks[1].name, "WORK       ");
    // Both copies have a README in the shared root, and find returns the first, which is the old
    // copy's. The same pointer shows that its comment was neither moved nor released.
    EXPECT_EQ(cat.files[find("README", "", 0)].comment, huge);
    // The new copy is in the catalogue: quitting must warn about it.
    EXPECT_TRUE(cat.unsaved);
    EXPECT_EQ(testcon::pending(), 0u);
}

TEST_F(AddTest, MemberAnnotationsFollowTheirLibrary) {
    const fs::path zip = fs::path(DKM_FIXTURES) / "real" / "zip" / "infozip_comments.zip";
    // Has the members of ZIP files entered in the catalogue. The setting outlasts the calls of
    // tables below, which change only the limits.
    cfg.libextract[libfind("ZIP")] = 1;
    struct Case {
        const char* second;   // the library's name on the new copy
        bool kept;
    } cases[] = {
        {"ARCH.ZIP", true},
        {"OTHER.ZIP", false},   // same members, another library
    };
    for (const Case& c : cases) {
        tables(3000, 600, 300);
        // Clears away the archive of the case before, which may have been renamed and would
        // otherwise be indexed beside the new one.
        fs::remove_all(root / "one" / "LIB");
        fs::create_directories(root / "one" / "LIB");
        fs::copy_file(zip, root / "one" / "LIB" / "ARCH.ZIP");
        testcon::start(0);
        typedisk("ARCHIVES");
        testcon::keys({'q'});
        diskadd(AddMode::disks);
        ASSERT_EQ(cat.nv, 1);
        // 0 can stand for "not found" because record 0 is the root's marker and never a member.
        uint16_t member = 0;
        for (uint16_t i = 0; i < cat.nf; ++i)
            if (ismember(cat.files[i]) && std::strcmp(cat.files[i].name, "NUMBERS") == 0) member = i;
        ASSERT_NE(member, 0);
        cat.files[member].category = strsave("data");
        // The contents stay the same, so the library's name is the only thing that can decide
        // whether the category is kept. In the first case the name does not change either.
        fs::rename(root / "one" / "LIB" / "ARCH.ZIP", root / "one" / "LIB" / c.second);
        output();

        typedisk("ARCHIVES");
        testcon::keys({'y', 'q'});
        diskadd(AddMode::disks);
        ASSERT_EQ(cat.nv, 1);
        bool found = false;
        for (uint16_t i = 0; i < cat.nf; ++i) {
            const filerec& f = cat.files[i];
            if (!ismember(f) || std::strcmp(f.name, "NUMBERS") != 0) continue;
            found = true;
            EXPECT_EQ(f.category != nullptr && std::strcmp(f.category, "data") == 0, c.kept) << c.second;
        }
        // Without this the case would pass unnoticed if the new copy had no such member, as the
        // loop would then check nothing.
        EXPECT_TRUE(found) << c.second;
        output();
    }
}

TEST_F(AddTest, ANewCopyCutShortByALimitLeavesTheWholeOldCopy) {
    // The first copy takes 6 of the 10 records and leaves 4. After the change the root alone needs
    // 8, its marker, the two old files and five new ones, so the second reading cannot finish.
    tables(10, 600, 300);
    typedisk("WORK");
    testcon::keys({'q'});
    diskadd(AddMode::disks);
    ASSERT_EQ(cat.nf, 6);
    cat.files[find("README", "", 0)].comment = strsave("top readme");
    std::vector<Entry> before = entries();
    cat.unsaved = false;
    output();

    // The disk has grown past what the file table can still take.
    for (int i = 0; i < 5; ++i) makefile(root / "one" / ("NEW" + std::to_string(i)), 1, 2000, 1, 1, 0, 0, 0);
    typedisk("WORK");
    // Replace; the limit is met in the root's files and ends the walk (one
    // message), then the last message.
    testcon::keys({KEY_ENTER, ' ', ' '});
    diskadd(AddMode::disks);
    std::string out = output();
    EXPECT_NE(out.find("Reached limit of 10 files"), std::string::npos) << out;
    EXPECT_NE(out.find("Disk only partly read, the copy in the database is kept - hit any key"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("replaced"), std::string::npos) << out;
    EXPECT_EQ(cat.nv, 1);
    // Compares the whole table, so records of the partial copy left behind would show up as well
    // as damage to the old ones.
    EXPECT_EQ(entries(), before);
    EXPECT_STREQ(cat.files[find("README", "", 0)].comment, "top readme");
    EXPECT_EQ(dirpaths(), (std::vector<std::string>{"Root", "\\GAMES"}));
    EXPECT_FALSE(cat.unsaved);
    EXPECT_EQ(testcon::pending(), 0u);
}

TEST_F(AddTest, RefusingTheReplacementEndsTheCommand) {
    // Both disks are queued for a single run, so the question comes up for a copy added moments
    // before. After the n no key is left, as the command must not ask for another disk.
    typedisk("WORK");
    typedisk("WORK");
    testcon::keys({'n'});
    diskadd(AddMode::disks);
    EXPECT_EQ(cat.nv, 1);
    EXPECT_EQ(cat.nf, 6);
    EXPECT_EQ(testcon::pending(), 0u);
}

}  // namespace
}  // namespace disktest
