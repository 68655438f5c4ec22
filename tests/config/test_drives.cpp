// The question for the two indexing drives, of the configuration dialog
// and of the I command.
#include <gtest/gtest.h>

#include <string>

#include "config/config.h"
#include "console/console.h"
#include "core/settings.h"
#include "tests/support/confsetup.h"
#include "tests/support/testconsole.h"

namespace {

// Seeds the two drives with setdrive, queues keystrokes, runs getdrives and then checks the root
// and search strings in idrive and the printed questions. The keys have to be queued before
// getdrives runs, because its questions take their answers from that queue, first drive first.
// Enter keeps the drive on offer, and a letter replaces it.
TEST(IndexingDrives, EnterKeepsBothIndexingDrives) {
    conftest::fresh(0);
    setdrive(0, 'B');
    setdrive(1, 'C');
    testcon::keys({KEY_ENTER, KEY_ENTER});
    getdrives();
    EXPECT_EQ(cfg.drive1, 'B');
    EXPECT_EQ(cfg.drive2, 'C');
    EXPECT_STREQ(idrive.root[0], "B:\\");
    EXPECT_STREQ(idrive.spec[1], "C:\\*.*");
    std::string out = testcon::take_text();
    EXPECT_NE(out.find("Enter first disk drive to be used for diskette indexing? B"), std::string::npos);
    EXPECT_NE(out.find("Enter second disk drive to be used for diskette indexing? C"), std::string::npos);
    EXPECT_NE(out.find("\nNote: this does not change the logged drive\n"
                       "(the drive used for Get/Write if not explicitly specified).\n"),
              std::string::npos);
}

TEST(IndexingDrives, NonLetterIsRefusedAndAskedAgain) {
    conftest::fresh(0);
    setdrive(0, 'A');
    setdrive(1, 'A');
    // '1' is refused for the first drive and 'b' then answers it, stored as upper-case B. ':' and
    // 'd' do the same for the second drive.
    testcon::keys({'1', 'b', ':', 'd'});
    getdrives();
    EXPECT_STREQ(idrive.root[0], "B:\\");
    EXPECT_STREQ(idrive.spec[0], "B:\\*.*");
    EXPECT_STREQ(idrive.root[1], "D:\\");
    EXPECT_STREQ(idrive.spec[1], "D:\\*.*");
    std::string out = testcon::take_text();
    // The later search starts one character past this match, so it succeeds only if ':' drew a
    // complaint of its own.
    size_t first = out.find("\nMust be a letter\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(out.find("\nMust be a letter\n", first + 1), std::string::npos);
    // The refused key is not offered as the default next time.
    EXPECT_NE(out.find("Enter first disk drive to be used for diskette indexing? A", first), std::string::npos);
}

}  // namespace
