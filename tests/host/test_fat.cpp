// The FAT reader against what mtools says of the same images, and against
// images broken on purpose.
#include <gtest/gtest.h>

#include <cstring>

#include "host/fat.h"
#include "tests/host/test_fat_support.h"
#include "tests/support/caseprint.h"

namespace {

using fatfix::Listing;

struct Fixture {
    const char* name;
    host::FatType type;
};
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

std::unique_ptr<host::FatVolume> open_fixture(const std::string& name, bool writable = false) {
    return host::FatVolume::open(host::memory_source(fatfix::image_bytes(name), writable));
}

class AgainstMtools : public ::testing::TestWithParam<Fixture> {};

// Every directory mtools listed gives the same entries in the same order,
// with the same sizes, dates and times (mdir shows minutes), and the
// attributes mattrib shows.
TEST_P(AgainstMtools, DirectoriesMatchTheListing) {
    const Fixture& f = GetParam();
    Listing expected = fatfix::read_mdir(f.name);
    auto attrs = fatfix::read_attrib(f.name);
    ASSERT_FALSE(expected.dirs.empty()) << "no listing for " << f.name;
    auto vol = open_fixture(f.name);
    ASSERT_TRUE(vol);
    EXPECT_EQ(vol->type(), f.type);
    for (const std::string& dir : expected.dirs) {
        SCOPED_TRACE(dir);
        std::vector<host::DirEntry> got;
        ASSERT_TRUE(vol->list(dir, got));
        const auto& rows = expected.rows[dir];
        ASSERT_EQ(got.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& r = rows[i];
            const auto& e = got[i];
            SCOPED_TRACE(r.name);
            EXPECT_EQ(e.name, r.name);
            EXPECT_EQ((e.attr & host::ATTR_DIRECTORY) != 0, r.dir);
            EXPECT_EQ(e.size, r.size);
            EXPECT_EQ(e.date >> 9, r.year - 1980);
            EXPECT_EQ(e.date >> 5 & 15, r.month);
            EXPECT_EQ(e.date & 31, r.day);
            EXPECT_EQ(e.time >> 11, r.hour);
            EXPECT_EQ(e.time >> 5 & 63, r.minute);
            if (r.name == "." || r.name == "..") continue;
            std::string mpath = "::" + (dir == "\\" ? std::string("/") : std::string(dir) + "/");
            for (char& c : mpath)
                if (c == '\\') c = '/';
            mpath += r.long_name.empty() ? r.name : r.long_name;
            ASSERT_TRUE(attrs.count(mpath)) << mpath;
            const std::string& flags = attrs[mpath];
            EXPECT_EQ((e.attr & host::ATTR_ARCHIVE) != 0, flags.find('A') != std::string::npos);
            EXPECT_EQ((e.attr & host::ATTR_HIDDEN) != 0, flags.find('H') != std::string::npos);
            EXPECT_EQ((e.attr & host::ATTR_SYSTEM) != 0, flags.find('S') != std::string::npos);
            EXPECT_EQ((e.attr & host::ATTR_READONLY) != 0, flags.find('R') != std::string::npos);
        }
    }
}

TEST_P(AgainstMtools, LabelAndFreeSpaceMatch) {
    const Fixture& f = GetParam();
    Listing expected = fatfix::read_mdir(f.name);
    auto vol = open_fixture(f.name);
    ASSERT_TRUE(vol);
    std::string label;
    ASSERT_EQ(vol->label(label), expected.labelled);
    if (expected.labelled) EXPECT_EQ(label, expected.label);
    host::FreeSpace s = vol->space();
    uint64_t free = uint64_t{s.avail_clusters} * s.sectors_per_cluster * s.bytes_per_sector;
    if (vol->clusters() <= 0xFFFF) {
        EXPECT_EQ(free, expected.bytes_free);
        EXPECT_EQ(s.total_clusters, vol->clusters());
        EXPECT_EQ(uint32_t{s.sectors_per_cluster} * s.bytes_per_sector, vol->cluster_bytes());
    } else {
        // More clusters than 16 bits hold: the figures still multiply out to
        // the free bytes, to within one of the larger clusters they use.
        uint64_t cluster = uint64_t{s.sectors_per_cluster} * s.bytes_per_sector;
        EXPECT_LE(free, expected.bytes_free);
        EXPECT_GT(free + cluster, expected.bytes_free);
        EXPECT_LE(uint64_t{s.total_clusters} * cluster, uint64_t{vol->clusters()} * vol->cluster_bytes());
    }
}

INSTANTIATE_TEST_SUITE_P(Images, AgainstMtools,
                         ::testing::Values(Fixture{"fat12", host::FatType::fat12},
                                           Fixture{"nobpb360", host::FatType::fat12},
                                           Fixture{"unlabelled160", host::FatType::fat12},
                                           Fixture{"fat16", host::FatType::fat16},
                                           Fixture{"fat32", host::FatType::fat32}),
                         [](const auto& info) { return std::string(info.param.name); });

std::string read_all(host::InFile& f, long& last) {
    std::string out;
    char buf[700];  // not a multiple of any cluster size
    while ((last = f.read(buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(last));
    return out;
}

TEST(FatFiles, ReadAcrossClustersAndSeek) {
    struct Case {
        const char* image;
        const char* path;
        std::string content;
    } cases[] = {
        {"fat12", "\\BIG.DAT", fatfix::big_text(9000)},
        {"fat12", "\\games\\chess\\board.dat", "8x8"},
        {"fat12", "/GAMES/README.1ST", "games"},
        {"fat12", "\\LONGFI~1.TXT", "long"},
        {"nobpb360", "\\DIR1\\FILE.TXT", "file in dir1"},
        {"fat16", "\\DATA.BIN", fatfix::big_text(40000)},
        {"fat32", "\\BIG.TXT", fatfix::big_text(3000)},
        {"fat32", "\\WIN\\SYSTEM\\VGA.DRV", "vga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + c.path);
        auto vol = open_fixture(c.image);
        ASSERT_TRUE(vol);
        auto f = vol->open_file(c.path);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->size(), c.content.size());
        long last = 0;
        EXPECT_EQ(read_all(*f, last), c.content);
        EXPECT_EQ(last, 0);
        uint64_t mid = c.content.size() / 2 + 1;
        ASSERT_TRUE(f->seek(mid));
        EXPECT_EQ(f->tell(), mid);
        EXPECT_EQ(read_all(*f, last), c.content.substr(mid));
        EXPECT_FALSE(f->seek(c.content.size() + 1));
    }
}

TEST(FatFiles, WhatIsNotAFileDoesNotOpen) {
    auto vol = open_fixture("fat12");
    ASSERT_TRUE(vol);
    for (const char* path : {"\\GAMES", "\\NOSUCH.TXT", "\\GAMES\\NOSUCH\\BOARD.DAT", "\\..\\BIG.DAT",
                             "\\DELETED.TXT", "\\", ""})
        EXPECT_FALSE(vol->open_file(path)) << path;
}

// LOOP's directory chain turns back on itself, LOOP\BACK is LOOP again and
// RING.DAT's chain is a ring shorter than its size: each walk ends, nothing
// is listed twice, and the short file reports an error instead of
// inventing data.
TEST(FatDamage, LoopsEndTheWalk) {
    auto vol = open_fixture("loops");
    ASSERT_TRUE(vol);
    std::vector<host::DirEntry> got;
    ASSERT_TRUE(vol->list("\\LOOP", got));
    std::vector<std::string> names;
    for (const auto& e : got) names.push_back(e.name);
    // Both clusters of LOOP, once each, then the walk stops at the turn.
    std::vector<std::string> want{".", "..", "BACK"};
    for (int i = 1; i <= 20; ++i) want.push_back((i < 10 ? "F0" : "F") + std::to_string(i) + ".TXT");
    EXPECT_EQ(names, want);
    EXPECT_FALSE(vol->list("\\LOOP\\BACK", got));
    EXPECT_FALSE(vol->list("\\LOOP\\BACK\\BACK", got));
    auto f = vol->open_file("\\RING.DAT");
    ASSERT_TRUE(f);
    long last = 0;
    EXPECT_EQ(read_all(*f, last), fatfix::big_text(1024));
    EXPECT_EQ(last, -1);
}

void put16(std::string& b, size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Below FAT32 the two bytes that FAT32 uses for the high half of the first
// cluster belong to others (OS/2 keeps its extended-attribute handle there)
// and say nothing about where the data is.
TEST(FatFiles, HighClusterWordCountsOnlyOnFat32) {
    struct Case {
        const char* image;
        const char* dir;
        const char* path;
        std::string content;
    } cases[] = {
        {"fat12", "\\GAMES", "\\games\\chess\\board.dat", "8x8"},
        {"fat12", "\\", "\\BIG.DAT", fatfix::big_text(9000)},
        {"fat16", "\\", "\\DATA.BIN", fatfix::big_text(40000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + c.path);
        std::string bytes = fatfix::image_bytes(c.image);
        auto at = [&](size_t i) { return static_cast<unsigned>(static_cast<uint8_t>(bytes[i])); };
        size_t sector = at(11) | at(12) << 8;
        size_t root = sector * ((at(14) | at(15) << 8) + at(16) * (at(22) | at(23) << 8));
        size_t slots = at(17) | at(18) << 8;
        for (size_t slot = root; slot < root + 32 * slots; slot += 32) {
            if (at(slot) == 0) break;
            if (at(slot) != 0xE5 && (at(slot + 11) & 0x3F) != 0x0F) put16(bytes, slot + 20, 0x1234);
        }
        auto vol = host::FatVolume::open(host::memory_source(bytes, false));
        ASSERT_TRUE(vol);
        std::vector<host::DirEntry> got;
        EXPECT_TRUE(vol->list(c.dir, got));
        EXPECT_FALSE(got.empty());
        auto f = vol->open_file(c.path);
        ASSERT_TRUE(f);
        long last = 0;
        EXPECT_EQ(read_all(*f, last), c.content);
        EXPECT_EQ(last, 0);
    }
}

// Boot sectors that lie about the disk: the volume is refused (the drive is
// not ready), never read past its end.
TEST(FatDamage, LyingGeometryIsRefused) {
    struct Case {
        const char* what;
        const char* image;
        void (*spoil)(std::string&);
    } cases[] = {
        {"more sectors than the image", "fat16", [](std::string& b) { put16(b, 19, 0); put32(b, 32, 0x7FFFFFFF); }},
        {"image cut short", "fat16", [](std::string& b) { b.resize(b.size() / 2); }},
        {"sector size not a power of two", "fat16", [](std::string& b) { put16(b, 11, 500); }},
        {"cluster size not a power of two", "fat16", [](std::string& b) { b[13] = 3; }},
        {"no reserved sector", "fat16", [](std::string& b) { put16(b, 14, 0); }},
        {"no FAT", "fat16", [](std::string& b) { b[16] = 0; }},
        {"FAT too small for the clusters", "fat16", [](std::string& b) { put16(b, 22, 2); }},
        {"system area beyond the end", "fat16", [](std::string& b) { put16(b, 14, 0xFFFF); }},
        {"no root directory", "fat16", [](std::string& b) { put16(b, 17, 0); }},
        {"FAT32 root cluster out of range", "fat32", [](std::string& b) { put32(b, 44, 0x0FFFFFF0); }},
        {"FAT32 with a root directory size", "fat32", [](std::string& b) { put16(b, 17, 512); }},
        {"no BPB and a size DOS never knew", "nobpb360", [](std::string& b) { b.resize(368640 - 512); }},
        {"no BPB and a wrong media byte", "nobpb360", [](std::string& b) { b[512] = static_cast<char>(0xF9); }},
        {"empty", "fat12", [](std::string& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        std::string bytes = fatfix::image_bytes(c.image);
        ASSERT_TRUE(host::FatVolume::open(host::memory_source(bytes, false))) << c.image;
        c.spoil(bytes);
        EXPECT_FALSE(host::FatVolume::open(host::memory_source(bytes, false))) << c.what;
    }
}

// Names on a damaged disk that hold path or pattern characters, or control
// bytes, are listed with those bytes replaced, and still lead back to the
// entry; a name starting with E5h (stored as 05h) is shown as E5h.
// Bytes that would change a path built from the name become "_"; other
// control bytes stay as they are stored.
TEST(FatDamage, UnsafeNameBytesAreReplaced) {
    std::string bytes = fatfix::image_bytes("unlabelled160");
    auto vol = host::FatVolume::open(host::memory_source(bytes, false));
    ASSERT_TRUE(vol);
    std::vector<host::DirEntry> before;
    ASSERT_TRUE(vol->list("\\", before));
    ASSERT_EQ(before.size(), 1u);
    size_t root = 512 * (1 + 2 * 1);  // boot sector, two one-sector FATs
    ASSERT_EQ(bytes.substr(root, 11), "ONE     TXT");
    bytes.replace(root, 11, std::string("A\\B/\x1b*? TXT", 11));
    std::string second = bytes.substr(root, 32);
    second.replace(0, 11, std::string("\x05" "BC     TXT", 11));
    bytes.replace(root + 32, 32, second);
    vol = host::FatVolume::open(host::memory_source(bytes, false));
    ASSERT_TRUE(vol);
    std::vector<host::DirEntry> got;
    ASSERT_TRUE(vol->list("\\", got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].name, "A_B_\x1b__.TXT");
    EXPECT_EQ(got[1].name, "\xE5" "BC.TXT");
    auto f = vol->open_file("\\A_B_\x1b__.TXT");
    ASSERT_TRUE(f);
    long last;
    EXPECT_EQ(read_all(*f, last), "one");
}

}  // namespace
