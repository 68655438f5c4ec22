// ImageDisk images: the one converted from a raw 360 KB image by the
// fixture script (tests/fixtures/imd) holds the same sectors and lists the
// same; unavailable sectors fail to read; damaged or cut files keep the
// tracks before the damage and never read out of bounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "host/drives.h"
#include "host/imd.h"
#include "tests/host/test_fat_support.h"

namespace {

const std::string imd_dir = std::string(DKM_FIXTURES) + "/imd/";
constexpr size_t kSector = 512;
constexpr size_t kUnavailable = 719;  // the free sector the script left without data

std::shared_ptr<host::ByteSource> decode(const std::string& bytes) {
    return host::imd_source(*host::memory_source(bytes, false));
}

// Every sector of `disk` that reads is the raw image's; the count of those
// that do not read.
size_t compare_sectors(host::ByteSource& disk, const std::string& raw) {
    size_t unreadable = 0;
    std::string sector(kSector, '\0');
    for (size_t s = 0; s * kSector < disk.size(); ++s) {
        if (!disk.read(s * kSector, sector.data(), kSector)) {
            ++unreadable;
            continue;
        }
        EXPECT_EQ(sector, raw.substr(s * kSector, kSector)) << "sector " << s;
    }
    return unreadable;
}

TEST(ImageDisk, HoldsTheSectorsOfTheRawImage) {
    const std::string raw = fatfix::slurp(imd_dir + "disk360.img");
    auto disk = decode(fatfix::slurp(imd_dir + "disk360.imd"));
    ASSERT_TRUE(disk);
    ASSERT_EQ(disk->size(), raw.size());
    EXPECT_EQ(compare_sectors(*disk, raw), 1u);
    char b[kSector];
    EXPECT_FALSE(disk->read(kUnavailable * kSector, b, 1));
    EXPECT_FALSE(disk->read(kUnavailable * kSector - 10, b, 20));  // a read that touches it fails whole
    EXPECT_TRUE(disk->read(kUnavailable * kSector - 10, b, 10));
    EXPECT_FALSE(disk->writable());
    EXPECT_FALSE(disk->write(0, b, 1));
}

class ImageDiskDrive : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("DKMDRIVE_A");
        unsetenv("DKMDRIVE_B");
        host::reset_drives();
    }
};

TEST_F(ImageDiskDrive, ListsAsTheRawImageDoes) {
    setenv("DKMDRIVE_A", (imd_dir + "disk360.img").c_str(), 1);
    setenv("DKMDRIVE_B", (imd_dir + "disk360.imd").c_str(), 1);
    host::reset_drives();
    host::Drive& raw = *host::drive('A');
    host::Drive& imd = *host::drive('B');
    host::FreeSpace sr, si;
    ASSERT_EQ(raw.probe(sr), host::DriveState::ready);
    ASSERT_EQ(imd.probe(si), host::DriveState::ready);
    EXPECT_EQ(std::tie(si.sectors_per_cluster, si.avail_clusters, si.bytes_per_sector, si.total_clusters),
              std::tie(sr.sectors_per_cluster, sr.avail_clusters, sr.bytes_per_sector, sr.total_clusters));
    std::string lr, li;
    ASSERT_TRUE(raw.label(lr) && imd.label(li));
    EXPECT_EQ(li, lr);
    EXPECT_EQ(imd.setlabel("NEW"), host::LabelResult::failed);  // read only
    for (const char* dir : {"\\", "\\DOCS"}) {
        std::vector<host::DirEntry> a, b;
        ASSERT_TRUE(raw.list(dir, a));
        ASSERT_TRUE(imd.list(dir, b));
        ASSERT_EQ(a.size(), b.size()) << dir;
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(b[i].name, a[i].name);
            EXPECT_EQ(std::tie(b[i].attr, b[i].date, b[i].time, b[i].size),
                      std::tie(a[i].attr, a[i].date, a[i].time, a[i].size));
        }
    }
    EXPECT_FALSE(imd.read_failed());
}

// The offset of the first track record (after the header's 1Ah).
size_t first_track(const std::string& f) { return f.find('\x1A') + 1; }

TEST(ImageDisk, DamageEndsTheImageAtTheTrackItHits) {
    const std::string good = fatfix::slurp(imd_dir + "disk360.imd");
    const std::string raw = fatfix::slurp(imd_dir + "disk360.img");
    const size_t t0 = first_track(good);
    // Damage in the first track record leaves nothing to read.
    std::vector<std::pair<const char*, std::function<void(std::string&)>>> first = {
        {"mode past 5", [&](std::string& f) { f[t0] = 6; }},
        {"head byte with unknown flags", [&](std::string& f) { f[t0 + 2] = 0x21; }},
        {"size code past 6", [&](std::string& f) { f[t0 + 4] = 7; }},
        {"the size table code", [&](std::string& f) { f[t0 + 4] = static_cast<char>(0xFF); }},
        {"a data record kind past 8", [&](std::string& f) { f[t0 + 5 + 9] = 9; }},
        {"more sectors than the file holds", [&](std::string& f) { f.resize(t0 + 300); f[t0 + 3] = static_cast<char>(255); }},
        {"no end of the header", [&](std::string& f) { f[t0 - 1] = 'x'; }},
        {"only the header", [&](std::string& f) { f.resize(t0); }},
        {"not an ImageDisk file", [&](std::string& f) { f[0] = 'X'; }},
    };
    for (auto& [what, spoil] : first) {
        std::string f = good;
        spoil(f);
        EXPECT_FALSE(decode(f)) << what;
    }
    // A file cut anywhere after its first track keeps every whole track
    // before the cut: those sectors read as the raw image's, the rest do
    // not read.
    for (size_t cut = t0 + 5 + 9 + 9 * (1 + kSector); cut < good.size(); cut += 331) {
        auto disk = decode(good.substr(0, cut));
        ASSERT_TRUE(disk) << cut;
        compare_sectors(*disk, raw);
    }
    auto half = decode(good.substr(0, good.size() / 2));
    ASSERT_TRUE(half);
    EXPECT_LT(half->size(), raw.size());
    EXPECT_EQ(half->size() % (2 * 9 * kSector), 0u);  // whole cylinders, the last one partly there
}

}  // namespace
