// The drive check and its retry question.
#include "tests/disks/diskfixture.h"

namespace disktest {
namespace {

class DriveTest : public DiskTest {};

const char* const RETRY = "Error reading drive A:, is disk properly inserted?\n";
const char* const QUESTION = "Hit Y to retry, N to cancel operation: ";

TEST_F(DriveTest, ReadyDriveAndHostPathsAnswerAtOnce) {
    mapdrive('A', root.string());
    for (const char* path : {"A:\\", "a:\\GAMES\\*.*", "A:", "DISKOMAT.DIR", "/tmp/x.dir", ""}) {
        EXPECT_EQ(chkdrive(path), 0) << path;
        EXPECT_EQ(output(), "") << path;
    }
}

TEST_F(DriveTest, UnmappedLetterIsAnInvalidDriveWithoutRetry) {
    testcon::keys({' '});
    EXPECT_EQ(chkdrive("Q:\\*.*"), 1);
    std::string out = output();
    EXPECT_NE(out.find("Invalid drive mode letter Q:"), std::string::npos);
    EXPECT_EQ(out.find("retry"), std::string::npos);
    EXPECT_EQ(testcon::pending(), 0u);
}

TEST_F(DriveTest, MissingImageAsksToRetryUntilCancelled) {
    struct Case {
        const char* what;
        std::string source;
    } cases[] = {
        {"image that does not exist", (root / "none.img").string()},
        {"changer with no images", (root / "*.img").string()},
        {"file that holds no volume", (root / "junk.img").string()},
        {"directory that does not exist", (root / "gone").string()},
    };
    std::ofstream(root / "junk.img") << "not a disk";
    for (const Case& c : cases) {
        mapdrive('A', c.source);
        testcon::start(0);
        testcon::keys({'y', 'Y', 'N'});
        EXPECT_EQ(chkdrive("A:\\"), 1) << c.what;
        std::string out = output();
        size_t count = 0;
        for (size_t at = out.find(QUESTION); at != std::string::npos; at = out.find(QUESTION, at + 1)) ++count;
        EXPECT_EQ(count, 3u) << c.what;
        EXPECT_NE(out.find(RETRY), std::string::npos) << c.what;
        EXPECT_EQ(testcon::pending(), 0u) << c.what;
    }
}

}  // namespace
}  // namespace disktest
