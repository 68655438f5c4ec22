// The directory walk over a host directory drive: what it records (entries,
// directory markers, subdirectories, their order and indices), what it
// lists, and where limits and the library table come in.
#include "tests/disks/diskfixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include "library/library.h"
#include "tests/support/isodisc.h"

namespace disktest {
namespace {

// A search's files shown on the screen.
ScreenListing onscreen;

class ScanTest : public DiskTest {
protected:
    void SetUp() override {
        DiskTest::SetUp();
        makefile(root / "COMMAND.COM", 100, 1995, 6, 15, 12, 0, 0);
        makefile(root / "README", 5, 2001, 2, 3, 4, 5, 6);
        makefile(root / "docs.txt", 0, 1980, 1, 1, 0, 0, 0);
        makefile(root / ".profile", 7, 1999, 1, 1, 0, 0, 0);      // dot names are never entered
        fs::create_directories(root / "EMPTY");
        makefile(root / "GAMES" / "TETRIS.EXE", 70000, 2107, 12, 31, 23, 59, 58);
        makefile(root / "GAMES" / "CHESS" / "CHESS.EXE", 1000, 1990, 1, 1, 0, 0, 2);
        // A link to a directory is a system entry: never recorded, never entered.
        fs::create_directory_symlink(root / "GAMES", root / "LOOP");
        mapdrive('A', root.string());
    }
    // The walk as add-disks runs it: root marker first, then the tree.
    static ScanEnd record() {
        DiskBuilder disk;
        disk.addmarker(0);
        CatalogueEntries entries(disk);
        return dkmifl("A:\\", entries);
    }
    // The walk as ^D runs it.
    static ScanEnd list() {
        ScreenListing screen;
        return dkmifl("A:\\", screen);
    }
    // Runs `walk` in a child process to which mode 000 means what it says: root
    // is another user there. What the child showed, then each entry it recorded
    // as "NAME.EXT in DIR", one a line.
    static std::string unprivileged(void (*walk)()) {
        int pipefd[2];
        if (pipe(pipefd) != 0) return "(no pipe)";
        pid_t child = fork();
        if (child == 0) {
            close(pipefd[0]);
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(1);
            walk();
            std::string report = output() + "\x01";
            for (const Entry& e : entries())
                report += e.name + "." + e.ext + " in " + std::to_string(e.dir) + "\n";
            bool sent = write(pipefd[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
            _exit(sent ? 0 : 1);
        }
        close(pipefd[1]);
        std::string got;
        char buf[4096];
        ssize_t n;
        while ((n = read(pipefd[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
        close(pipefd[0]);
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "(the child failed)";
        return got;
    }
};

const std::vector<Entry> whole_tree = {
    {"", "ID", 0, 0, 0, 0, 0},
    {"COMMAND", "COM", dosdate(1995, 6, 15), dostime(12, 0, 0), 100, 0, 0},
    {"README", "", dosdate(2001, 2, 3), dostime(4, 5, 6), 5, 0, 0},
    {"DOCS", "TXT", dosdate(1980, 1, 1), dostime(0, 0, 0), 0, 0, 0},
    {"", "ID", 0, 0, 0, 0, 1},
    {"", "ID", 0, 0, 0, 0, 2},
    {"TETRIS", "EXE", dosdate(2107, 12, 31), dostime(23, 59, 58), 70000, 0, 2},
    {"", "ID", 0, 0, 0, 0, 3},
    {"CHESS", "EXE", dosdate(1990, 1, 1), dostime(0, 0, 2), 1000, 0, 3},
};

TEST_F(ScanTest, RecordsTreeDepthFirstWithMarkersAndDirectoryIndices) {
    record();
    EXPECT_EQ(entries(), whole_tree);
    EXPECT_EQ(dirpaths(), (std::vector<std::string>{"Root", "\\EMPTY", "\\GAMES", "\\GAMES\\CHESS"}));
    for (uint16_t i = 1; i < cat.ns; ++i) EXPECT_EQ(cat.dirdisk[i], 0) << i;
    for (uint16_t i = 0; i < cat.nf; ++i) {
        EXPECT_EQ(cat.files[i].comment, nullptr);
        EXPECT_EQ(cat.files[i].category, nullptr);
    }
    EXPECT_NE(output().find("No files found in A:\\EMPTY\\*.*\n"), std::string::npos);
}

TEST_F(ScanTest, EntriesCarryTheIndexOfTheDiskBeingAdded) {
    cat.nv = 2;   // two disks already in (their records do not matter here)
    record();
    for (const Entry& e : entries()) EXPECT_EQ(e.disk, 2) << e;
    for (uint16_t i = 1; i < cat.ns; ++i) EXPECT_EQ(cat.dirdisk[i], 2);
}

TEST_F(ScanTest, ListsTreeWithoutTouchingTheCatalogue) {
    list();
    EXPECT_EQ(output(),
              "A:\\*.*\n  COMMAND.COM\n  README\n  DOCS.TXT\n"
              "A:\\EMPTY\\*.*\nNo files found in A:\\EMPTY\\*.*\n"
              "A:\\GAMES\\*.*\n  TETRIS.EXE\n"
              "A:\\GAMES\\CHESS\\*.*\n  CHESS.EXE\n");
    EXPECT_EQ(cat.nf, 0);
    EXPECT_EQ(cat.ns, 1);
}

TEST_F(ScanTest, FileSpecSelectsMatchingFiles) {
    struct Case {
        const char* spec;
        const char* listing;
    } cases[] = {
        {"A:\\*.COM", "A:\\*.COM\n  COMMAND.COM\n"},
        {"A:\\GAMES\\*.*", "A:\\GAMES\\*.*\n  TETRIS.EXE\n"},
        {"a:/games/chess/c*.exe", "a:/games/chess/c*.exe\n  CHESS.EXE\n"},
        {"A:\\README", "A:\\README\n  README\n"},
        {"A:\\*", "A:\\*\n  README\n"},             // no extension wanted
        {"A:\\????.*", "A:\\????.*\n  DOCS.TXT\n"},
        {"A:\\GAMES", "A:\\GAMES\n"},               // a directory is not a file
        {"A:\\NOWHERE\\*.*", "A:\\NOWHERE\\*.*\nUnable to read directory A:\\NOWHERE\\\n"},
    };
    for (const Case& c : cases) {
        char* found = FILEDIRX(c.spec, FindMode::files, onscreen);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(output(), c.listing) << c.spec;
        EXPECT_EQ(found[0] == 'F', std::string(c.listing).find("\n  ") != std::string::npos) << c.spec;
        dkmfree(found);
    }
    EXPECT_EQ(cat.nf, 0);
}

// A directory the scan may not open is reported, keeps its own entry, and
// the scan goes on with the rest of the disk.
TEST_F(ScanTest, DirectoryThatCannotBeOpenedIsReportedAndTheScanGoesOn) {
    makefile(root / "LOCKED" / "SECRET.TXT", 1, 2000, 1, 1, 0, 0, 0);
    makefile(root / "ZED" / "LAST.TXT", 1, 2000, 1, 1, 0, 0, 0);
    fs::permissions(root / "LOCKED", fs::perms::none);
    // The scratch folder is its owner's alone; the unprivileged walk must
    // be able to read the rest of the tree.
    fs::permissions(root, fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec, fs::perm_options::add);
    std::string recorded = unprivileged([] {
        // A disk with a directory that could not be read is not recorded
        // whole, so adding it again keeps the copy already catalogued.
        if (record() != ScanEnd::complete) scrputs("[not whole]\n", To::screen);
    });
    std::string listed = unprivileged([] { list(); });
    fs::permissions(root / "LOCKED", fs::perms::owner_all);
    for (const std::string& got : {recorded, listed}) {
        EXPECT_NE(got.find("Unable to read directory A:\\LOCKED\\\n"), std::string::npos) << got;
        EXPECT_EQ(got.find("No files found in A:\\LOCKED"), std::string::npos) << got;
        EXPECT_EQ(got.find("SECRET"), std::string::npos) << got;
    }
    EXPECT_NE(listed.find("A:\\LOCKED\\*.*\nUnable to read directory A:\\LOCKED\\\nA:\\ZED\\*.*\n  LAST.TXT\n"),
              std::string::npos)
        << listed;
    EXPECT_NE(recorded.find("[not whole]"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\x01.ID in 0\nCOMMAND.COM in 0\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("CHESS.EXE in 3\n.ID in 4\n.ID in 5\nLAST.TXT in 5\n"), std::string::npos) << recorded;
}

TEST_F(ScanTest, SubdirectoryModeGivesNameList) {
    char* names = FILEDIRX("A:\\*.*", FindMode::subdirs, onscreen);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(std::string(names, 13), std::string("EMPTY\0GAMES\0\0", 13));
    dkmfree(names);
    names = FILEDIRX("A:\\GAMES\\CHESS\\*.*", FindMode::subdirs, onscreen);
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names[0], '\0');
    dkmfree(names);
}

TEST_F(ScanTest, FileLimitKeepsOneBelowTheLimit) {
    for (uint16_t limit : {2, 3, 5, 6, 9}) {
        tables(limit, 600, 300);
        testcon::start(0);
        testcon::keys({' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '});   // the limit messages wait
        record();
        std::vector<Entry> expected(whole_tree.begin(), whole_tree.begin() + (limit - 1));
        EXPECT_EQ(entries(), expected) << "limit " << limit;
        EXPECT_NE(output().find("Reached limit of " + std::to_string(limit) + " files"), std::string::npos);
        for (uint16_t i = 1; i < cat.ns; ++i) EXPECT_NE(cat.dirpath[i], nullptr);
    }
}

TEST_F(ScanTest, SubdirectoryLimitStopsThatLevel) {
    tables(3000, 3, 300);
    testcon::keys({' '});
    record();
    // EMPTY fits; GAMES would be the third entry of a table of three.
    EXPECT_EQ(dirpaths(), (std::vector<std::string>{"Root", "\\EMPTY"}));
    EXPECT_EQ(entries(), std::vector<Entry>(whole_tree.begin(), whole_tree.begin() + 5));
    EXPECT_NE(output().find("Reached limit of 3 subdirectories"), std::string::npos);
}

// A full table ends the whole walk with one message, wherever it filled:
// the directories still to come would each only repeat it.
TEST_F(ScanTest, ATableLimitIsReportedOnceForTheWholeTree) {
    for (int d = 0; d < 12; ++d)
        for (int f = 0; f < 3; ++f)
            makefile(root / ("D" + std::to_string(10 + d)) / ("SUB" + std::to_string(d)) / ("F" + std::to_string(f)), 1,
                     2000, 1, 1, 0, 0, 0);
    fs::copy_file(fs::path(DKM_FIXTURES) / "real" / "zip" / "infozip_comments.zip", root / "D13" / "ARCH.ZIP");
    int zip = libfind("ZIP");
    ASSERT_GE(zip, 0);
    struct Case {
        const char* what;
        uint16_t files, subdirs;
        bool members;
        const char* message;
    } cases[] = {
        // The walk writes: root marker, 3 root files, then for D10, D11, ...
        // the marker of Dnn, the marker of SUBn and its 3 files; D13 holds
        // ARCH.ZIP (3 members) after its marker.
        {"files fill in a directory's search", 14, 600, false, "Reached limit of 14 files"},
        {"files fill at a subdirectory's marker", 16, 600, false, "Reached limit of 16 files"},
        {"members fill it inside a library file", 23, 600, true, "Reached limit of 23 files"},
        {"subdirectories fill", 3000, 9, false, "Reached limit of 9 subdirectories"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tables(c.files, c.subdirs, 300);
        cfg.libextract[zip] = c.members;
        testcon::start(0);
        testcon::type(std::string(40, ' '));
        ScanEnd end = record();
        std::string out = output();
        size_t count = 0;
        for (size_t at = out.find("Reached limit"); at != std::string::npos; at = out.find("Reached limit", at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(end, ScanEnd::table_full);
        if (c.files < 3000) EXPECT_EQ(cat.nf, c.files - 1);
        else EXPECT_EQ(cat.ns, c.subdirs - 1);
    }
}

TEST_F(ScanTest, LowMemoryEndsTheDirectory) {
    // Find what the catalogue holds now, then leave it a little under 4096
    // bytes more: the walk's own blocks still fit, the warning comes.
    const int64_t big = int64_t{1} << 30;
    host::set_memory_budget(big);
    int64_t live = big - memleft();
    host::set_memory_budget(live + 3000);
    testcon::keys({' ', ' ', ' ', ' ', ' '});
    record();
    std::vector<Entry> got = entries();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[1], whole_tree[1]);
    EXPECT_EQ(got[2], whole_tree[4]) << "the root's search goes on after the warning";
    EXPECT_NE(output().find("Almost out of memory, directory partially processed"), std::string::npos);
}

TEST_F(ScanTest, NoMemoryForTheSearchIsReported) {
    host::set_memory_budget(0);
    testcon::keys({' '});
    DiskBuilder disk;
    CatalogueEntries entries(disk);
    EXPECT_EQ(FILEDIRX("A:\\*.*", FindMode::files, entries), nullptr);
    EXPECT_EQ(cat.nf, 0);
    EXPECT_NE(output().find("Out of memory in FILEDIRX"), std::string::npos);
}

TEST_F(ScanTest, BreakStopsSearchesButRecordedSubdirectoriesGetTheirEntries) {
    brkflag = 1;
    record();
    // Nothing found once the flag is up: only the root marker is there.
    EXPECT_EQ(entries(), std::vector<Entry>(whole_tree.begin(), whole_tree.begin() + 1));
    EXPECT_EQ(output(), "No files found in A:\\*.*\n");
}

TEST_F(ScanTest, LibraryFilesGoToTheirReaderOnlyWhenEnabled) {
    fs::copy_file(fs::path(DKM_FIXTURES) / "real" / "zip" / "infozip_comments.zip", root / "GAMES" / "CHESS" / "ARCH.ZIP");
    // Host names that are not DOS names lead to the same archive.
    fs::create_directories(root / "long archives");
    fs::copy_file(root / "GAMES" / "CHESS" / "ARCH.ZIP", root / "long archives" / "arch.zip");
    int row = libfind("ZIP");
    ASSERT_GE(row, 0);
    for (uint16_t enabled : {0, 1}) {
        tables(3000, 600, 300);
        cfg.libextract[row] = enabled;
        record();
        std::vector<Entry> all = entries();
        int libraries = 0;
        for (auto lib = all.begin(); lib != all.end(); ++lib) {
            if (lib->name != "ARCH") continue;
            ++libraries;
            uint16_t libindex = static_cast<uint16_t>(lib - all.begin());
            std::vector<std::string> members;
            for (auto m = lib + 1; m != all.end() && (m->disk & MEMBER_BIT); ++m) {
                EXPECT_EQ(m->dir, libindex);
                members.push_back(m->name + "." + m->ext);
            }
            if (enabled)
                EXPECT_EQ(members, (std::vector<std::string>{"README.TXT", "NUMBERS.DAT", "MAIN.C"}));
            else
                EXPECT_TRUE(members.empty());
        }
        EXPECT_EQ(libraries, 2);
        output();
    }
}

TEST_F(ScanTest, DirectoryTooDeepForAPathIsNotEntered) {
    fs::path deep = root / "DEEP";
    std::string dos = "\\DEEP";
    while (dos.size() + 9 + 2 + 4 < 255) {
        deep /= "ABCDEFGH";
        dos += "\\ABCDEFGH";
    }
    makefile(deep / "LAST.TXT", 1, 2000, 1, 1, 0, 0, 0);
    makefile(deep / "ABCDEFGH" / "TOODEEP.TXT", 1, 2000, 1, 1, 0, 0, 0);
    for (int show : {0, 1}) {
        tables(3000, 600, 300);
        testcon::start(0);
        testcon::keys({' ', ' ', ' '});   // the pager's pauses
        if (show) list();
        else record();
        std::string out = output();
        EXPECT_NE(out.find("A:" + dos + "\\ABCDEFGH - path too long, not entered\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("TOODEEP"), std::string::npos);
        if (show) {
            EXPECT_NE(out.find("  LAST.TXT\n"), std::string::npos);
        } else {
            std::vector<std::string> dirs = dirpaths();
            EXPECT_NE(std::find(dirs.begin(), dirs.end(), dos), dirs.end());
            EXPECT_EQ(std::find(dirs.begin(), dirs.end(), dos + "\\ABCDEFGH"), dirs.end());
            std::vector<Entry> all = entries();
            EXPECT_NE(std::find_if(all.begin(), all.end(), [](const Entry& e) { return e.name == "LAST"; }), all.end());
        }
    }
}

size_t count(const std::string& what, const std::string& in) {
    size_t n = 0;
    for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
    return n;
}

// Crafted CD-ROM images whose directories are reached by many entries: a
// tree of 40 levels whose every level names the next twice (2^40 paths),
// and a chain too deep for a path that ends in 30 subdirectories. Each
// directory is read once, and what is left out is said once.
TEST_F(ScanTest, EachDirectoryOfACraftedImageIsWalkedOnce) {
    using isodisc::Rec;
    constexpr uint32_t kFile = 250, kDir = isodisc::kSector, kDirFlag = 2;
    isodisc::Disc shared(256);
    for (uint32_t level = 0; level < 40; ++level) {
        uint32_t lba = 20 + level, next = lba + 1;
        shared.dir(lba, level == 0 ? lba : lba - 1,
                   {Rec{"A", next, kDir, kDirFlag}, Rec{"B", next, kDir, kDirFlag}, Rec{"F.TXT;1", kFile, 1}});
    }
    shared.dir(60, 59, {Rec{"LAST.TXT;1", kFile, 1}});

    constexpr uint32_t kChain = 123;   // "\A" that many times still fits a path
    isodisc::Disc deep(512);
    for (uint32_t level = 0; level < kChain; ++level)
        deep.dir(20 + level, level == 0 ? 20 : 19 + level, {Rec{"A", 21 + level, kDir, kDirFlag}});
    std::vector<Rec> ends;
    for (uint32_t i = 0; i < 30; ++i) {
        ends.push_back(Rec{"D" + std::to_string(10 + i), 300 + i, kDir, kDirFlag});
        deep.dir(300 + i, 20 + kChain, {});
    }
    deep.dir(20 + kChain, 19 + kChain, ends);

    struct Case {
        const char* what;
        const isodisc::Disc& disc;
        uint16_t subdirs;      // read, and recorded: Root included
        const char* said;
    } cases[] = {
        {"every level named twice", shared, 41, "Subdirectories that lead to a directory already read, not entered: 40\n"},
        {"too deep for a path", deep, 1 + kChain, "Subdirectories with a path too long, not entered: 30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string image = (root / "crafted.iso").string();
        std::ofstream(image, std::ios::binary) << c.disc.img;
        mapdrive('A', image);
        for (int show : {0, 1}) {
            tables(3000, 600, 300);
            testcon::start(0);
            for (int i = 0; i < 20; ++i) testcon::keys({' '});   // the pager's pauses
            ScanEnd end = show ? list() : record();
            std::string out = output();
            EXPECT_EQ(end, ScanEnd::complete);
            EXPECT_NE(out.find(c.said), std::string::npos) << out;
            if (!show) EXPECT_EQ(cat.ns, c.subdirs);
            // The listing heads each directory read with its search spec.
            if (show) EXPECT_EQ(count("*.*\n", out) - count("No files found in ", out), c.subdirs) << out;
            EXPECT_LE(count(" - path too long, not entered", out), 1u);
        }
    }
}

TEST_F(ScanTest, PagerPausesBeforeTheLineThatWouldFillTheScreen) {
    for (int i = 0; i < 30; ++i) makefile(root / "MANY" / ("F" + std::to_string(100 + i)), 1, 2000, 1, 1, 0, 0, 0);
    testcon::keys({' '});
    char* found = FILEDIRX("A:\\MANY\\*.*", FindMode::files, onscreen);
    ASSERT_NE(found, nullptr);
    dkmfree(found);
    std::string out = output();
    size_t more = out.find("--More--");
    ASSERT_NE(more, std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.begin() + more, '\n'), 24);
    // The search spec line and F100..F122 stand before the pause; F123 is the 25th line.
    EXPECT_LT(out.find("F122"), more);
    EXPECT_GT(out.find("F123"), more);
}

}  // namespace
}  // namespace disktest
