// The volume listing: the order of the disks under each sort option, the
// order question, the disk lines and export records (with and without the
// comments of the root markers), page headers, margins and form feeds of a
// disk file, screen pages, ^V, and no memory for the order.
#include <fstream>
#include <sstream>

#include "host/memory.h"
#include "reports/vollist.h"
#include "tests/reports/reportfixture.h"
#include "tests/support/scratch.h"

namespace reporttest {
namespace {

using scratch::slurp;

class VolListTest : public ReportTest {
protected:
    //  0 WORK     1000 free of 362496, 12 files, 1 subdirectory, 31 Jul 1989
    //  1 GAMES    5000 free, 1 Jan 1990, bootable; root marker "games" (fun)
    //  2 ARCHIVE  5000 free, 1 Jan 1990; root marker with a category only
    //  3 BIG      nothing free, 1 Jan 1991
    void SetUp() override {
        ReportTest::SetUp();
        sample::tables(200, 20, 40);
        uint16_t work = sample::disk("WORK", 362496, 1000, 12, 1, dosdate(1989, 7, 31), 'N');
        uint16_t games = sample::disk("GAMES", 1474560, 5000, 3, 0, dosdate(1990, 1, 1), 'Y');
        uint16_t archive = sample::disk("ARCHIVE", 1474560, 5000, 0, 0, dosdate(1990, 1, 1), 'N');
        uint16_t big = sample::disk("BIG", 1474560, 0, 300, 20, dosdate(1991, 1, 1), 'N');
        sample::file("", "ID", work, 0);
        sample::file("README", "TXT", work, 0, 10, 0, 0, "not a disk comment");
        sample::file("", "ID", games, 0, 0, 0, 0, "games", "fun");
        sample::file("", "ID", archive, 0, 0, 0, 0, nullptr, "old");
        sample::file("", "ID", big, 0);
    }
    void TearDown() override {
        host::set_memory_budget(-1);
        ReportTest::TearDown();
    }
    // The disk names in the order given.
    static std::vector<std::string> names(const std::vector<uint16_t>& order) {
        std::vector<std::string> out;
        for (uint16_t d : order) {
            std::string n = cat.disks[d & 0x7FFF].name;
            out.push_back(n.substr(0, n.find_last_not_of(' ') + 1));
        }
        return out;
    }
    // V with the order key and comments answer, to a disk file with
    // headers; what the file holds.
    std::string diskfile(uint16_t order, uint16_t comments) {
        const std::string name = dir.file("VOLUMES.TXT");
        std::remove(name.c_str());
        testcon::start(0);
        testcon::keys({order, comments, 'D'});
        lines({name.c_str()});
        testcon::keys({'y'});
        if (cfg.lmargin > 0) testcon::keys({'y'});
        vollist(0);
        EXPECT_EQ(testcon::pending(), 0u);
        return slurp(name);
    }
    scratch::Dir dir{"dkmvol"};
};

TEST_F(VolListTest, DisksInTheOrderOfEachOption) {
    struct Case {
        VolumeOrder order;
        std::vector<std::string> expected;
    } cases[] = {
        {VolumeOrder::name, {"ARCHIVE", "BIG", "GAMES", "WORK"}},
        // The emptiest disk first; equal free space in name order.
        {VolumeOrder::freespace, {"ARCHIVE", "GAMES", "WORK", "BIG"}},
        {VolumeOrder::indexed, {"BIG", "ARCHIVE", "GAMES", "WORK"}},
    };
    for (const Case& c : cases) {
        // The page mark of a listing is no part of the disk's index.
        std::vector<uint16_t> order{0 | PAGEMARK, 1, 2, 3};
        sortvolumes(order.data(), 4, c.order);
        EXPECT_EQ(names(order), c.expected) << static_cast<int>(c.order);
    }
}

TEST_F(VolListTest, TheOrderQuestion) {
    // An invalid key asks again; U keeps the catalogue's order; ESC ends.
    testcon::keys({'x', 'u', 'n', 'S', ' '});
    vollist(0);
    EXPECT_EQ(testcon::pending(), 0u);
    std::string out = text();
    const std::string question =
        "\nAvailable sorting options:\n   0 - volume name\n   1 - free space\n   2 - date indexed\n   U - unsorted\n"
        "Enter option 0,1,2,U, ESC to abort: ";
    EXPECT_EQ(out.rfind(question + "X\n\nInvalid sort option" + question + "U\nPrint comments? (Y/N): ", 0), 0u)
        << out;
    EXPECT_LT(out.find("WORK"), out.find("GAMES"));
    EXPECT_LT(out.find("ARCHIVE"), out.find("BIG"));

    testcon::keys({KEY_ESC});
    vollist(0);
    EXPECT_EQ(testcon::pending(), 0u);
    out = text();
    EXPECT_EQ(out.find("Print comments"), std::string::npos) << out;
    EXPECT_EQ(out.find("Volume Listing"), std::string::npos) << out;
}

TEST_F(VolListTest, ExportRecords) {
    struct Case {
        const char* what;
        uint16_t comments, quoteall, datestyle;
        std::string expected;
    } cases[] = {
        {"no comments", 'n', 'n', 0,
         "\"ARCHIVE    \",5000,1474560,0,0,1,1,90,N\n\"BIG        \",0,1474560,300,20,1,1,91,N\n"
         "\"GAMES      \",5000,1474560,3,0,1,1,90,Y\n\"WORK       \",1000,362496,12,1,7,31,89,N\n"},
        {"comments: a disk without one has two empty fields", 'y', 'n', 0,
         "\"ARCHIVE    \",5000,1474560,0,0,1,1,90,N,,old\n\"BIG        \",0,1474560,300,20,1,1,91,N,,\n"
         "\"GAMES      \",5000,1474560,3,0,1,1,90,Y,games,fun\n\"WORK       \",1000,362496,12,1,7,31,89,N,,\n"},
        {"comments quoted", 'y', 'y', 0,
         "\"ARCHIVE    \",5000,1474560,0,0,1,1,90,N,\"\",\"old\"\n\"BIG        \",0,1474560,300,20,1,1,91,N,,\n"
         "\"GAMES      \",5000,1474560,3,0,1,1,90,Y,\"games\",\"fun\"\n"
         "\"WORK       \",1000,362496,12,1,7,31,89,N,,\n"},
        {"day, month, year", 'n', 'n', 3,
         "\"ARCHIVE    \",5000,1474560,0,0,1,1,90,N\n\"BIG        \",0,1474560,300,20,1,1,91,N\n"
         "\"GAMES      \",5000,1474560,3,0,1,1,90,Y\n\"WORK       \",1000,362496,12,1,31,7,89,N\n"},
    };
    for (const Case& c : cases) {
        cfg.datestyle = c.datestyle;
        setdatestyle();
        cfg.lmargin = 5;   // exports have none
        const std::string name = dir.file("VOLUMES.CSV");
        testcon::start(0);
        testcon::keys({'0', c.comments, 'E', ',', c.quoteall});
        lines({name.c_str()});
        vollist(0);
        EXPECT_EQ(testcon::pending(), 0u) << c.what;
        EXPECT_EQ(slurp(name), c.expected) << c.what;
        std::remove(name.c_str());
    }
}

TEST_F(VolListTest, DiskFilePagesWithMarginAndComments) {
    cfg.pagelines = 6;
    cfg.lmargin = 2;
    cat.dbnamed = true;
    cat.dbname = strsave("/home/me/shelf.dir");
    const std::string head1 =
        "          SHELF.DIR Volume Listing 9:05  July 31, 1989          page 1\n"
        "    Volume     bytes free   bytes total   files   subdirs   indexed   bootable\n";
    const std::string head2 =
        "\f          SHELF.DIR Volume Listing 9:05  July 31, 1989          page 2\n"
        "    Volume     bytes free   bytes total   files   subdirs   indexed   bootable\n";
    // With the free space order, comments too wide for an 80-column line
    // go on lines of their own (the category after the comment, where it
    // fits), and count on the page.
    EXPECT_EQ(diskfile('1', 'y'), head1 +
                                      "  ARCHIVE           5000      1474560        0        0     1/ 1/90      N\n"
                                      "      (old)\n"
                                      "  GAMES             5000      1474560        3        0     1/ 1/90      Y\n"
                                      "       games  (fun)\n" +
                                      head2 +
                                      "  WORK              1000       362496       12        1     7/31/89      N\n"
                                      "  BIG                  0      1474560      300       20     1/ 1/91      N\n"
                                      "\f\r");
    // A wide printer has room for them on the disk's line.
    cfg.prwidth = 132;
    cfg.datestyle = 3;
    setdatestyle();
    std::string wide = diskfile('0', 'y');
    EXPECT_NE(wide.find("\n  ARCHIVE           5000      1474560        0        0     1-Jan-90     N  (old)\n"
                        "  BIG                  0      1474560      300       20     1-Jan-91     N\n"
                        "  GAMES             5000      1474560        3        0     1-Jan-90     Y  games  (fun)\n"),
              std::string::npos)
        << wide;
    // A long comment: the category no longer fits behind it.
    dkmfree(cat.files[2].comment);
    cat.files[2].comment = strsave(std::string(80, 'g').c_str());
    cfg.prwidth = 80;
    wide = diskfile('0', 'y');
    EXPECT_NE(wide.find("Y\n       " + std::string(80, 'g') + "\n      (fun)\n"), std::string::npos) << wide;
    // A header longer than the page is written whole: the page number too.
    cfg.lmargin = 5;
    started.month = 9;
    started.day = 30;
    std::string margin = diskfile('0', 'n');
    EXPECT_EQ(margin.substr(0, margin.find('\n')),
              "             SHELF.DIR Volume Listing 9:05  September 30, 1989          page 1");
}

TEST_F(VolListTest, QuickListOnTheScreenByName) {
    for (int i = 0; i < 26; ++i) sample::disk(("DISK" + std::to_string(10 + i)).c_str(), 0, 0, 0, 0, 0, 'N');
    testcon::keys({KEY_PGDN, KEY_PGUP, KEY_HOME, KEY_PGDN, 'x', KEY_PGUP, 'q'});
    vollist(1);
    EXPECT_EQ(testcon::pending(), 0u);
    const std::string clear = "\x1b[H\x1b[2J";
    std::string raw = testcon::take_stream();
    std::vector<std::string> screens;
    for (size_t at = raw.find(clear); at != std::string::npos;) {
        size_t next = raw.find(clear, at + clear.size());
        screens.push_back(testcon::plain(raw.substr(at + clear.size(), next == std::string::npos ? next : next - at - clear.size())));
        at = next;
    }
    // Nothing asked before the first page; pages of 22 disks.
    EXPECT_EQ(raw.find("Available sorting options"), std::string::npos);
    EXPECT_EQ(raw.find("Print comments"), std::string::npos);
    const char* const pages[] = {"page 1", "page 2", "page 1", "page 1", "page 2", "page 1"};
    ASSERT_EQ(screens.size(), std::size(pages));
    for (size_t k = 0; k < screens.size(); ++k) {
        std::string s = screens[k];
        std::erase(s, '\a');
        EXPECT_EQ(s.rfind("        DISKOMAT Volume Listing 9:05  July 31, 1989          ", 0), 0u) << s;
        EXPECT_NE(s.find(pages[k]), std::string::npos) << k << s;
        bool first = pages[k] == std::string("page 1");
        EXPECT_NE(s.find(first ? "\nARCHIVE    " : "\nDISK30     "), std::string::npos) << k << s;
        EXPECT_NE(s.find(first ? "---Top, PgDn or Q for main menu---" : "---End, PgUp or Q for main menu---"),
                  std::string::npos)
            << k << s;
        // The comments are not shown.
        EXPECT_EQ(s.find("games"), std::string::npos);
    }
    EXPECT_NE(screens[0].find("\nDISK29     "), std::string::npos);
    EXPECT_EQ(screens[0].find("\nDISK30     "), std::string::npos);
}

TEST_F(VolListTest, NoMemoryForTheOrder) {
    host::set_memory_budget(int64_t{1} << 30);
    host::set_memory_budget((int64_t{1} << 30) - memleft());
    testcon::keys({'0', ' '});
    vollist(0);
    EXPECT_EQ(testcon::pending(), 0u);
    std::string out = text();
    EXPECT_NE(out.find("Out of core in routine vollist - hit any key"), std::string::npos) << out;
    EXPECT_EQ(out.find("Print comments"), std::string::npos) << out;
}

}  // namespace
}  // namespace reporttest
