// The listing on the screen: F, ^F and Z from the selection to the last
// key, pages of the screen's height with PgDn, PgUp, Home and Q, the end of
// the list, the break question, blank lines on a key change, and a listing
// to a disk file.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tests/reports/reportfixture.h"

namespace reporttest {
namespace {

// Each screen drawn since the last call, as text (the first piece is what
// stood before the first clear).
std::vector<std::string> screens() {
    const std::string clear = "\x1b[H\x1b[2J";
    std::string raw = testcon::take_stream();
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        size_t next = raw.find(clear, at);
        std::string piece = testcon::plain(raw.substr(at, next == std::string::npos ? next : next - at));
        std::erase(piece, '\a');
        out.push_back(piece);
        if (next == std::string::npos) return out;
        at = next + clear.size();
    }
}

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    if (!text.empty() && text.back() != '\n') return lines;
    return lines;
}

class ListingTest : public ReportTest {
protected:
    // One disk SHELF: its root marker and `n` files FILE0000.DAT, ...
    static void files(int n) {
        uint16_t d = sample::disk("SHELF", 1474560, 0, static_cast<uint16_t>(n), 0, 0, 'N');
        sample::file("", "ID", d, 0);
        for (int i = 0; i < n; ++i) {
            char name[9];
            std::snprintf(name, sizeof name, "FILE%04d", i);
            sample::file(name, "DAT", d, 0, static_cast<uint32_t>(i), dosdate(1990, 1, 1), 0);
        }
    }
    // The file number each entry line of a screen shows, -1 for the marker.
    static std::vector<int> shown(const std::string& screen) {
        std::vector<int> out;
        for (const std::string& l : split(screen)) {
            if (l.rfind("FILE", 0) == 0) out.push_back(std::stoi(l.substr(4, 4)));
            else if (l.rfind("Volume label", 0) == 0) out.push_back(-1);
        }
        return out;
    }
    static std::vector<int> range(int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i) out.push_back(i);
        return out;
    }
};

TEST_F(ListingTest, PagesOfTheScreenBrowsedBackAndForth) {
    files(59);   // 60 entries: pages of 22, 22 and 16
    lines({""});
    testcon::keys({KEY_PGDN, KEY_PGDN, KEY_PGUP, KEY_PGUP, KEY_PGUP, 'x', KEY_HOME, KEY_PGDN, KEY_PGDN, KEY_PGDN,
                   KEY_HOME, 'q'});
    listfiles(choices, ReportMode::find);
    EXPECT_EQ(testcon::pending(), 0u);
    std::vector<std::string> s = screens();
    const char* const top = "---Top, PgDn or Q for main menu---";
    const char* const middle = "---PgUp/PgDn or Q for main menu---";
    const char* const end = "---End, PgUp or Q for main menu---";
    struct Page {
        int number;
        std::vector<int> entries;
        const char* prompt;
    } pages[] = {
        {1, range(-1, 20), top},    {2, range(21, 42), middle}, {3, range(43, 58), end},
        {2, range(21, 42), middle}, {1, range(-1, 20), top},    // PgUp ignored on the first page, so is x
        {1, range(-1, 20), top},    // Home
        {2, range(21, 42), middle}, {3, range(43, 58), end},     // PgDn ignored at the end
        {1, range(-1, 20), top},    // Home
    };
    // Before the pages: the options screen and the selection's count.
    ASSERT_EQ(s.size(), std::size(pages) + 2) << s.back();
    EXPECT_NE(s[1].find("Available selection options"), std::string::npos);
    EXPECT_NE(s[1].find("60 files match selection criteria"), std::string::npos);
    for (size_t k = 0; k < std::size(pages); ++k) {
        const Page& p = pages[k];
        std::vector<std::string> rows = split(s[k + 2]);
        ASSERT_GE(rows.size(), 3u) << k;
        EXPECT_EQ(rows[0], " DISKOMAT Listing  9:05  July 31, 1989              page " + std::to_string(p.number)) << k;
        EXPECT_EQ(rows[1], "  File name     Size     Last updated     Disk volume Subdirectory") << k;
        EXPECT_EQ(shown(s[k + 2]), p.entries) << k;
        // The prompt stands right below the page; a full page fills 24 rows.
        EXPECT_EQ(rows.back(), p.prompt) << k;
        EXPECT_EQ(rows.size(), p.entries.size() + 3) << k;
    }
    EXPECT_NE(s[3].find("FILE0021 DAT      21   1/ 1/90   0:00:00  SHELF       Root\n"), std::string::npos);
}

TEST_F(ListingTest, OnePageWaitsForAnyKey) {
    files(5);
    lines({"1", "FILE000?.*", ""});
    testcon::keys({KEY_PGUP});
    listfiles(choices, ReportMode::find);
    std::vector<std::string> s = screens();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(shown(s[2]), range(0, 4));
    EXPECT_EQ(split(s[2]).back(), "Hit any key for main menu...");
    EXPECT_EQ(testcon::pending(), 0u);
}

TEST_F(ListingTest, QuickFindAndZippySearchAskOnlyTheirQuestions) {
    shelf();
    lines({"readme.txt", ""});
    testcon::keys({' '});
    listfiles(choices, ReportMode::quickfind);
    std::vector<std::string> s = screens();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].find("Available selection options"), std::string::npos);
    EXPECT_NE(s[0].find("Enter file selection specs (one per line):\nFilespec: README.TXT\nFilespec: \n"),
              std::string::npos)
        << s[0];
    EXPECT_NE(s[1].find("README   TXT    2000   6/15/91  12:30:44  WORK        Root\n"
                        "README   TXT    2000   6/15/91  12:30:44  BACKUP1     Root  copy of work\n"
                        "Hit any key for main menu..."),
              std::string::npos)
        << s[1];
    // The option list stays for a later command.
    EXPECT_EQ(choices.selection.noptions, 1);
    EXPECT_EQ(choices.selection.options[0], 1);

    // A word that only a comment holds.
    lines({"MEETING", ""});
    testcon::keys({' '});
    listfiles(choices, ReportMode::zippy);
    s = screens();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_NE(s[0].find("Enter universal search strings (one per line, no * needed): \nSearch string: MEETING\n"),
              std::string::npos)
        << s[0];
    EXPECT_NE(s[1].find("  File name     Size     Last updated     Disk volume Subdirectory\n"
                        "NOTES    DOC      26   2/ 3/91   4:05:06  WORK        \\DOCS[TOOLS.ZIP]\n"
                        "     meeting notes\n"
                        "Hit any key for main menu..."),
              std::string::npos)
        << s[1];
    EXPECT_EQ(choices.selection.options[0], 11);
}

TEST_F(ListingTest, EscOrNothingSelectedListsNothing) {
    shelf();
    testcon::keys({KEY_ESC});
    listfiles(choices, ReportMode::find);
    EXPECT_EQ(screens().size(), 2u);
    lines({"NOSUCH", ""});
    testcon::keys({' '});
    listfiles(choices, ReportMode::quickfind);
    std::string out = text();
    EXPECT_NE(out.find("No files match selection criteria - hit any key"), std::string::npos);
    EXPECT_EQ(out.find("Listing"), std::string::npos);
    EXPECT_EQ(testcon::pending(), 0u);
}

TEST_F(ListingTest, LongLinesWrapAndCommentsTakeTheirRowsOnThePage) {
    // Entries of one, two and three rows at random: no page holds more
    // than 24 rows, and going forward every entry comes once, in order.
    uint16_t d = sample::disk("SHELF", 0, 0, 0, 1, 0, 'N');
    uint16_t deep = sample::subdir(d, ("\\" + std::string(60, 'P')).c_str());
    std::mt19937 random(7);
    for (int i = 0; i < 120; ++i) {
        char name[9];
        std::snprintf(name, sizeof name, "FILE%04d", i);
        int kind = static_cast<int>(random() % 4);
        sample::file(name, "DAT", d, kind == 1 ? deep : 0, 1, dosdate(1990, 1, 1), 0,
                     kind >= 2 ? std::string(70, 'c').c_str() : nullptr, kind == 3 ? "a category" : nullptr);
    }
    lines({"1", "*.DAT", ""});
    for (int k = 0; k < 40; ++k) testcon::keys({KEY_PGDN});
    testcon::keys({'q'});
    listfiles(choices, ReportMode::find);
    std::vector<std::string> s = screens();
    std::vector<int> all;
    for (size_t k = 2; k < s.size(); ++k) {
        std::vector<std::string> rows = split(s[k]);
        EXPECT_LE(rows.size(), 25u) << k;
        for (const std::string& r : rows) EXPECT_LE(r.size(), 79u) << r;
        for (int i : shown(s[k])) all.push_back(i);
    }
    EXPECT_EQ(all, range(0, 119));
    EXPECT_EQ(split(s.back()).back(), "---End, PgUp or Q for main menu---");
}

TEST_F(ListingTest, CtrlCAsksWhetherToStop) {
    // Typed while the lines are written (a key waiting at the first entry's
    // keyboard check): asked before the next entry; N goes on there.
    files(59);
    lines({""});
    testcon::keys({3, 'n', KEY_PGDN, 'q'});
    listfiles(choices, ReportMode::find);
    std::vector<std::string> s = screens();
    ASSERT_EQ(s.size(), 4u);
    std::vector<std::string> rows = split(s[2]);
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[2].substr(0, 12), "Volume label");
    EXPECT_EQ(rows[3], "Abort printing (Y/N)?  \bN");   // no default: a blank, then the answer
    EXPECT_EQ(rows[4].substr(0, 8), "FILE0000");
    EXPECT_EQ(shown(s[2]), range(-1, 20));
    EXPECT_EQ(shown(s[3]), range(21, 42));
    EXPECT_EQ(brkflag, 0);
    EXPECT_EQ(testcon::pending(), 0u);

    // Y ends the listing there.
    lines({""});
    testcon::keys({3, 'y'});
    listfiles(choices, ReportMode::find);
    s = screens();
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(split(s[2]).back(), "Abort printing (Y/N)?  \bY");
    EXPECT_EQ(shown(s[2]), std::vector<int>{-1});
    EXPECT_EQ(testcon::pending(), 0u);
}

TEST_F(ListingTest, BlankLinesWhereTheFirstKeyChanges) {
    shelf();
    rep.pagelines = 24;
    rep.width = 79;
    select({3, 2, 14, 5, 10, 11});
    choices.keys.count = 1;
    choices.keys.keys[0] = KEY_EXT;
    sortfiles(choices, ListChoice::reuse);
    testcon::take_stream();
    testcon::keys({' '});
    listing(rep, choices.selection, choices.keys, ReportMode::print, 1);
    std::vector<std::string> rows = split(screens().back());
    std::vector<std::string> names;
    for (const std::string& r : rows) names.push_back(r.substr(0, std::min<size_t>(r.size(), 12)));
    EXPECT_EQ(names, (std::vector<std::string>{" DISKOMAT Li", "  File name ", "REPORT   BAK", "", "COMMAND  COM",
                                               "", "CHESS    EXE", "", "README   TXT", "README   TXT", "",
                                               "CARDS    ZOO", "Hit any key "}));
}

TEST_F(ListingTest, ADiskFileGetsThePagesAndTheLastFormFeed) {
    shelf();
    // Typed names are upper-cased; the file is made with the name typed.
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string base = "DKMLISTING" + std::to_string(std::random_device{}() % 100000) + ".TXT";
    cfg.pagelines = 5;
    lines({"1", "README*", "", "", "D", (dir / base).string().c_str()});
    testcon::keys({'y'});   // headers
    listfiles(choices, ReportMode::print);
    std::ifstream in(dir / base, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    std::filesystem::remove(dir / base);
    EXPECT_EQ(got.str(),
              " DISKOMAT Listing  9:05  July 31, 1989              page 1\n"
              "  File name     Size     Last updated     Disk volume Subdirectory\n"
              "README           100   1/ 1/90   8:00:00  WORK        Root  read me first\n"
              "     (DOCS)\n"
              "README   TXT    2000   6/15/91  12:30:44  WORK        Root\n"
              "\f DISKOMAT Listing  9:05  July 31, 1989              page 2\n"
              "  File name     Size     Last updated     Disk volume Subdirectory\n"
              "README   TXT    2000   6/15/91  12:30:44  BACKUP1     Root  copy of work\n"
              "\f\r")
        << text();
    EXPECT_EQ(testcon::pending(), 0u);
}

}  // namespace
}  // namespace reporttest
