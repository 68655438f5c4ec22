// Reading the splitter's input: tables made to the counts the file states
// (whatever the configured limits), and every file the database loader
// refuses refused here too, with the release 1 form refused as well.
#include <gtest/gtest.h>

#include <string>

#include "core/catalog.h"
#include "core/settings.h"
#include "dbfile/dbfile.h"
#include "host/files.h"
#include "split/split.h"
#include "tests/support/sample.h"
#include "tests/support/testconsole.h"

namespace {

// Reads in two steps, as the body can only follow a head that was accepted; a refusal by splithead
// is returned as it is and splitbody never runs. The file and the buffer are locals that the
// reader refers to, so the reader must not leave this function.
SplitRead read(const std::string& bytes, LoadReport& report) {
    auto file = host::memory_file(bytes);
    uint8_t buffer[dbf::READBUF_BYTES];
    dbf::DbIn in(*file, buffer, sizeof buffer);
    SplitRead status = splithead(in, report);
    return status == SplitRead::ok ? splitbody(in, report) : status;
}

class ReadInput : public ::testing::Test {
protected:
    void SetUp() override { testcon::start(1); }
    void TearDown() override { freetabs(); }
};

// The image and its dump are taken while the large tables still exist. These are then freed and
// the limits cut to 20 files and 1 disk, so reading 301 entries (the root marker and 300 files)
// can only succeed with tables sized from the counts in the file.
TEST_F(ReadInput, TablesFitTheFileNotTheConfiguredLimits) {
    sample::tables(400, 10, 10);
    uint16_t d = sample::disk("BIG", 1, 1, 300, 0, 0, 'N');
    sample::file("", "ID", d, 0, 0, 0, 0, "root");
    for (int i = 0; i < 300; ++i) sample::file("F", "TXT", d, 0, static_cast<uint32_t>(i));
    const std::string bytes = sample::image();
    const std::string before = sample::dump();
    freetabs();
    cfg.maxfiles = 20;
    cfg.maxdisks = 1;
    LoadReport report;
    ASSERT_EQ(read(bytes, report), SplitRead::ok);
    EXPECT_EQ(report.nf, 301);
    EXPECT_EQ(sample::dump(), before);
    // The settings are global, so the small limits are taken back before another test uses them.
    cfg = Settings{};
}

// No disks and no files still leaves one subdirectory, the root, so the count of subdirectories is
// 1 and not 0.
TEST_F(ReadInput, EmptyDatabaseReadsAsRootAlone) {
    sample::tables();
    const std::string bytes = sample::image();
    LoadReport report;
    ASSERT_EQ(read(bytes, report), SplitRead::ok);
    EXPECT_EQ(cat.nv, 0);
    EXPECT_EQ(cat.nf, 0);
    ASSERT_EQ(cat.ns, 1);
    EXPECT_STREQ(cat.dirpath[0], "Root");
}

struct BadCase {
    const char* what;
    std::string bytes;
    SplitRead expected;
};

// A sample image with its last cut bytes dropped. The version starts at offset 9, behind the eight
// letters and the newline of the first line; a replacement of four characters keeps all later
// offsets unchanged.
std::string mixed_with(size_t cut, const std::string& replace_version = "") {
    sample::mixed();
    std::string bytes = sample::image();
    if (!replace_version.empty()) bytes.replace(9, 4, replace_version);
    return bytes.substr(0, bytes.size() - cut);
}

// The head of a file alone, with no records behind it. Each count goes out as two bytes, low byte
// first: 40000 is 0x9C40 and is written as 40 9C.
std::string counts(int nv, int ns, int nf) {
    std::string s = "DISKOMAT\n4.05\n";
    for (int v : {nv, ns, nf}) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8);
    }
    return s;
}

TEST_F(ReadInput, RefusesWhatTheLoaderRefusesAndTheReleaseOneForm) {
    // The counts promise one disk, one subdirectory and one entry, and a record for each follows.
    // The zero bytes are built with a length, because a plain literal would end at the first of
    // them.
    std::string pointing_out = counts(1, 1, 1) + "A          " + std::string(15, '\0') + std::string(2, '\0') +
                               "Root\n" + std::string(21, '\0') + std::string(1, '\x05') + std::string(3, '\0') + "  ";
    const BadCase cases[] = {
        {"not ours", "NOTADB\n4.05\n", SplitRead::notdb},
        {"empty file", "", SplitRead::readerror},
        {"release 1", mixed_with(0, "1.00"), SplitRead::release1},
        {"last record cut short", mixed_with(1), SplitRead::readerror},
        {"count of 65,535", counts(0, 0xFFFF, 0), SplitRead::readerror},
        {"no Root", counts(0, 0, 0), SplitRead::readerror},
        {"records missing", counts(2, 1, 0), SplitRead::readerror},
        {"entry on a disk that is not there", pointing_out, SplitRead::readerror},
        // Tables beyond what the cataloguer could ever hold.
        {"too many subdirectories to hold", counts(1, 40000, 1), SplitRead::nomemory},
    };
    // Each input gets a report of its own, so nothing noted for one case reaches the next.
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoadReport report;
        EXPECT_EQ(read(c.bytes, report), c.expected);
    }
}

}  // namespace
