// The drive check and its retry question.
#include "tests/disks/diskfixture.h"

namespace disktest {
namespace {

class DriveTest : public DiskTest {};

const char* const RETRY = "Error reading drive A:, is disk properly inserted?\n";
const char* const QUESTION = "Hit Y to retry, N to cancel operation: ";

// A drive mapped to an existing directory is ready in either letter case, and paths without a
// drive letter, even the empty one, also give 0 with nothing printed.
TEST_F(DriveTest, ReadyDriveAndHostPathsAnswerAtOnce) {
    mapdrive('A', root.string());
    for (const char* path : {"A:\\", "a:\\GAMES\\*.*", "A:", "DISKOMAT.DIR", "/tmp/x.dir", ""}) {
        EXPECT_EQ(chkdrive(path), 0) << path;
        EXPECT_EQ(output(), "") << path;
    }
}

TEST_F(DriveTest, UnmappedLetterIsAnInvalidDriveWithoutRetry) {
    // One key is queued for the error message; pending() at 0 shows it was taken although no retry
    // question came.
    testcon::keys({' '});
    EXPECT_EQ(chkdrive("Q:\\*.*"), 1);
    std::string out = output();
    EXPECT_NE(out.find("Invalid drive mode letter Q:"), std::string::npos);
    EXPECT_EQ(out.find("retry"), std::string::npos);
    EXPECT_EQ(testcon::pending(), 0u);
}

TEST_F(DriveTest, MissingImageAsksToRetryUntilCancelled) {
    // This image exists, so in the last case only the ":D" suffix makes the drive fail.
    const std::string floppy = std::string(DKM_FIXTURES) + "/fat/fat12.img";
    struct Case {
        const char* what;
        std::string source;
        std::string says;   // our line before the question, "" for none
    } cases[] = {
        {"image that does not exist", (root / "none.img").string(), ": No such file or directory"},
        {"changer with no images", (root / "*.img").string(), ""},
        {"file that holds no volume", (root / "junk.img").string(),
         ": not a FAT, ISO 9660, ImageDisk or partitioned disk image"},
        {"directory that does not exist", (root / "gone").string() + "/", ": No such file or directory"},
        {"a floppy asked for a partition", floppy + ":D", ": the disk has no partition D:"},
    };
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the loop maps the file.
    std::ofstream(root / "junk.img") << "not a disk";
    for (const Case& c : cases) {
        mapdrive('A', c.source);
        testcon::start(0);
        // Two retries, one in each letter case, then a cancel: three answers, hence three
        // questions counted below.
        testcon::keys({'y', 'Y', 'N'});
        EXPECT_EQ(chkdrive("A:\\"), 1) << c.what;
        std::string out = output();
        const std::string line = "A: is " + c.source + c.says + "\n";
        // Compares two truths: the reason line must appear when says is set and be absent when it
        // is empty, as for the changer.
        EXPECT_EQ(out.find(line) != std::string::npos, !c.says.empty()) << c.what << "\n" << out;
        // A missing RETRY gives npos, the largest value, and would pass here, so its presence is
        // checked separately below.
        if (!c.says.empty()) EXPECT_LT(out.find(line), out.find(RETRY)) << c.what;
        size_t count = 0;
        for (size_t at = out.find(QUESTION); at != std::string::npos; at = out.find(QUESTION, at + 1)) ++count;
        EXPECT_EQ(count, 3u) << c.what;
        EXPECT_NE(out.find(RETRY), std::string::npos) << c.what;
        EXPECT_EQ(testcon::pending(), 0u) << c.what;
    }
}

}  // namespace
}  // namespace disktest
