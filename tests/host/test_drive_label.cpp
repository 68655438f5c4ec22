// Label writes: only the label entry and the boot sector's label field
// change, the volume stays clean for fsck.fat, and a write-protected image
// is left alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/drives.h"
#include "host/fat.h"
#include "tests/host/test_fat_support.h"

namespace {

using fatfix::TempDir;

class LabelWrite : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("DKMDRIVE_L");
        host::reset_drives();
    }
    static host::Drive* drive_on(const std::string& image) {
        setenv("DKMDRIVE_L", image.c_str(), 1);
        host::reset_drives();
        return host::drive('L');
    }
};

// The byte ranges a label write may touch on each image: the root
// directory (one 32-byte entry of it) and the boot label fields.
struct Case {
    const char* image;
    const char* old_label;  // "" when unlabelled
    const char* typed;
    const char* stored;
    size_t root_start, root_end;
    std::vector<size_t> boot_fields;  // offsets of 11-byte label fields
    bool has_bpb;
};

// The first and last offsets where two images of one size differ (compared
// a block at a time: the images run to tens of megabytes).
void differing_span(const std::string& a, const std::string& b, size_t& first, size_t& last) {
    constexpr size_t kBlock = 4096;
    for (size_t at = 0; at < a.size(); at += kBlock) {
        size_t n = std::min(kBlock, a.size() - at);
        if (std::memcmp(a.data() + at, b.data() + at, n) == 0) continue;
        for (size_t i = at; i < at + n; ++i) {
            if (a[i] == b[i]) continue;
            if (first == std::string::npos) first = i;
            last = i;
        }
    }
}

const Case kCases[] = {
    {"fat12", "FAT12 DISK", "NEW LABEL", "NEW LABEL", 512 * 5, 512 * 12, {43}, true},
    {"fat12", "FAT12 DISK", "fat12 disk", "FAT12 DISK", 512 * 5, 512 * 12, {43}, true},  // same label again
    {"unlabelled160", "", "abc", "ABC", 512 * 3, 512 * 7, {43}, true},
    {"nobpb360", "", "OLDDISK", "OLDDISK", 512 * 5, 512 * 12, {}, false},
    {"fat16", "FAT16 DISK", "DOS 6", "DOS 6", 0, 0, {43}, true},
    {"fat32", "FAT32 DISK", "WIN98", "WIN98", 0, 0, {71, 6 * 512 + 71}, true},
};

TEST_F(LabelWrite, WritesOnlyTheLabel) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.image) + " -> " + c.typed);
        TempDir t;
        std::string before = fatfix::image_bytes(c.image);
        std::string path = t.put("disk.img", before);
        host::Drive* d = drive_on(path);
        host::FreeSpace s;
        ASSERT_EQ(d->probe(s), host::DriveState::ready);
        std::string label;
        EXPECT_EQ(d->label(label), *c.old_label != 0);
        if (*c.old_label) EXPECT_EQ(label, c.old_label);
        ASSERT_EQ(d->setlabel(c.typed), host::LabelResult::ok);
        ASSERT_EQ(d->probe(s), host::DriveState::ready);
        ASSERT_TRUE(d->label(label));
        EXPECT_EQ(label, c.stored);

        std::string after = fatfix::slurp(path);
        ASSERT_EQ(after.size(), before.size());
        std::string padded = std::string(c.stored) + std::string(11 - std::strlen(c.stored), ' ');
        for (size_t field : c.boot_fields) EXPECT_EQ(after.substr(field, 11), padded) << field;
        // Every other changed byte lies in one directory entry.
        std::string rest = before;
        for (size_t field : c.boot_fields) rest.replace(field, 11, after, field, 11);
        size_t first = std::string::npos, last = 0;
        differing_span(rest, after, first, last);
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(first / 32, last / 32) << "changes spread over " << first << ".." << last;
        EXPECT_EQ(after.substr(first / 32 * 32, 11), padded);
        if (c.root_end) {
            EXPECT_GE(first, c.root_start);
            EXPECT_LT(last, c.root_end);
        }
        // The independent check, where the tools are installed.
        if (c.has_bpb && fatfix::have_tool("fsck.fat"))
            EXPECT_EQ(fatfix::run("fsck.fat -n " + path), 0) << "fsck.fat finds something to fix";
        if (fatfix::have_tool("mlabel") && c.has_bpb) {
            std::string out = t.file("mlabel.txt");
            fatfix::run("MTOOLS_SKIP_CHECK=1 mlabel -s -i " + path + " :: > " + out + " 2>&1; true");
            EXPECT_NE(fatfix::slurp(out).find("Volume label is " + padded), std::string::npos)
                << fatfix::slurp(out);
        }
    }
}

TEST_F(LabelWrite, WriteProtectedImageIsUntouched) {
    TempDir t;
    std::string before = fatfix::image_bytes("fat12");
    std::string path = t.put("disk.img", before);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    host::Drive* d = drive_on(path);
    host::FreeSpace s;
    ASSERT_EQ(d->probe(s), host::DriveState::ready);
    EXPECT_EQ(d->setlabel("NEW"), host::LabelResult::failed);
    EXPECT_EQ(fatfix::slurp(path), before);
}

TEST_F(LabelWrite, RefusedNamesChangeNothing) {
    for (const char* name : {"", "   ", "A*B", "A.B", "TWELVE CHARS", "TAB\tX", " LEADING"}) {
        SCOPED_TRACE(name);
        TempDir t;
        std::string before = fatfix::image_bytes("fat12");
        std::string path = t.put("disk.img", before);
        EXPECT_EQ(drive_on(path)->setlabel(name), host::LabelResult::failed);
        EXPECT_EQ(fatfix::slurp(path), before);
    }
}

// A root directory with no free slot cannot take a new label.
TEST_F(LabelWrite, FullRootHasNoRoomForALabel) {
    std::string bytes = fatfix::image_bytes("unlabelled160");
    size_t root = 512 * 3;
    for (int i = 1; i < 64; ++i) {  // slot 0 is ONE.TXT
        std::string e = bytes.substr(root, 32);
        char name[12];
        std::snprintf(name, sizeof name, "F%02d     TXT", i);
        e.replace(0, 11, name, 11);
        e[26] = e[27] = 0;  // no clusters
        e[28] = e[29] = e[30] = e[31] = 0;
        bytes.replace(root + 32 * static_cast<size_t>(i), 32, e);
    }
    auto vol = host::FatVolume::open(host::memory_source(bytes, true));
    ASSERT_TRUE(vol);
    std::vector<host::DirEntry> got;
    ASSERT_TRUE(vol->list("\\", got));
    ASSERT_EQ(got.size(), 64u);
    EXPECT_EQ(vol->setlabel("FULL", 0x21, 0), host::LabelResult::failed);
    std::string label;
    EXPECT_FALSE(vol->label(label));
}

}  // namespace

// A label whose first character is E5h is stored as 05h, as DOS stores such
// a name (E5h there marks a deleted entry), and reads back as it was typed.
TEST_F(LabelWrite, FirstCharacterE5hRoundTrips) {
    auto vol = host::FatVolume::open(host::memory_source(fatfix::image_bytes("unlabelled160"), true));
    ASSERT_TRUE(vol);
    ASSERT_EQ(vol->setlabel("\xE5" "BC", 0x21, 0), host::LabelResult::ok);
    std::string label;
    ASSERT_TRUE(vol->label(label));
    EXPECT_EQ(label, "\xE5" "BC");
    std::vector<host::DirEntry> got;
    ASSERT_TRUE(vol->list("\\", got));
    EXPECT_EQ(got.size(), 1u);  // the label is no file, ONE.TXT still is
}
