// dkmsplit's marking screen in a real terminal, in the DOS-calls mode (D)
// and the colour-cell mode (C): where the names stand, the keys that mark,
// unmark, move, page and sort, what W writes, and the terminal handed back
// as it was found whether the run ends or is ended by SIGTERM or SIGHUP.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/catalog.h"
#include "tests/e2e/dbreader.h"
#include "tests/e2e/programs.h"
#include "tests/e2e/tmux.h"
#include "tests/support/sample.h"
#include "tests/support/testconsole.h"
#include "tests/support/caseprint.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* HELP = "Space - toggle mark, arrows or PgUp/PgDn - move, S - sort, W - write, A - abort";
constexpr int DISKS = 150;

std::string diskname(int i) {
    char name[12];
    std::snprintf(name, sizeof name, "D%03d", i);
    return name;
}

// DISKS disks D000, D001, ... (disk i with i * 10 bytes free), each with
// its root marker, as DISKOMAT.DIR beside a configuration of screen `mode`.
void catalogue(const TempDir& dir, unsigned mode) {
    write_default_config(dir.path(), mode);
    testcon::start(1);
    sample::tables(400, 10, 300);
    for (int i = 0; i < DISKS; ++i) {
        uint16_t d = sample::disk(diskname(i).c_str(), 362496, static_cast<uint32_t>(i * 10), 0, 0, 0x1200, 'N');
        sample::file("", "ID", d, 0);
    }
    std::ofstream(dir.file("DISKOMAT.DIR"), std::ios::binary) << sample::image();
    freetabs();
}

// Whether `name` stands in the highlight on the screen captured with its
// attributes: bold (as the DOS-calls mode shows it) or a bright foreground
// (as the cells of the colour mode do). The SGR sequences before it are
// followed to it.
bool highlighted(const std::string& attributed, const std::string& name) {
    size_t at = attributed.find(name);
    if (at == std::string::npos) return false;
    bool bold = false, bright = false;
    for (size_t i = 0; i < at; ++i) {
        if (attributed.compare(i, 2, "\x1b[") != 0) continue;
        size_t end = attributed.find('m', i);
        std::istringstream params(attributed.substr(i + 2, end - i - 2));
        for (std::string p; std::getline(params, p, ';');) {
            int n = p.empty() ? 0 : std::stoi(p);
            if (n == 0) bold = bright = false;
            else if (n == 1) bold = true;
            else if (n == 22) bold = false;
            else if ((n >= 30 && n <= 37) || n == 39) bright = false;
            else if (n >= 90 && n <= 97) bright = true;
        }
        i = end;
    }
    return bold || bright;
}

// The command in tmux: dkmsplit (its pid in split.pid), then its exit status
// and the terminal's line settings as the shell finds them afterwards. The
// shell stays a while, so that the screen is read before tmux marks the
// pane dead (which pushes the top row away).
std::string command(const std::string& display) {
    return "sh -c 'echo $$ > split.pid; exec env DKMICNF=DISKOMAT.CNF DKMDISP=" + display + " \"" +
           dkmsplit_path() +
           "\"'; echo EXIT=$?; stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ' '; sleep 10";
}

void to_screen(TmuxSession& s) {
    ASSERT_TRUE(s.wait_for("Name of input database", 15)) << s.screen();
    s.send("Enter");
    ASSERT_TRUE(s.wait_for("Enter name for output database number 1")) << s.screen();
    s.send("Enter");
    ASSERT_TRUE(s.wait_for("Enter name for output database number 2")) << s.screen();
    s.send("Enter");
    ASSERT_TRUE(s.wait_for(HELP)) << s.screen();
}

struct Mode {
    const char* display;
    unsigned config;
};
void PrintTo(const Mode& m, std::ostream* os) { *os << "mode " << m.display; }

class SplitScreen : public ::testing::TestWithParam<Mode> {};

TEST_P(SplitScreen, MarksMovesPagesSortsAndWrites) {
    TempDir dir;
    catalogue(dir, GetParam().config);
    TmuxSession s(command(GetParam().display), dir.path());
    to_screen(s);

    // Six columns of 13 characters, 24 names each, filled top down; the
    // help on the bottom row; the cursor on the first name.
    std::vector<std::string> r = rows_of(s.screen());
    ASSERT_EQ(r.size(), 25u) << s.screen();
    for (int x = 0; x < 6; ++x)
        for (int y : {0, 23}) EXPECT_EQ(r[y].substr(13 * x, 4), diskname(x * 24 + y)) << x << "," << y;
    // Nothing but blanks between the names.
    EXPECT_EQ(r[0].substr(4, 9), std::string(9, ' '));
    EXPECT_EQ(r[24].rfind(HELP, 0), 0u);
    EXPECT_TRUE(s.wait_cursor(0, 0));
    EXPECT_FALSE(highlighted(s.screen_attributes(), "D000"));

    // Space marks D000 and steps down; Right, Space marks D025; Up, Space
    // unmarks it again.
    s.send("Space");
    ASSERT_TRUE(s.wait_cursor(0, 1)) << s.screen();
    EXPECT_TRUE(highlighted(s.screen_attributes(), "D000"));
    s.send("Right");
    ASSERT_TRUE(s.wait_cursor(13, 1));
    s.send("Space");
    ASSERT_TRUE(s.wait_cursor(13, 2));
    EXPECT_TRUE(highlighted(s.screen_attributes(), "D025"));
    s.send("Up");
    ASSERT_TRUE(s.wait_cursor(13, 1));
    s.send("Space");
    ASSERT_TRUE(s.wait_cursor(13, 2));
    EXPECT_FALSE(highlighted(s.screen_attributes(), "D025"));
    s.send("C-End");
    ASSERT_TRUE(s.wait_cursor(65, 23));
    s.send("Home");
    ASSERT_TRUE(s.wait_cursor(0, 0));

    // The second page holds the last six; D144 is marked there.
    s.send("PageDown");
    ASSERT_TRUE(s.wait_for("D149")) << s.screen();
    EXPECT_EQ(s.screen().find("D000"), std::string::npos);
    EXPECT_TRUE(s.wait_cursor(0, 0));
    s.send("Space");
    ASSERT_TRUE(s.wait_cursor(0, 1));
    s.send("End");
    ASSERT_TRUE(s.wait_cursor(0, 5));
    s.send("PageUp");
    ASSERT_TRUE(s.wait_for("D000")) << s.screen();
    EXPECT_TRUE(s.wait_cursor(0, 0));
    EXPECT_TRUE(highlighted(s.screen_attributes(), "D000"));

    // By free space: D149 first; D144, marked, sixth.
    s.type("S");
    ASSERT_TRUE(s.wait_for("2 = date indexed, most recent first: : 0")) << s.screen();
    s.type("1");
    s.send("Enter");
    ASSERT_TRUE(s.wait_for(HELP)) << s.screen();
    r = rows_of(s.screen());
    EXPECT_EQ(r[0].substr(0, 4), "D149") << s.screen();
    EXPECT_EQ(r[5].substr(0, 4), "D144") << s.screen();
    EXPECT_TRUE(highlighted(s.screen_attributes(), "D144"));
    EXPECT_FALSE(highlighted(s.screen_attributes(), "D149"));

    s.type("W");
    ASSERT_TRUE(s.wait_for("EXIT=0")) << s.screen();
    EXPECT_EQ(rows_of(s.screen())[0], "** Done **") << s.screen();
    EXPECT_TRUE(s.wait_for("icanon echo")) << s.screen();
    bool ok = false;
    Database second = read_database(dir.file("2ND_HALF.DIR"), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(second.disks.size(), 2u);
    EXPECT_EQ(second.disks[0].name, "D000       ");
    EXPECT_EQ(second.disks[1].name, "D144       ");
    EXPECT_EQ(read_database(dir.file("1ST_HALF.DIR"), ok).disks.size(), 148u);
    EXPECT_TRUE(ok);
}

TEST_P(SplitScreen, EndedBySignalHandsTheTerminalBackAndWritesNothing) {
    for (const auto& [signal, status] : {std::pair{"TERM", "EXIT=143"}, std::pair{"HUP", "EXIT=129"}}) {
        SCOPED_TRACE(signal);
        TempDir dir;
        catalogue(dir, GetParam().config);
        TmuxSession s(command(GetParam().display), dir.path());
        to_screen(s);
        s.send("Space");
        ASSERT_TRUE(s.wait_cursor(0, 1));
        std::string pid = slurp(dir.file("split.pid"));
        ASSERT_FALSE(pid.empty());
        run_capture("kill -" + std::string(signal) + " " + pid);
        ASSERT_TRUE(s.wait_for(status)) << s.screen();
        EXPECT_TRUE(s.wait_for("icanon echo")) << s.screen();
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(dir.path())) left.insert(e.path().filename().string());
        EXPECT_EQ(left, (std::set<std::string>{"DISKOMAT.CNF", "DISKOMAT.DIR", "split.pid"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SplitScreen, ::testing::Values(Mode{"D", 0}, Mode{"C", 2}),
                         [](const auto& info) { return std::string(info.param.display); });

}  // namespace
