// Drive letters mapped to directories, images and changers, as the drive
// check and the scan see them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "host/changer.h"
#include "host/drivemap.h"
#include "host/drives.h"
#include "host/files.h"
#include "tests/host/test_fat_support.h"

namespace {

using fatfix::TempDir;

// Each test maps the letters it uses and forgets them afterwards.
class DriveMap : public ::testing::Test {
protected:
    void TearDown() override {
        for (char c = 'A'; c <= 'Z'; ++c) unsetenv((std::string("DKMDRIVE_") + c).c_str());
        host::reset_drives();
    }
    static void map(char letter, const std::string& value) {
        setenv((std::string("DKMDRIVE_") + letter).c_str(), value.c_str(), 1);
        host::reset_drives();
    }
    static host::DriveState probe(char letter) {
        host::FreeSpace s;
        host::Drive* d = host::drive(letter);
        return d ? d->probe(s) : host::DriveState::no_drive;
    }
    static std::string label_of(char letter) {
        std::string l;
        host::Drive* d = host::drive(letter);
        return d && d->label(l) ? l : "(none)";
    }
};

TEST_F(DriveMap, LettersAndTheirStates) {
    TempDir t;
    map('D', t.path());
    map('I', t.file("disk.img"));
    EXPECT_EQ(host::drive('Q'), nullptr);  // no mapping: no such drive
    EXPECT_EQ(probe('Q'), host::DriveState::no_drive);
    EXPECT_EQ(host::drive('1'), nullptr);
    EXPECT_EQ(probe('d'), host::DriveState::ready);  // either case
    EXPECT_EQ(host::drive('d'), host::drive('D'));
    EXPECT_EQ(probe('I'), host::DriveState::not_ready);  // the image is not there yet
    t.put("disk.img", fatfix::image_bytes("fat12"));
    EXPECT_EQ(probe('I'), host::DriveState::ready);
    EXPECT_EQ(label_of('I'), "FAT12 DISK");
    t.put("disk.img", "not a disk at all, too short to be one");
    EXPECT_EQ(probe('I'), host::DriveState::not_ready);  // no FAT volume: as for an unformatted disk
    map('X', t.file("gone"));
    ASSERT_NE(host::drive('X'), nullptr);  // an image that is not there
    std::filesystem::create_directory(t.file("gone"));  // made after the letter was first used
    EXPECT_EQ(probe('X'), host::DriveState::not_ready);
}

TEST_F(DriveMap, DirectoryDriveGoesAwayAndHasNoLabel) {
    TempDir t;
    std::filesystem::create_directory(t.file("root"));
    map('D', t.file("root") + "/");
    host::FreeSpace s;
    ASSERT_EQ(host::drive('D')->probe(s), host::DriveState::ready);
    EXPECT_GT(s.total_clusters, 0);
    EXPECT_EQ(s.bytes_per_sector, 512);
    std::string l;
    EXPECT_FALSE(host::drive('D')->label(l));
    EXPECT_EQ(host::drive('D')->setlabel("NEW"), host::LabelResult::unsupported);
    std::filesystem::remove(t.file("root"));
    EXPECT_EQ(host::drive('D')->probe(s), host::DriveState::not_ready);
}

TEST_F(DriveMap, ChangerFeedsImagesInNameOrder) {
    TempDir t;
    map('A', t.file("disk*.img"));
    EXPECT_EQ(probe('A'), host::DriveState::not_ready);  // empty changer
    t.put("disk2.img", fatfix::image_bytes("fat12"));
    t.put("disk1.img", fatfix::image_bytes("unlabelled160"));
    t.put("other.img", fatfix::image_bytes("fat12"));
    t.put("disk0.img/COPIED.TXT", "a floppy copied to a folder");  // a folder is a disk too
    host::Drive* a = host::drive('A');
    ASSERT_EQ(probe('A'), host::DriveState::ready);
    EXPECT_EQ(label_of('A'), "(none)");
    std::vector<host::DirEntry> folder;
    ASSERT_TRUE(a->list("\\", folder));
    ASSERT_EQ(folder.size(), 1u);
    EXPECT_EQ(folder[0].name, "COPIED.TXT");
    EXPECT_TRUE(host::open_in("A:\\COPIED.TXT"));
    a->disk_done();
    ASSERT_EQ(probe('A'), host::DriveState::ready);
    EXPECT_EQ(label_of('A'), "(none)");
    EXPECT_FALSE(host::open_in("A:\\COPIED.TXT"));
    a->disk_done();
    ASSERT_EQ(probe('A'), host::DriveState::ready);
    EXPECT_EQ(label_of('A'), "FAT12 DISK");
    // Files are read from the disk in the drive.
    auto f = host::open_in("A:\\GAMES\\README.1ST");
    ASSERT_TRUE(f);
    a->disk_done();
    EXPECT_EQ(probe('A'), host::DriveState::not_ready);  // after the last one, empty
    EXPECT_FALSE(host::open_in("A:\\GAMES\\README.1ST"));
    t.put("disk3.img", fatfix::image_bytes("nobpb360"));  // a later image is fed in turn
    EXPECT_EQ(probe('A'), host::DriveState::ready);
    std::vector<host::DirEntry> root;
    ASSERT_TRUE(a->list("\\", root));
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root[0].name, "COMMAND.COM");
}

// The changer reads its pattern at the start and again when it has fed
// every image it knew; an image that went away meanwhile is passed over.
TEST_F(DriveMap, ChangerFeedsWhatItKnowsThenLooksAgain) {
    TempDir t;
    for (const char* name : {"disk1.img", "disk2.img", "disk3.img"}) t.put(name, fatfix::image_bytes("fat12"));
    map('A', t.file("disk*.img"));
    auto* changer = dynamic_cast<host::ChangerDrive*>(host::mapped_drive('A'));
    ASSERT_NE(changer, nullptr);
    ASSERT_EQ(probe('A'), host::DriveState::ready);
    EXPECT_EQ(changer->current(), t.file("disk1.img"));
    std::filesystem::remove(t.file("disk2.img"));
    changer->disk_done();
    ASSERT_EQ(probe('A'), host::DriveState::ready);
    EXPECT_EQ(changer->current(), t.file("disk3.img"));
    t.put("disk4.img", fatfix::image_bytes("unlabelled160"));
    changer->disk_done();
    ASSERT_EQ(probe('A'), host::DriveState::ready);
    EXPECT_EQ(changer->current(), t.file("disk4.img"));
    EXPECT_EQ(label_of('A'), "(none)");
    changer->disk_done();
    EXPECT_EQ(probe('A'), host::DriveState::not_ready);
    EXPECT_EQ(changer->current(), "");
}

// A directory of hundreds of long names sharing a prefix: listed in name
// order under their short names, and each short name leads to its own
// directory. What a scan read is read again after the next drive check.
TEST_F(DriveMap, ShortNamesOfAWideDirectoryLeadBackToTheirEntries) {
    TempDir t;
    std::string root = t.file("root");
    for (int i = 0; i < 300; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "root/directory_%03d/%d.txt", i, i);
        t.put(name, "x");
    }
    t.put("root/directory.txt", "plain");
    map('H', root);
    host::FreeSpace s;
    ASSERT_EQ(host::drive('H')->probe(s), host::DriveState::ready);
    std::vector<host::DirEntry> got;
    ASSERT_TRUE(host::drive('H')->list("\\", got));
    ASSERT_EQ(got.size(), 301u);
    EXPECT_EQ(got[0].name, "DIRECT~1.TXT");   // numbered apart: another extension
    EXPECT_EQ(got[1].name, "DIRECT~1");
    EXPECT_EQ(got[10].name, "DIREC~10");
    EXPECT_EQ(got[300].name, "DIRE~300");
    struct Dir {
        const char* path;
        const char* holds;
    } dirs[] = {{"\\DIRECT~1", "0.TXT"},  {"\\DIREC~10", "9.TXT"},       {"\\dire~300", "299.TXT"},
                {"\\DIREC~42", "41.TXT"}, {"\\directory_123", "123.TXT"}, {"\\DIRECTORY_124", "124.TXT"}};
    for (const Dir& d : dirs) {
        ASSERT_TRUE(host::drive('H')->list(d.path, got)) << d.path;
        ASSERT_EQ(got.size(), 3u) << d.path;
        EXPECT_EQ(got[2].name, d.holds) << d.path;
    }
    std::filesystem::rename(root + "/directory_000", root + "/zz");
    ASSERT_EQ(host::drive('H')->probe(s), host::DriveState::ready);
    ASSERT_TRUE(host::drive('H')->list("\\DIRECT~1", got));
    EXPECT_EQ(got[2].name, "1.TXT");
    ASSERT_TRUE(host::drive('H')->list("\\ZZ", got));
    EXPECT_EQ(got[2].name, "0.TXT");
}

// Files opened by name on a directory drive are found through what its
// scan read, and as the directory is now where that no longer holds.
TEST_F(DriveMap, FilesByNameSeeTheDirectoryAsItIsNow) {
    TempDir t;
    t.put("root/old name.text", "old");
    t.put("root/sub dir/inner.txt", "inner");
    map('H', t.file("root"));
    std::vector<host::DirEntry> got;
    ASSERT_TRUE(host::drive('H')->list("\\", got));
    ASSERT_TRUE(host::drive('H')->list("\\SUB_DIR", got));
    std::filesystem::rename(t.file("root/old name.text"), t.file("root/new name.text"));
    t.put("root/later.txt", "later");
    struct Read {
        const char* path;
        const char* body;   // null: not found
    } reads[] = {{"H:\\SUB_DIR\\INNER.TXT", "inner"}, {"H:\\LATER.TXT", "later"},
                 {"H:\\NEW_NA~1.TEX", "old"}, {"H:\\OLD_NA~1.TEX", nullptr}};
    for (const Read& r : reads) {
        auto f = host::open_in(r.path);
        ASSERT_EQ(f != nullptr, r.body != nullptr) << r.path;
        if (!f) continue;
        char buf[16] = {};
        f->read(buf, sizeof buf);
        EXPECT_STREQ(buf, r.body) << r.path;
    }
}

// The local time used for host time stamps is UTC in these tests.
class UtcClock {
public:
    UtcClock() {
        const char* tz = std::getenv("TZ");
        if (tz) saved_ = tz, had_ = true;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~UtcClock() {
        if (had_) setenv("TZ", saved_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string saved_;
    bool had_ = false;
};

void set_mtime(const std::string& path, time_t when) {
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

uint16_t dos_date(int y, int m, int d) { return static_cast<uint16_t>((y - 1980) << 9 | m << 5 | d); }
uint16_t dos_time(int h, int m, int s) { return static_cast<uint16_t>(h << 11 | m << 5 | s / 2); }

TEST_F(DriveMap, DirectoryListingAsDosWouldShowIt) {
    UtcClock utc;
    TempDir t;
    const time_t when = 803219444;  // 1995-06-15 12:30:44 UTC
    struct File {
        const char* host;
        const char* body;
    } files[] = {
        {".hidden", "h"}, {"A.TXT", "upper"}, {"Long File Name.text", "long"}, {"a.txt", "lower"},
        {"caf\xC3\xA9.txt", "cafe"}, {"future.txt", "f"}, {"ni\xC3\xB1o.txt", "n"}, {"old.txt", "o"},
        {"ro.txt", "ro"}, {"sub/x.dat", "x"},
        {"\xE4\xB8\xAD\xE6\x96\x87.txt", "zh"}, {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "ja"},
    };
    for (const File& f : files) set_mtime(t.put(std::string("root/") + f.host, f.body), when);
    std::string root = t.file("root");
    ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("sub", (root + "/linkdir").c_str()), 0);
    ASSERT_EQ(symlink("A.TXT", (root + "/linkfile").c_str()), 0);
    set_mtime(root + "/fifo", when);
    set_mtime(root + "/linkdir", when);
    set_mtime(root + "/old.txt", 86400 * 365);           // 1971
    set_mtime(root + "/future.txt", 7258118400LL);       // 2200
    chmod((root + "/ro.txt").c_str(), 0444);
    ASSERT_EQ(truncate(t.put("root/huge.bin", "").c_str(), 5000000000LL), 0);  // sparse: costs nothing
    set_mtime(root + "/huge.bin", when);
    set_mtime(root + "/sub", when);
    set_mtime(root, when);
    map('H', root);

    struct Want {
        const char* name;
        uint8_t attr;
        uint32_t size;
        uint16_t date, time;
    };
    const uint16_t d95 = dos_date(1995, 6, 15), t95 = dos_time(12, 30, 44);
    const Want want[] = {
        {".HIDDEN", 0x20, 1, d95, t95},
        {"A.TXT", 0x20, 5, d95, t95},
        {"LONG_F~1.TEX", 0x20, 4, d95, t95},  // not a DOS name: a short one
        {"A~1.TXT", 0x20, 5, d95, t95},       // A.TXT is taken
        {"CAF\x90.TXT", 0x20, 4, d95, t95},   // code page 437, upper case as DOS makes it
        {"FIFO", 0x04, 0, d95, t95},          // neither file nor directory: system
        {"FUTURE.TXT", 0x20, 1, dos_date(2107, 12, 31), dos_time(23, 59, 58)},
        {"HUGE.BIN", 0x20, 4294967295u, d95, t95},  // too big for 32 bits: the most it can say
        {"LINKDIR", 0x04, 0, d95, t95},       // a link to a directory is never entered
        {"LINKFILE", 0x20, 5, d95, t95},      // a link to a file is that file
        {"NI\xA5O.TXT", 0x20, 1, d95, t95},
        {"OLD.TXT", 0x20, 1, dos_date(1980, 1, 1), 0},
        {"RO.TXT", 0x21, 2, d95, t95},
        {"SUB", 0x10, 0, d95, t95},
        // Characters code page 437 lacks: numbered names, never the same.
        {"__~1.TXT", 0x20, 2, d95, t95},
        {"__~2.TXT", 0x20, 2, d95, t95},
    };
    std::vector<host::DirEntry> got;
    ASSERT_TRUE(host::drive('H')->list("\\", got));
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].attr, want[i].attr);
        EXPECT_EQ(got[i].size, want[i].size);
        EXPECT_EQ(got[i].date, want[i].date);
        EXPECT_EQ(got[i].time, want[i].time);
    }
    // Subdirectories start with "." and ".."; names as listed lead back.
    for (const char* dir : {"\\SUB", "\\sub", "/Sub/"}) {
        ASSERT_TRUE(host::drive('H')->list(dir, got)) << dir;
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].name, ".");
        EXPECT_EQ(got[1].name, "..");
        EXPECT_EQ(got[2].name, "X.DAT");
        EXPECT_EQ(got[0].attr, 0x10);
    }
    for (const char* dir : {"\\LINKDIR", "\\..", "\\SUB\\..\\..", "\\NOSUCH", "\\A.TXT"})
        EXPECT_FALSE(host::drive('H')->list(dir, got)) << dir;
    struct Read {
        const char* path;
        const char* body;
    } reads[] = {{"H:\\LONG_F~1.TEX", "long"}, {"H:\\A~1.TXT", "lower"}, {"H:\\A.TXT", "upper"},
                 {"H:\\CAF\x90.TXT", "cafe"}, {"H:\\sub\\X.DAT", "x"}, {"h:/LINKFILE", "upper"},
                 {"H:\\__~2.TXT", "ja"}};
    for (const Read& r : reads) {
        auto f = host::open_in(r.path);
        ASSERT_TRUE(f) << r.path;
        char buf[16] = {};
        EXPECT_EQ(f->read(buf, sizeof buf), static_cast<long>(std::strlen(r.body))) << r.path;
        EXPECT_STREQ(buf, r.body) << r.path;
    }
    EXPECT_FALSE(host::open_in("H:\\FIFO"));  // opening it would wait for a writer
}

TEST(DriveFigures, SpaceFiguresMultiplyOutWithoutWrapping) {
    struct Case {
        uint64_t total, free;
        host::FreeSpace want;
    } cases[] = {
        {0, 0, {1, 0, 512, 0}},
        {1457664, 512000, {1, 1000, 512, 2847}},
        {104857600, 52428800, {4, 25600, 512, 51200}},
        {1000, 5000, {1, 1, 512, 1}},                       // free never above total
        {4294967295u, 4294967295u, {128, 65535, 512, 65535}},
        // Clamped, not wrapped, and the free space keeps its share.
        {uint64_t{1} << 40, uint64_t{1} << 39, {128, 32767, 512, 65535}},
        {252000000000u, 77000000000u, {128, 20024, 512, 65535}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        host::FreeSpace s = host::space_figures(c.total, c.free);
        EXPECT_EQ(s.sectors_per_cluster, c.want.sectors_per_cluster);
        EXPECT_EQ(s.avail_clusters, c.want.avail_clusters);
        EXPECT_EQ(s.bytes_per_sector, c.want.bytes_per_sector);
        EXPECT_EQ(s.total_clusters, c.want.total_clusters);
        uint64_t cluster = uint64_t{s.sectors_per_cluster} * s.bytes_per_sector;
        EXPECT_LE(cluster * s.total_clusters, 4294967295u);
        EXPECT_LE(cluster * s.total_clusters, c.total);
    }
}

TEST(DriveFigures, HostTimesPackTheDosWay) {
    UtcClock utc;
    struct Case {
        time_t when;
        uint16_t date, time;
    } cases[] = {
        {0, dos_date(1980, 1, 1), 0},
        {315532799, dos_date(1980, 1, 1), 0},
        {315532800, dos_date(1980, 1, 1), 0},
        {1700000001, dos_date(2023, 11, 14), dos_time(22, 13, 20)},  // odd seconds round down
        {4354819199LL, dos_date(2107, 12, 31), dos_time(23, 59, 58)},
        {4354819200LL, dos_date(2107, 12, 31), dos_time(23, 59, 58)},
        {-1000000, dos_date(1980, 1, 1), 0},
    };
    for (const Case& c : cases) {
        uint16_t d = 0, t = 0;
        host::dos_datetime(c.when, d, t);
        EXPECT_EQ(d, c.date) << c.when;
        EXPECT_EQ(t, c.time) << c.when;
    }
}

// Local time as the C library's zone code gives it, packed the DOS way:
// what the packing must agree with, in every zone, across its changes of
// offset (some at half hours), however the stamps come.
TEST(DriveFigures, LocalTimesMatchTheZoneCodeEverywhere) {
    auto reference = [](time_t when, uint16_t& date, uint16_t& time) {
        struct tm t {};
        localtime_r(&when, &t);
        if (t.tm_year < 80) {
            date = 1 << 5 | 1;
            time = 0;
        } else {
            date = static_cast<uint16_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
            time = static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
        }
    };
    const std::string before = std::getenv("TZ") ? std::getenv("TZ") : "";
    for (const char* zone : {"UTC", "Europe/London", "America/New_York", "Australia/Lord_Howe", "Asia/Kathmandu"}) {
        setenv("TZ", zone, 1);
        tzset();
        // Two years in steps of 7 h 13 min 17 s, then back and forth.
        for (time_t when = 1230000000; when < 1230000000 + 2 * 366 * 86400; when += 26000 + 17) {
            for (time_t t : {when, when + 1800, when - 900}) {
                uint16_t d = 0, tm = 0, rd = 0, rt = 0;
                host::dos_datetime(t, d, tm);
                reference(t, rd, rt);
                ASSERT_EQ(d, rd) << zone << " at " << t;
                ASSERT_EQ(tm, rt) << zone << " at " << t;
            }
        }
    }
    if (before.empty()) unsetenv("TZ");
    else setenv("TZ", before.c_str(), 1);
    tzset();
}

}  // namespace
