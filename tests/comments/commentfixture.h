// What the comment form and viewer tests share: a small catalogue of two
// disks with a subdirectory, a library file with a member, comments and
// categories; drive A mapped through the environment; the in-memory console;
// and the form's rows read back from the screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "comments/comments.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/settings.h"
#include "host/memory.h"
#include "reports/reports.h"
#include "tests/support/drivemap.h"
#include "tests/support/sample.h"
#include "tests/support/testconsole.h"

namespace commenttest {

// A PF key by the number the program gives it; press() turns it into the
// physical key of the layout in force.
constexpr uint16_t PF(int n) { return static_cast<uint16_t>(0xFF00 | n); }
constexpr uint16_t ALT_G = 0x2200, ALT_Q = 0x1000, ALT_1 = 0x7800;
constexpr uint16_t KEY_LF = 10;

// One step of a key sequence: a key code, or a text typed key by key.
struct Keys {
    Keys(uint16_t code) : codes{code} {}
    Keys(const char* text) : Keys(std::string(text)) {}
    Keys(const std::string& text) {
        for (char c : text) codes.push_back(static_cast<uint8_t>(c));
    }
    std::vector<uint16_t> codes;
};

inline void press(const std::vector<Keys>& steps) {
    for (const Keys& step : steps)
        for (uint16_t code : step.codes) {
            if ((code & 0xFF00) == 0xFF00) code = testcon::pfkey(code & 0xFF);
            testcon::keys({code});
        }
}

using testdrives::mapdrive;

inline std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

class CommentTest : public ::testing::Test {
protected:
    ReportChoices choices;   // what C keeps between commands
    void SetUp() override { fresh(); }
    // Everything as a test starts with it: the shelf, the default settings,
    // no budget, the console in mode 1.
    static void fresh() {
        host::set_memory_budget(-1);
        cfg = Settings{};
        setdrive(0, 'A');
        setdrive(1, 'A');
        mapdrive('A', "");
        sample::tables(60, 10, 5);
        shelf();
        cat.unsaved = false;
        testcon::start(1);
    }
    void TearDown() override {
        host::set_memory_budget(-1);
        mapdrive('A', "");
        freetabs();
    }

    // The shelf (file-table index in front):
    //  GAMES  0 root marker "My games" (FUN)   1 README.TXT   2 PACK.ZIP (ARCHIVE)
    //         3 NOTES.DOC in PACK.ZIP "Program notes"   4 \GAMES\CHESS marker
    //         5 CHESS.EXE "Plays well" (BOARD)
    //  WORK   6 root marker   7 LETTER.TXT   8 BUDGET.WKS
    static void shelf() {
        uint16_t games = sample::disk("GAMES", 737280, 1024, 4, 1, 0x12EF, 'N');
        sample::file("", "ID", games, 0, 0, 0, 0, "My games", "FUN");
        sample::file("README", "TXT", games, 0, 17);
        uint16_t zip = sample::file("PACK", "ZIP", games, 0, 4000, 0, 0, nullptr, "ARCHIVE");
        sample::file("NOTES", "DOC", games | MEMBER_BIT, zip, 26, 0, 0, "Program notes");
        uint16_t chess = sample::subdir(games, "\\GAMES\\CHESS");
        sample::file("", "ID", games, chess);
        sample::file("CHESS", "EXE", games, chess, 87654, 0, 0, "Plays well", "BOARD");
        uint16_t work = sample::disk("WORK", 368640, 2048, 2, 0, 0x1301, 'N');
        sample::file("", "ID", work, 0);
        sample::file("LETTER", "TXT", work, 0, 11);
        sample::file("BUDGET", "WKS", work, 0, 8);
    }

    // Every file, unsorted: the answers to the selection and sort screens.
    static void allfiles() { press({KEY_ENTER, KEY_ENTER}); }
    // Files by specs, sorted by the keys typed.
    static void byspecs(std::initializer_list<const char*> specs, const char* keys) {
        press({"1", KEY_ENTER});
        for (const char* spec : specs) press({spec, KEY_ENTER});
        press({KEY_ENTER, keys, KEY_ENTER});
    }
    // Runs C on the keys queued; every one of them must be used.
    void run() {
        addcom(choices);
        EXPECT_EQ(testcon::pending(), 0u);
    }

    // The text of a row from `column` on, trailing blanks dropped.
    static std::string at(int row, int column) { return rtrim(testcon::row(row).substr(static_cast<size_t>(column))); }
    static std::string newcomment() { return at(11, 13); }
    static std::string newcategory() { return at(12, 13); }
    static std::string status() { return testcon::row(con.rows - 1); }
    // Column and row of the cursor.
    static std::pair<int, int> cursor() { return {testcon::cursor() % 80, testcon::cursor() / 80}; }
    // The whole screen, one row a line, trailing blanks dropped.
    static std::string screen() {
        std::string out;
        for (int r = 0; r < con.rows; ++r) out += rtrim(testcon::row(r)) + "\n";
        return out;
    }
    // Memory the catalogue heap may still hand out: `extra` bytes more than
    // it holds now.
    static void budget(int64_t extra) {
        host::set_memory_budget(int64_t{1} << 30);
        int64_t live = (int64_t{1} << 30) - memleft();
        host::set_memory_budget(live + extra);
    }
};

}  // namespace commenttest
