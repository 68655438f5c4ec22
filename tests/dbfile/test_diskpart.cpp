// Writing the disks chosen by their marks: each part is the database that
// the catalogue becomes when every other disk is removed (R), byte for
// byte, whichever disks are chosen.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "core/catalog.h"
#include "core/maint.h"
#include "dbfile/dbfile.h"
#include "tests/support/sample.h"
#include "tests/support/testconsole.h"

namespace {

class DiskPart : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { testcon::start(1); }
    void TearDown() override { freetabs(); }
};

std::string part(const std::string& whole, const uint16_t* marks, uint16_t which) {
    LoadReport report;
    EXPECT_EQ(sample::load(whole, report), LoadStatus::ok);
    dbf::DbOut out;
    EXPECT_TRUE(dbwritedisks(out, marks, which));
    return out.bytes();
}

// The catalogue `whole` after R on each disk whose mark is not `which`.
std::string removing_others(const std::string& whole, const uint16_t* marks, uint16_t which) {
    LoadReport report;
    EXPECT_EQ(sample::load(whole, report), LoadStatus::ok);
    char names[3][12];
    for (int d = 0; d < 3; ++d) std::memcpy(names[d], cat.disks[d].name, 12);
    for (int d = 0; d < 3; ++d)
        if (marks[d] != which) EXPECT_EQ(deldisk(names[d], " removed"), 0);
    return sample::image();
}

// Every way of marking the three disks (bit d of the parameter marks disk d).
TEST_P(DiskPart, EachPartIsTheCatalogueWithTheOtherDisksRemoved) {
    sample::shelves();
    const std::string whole = sample::image();
    std::array<uint16_t, 3> marks{};
    for (int d = 0; d < 3; ++d) marks[d] = (GetParam() >> d) & 1;
    for (uint16_t which : {0, 1}) {
        SCOPED_TRACE(which);
        std::string written = part(whole, marks.data(), which);
        EXPECT_EQ(written, removing_others(whole, marks.data(), which));
        // And it is a database the loader takes.
        LoadReport report;
        EXPECT_EQ(sample::load(written, report), LoadStatus::ok);
    }
}

INSTANTIATE_TEST_SUITE_P(AllMarkings, DiskPart, ::testing::Range(0, 8));

TEST(DiskPartFields, MiddleDiskAloneKeepsItsOwnNumbers) {
    testcon::start(1);
    sample::shelves();
    const std::string whole = sample::image();
    const uint16_t marks[3] = {0, 1, 0};
    LoadReport report;
    ASSERT_EQ(sample::load(part(whole, marks, 1), report), LoadStatus::ok);
    // TOOLS is disk 0, its subdirectories start at 1, and the members of
    // EDIT.ARC point at its new index.
    ASSERT_EQ(cat.nv, 1);
    EXPECT_STREQ(cat.disks[0].name, "TOOLS      ");
    ASSERT_EQ(cat.ns, 3);
    EXPECT_STREQ(cat.dirpath[1], "\\BIN");
    EXPECT_STREQ(cat.dirpath[2], "\\BIN\\OLD");
    ASSERT_EQ(cat.nf, 8);
    EXPECT_STREQ(cat.files[0].comment, "Utilities");
    EXPECT_STREQ(cat.files[3].name, "EDIT");
    EXPECT_STREQ(cat.files[3].ext, "ARC");
    EXPECT_EQ(cat.files[4].disk, MEMBER_BIT);
    EXPECT_EQ(cat.files[4].dir, 3);
    EXPECT_STREQ(cat.files[4].category, "EDITOR");
    EXPECT_EQ(cat.files[7].dir, 2);
    EXPECT_STREQ(cat.files[7].category, "ATTIC");

    // The first part: GAMES and WORK, WORK's records moved down over TOOLS'.
    ASSERT_EQ(sample::load(part(whole, marks, 0), report), LoadStatus::ok);
    ASSERT_EQ(cat.nv, 2);
    EXPECT_STREQ(cat.disks[1].name, "WORK       ");
    ASSERT_EQ(cat.ns, 3);
    EXPECT_EQ(cat.dirdisk[2], 1);
    ASSERT_EQ(cat.nf, 11);
    EXPECT_EQ(cat.files[10].disk, 1 | MEMBER_BIT);
    EXPECT_EQ(cat.files[10].dir, 9);
    EXPECT_STREQ(cat.files[9].ext, "LZH");
    EXPECT_EQ(cat.files[9].dir, 2);
    freetabs();
}

TEST(DiskPartFields, NoDiskGivesTheEmptyDatabase) {
    testcon::start(1);
    sample::shelves();
    const uint16_t marks[3] = {0, 0, 0};
    dbf::DbOut out;
    ASSERT_TRUE(dbwritedisks(out, marks, 1));
    sample::tables();
    EXPECT_EQ(out.bytes(), sample::image());
    freetabs();
}

}  // namespace
