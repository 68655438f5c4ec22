// Hard-disk images: the partition sfdisk and mkfs.fat made
// (tests/fixtures/hdd) list as mdir lists each partition, by the letter DOS
// gave it; damaged tables leave the disk not ready.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "host/drives.h"
#include "host/partition.h"
#include "tests/host/test_fat_support.h"

namespace {

using fatfix::TempDir;

// Runs drive A: on copies of a partitioned hard-disk image and checks that a letter suffix on the
// image path picks the right partition. Each test sets DKMDRIVE_A, drops the cached drives and
// asks for A: again, so the setting in force is always the latest one. The tests read through the
// chosen partition, spoil single fields of the partition tables, write a label, and try a file
// whose own name ends like a suffix. The fixture image is never written: changes go to strings or
// to files in a temporary directory.
const std::string hd_image = std::string(DKM_FIXTURES) + "/hdd/hd.img";

class HardDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // FAT times carry no zone, so a fixed one keeps the results the same on every machine;
        // tzset makes the C library take up the new value.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        unsetenv("DKMDRIVE_A");
        host::reset_drives();
    }
    // The variable must be set before the reset, and the reset must come before drive('A'), or the
    // drive of an earlier mapping could answer. After mapping again, fetch the drive anew rather
    // than keep using an older reference.
    static host::Drive& map(const std::string& value) {
        setenv("DKMDRIVE_A", value.c_str(), 1);
        host::reset_drives();
        return *host::drive('A');
    }
    static host::DriveState probe(const std::string& value) {
        host::FreeSpace s;
        return map(value).probe(s);
    }
    // The 512-byte sectors of `bytes`, little-endian 32-bit field at `at`.
    static void put32(std::string& bytes, size_t at, uint32_t v) {
        // The lowest byte goes first: 1200 is 0x4B0 and is stored as B0 04 00 00.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    }
};

TEST_F(HardDisk, EachPartitionIsTheDriveItsLetterNames) {
    // A path without a suffix means the same partition as :C, and the letter may be in lower case.
    struct Case {
        std::string suffix;
        const char* listing;   // hd.X.mdir.txt
    } cases[] = {{"", "C"}, {":C", "C"}, {":D", "D"}, {":e", "E"}, {":F", "F"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        fatfix::Listing want = fatfix::read_mdir(std::string("../hdd/hd.") + c.listing);
        host::Drive& a = map(hd_image + c.suffix);
        host::FreeSpace s;
        ASSERT_EQ(a.probe(s), host::DriveState::ready);
        // The first factor is widened to 64 bits so that the product of all three cannot overflow.
        EXPECT_EQ(uint64_t{s.avail_clusters} * s.sectors_per_cluster * s.bytes_per_sector, want.bytes_free);
        std::string label;
        ASSERT_TRUE(a.label(label));
        EXPECT_EQ(label, want.label);
        std::vector<host::DirEntry> root;
        ASSERT_TRUE(a.list("\\", root));
        const std::vector<fatfix::Row>& rows = want.rows["\\"];
        ASSERT_EQ(root.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(root[i].name, rows[i].name);
            EXPECT_EQ(root[i].size, rows[i].size);
            // A DOS date keeps the years since 1980 in its top seven bits, so 2024 reads as 44;
            // the hour is the top five bits of the time.
            EXPECT_EQ(root[i].date >> 9, rows[i].year - 1980) << rows[i].name;
            EXPECT_EQ(root[i].time >> 11, rows[i].hour) << rows[i].name;
        }
    }
    // Four FAT partitions: nothing after F:, and the Linux one has no letter.
    EXPECT_EQ(probe(hd_image + ":G"), host::DriveState::not_ready);
}

TEST_F(HardDisk, DamagedTablesLeaveTheDiskNotReady) {
    const std::string good = fatfix::slurp(hd_image);
    // The table starts at byte 446 of its sector, with 16 bytes an entry: type at +4, first sector
    // at +8, sector count at +12. The extended partition starts at sector 2112 with the first
    // record of the chain; the second record is at 3263. Links count from 2112, so a link of 1151
    // in the second record leads back to 3263, itself.
    const size_t mbr = 446, ebr1 = 2112 * 512 + 446, ebr2 = 3263 * 512 + 446;
    std::vector<std::pair<const char*, std::function<void(std::string&)>>> cases = {
        {"a primary partition past the end", [&](std::string& d) { put32(d, mbr + 16 + 12, 100000); }},
        {"a primary partition starting past the end", [&](std::string& d) { put32(d, mbr + 16 + 8, 0xFFFFFFF0); }},
        {"two primary partitions overlap", [&](std::string& d) { put32(d, mbr + 16 + 8, 1000); }},
        {"a logical drive overlaps the next one", [&](std::string& d) { put32(d, ebr1 + 12, 1200); }},
        {"the chain comes back to its start", [&](std::string& d) { d[ebr2 + 16 + 4] = 5; put32(d, ebr2 + 16 + 8, 1); }},
        {"the chain points at itself", [&](std::string& d) { d[ebr2 + 16 + 4] = 5; put32(d, ebr2 + 16 + 8, 1151); }},
        {"the chain leaves the extended partition", [&](std::string& d) { put32(d, ebr1 + 16 + 8, 3200); }},
        {"a logical drive runs out of the extended one", [&](std::string& d) { put32(d, ebr2 + 12, 2100); }},
        {"a boot record of the chain has no signature", [&](std::string& d) { d[3263 * 512 + 510] = 0; }},
        {"a logical drive of no size", [&](std::string& d) { put32(d, ebr1 + 12, 0); }},
    };
    TempDir t;
    for (auto& [what, spoil] : cases) {
        SCOPED_TRACE(what);
        // Each case spoils a fresh copy, so just one kind of damage is present at a time.
        std::string disk = good;
        spoil(disk);
        std::string path = t.put("hd.img", disk);
        // Damage in the chain of logical drives also costs the bare path its partition, though the
        // primary entries are intact.
        EXPECT_EQ(probe(path), host::DriveState::not_ready);
        EXPECT_EQ(probe(path + ":D"), host::DriveState::not_ready);
        std::vector<host::Partition> parts;
        // A disk that is not ready may also have a sound table with nothing usable in it; this
        // tells real damage from that.
        EXPECT_EQ(host::dos_partitions(*host::memory_source(disk, false), parts), host::PartitionTable::damaged);
    }
    // A chain of extended boot records that never ends: each one points at
    // a next one further on, more than any disk of DOS's had.
    std::string chain = good;
    // Record i sits at sector 2112 + i and links to i + 1, so no sector repeats and a check for
    // loops alone would not stop the walk. The first entry stays zero: the records hold links and
    // no drives.
    for (uint32_t i = 0; i < 400; ++i) {
        size_t at = (2112 + i) * 512;
        std::string e(512, '\0');
        e[446 + 16 + 4] = 5;
        put32(e, 446 + 16 + 8, i + 1);
        put32(e, 446 + 16 + 12, 1);
        e[510] = 0x55, e[511] = static_cast<char>(0xAA);
        chain.replace(at, 512, e);
    }
    // The third primary entry is the extended partition; 3200 sectors hold all 400 links, so none
    // is refused for leaving it.
    put32(chain, mbr + 32 + 12, 3200);
    std::vector<host::Partition> parts;
    EXPECT_EQ(host::dos_partitions(*host::memory_source(chain, false), parts), host::PartitionTable::damaged);

    // Only partitions DOS did not know: no drive.
    std::string linux_only = good;
    // Clearing the first three entries leaves the fourth, the Linux one. The table is then sound
    // but gives no partitions, whatever the damaged table above left in the list.
    for (int i = 0; i < 3; ++i) linux_only.replace(mbr + 16 * i, 16, std::string(16, '\0'));
    EXPECT_EQ(host::dos_partitions(*host::memory_source(linux_only, false), parts), host::PartitionTable::ok);
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(probe(t.put("linux.img", linux_only)), host::DriveState::not_ready);
}

TEST_F(HardDisk, ALabelIsWrittenInsideItsPartitionOnly) {
    TempDir t;
    const std::string before = fatfix::slurp(hd_image);
    std::string path = t.put("hd.img", before);
    host::Drive& e = map(path + ":E");
    host::FreeSpace s;
    ASSERT_EQ(e.probe(s), host::DriveState::ready);
    ASSERT_EQ(e.setlabel("RENAMED"), host::LabelResult::ok);
    std::string label;
    ASSERT_TRUE(e.label(label));
    EXPECT_EQ(label, "RENAMED");
    const std::string after = fatfix::slurp(path);
    ASSERT_EQ(after.size(), before.size());
    // E: starts one sector after the second record of the chain and is 1024 sectors long: bytes
    // 1671168 up to, not including, 2195456.
    const size_t first = 3264 * 512, end = first + 1024 * 512;
    EXPECT_EQ(after.substr(0, first), before.substr(0, first));
    EXPECT_EQ(after.substr(end), before.substr(end));
    // Without this, a label that never reached the file would pass both comparisons above.
    EXPECT_NE(after.substr(first, end - first), before.substr(first, end - first));
    ASSERT_EQ(map(path + ":D").probe(s), host::DriveState::ready);
    ASSERT_TRUE(host::drive('A')->label(label));
    EXPECT_EQ(label, "DRIVE D");
}

// Were the ending taken for a suffix, the drive would look for a file named odd, which was never
// made.
TEST_F(HardDisk, AFileWhoseNameEndsLikeASuffixIsThatFile) {
    TempDir t;
    std::string path = t.put("odd:D", fatfix::image_bytes("fat12"));
    EXPECT_EQ(probe(path), host::DriveState::ready);
    std::string label;
    ASSERT_TRUE(host::drive('A')->label(label));
    EXPECT_EQ(label, "FAT12 DISK");
}

}  // namespace
