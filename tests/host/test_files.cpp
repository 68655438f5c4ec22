// Files by DOS-style name: reading from directory drives, FAT volumes and
// host paths; saving through a temporary file that only a successful commit
// puts in place.
#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "host/dospath.h"
#include "host/files.h"
#include "host/drives.h"
#include "tests/host/test_fat_support.h"

namespace {

using fatfix::TempDir;

std::string read_all(host::InFile& f) {
    std::string out;
    char buf[512];
    long n;
    while ((n = f.read(buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
}

size_t entries_in(const std::string& dir) {
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++n;
    return n;
}

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        t_.put("drive/diskomat.dir", "old catalogue");
        t_.put("drive/Sub Dir/notes.txt", "notes");
        t_.put("outside.txt", "outside the drive");
        t_.put("disk.img", fatfix::image_bytes("fat12"));
        setenv("DKMDRIVE_C", t_.file("drive").c_str(), 1);
        setenv("DKMDRIVE_F", t_.file("disk.img").c_str(), 1);
        host::reset_drives();
        saved_cwd_ = std::filesystem::current_path();
        ASSERT_EQ(chdir(t_.path().c_str()), 0);
    }
    void TearDown() override {
        std::filesystem::current_path(saved_cwd_);
        unsetenv("DKMDRIVE_C");
        unsetenv("DKMDRIVE_F");
        host::reset_drives();
    }
    std::string drive_dir() const { return t_.file("drive"); }
    TempDir t_;
    std::filesystem::path saved_cwd_;
};

TEST(DosPaths, SplitApplyDotsAndRefuseClimbing) {
    struct Case {
        const char* text;
        bool ok;
        char drive;
        bool absolute;
        std::vector<std::string> parts;
    } cases[] = {
        {"A:\\GAMES\\CHESS.EXE", true, 'A', false, {"GAMES", "CHESS.EXE"}},
        {"b:/games//chess/", true, 'B', false, {"games", "chess"}},
        {"C:FILE.DAT", true, 'C', false, {"FILE.DAT"}},
        {"C:\\A\\.\\B\\..\\C", true, 'C', false, {"A", "C"}},
        {"C:\\..\\ETC", false, 0, false, {}},
        {"C:\\A\\..\\..\\ETC", false, 0, false, {}},
        {"C:", true, 'C', false, {}},
        {"1:\\X", false, 0, false, {}},
        {"DISKOMAT.CNF", true, 0, false, {"DISKOMAT.CNF"}},
        {"../up/file", true, 0, false, {"..", "up", "file"}},
        {"a/../../b", true, 0, false, {"..", "b"}},
        {"/etc/../tmp\\x", true, 0, true, {"tmp", "x"}},
        {"/..", false, 0, true, {}},
    };
    for (const Case& c : cases) {
        host::DosPath p;
        ASSERT_EQ(host::split_dospath(c.text, p), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(p.drive, c.drive) << c.text;
        EXPECT_EQ(p.absolute, c.absolute) << c.text;
        EXPECT_EQ(p.parts, c.parts) << c.text;
    }
}

TEST(DosPaths, TildeSlashIsTheHomeDirectory) {
    const char* saved = std::getenv("HOME");
    std::string home = saved ? saved : "";
    setenv("HOME", "/home/u", 1);
    struct Case {
        const char* text;
        bool ok;
        bool absolute;
        std::vector<std::string> parts;
    } cases[] = {
        {"~/CAT.DIR", true, true, {"home", "u", "CAT.DIR"}},
        {"~/../v/X", true, true, {"home", "v", "X"}},
        {"~/../../..", false, true, {}},
        {"~U/X", true, false, {"~U", "X"}},  // only "~/" means the home directory
        {"~", true, false, {"~"}},
    };
    for (const Case& c : cases) {
        host::DosPath p;
        ASSERT_EQ(host::split_dospath(c.text, p), c.ok) << c.text;
        EXPECT_EQ(host::host_absolute(c.text), std::string(c.text).starts_with("~/")) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(p.drive, 0) << c.text;
        EXPECT_EQ(p.absolute, c.absolute) << c.text;
        EXPECT_EQ(p.parts, c.parts) << c.text;
    }
    // A home that is no full path would make "~/" relative to wherever we are.
    setenv("HOME", "relative", 1);
    host::DosPath p;
    EXPECT_FALSE(host::split_dospath("~/X", p));
    unsetenv("HOME");
    EXPECT_FALSE(host::split_dospath("~/X", p));
    if (saved) setenv("HOME", home.c_str(), 1);
    EXPECT_TRUE(host::host_absolute("/X"));
    EXPECT_FALSE(host::host_absolute("\\X"));
    EXPECT_FALSE(host::host_absolute("C:/X"));
}

TEST_F(Files, OpenInFindsNamesWithoutCaseAndStaysOnTheDrive) {
    struct Case {
        const char* path;
        const char* body;  // null: must not open
    } cases[] = {
        {"C:\\DISKOMAT.DIR", "old catalogue"},
        {"c:/diskomat.dir", "old catalogue"},
        {"C:\\SUB DIR\\NOTES.TXT", "notes"},
        {"C:\\SUB_DIR\\NOTES.TXT", "notes"},  // the name the directory search gives
        {"C:\\SUB DIR\\..\\DISKOMAT.DIR", "old catalogue"},
        {"C:\\..\\OUTSIDE.TXT", nullptr},  // above the drive's root
        {"C:\\SUB DIR\\..\\..\\OUTSIDE.TXT", nullptr},
        {"C:\\NOSUCH.TXT", nullptr},
        {"C:\\SUB DIR", nullptr},  // a directory is not a file
        {"Q:\\DISKOMAT.DIR", nullptr},  // no such drive
        {"F:\\GAMES\\README.1ST", "games"},  // inside the FAT image
        {"f:/games/chess/board.dat", "8x8"},
        {"F:\\..\\BIG.DAT", nullptr},
        {"OUTSIDE.TXT", "outside the drive"},  // a host path, from the current directory
        {"drive/Sub Dir/NOTES.TXT", "notes"},
        {"", nullptr},
    };
    std::string abs = t_.file("outside.txt");
    auto f = host::open_in(abs);
    ASSERT_TRUE(f);
    EXPECT_EQ(read_all(*f), "outside the drive");
    for (const Case& c : cases) {
        auto in = host::open_in(c.path);
        ASSERT_EQ(in != nullptr, c.body != nullptr) << c.path;
        if (in) EXPECT_EQ(read_all(*in), c.body) << c.path;
        EXPECT_EQ(host::file_exists(c.path), c.body != nullptr) << c.path;
    }
}

TEST_F(Files, HomeDirectoryAndHostDirectoriesAsDrives) {
    const char* saved = std::getenv("HOME");
    std::string home = saved ? saved : "";
    setenv("HOME", t_.path().c_str(), 1);
    auto in = host::open_in("~/DRIVE/SUB DIR/NOTES.TXT");
    ASSERT_TRUE(in);
    EXPECT_EQ(read_all(*in), "notes");

    // A host directory lists as the directory drive on it does.
    std::vector<host::DirEntry> want, got;
    ASSERT_TRUE(host::drive('C')->list("\\", want));
    for (const std::string& path : {drive_dir(), std::string("DRIVE"), std::string("~/drive/"),
                                     std::string("~/DRIVE/SUB DIR/..")}) {
        auto d = host::host_directory(path);
        ASSERT_TRUE(d) << path;
        ASSERT_TRUE(d->list("\\", got)) << path;
        ASSERT_EQ(got.size(), want.size()) << path;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, want[i].name) << path;
            EXPECT_EQ(got[i].attr, want[i].attr) << path;
            EXPECT_EQ(got[i].size, want[i].size) << path;
        }
    }
    auto here = host::host_directory("");  // the working directory
    ASSERT_TRUE(here);
    ASSERT_TRUE(here->list("\\", got));
    EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const host::DirEntry& e) { return e.name == "OUTSIDE.TXT"; }));
    EXPECT_FALSE(host::host_directory("NOSUCH"));
    EXPECT_FALSE(host::host_directory("OUTSIDE.TXT"));  // a file is no directory
    if (saved) setenv("HOME", home.c_str(), 1);
    else unsetenv("HOME");
}

// A walk lists each subdirectory by the DOS name its parent's listing
// gave it; subdirectories whose names differ only in case must each lead
// to themselves, the walk going down from the root or not.
TEST_F(Files, SubdirectoriesThatDifferOnlyInCaseEachListTheirOwnFiles) {
    t_.put("drive/cased/SUB/b.txt", "b");
    t_.put("drive/cased/Sub/a.txt", "a");
    t_.put("drive/cased/sub/c.txt", "c");
    host::Drive* c = host::drive('C');
    host::FreeSpace space;
    ASSERT_EQ(c->probe(space), host::DriveState::ready);   // a scan begins
    std::vector<host::DirEntry> root, cased, inside;
    ASSERT_TRUE(c->list("\\", root));
    ASSERT_TRUE(c->list("\\CASED", cased));
    std::map<std::string, std::string> found;
    for (const host::DirEntry& e : cased) {
        if (e.attr != host::ATTR_DIRECTORY || e.name[0] == '.') continue;
        ASSERT_TRUE(c->list("\\CASED\\" + e.name, inside)) << e.name;
        for (const host::DirEntry& f : inside)
            if (f.attr & host::ATTR_ARCHIVE) found[e.name] += f.name;
    }
    const std::map<std::string, std::string> want = {{"SUB", "B.TXT"}, {"SUB~1", "A.TXT"}, {"SUB~2", "C.TXT"}};
    EXPECT_EQ(found, want);
    // Typed in another case, a path is found by the rules of names.
    ASSERT_TRUE(c->list("\\cased\\sub~2", inside));
    EXPECT_TRUE(std::any_of(inside.begin(), inside.end(), [](const host::DirEntry& e) { return e.name == "C.TXT"; }));
}

TEST_F(Files, LinksInsideADriveDoNotLeadOut) {
    ASSERT_EQ(symlink(t_.path().c_str(), (drive_dir() + "/up").c_str()), 0);
    ASSERT_EQ(symlink("../outside.txt", (drive_dir() + "/linked.txt").c_str()), 0);
    ASSERT_EQ(symlink("diskomat.dir", (drive_dir() + "/inside.txt").c_str()), 0);
    EXPECT_FALSE(host::open_in("C:\\UP\\OUTSIDE.TXT"));  // no link is followed into a directory
    EXPECT_FALSE(host::open_in("C:\\LINKED.TXT"));         // nor out to a file
    EXPECT_FALSE(host::open_out("C:\\LINKED.TXT"));
    auto f = host::open_in("C:\\INSIDE.TXT");              // a link to a file of the drive is that file
    ASSERT_TRUE(f);
    EXPECT_EQ(read_all(*f), "old catalogue");
    std::vector<host::DirEntry> root;
    ASSERT_TRUE(host::drive('C')->list("\\", root));
    auto listed = [&](const char* name) {
        return std::any_of(root.begin(), root.end(), [&](const host::DirEntry& e) {
            return e.name == name && e.attr == host::ATTR_ARCHIVE;
        });
    };
    EXPECT_TRUE(listed("INSIDE.TXT"));
    EXPECT_FALSE(listed("LINKED.TXT"));
}

TEST_F(Files, CommitReplacesAndAbandonLeavesTheOldFile) {
    std::string target = drive_dir() + "/diskomat.dir";
    size_t before = entries_in(drive_dir());
    {
        auto out = host::open_out("C:\\DISKOMAT.DIR");  // the existing file, whatever its case
        ASSERT_TRUE(out);
        ASSERT_TRUE(out->write("new", 3));
        EXPECT_EQ(fatfix::slurp(target), "old catalogue");  // nothing replaced yet
    }
    EXPECT_EQ(fatfix::slurp(target), "old catalogue");
    EXPECT_EQ(entries_in(drive_dir()), before);  // the temporary file is gone
    auto out = host::open_out("C:\\DISKOMAT.DIR");
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->write("new catalogue", 13));
    ASSERT_TRUE(out->commit());
    EXPECT_EQ(fatfix::slurp(target), "new catalogue");
    EXPECT_EQ(entries_in(drive_dir()), before);
    EXPECT_FALSE(out->commit());  // once only

    auto fresh = host::open_out("C:\\Sub Dir\\REPORT.TXT");  // a new file keeps the name given
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(fresh->write("r", 1));
    ASSERT_TRUE(fresh->commit());
    EXPECT_EQ(fatfix::slurp(drive_dir() + "/Sub Dir/REPORT.TXT"), "r");
}

TEST_F(Files, OpenOutRefusesWhatItCannotWrite) {
    for (const char* path : {"F:\\NEW.TXT", "F:\\GAMES\\README.1ST", "C:\\NODIR\\X.TXT", "C:\\..\\X.TXT",
                             "Q:\\X.TXT", "C:\\SUB DIR", "nodir/x.txt", ""})
        EXPECT_FALSE(host::open_out(path)) << path;
}

// A write that fails (here: past the file size limit, as a full disk would)
// sticks, and the commit fails with the old file untouched and no temporary
// file left behind.
TEST_F(Files, WriteFailureSticksAndKeepsTheOldFile) {
    std::string target = drive_dir() + "/diskomat.dir";
    size_t before = entries_in(drive_dir());
    auto out = host::open_out("C:\\DISKOMAT.DIR");
    ASSERT_TRUE(out);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string block(3000, 'x');
    bool first = out->write(block.data(), block.size());
    bool second = out->write(block.data(), block.size());
    bool third = out->write("y", 1);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(third);
    EXPECT_FALSE(out->commit());
    out.reset();
    EXPECT_EQ(fatfix::slurp(target), "old catalogue");
    EXPECT_EQ(entries_in(drive_dir()), before);
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// From here on this process cannot make hard links: link and linkat fail
// with EPERM, as on file systems without links.
bool refuse_links() {
    struct sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_link, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// backup_file in a child process that may not make links; its result, or
// -1 when the child could not be set up.
int backup_without_links(const std::string& path, const std::string& bak) {
    pid_t child = fork();
    if (child == 0) {
        if (!refuse_links()) _exit(100);
        _exit(static_cast<int>(host::backup_file(path, bak)));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 100)
        return -1;
    return WEXITSTATUS(status);
}

// The backup is made while the old file keeps its name, over an old backup,
// with nothing left beside them; where no backup can be made, the old one
// stays as it was.
TEST_F(Files, BackupKeepsTheNameAndLeavesNothingElse) {
    std::string db = drive_dir() + "/diskomat.dir", bak = drive_dir() + "/DISKOMAT.BAK";
    const std::vector<std::string> both = {"DISKOMAT.BAK", "Sub Dir", "diskomat.dir"};
    struct Case {
        const char* what;
        const char* oldbak;            // the old .BAK file's bytes; null: none, "=": the same file as the name
        bool nolinks;                  // made where links are refused
        host::BackupResult result;
    } cases[] = {
        {"no old backup", nullptr, false, host::BackupResult::made},
        {"over an old backup", "older", false, host::BackupResult::made},
        {"backup and name are one file", "=", false, host::BackupResult::made},
        {"a copy where links are refused", "older", true, host::BackupResult::made},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(bak);
        if (c.oldbak && std::string(c.oldbak) == "=") std::filesystem::create_hard_link(db, bak);
        else if (c.oldbak) t_.put("drive/DISKOMAT.BAK", c.oldbak);
        int result = c.nolinks ? backup_without_links("C:\\DISKOMAT.DIR", "C:\\DISKOMAT.BAK")
                               : static_cast<int>(host::backup_file("C:\\DISKOMAT.DIR", "C:\\DISKOMAT.BAK"));
        if (result < 0) {
            std::printf("skipped: %s cannot be set up here\n", c.what);
            continue;
        }
        EXPECT_EQ(result, static_cast<int>(c.result));
        EXPECT_EQ(fatfix::slurp(db), "old catalogue");
        EXPECT_EQ(fatfix::slurp(bak), "old catalogue");
        EXPECT_EQ(names_in(drive_dir()), both);
        if (c.nolinks) EXPECT_EQ(std::filesystem::hard_link_count(db), 1u);
    }

    std::filesystem::remove(bak);
    std::filesystem::create_directory(bak);   // a backup name that no file can take
    EXPECT_EQ(host::backup_file("C:\\DISKOMAT.DIR", "C:\\DISKOMAT.BAK"), host::BackupResult::noreplace);
    EXPECT_EQ(names_in(drive_dir()), both);
    std::filesystem::remove(bak);
    EXPECT_EQ(host::backup_file("C:\\MISSING.DIR", "C:\\DISKOMAT.BAK"), host::BackupResult::nocopy);
    EXPECT_EQ(host::backup_file("F:\\BIG.DAT", "F:\\BIG.BAK"), host::BackupResult::nocopy);
    EXPECT_EQ(names_in(drive_dir()), (std::vector<std::string>{"Sub Dir", "diskomat.dir"}));
}

// What a killed save left beside its file goes with the next save to that
// name; files that only look alike stay.
TEST_F(Files, NextSaveRemovesTheTemporaryFilesOfAKilledOne) {
    const std::vector<std::string> left = {".diskomat.dir.Ab12yZ", ".DISKOMAT.BAK.000000"};
    const std::vector<std::string> kept = {".diskomat.dir.Ab12y", ".diskomat.dir.Ab12y!", ".diskomat.dir.Ab12yZ0",
                                           "x.diskomat.dir.Ab12yZ", ".report.txt.Ab12yZ"};
    for (const auto& name : left) t_.put("drive/" + name, "DISKOMAT\n4.05\n");
    for (const auto& name : kept) t_.put("drive/" + name, "other");
    auto out = host::open_out("C:\\DISKOMAT.DIR");
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->write("new", 3));
    ASSERT_TRUE(out->commit());
    ASSERT_EQ(host::backup_file("C:\\DISKOMAT.DIR", "C:\\DISKOMAT.BAK"), host::BackupResult::made);
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"DISKOMAT.BAK", "Sub Dir", "diskomat.dir"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(drive_dir()), expected);
}

TEST_F(Files, RenameAndRemoveOnHostDrivesOnly) {
    ASSERT_TRUE(host::rename_file("C:\\DISKOMAT.DIR", "C:\\DISKOMAT.BAK"));
    EXPECT_EQ(fatfix::slurp(drive_dir() + "/DISKOMAT.BAK"), "old catalogue");
    EXPECT_FALSE(host::file_exists("C:\\diskomat.dir"));
    EXPECT_FALSE(host::rename_file("C:\\DISKOMAT.DIR", "C:\\X"));  // gone
    EXPECT_FALSE(host::rename_file("C:\\DISKOMAT.BAK", "C:\\..\\X"));
    EXPECT_FALSE(host::rename_file("F:\\BIG.DAT", "F:\\BIG.OLD"));
    EXPECT_FALSE(host::remove_file("F:\\BIG.DAT"));
    EXPECT_FALSE(host::remove_file("C:\\SUB DIR"));
    EXPECT_TRUE(host::remove_file("C:\\diskomat.bak"));
    EXPECT_FALSE(host::file_exists("C:\\DISKOMAT.BAK"));
    EXPECT_FALSE(host::remove_file("C:\\DISKOMAT.BAK"));
}

TEST(MemoryFile, ReadsSeeksAndStopsAtTheEnd) {
    auto f = host::memory_file("0123456789");
    char buf[4];
    EXPECT_EQ(f->size(), 10u);
    EXPECT_EQ(f->read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    ASSERT_TRUE(f->seek(8));
    EXPECT_EQ(f->read(buf, 4), 2);
    EXPECT_EQ(std::string(buf, 2), "89");
    EXPECT_EQ(f->read(buf, 4), 0);
    EXPECT_TRUE(f->seek(10));
    EXPECT_FALSE(f->seek(11));
    EXPECT_EQ(f->tell(), 10u);
}

}  // namespace
