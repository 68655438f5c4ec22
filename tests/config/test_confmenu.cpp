// The configuration dialog: the display, the questions and their rules, the
// screen-mode switch, the catalogue tables following the limits, and the
// final actions of each mode.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/confsetup.h"
#include "config/config.h"
#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "config/config.h"
#include "dbfile/dbfile.h"
#include "core/names.h"
#include "host/memory.h"
#include "core/speclist.h"
#include "tests/support/testconsole.h"

using conftest::fresh;

namespace {

using conftest::catalogue;
using conftest::usename;

// One answer per question, in the order asked; a question the dialog must
// skip gets an empty answer.
struct Answers {
    // Enter accepts the offered default. Drives takes two keys, one for each alternating drive.
    // Comments starts empty because the default library answer selects no type, and the dialog
    // then skips the comments question; a test that turns libraries on must fill it.
    std::string drives = "\r\r", files = "\r", subdirs = "\r", disks = "\r", library = "\r", comments = "",
                bak = "\r", width = "\r", lines = "\r", margin = "\r", oneline = "\r", truncate = "\r",
                pause = "\r", dup = "\r", size = "\r", date = "\r", time = "\r", secs = "\r", volume = "\r",
                subdir = "\r", libname = "\r", comment = "\r", category = "\r", style = "\r", expert = "\r",
                pfibm = "\r", exceptions = "\r", screen = "\r", colours = "\r";
    // The key stream has no separators, so this order must match the dialog's own. One key too
    // many or too few shifts every later answer to the wrong question. A new dialog question needs
    // a new field here at the same position.
    std::string all() const {
        return drives + files + subdirs + disks + library + comments + bak + width + lines + margin + oneline +
               truncate + pause + dup + size + date + time + secs + volume + subdir + libname + comment +
               category + style + expert + pfibm + exceptions + screen + colours;
    }
};

// The O command: make changes, do not read a file, answer the questions,
// then no more changes; `after` answers what follows (the save question).
void ocommand(const Answers& a, const std::string& after = "N") {
    testcon::type("YN" + a.all() + "N" + after);
    confmenu(ConfMode::options);
    // Leftover keys mean the dialog asked fewer questions than the answers assumed, so this
    // catches a skipped question even when the settings happen to come out right.
    EXPECT_EQ(testcon::pending(), 0u);
}

// cfg.exceptions is only the head pointer of a linked list, so the list is also kept as text. That
// lets a test compare its contents after the dialog may have replaced the nodes.
struct Snapshot {
    Settings s;
    ConsoleState c;
    std::string exceptions;
    explicit Snapshot() : s(cfg), c(con), exceptions(conftest::exceptions()) {}
};

// Single-key answers such as "Y" carry no Enter, while numbers and file specs end with one. Most
// answers differ from the defaults, so a value stored in the wrong setting shows up either in the
// direct checks or in the comparison with the snapshot.
TEST(ConfMenu, AnsweringEveryQuestionChangesExactlyTheSettingsNamed) {
    fresh(1);
    catalogue(0);
    Snapshot before;
    Answers a;
    a.drives = "BC";
    a.files = "2000\r";
    a.subdirs = "100\r";
    a.disks = "50\r";
    // S chooses library types one by one, and the nine keys after it answer for each type in table
    // order. They start with Y and alternate, so even indexes end as 1 and odd ones as 0.
    a.library = "SYNYNYNYNY";
    // Needed here because some library types were selected; the dialog asks about comments only
    // then.
    a.comments = "Y";
    a.bak = "N";
    a.width = "132\r";
    a.lines = "66\r";
    a.margin = "5\r";
    a.oneline = "Y";
    a.truncate = "Y";
    a.pause = "Y";
    a.dup = "Y";
    a.size = "N";
    a.date = "Y";
    a.time = "Y";
    a.secs = "N";
    a.volume = "N";
    a.subdir = "N";
    a.libname = "N";
    a.comment = "N";
    a.category = "N";
    a.style = "3\r";
    a.expert = "Y";
    a.pfibm = "N";
    // Y asks for a new list, each spec ends with Enter, and an empty line closes the list. TEMP
    // has no extension and is therefore shown as "TEMP." in the check below.
    a.exceptions = "Y*.BAK\rTEMP\r\r";
    // C picks colour and brings up a second question about snow, which Y answers.
    a.screen = "CY";
    a.colours = "N";
    ocommand(a);

    EXPECT_EQ(std::string(idrive.root[0]) + idrive.root[1], "B:\\C:\\");
    EXPECT_EQ(cfg.maxfiles, 2000);
    EXPECT_EQ(cfg.maxsubdirs, 100);
    EXPECT_EQ(cfg.maxdisks, 50);
    for (int i = 0; i < NLIBTYPES; ++i) EXPECT_EQ(cfg.libextract[i], i % 2 == 0 ? 1 : 0) << i;
    EXPECT_EQ(cfg.libcomments, 1);
    EXPECT_EQ(cfg.makebak, 0);
    EXPECT_EQ(cfg.prwidth, 132);
    EXPECT_EQ(cfg.pagelines, 66);
    EXPECT_EQ(cfg.lmargin, 5);
    EXPECT_EQ(cfg.truncate, 1);
    EXPECT_EQ(cfg.pagepause, 1);
    EXPECT_EQ(cfg.dupflag, 1);
    EXPECT_EQ(cfg.prsize, 0);
    EXPECT_EQ(cfg.prsecs, 0);
    EXPECT_EQ(cfg.prvolume + cfg.prsubdir + cfg.prlibname + cfg.prcomment + cfg.prcategory, 0);
    EXPECT_EQ(cfg.datestyle, 3);
    EXPECT_EQ(cfg.expert, 1);
    EXPECT_EQ(con.pfibm, 0);
    EXPECT_EQ(conftest::exceptions(), "*.BAK TEMP.");
    EXPECT_EQ(con.mode, ScreenMode::colour);
    EXPECT_EQ(con.segment, 0xB800);
    EXPECT_EQ(con.snow, 1);
    // The new limits have their tables.
    EXPECT_EQ(cat.cap_files, 2000);
    EXPECT_EQ(cat.cap_subdirs, 100);
    EXPECT_EQ(cat.cap_disks, 50);
    EXPECT_EQ(cat.ns, 1);
    // Untouched by every answer.
    EXPECT_EQ(cfg.oneline, before.s.oneline);
    EXPECT_EQ(cfg.prdate, before.s.prdate);
    EXPECT_EQ(cfg.prtime, before.s.prtime);
    EXPECT_EQ(con.rawmode, before.c.rawmode);
    EXPECT_EQ(con.colour, before.c.colour);
    EXPECT_EQ(con.rows, before.c.rows);
    EXPECT_EQ(con.columns, before.c.columns);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(con.colortab[i], before.c.colortab[i]);
}

// Pressing Enter throughout must store back what was offered. A default displayed from one setting
// but saved to another would show here as a change.
TEST(ConfMenu, EnteringEveryDefaultChangesNothing) {
    fresh(1);
    catalogue(0);
    Snapshot before;
    ocommand(Answers{});
    EXPECT_EQ(std::memcmp(&before.s.libextract, &cfg.libextract, sizeof cfg.libextract), 0);
    EXPECT_EQ(conftest::exceptions(), before.exceptions);
    EXPECT_EQ(cfg.maxfiles, before.s.maxfiles);
    EXPECT_EQ(cfg.prwidth, before.s.prwidth);
    EXPECT_EQ(cfg.makebak, 1);
    EXPECT_EQ(cfg.prsecs, 1);
    EXPECT_EQ(con.mode, ScreenMode::mono);
}

// The four numbers are the expected settings after the dialog, in the order files, subdirectories,
// disks, width. Values not under test are the defaults 3000, 600, 300 and 80, which also proves
// that one answer does not leak into another limit.
struct NumberCase {
    const char* what;
    Answers answers;
    uint16_t files, subdirs, disks, width;
    bool limitedshown;
};

// In DOS-calls mode the screen question's default is followed by the raw
// mode question.
Answers dos() {
    Answers a;
    a.screen = "\r\r";
    return a;
}

// Takes the base answers by value and replaces one field through a member pointer, so the caller's
// set is not altered. Passing dos() as the base combines the change with the extra key needed in
// DOS-calls mode.
Answers with(std::string Answers::*field, const std::string& text, Answers a = Answers{}) {
    a.*field = text;
    return a;
}

// The value is cut to 16 bits before the limits apply: 65537 files becomes 1 and passes without a
// message, and 70000 columns becomes 70000 - 65536 = 4464. A count of 0 is raised to 1, and 20000
// is lowered to 16379. The notice is expected only for the files question; subdirectories and
// disks are capped silently.
TEST(ConfMenu, NumbersAreCappedAndTakenAsTheirLow16Bits) {
    const NumberCase cases[] = {
        {"20000 files", with(&Answers::files, "20000\r", dos()), 16379, 600, 300, 80, true},
        {"16379 files", with(&Answers::files, "16379\r", dos()), 16379, 600, 300, 80, false},
        {"0 subdirectories", with(&Answers::subdirs, "0\r", dos()), 3000, 1, 300, 80, false},
        {"20000 subdirectories", with(&Answers::subdirs, "20000\r", dos()), 3000, 16379, 300, 80, false},
        {"20000 disks", with(&Answers::disks, "20000\r", dos()), 3000, 600, 16379, 80, false},
        {"0 disks", with(&Answers::disks, "0\r", dos()), 3000, 600, 1, 80, false},
        {"70000 columns", with(&Answers::width, "70000\r", dos()), 3000, 600, 300, 4464, false},
        {"65537 files", with(&Answers::files, "65537\r", dos()), 1, 600, 300, 80, false},
        {"0 files", with(&Answers::files, "0\r", dos()), 1, 600, 300, 80, false},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh(0);
        catalogue(0);
        // Output of the previous case has to go first, or its "Limited to 16379" would be found
        // again in a case that expects no notice.
        testcon::take_stream();
        ocommand(c.answers);
        EXPECT_EQ(cfg.maxfiles, c.files);
        EXPECT_EQ(cfg.maxsubdirs, c.subdirs);
        EXPECT_EQ(cfg.maxdisks, c.disks);
        EXPECT_EQ(cfg.prwidth, c.width);
        EXPECT_EQ(testcon::stream().find("Limited to 16379") != std::string::npos, c.limitedshown);
    }
}

// An empty answer marks a question that must not be asked. If it were asked after all, it would
// swallow the key meant for the next one. The lambdas called in place build answers with several
// changed fields, and each check reads the global settings after the dialog has ended. In the
// "X\rA" case, Enter accepts the offered X, which is still unknown, so the question returns until
// A settles it.
TEST(ConfMenu, SkippedAndRepeatedQuestions) {
    struct Case {
        const char* what;
        Answers answers;
        std::function<bool()> check;
    } cases[] = {
        {"no to one line clears truncate and skips it",
         [] { Answers a; a.oneline = "N"; a.truncate = ""; return a; }(),
         [] { return cfg.oneline == 0 && cfg.truncate == 0; }},
        {"no to dates clears time and seconds without asking",
         [] { Answers a; a.date = "N"; a.time = ""; a.secs = ""; return a; }(),
         [] { return cfg.prdate == 0 && cfg.prtime == 0 && cfg.prsecs == 0; }},
        {"no to time clears seconds without asking",
         [] { Answers a; a.time = "N"; a.secs = ""; return a; }(),
         [] { return cfg.prdate == 1 && cfg.prtime == 0 && cfg.prsecs == 0; }},
        {"date style 5 asks again",
         with(&Answers::style, "5\r2\r"), [] { return cfg.datestyle == 2 && datefield[0] == &dateyear; }},
        {"all libraries, then the comments question",
         [] { Answers a; a.library = "A"; a.comments = "Y"; return a; }(),
         [] { return cfg.libextract[0] && cfg.libextract[8] && cfg.libcomments == 1; }},
        {"an unknown library answer asks again with it as default",
         [] { Answers a; a.library = "X\rA"; a.comments = "\r"; return a; }(),
         [] { return cfg.libextract[4] == 1 && cfg.libcomments == 0; }},
        {"a new exception list",
         with(&Answers::exceptions, "Y*.*\rDATA*\r*.BAS\rREADME\r\r"),
         [] { return conftest::exceptions() == "*.* DATA*.* *.BAS README."; }},
        {"ESC in the exception list leaves it empty",
         with(&Answers::exceptions, "Y*.BAK\r\x1b"), [] { return cfg.exceptions == nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh(1);
        catalogue(0);
        ocommand(c.answers);
        EXPECT_TRUE(c.check());
    }
}

// Both values are set beforehand so that the two outcomes can be told apart: N clears the selected
// type, while the comments setting keeps its 1 because its question never comes up.
TEST(ConfMenu, NoLibrariesSkipsTheCommentsQuestionAndKeepsTheSetting) {
    fresh(1);
    catalogue(0);
    cfg.libextract[2] = 1;
    cfg.libcomments = 1;
    Answers a;
    a.library = "N";
    ocommand(a);
    EXPECT_EQ(cfg.libextract[2], 0);
    EXPECT_EQ(cfg.libcomments, 1);
}

// Modes are numbered 0 for DOS calls, 1 for monochrome and 2 for colour. Only C and D have a
// follow-up key, for snow and raw mode respectively. Choosing DOS calls leaves the segment alone:
// a console starting in monochrome still has 0xB000 afterwards.
TEST(ConfMenu, ScreenQuestionSwitchesTheConsoleAtOnce) {
    struct Case {
        const char* what;
        int startmode;
        uint16_t snow, raw;
        std::string answer;
        uint16_t mode, segment, wantsnow, wantraw;
        bool devicetouched;   // the console device was switched raw or cooked
    } cases[] = {
        {"colour with snow", 1, 0, 0, "CY", 2, 0xB800, 1, 0, false},
        {"monochrome clears snow", 2, 1, 0, "M", 1, 0xB000, 0, 0, false},
        {"DOS calls with raw mode", 1, 0, 0, "DY", 0, 0xB000, 0, 1, true},
        // Cooked again while the setting is still on, or the device would
        // stay raw.
        {"DOS calls without raw mode", 0, 0, 1, "DN", 0, 0, 0, 0, true},
        {"DOS calls, raw mode stays off", 0, 0, 0, "DN", 0, 0, 0, 0, false},
        {"another key asks again", 2, 0, 0, "XM", 1, 0xB000, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh(c.startmode);
        // Gives each starting mode its matching segment, so an expected segment that differs from
        // the start must have been set by the dialog.
        con.segment = c.startmode == 2 ? 0xB800 : c.startmode == 1 ? 0xB000 : 0;
        con.snow = c.snow;
        con.rawmode = c.raw;
        // Cleared so that a nonzero value afterwards can only come from switching the device
        // during this case.
        con.devicesaved = 0;
        catalogue(0);
        Answers a;
        a.screen = c.answer;
        ocommand(a);
        EXPECT_EQ(con.mode, static_cast<ScreenMode>(c.mode));
        EXPECT_EQ(con.segment, c.segment);
        EXPECT_EQ(con.snow, c.wantsnow);
        EXPECT_EQ(con.rawmode, c.wantraw);
        EXPECT_EQ(con.devicesaved != 0, c.devicetouched);
    }
}

// In DOS-calls mode output goes to the captured stream, not to the cell array. Text found in the
// cell array therefore shows that the dialog changed its output path in the middle of the run.
TEST(ConfMenu, DirectModeDialogContinuesOnTheNewScreen) {
    fresh(0);
    catalogue(0);
    Answers a;
    // Monochrome has no follow-up question, so a single key is enough, unlike the two keys that
    // dos() supplies.
    a.screen = "M";
    ocommand(a);
    // Everything after the switch went to the cell array: the display was
    // drawn there again.
    EXPECT_NE(conftest::screen().find("Screen I/O uses direct video writes"), std::string::npos);
}

TEST(ConfMenu, DisplayListsTheConfiguration) {
    fresh(1, 50);
    catalogue(0);
    freespecs(&cfg.exceptions);
    // The tail pointer always addresses the link to fill next, first the list head and then the
    // last node's next field. Nodes are thus appended, and the display must show F1 to F9 in that
    // order.
    speclist** tail = &cfg.exceptions;
    for (int i = 1; i <= 9; ++i) {
        std::string name = "F" + std::to_string(i);
        *tail = newspec(name.c_str(), "X");
        tail = &(*tail)->next;
    }
    // With every type selected the display adds "(all)" after the names, and the line about
    // comments appears as well.
    for (uint16_t& f : cfg.libextract) f = 1;
    testcon::type("N");   // no changes: the end step; then the save question
    testcon::type("N");
    confmenu(ConfMode::options);
    std::string s = conftest::screen();
    // Searching for one long string checks line order, indentation and line breaks together, not
    // just the presence of each phrase. Nine exceptions at four per line give rows of 4, 4 and 1.
    // The whole screen is printed on failure, since a mismatch alone would not show where the text
    // differs.
    EXPECT_NE(s.find("  Disks to be indexed will be read alternately from drive(s) A and A\n"
                     "  Limit of   3000 files\n"
                     "              600 subdirectories\n"
                     "              300 disks\n"
                     "  Library information extracted from: ARC ARK PAK PKA LBR LZH LZS ZIP ZOO (all)\n"
                     "  Comments will not be extracted from library files\n"
                     "  .BAK files will be created if necessary\n"
                     "  Printer is 80 columns wide with 60 printable lines per page\n"
                     "  Allow 0 columns for left margin\n"
                     "  Screen I/O uses direct video writes\n"
                     "  All information will be printed on one line if possible\n"
                     "  Information printed for each file:\n"
                     "    Name, size, date, time (with secs), volume, subdirectory\n"
                     "    library file name, comment, category\n"
                     "  Dates are printed as mm/dd/yy\n"
                     "  Printing will not pause at page breaks\n"
                     "  Menu display on (non-expert mode)\n"
                     "  PF key layout matches IBM PC\n"
                     "  Screen colors: Normal text  Highlights  Status\n"
                     "  Exceptions list: F1.X  F2.X  F3.X  F4.X\n"
                     "                   F5.X  F6.X  F7.X  F8.X\n"
                     "                   F9.X\n"),
              std::string::npos)
        << s;
}

// The counterpart of the full display: with no library type selected, the comments line must be
// missing altogether and not merely say "not".
TEST(ConfMenu, DisplayWithoutLibrariesOrExceptions) {
    fresh(0);
    catalogue(0);
    freespecs(&cfg.exceptions);
    cfg.oneline = 0;
    testcon::take_stream();
    testcon::type("NN");
    confmenu(ConfMode::options);
    std::string s = testcon::stream();
    EXPECT_NE(s.find("Library information extracted from: none"), std::string::npos);
    // The search text is specific enough not to match "Comments and categories, if printed, will
    // be", which this display does contain.
    EXPECT_EQ(s.find("Comments will"), std::string::npos);
    EXPECT_NE(s.find("Screen I/O uses DOS calls"), std::string::npos);
    EXPECT_NE(s.find("Comments and categories, if printed, will be on separate lines"), std::string::npos);
    EXPECT_NE(s.find("Exception list is empty"), std::string::npos);
}

// A changed limit means new tables, which the dialog will not build over loaded data without
// consent. Both replies are tried with the same answers: one limit that depends on the reply and
// one width that does not.
TEST(ConfMenu, LimitsWithACatalogueInMemory) {
    for (bool erase : {false, true}) {
        SCOPED_TRACE(erase ? "erase" : "keep");
        fresh(0);
        catalogue(3);
        // Kept to show that a refusal leaves the very same table in place, not a rebuilt one of
        // equal size.
        filerec* oldtable = cat.files;
        testcon::take_stream();
        Answers a = dos();
        a.files = "2000\r";
        a.width = "100\r";
        // The first key answers the erase question and the second declines to save.
        ocommand(a, erase ? "YN" : "NN");
        EXPECT_NE(testcon::stream().find("Size limits cannot be changed with a database in core.\r\n"
                                         "Do you want to erase data in core? "),
                  std::string::npos);
        EXPECT_EQ(cfg.prwidth, 100);   // other answers stay either way
        if (erase) {
            EXPECT_EQ(cfg.maxfiles, 2000);
            EXPECT_EQ(cat.cap_files, 2000);
            EXPECT_EQ(cat.nv, 0);
            EXPECT_EQ(cat.ns, 1);
        } else {
            // Refusing also takes the setting back from 2000 to 3000, so the limit keeps agreeing
            // with the capacity of the table that stays in memory.
            EXPECT_EQ(cfg.maxfiles, 3000);
            EXPECT_EQ(cat.cap_files, 3000);
            EXPECT_EQ(cat.files, oldtable);
            EXPECT_EQ(cat.nv, 3);
        }
    }
}

// Accepting a limit's default must not count as a change, or editing the width alone would demand
// that the loaded data be erased.
TEST(ConfMenu, UnchangedLimitsWithACatalogueAskNothing) {
    fresh(0);
    catalogue(2);
    testcon::take_stream();
    ocommand(with(&Answers::width, "90\r", dos()));
    EXPECT_EQ(testcon::stream().find("Size limits cannot be changed"), std::string::npos);
    EXPECT_EQ(cat.nv, 2);
}

// Running out of memory while building tables must be recoverable from within the dialog, without
// a restart and without leaving it with no tables.
TEST(ConfMenu, TablesThatDoNotFitSendTheUserBackToTheLimits) {
    fresh(1);
    catalogue(0);
    host::set_memory_budget(int64_t{1} << 30);
    // A large known budget turns memleft() into a measure of use: budget minus remainder is the
    // number of bytes now taken. The next budget adds 60000 to that, leaving a fixed amount of
    // room whatever the earlier tests have allocated. That is too little for 16000 files but
    // enough for 100 files, 10 subdirectories and 10 disks.
    int64_t live = (int64_t{1} << 30) - memleft();
    host::set_memory_budget(live + 60000);
    Answers big;
    big.files = "16000\r";
    Answers small;
    small.files = "100\r";
    small.subdirs = "10\r";
    small.disks = "10\r";
    // The bell count runs on across tests, so only the increase from here is meaningful.
    int bells = testcon::bells();
    // Big limits fail; a key other than ESC goes back to the display, the
    // smaller limits fit and the save question follows.
    testcon::type("YN" + big.all() + "N" + " " + "YN" + small.all() + "N" + "N");
    confmenu(ConfMode::options);
    // The tight budget would otherwise carry over into later tests and make their allocations
    // fail.
    host::set_memory_budget(-1);
    EXPECT_EQ(testcon::pending(), 0u);
    EXPECT_NE(conftest::screen().find("Current configuration info:"), std::string::npos);
    EXPECT_EQ(cat.cap_files, 100);
    EXPECT_EQ(cat.cap_subdirs, 10);
    EXPECT_EQ(cat.ns, 1);
    EXPECT_GE(testcon::bells() - bells, 3);
}

// Same shortage as above, but ESC at the failure prompt ends the process with status 1. The suite
// name ends in DeathTest, which makes googletest run it ahead of ordinary suites.
TEST(ConfMenuDeathTest, EscWhenTablesDoNotFitLeavesTheProgram) {
    fresh(1);
    catalogue(0);
    host::set_memory_budget(int64_t{1} << 30);
    int64_t live = (int64_t{1} << 30) - memleft();
    host::set_memory_budget(live + 60000);
    testcon::type("YN" + with(&Answers::files, "16000\r").all() + "N\x1b");
    // The dialog runs in a child process, so its exit does not end the test run. The empty pattern
    // accepts whatever the child writes to standard error.
    EXPECT_EXIT(confmenu(ConfMode::options), ::testing::ExitedWithCode(1), "");
    host::set_memory_budget(-1);
}

TEST(ConfMenu, SaveOfferWritesTheFileWithAnEditedName) {
    std::string dir = conftest::tempdir();
    fresh(0);
    usename(dir + "DISKOMAT.CNF");
    // The macro gives the saved file recognisable content, which the search for "Quick" below
    // relies on.
    conftest::setmacro('Q', "Quick");
    // Mode 2 offers only the save; the name question takes a new base name.
    testcon::type("YMINE\r");
    confmenu(ConfMode::macrosave);
    // Only the base name was typed; the directory and the .CNF extension come from the name that
    // was offered.
    EXPECT_EQ(std::string(cnfname), dir + "MINE.CNF");
    // confbytes() gives the current configuration in file form, so equality means the complete
    // configuration was written. It cannot show that the macro is part of it, hence the separate
    // search.
    EXPECT_EQ(conftest::readfile(dir + "MINE.CNF"), confbytes());
    EXPECT_NE(confbytes().find("Quick\n"), std::string::npos);

    // ESC at the name question saves nothing.
    usename(dir + "OTHER.CNF");
    testcon::type("Y\x1b");
    confmenu(ConfMode::macrosave);
    EXPECT_FALSE(std::ifstream(dir + "OTHER.CNF").good());
}

TEST(ConfMenu, ReadingAFileFromTheDialog) {
    std::string dir = conftest::tempdir();
    fresh(1);
    cfg.prwidth = 132;
    conftest::writefile(dir + "WIDE.CNF", confbytes());
    // Resets the width after the file was written, so the 132 checked at the end can only have
    // come from reading WIDE.CNF.
    fresh(1);
    catalogue(0);
    usename(dir + "DISKOMAT.CNF");
    // Read: the name question, the file read, then the display again; ESC at
    // a second name question reads nothing.
    testcon::type("YYWIDE\r" "YY\x1b" "NN");
    confmenu(ConfMode::options);
    EXPECT_EQ(testcon::pending(), 0u);
    EXPECT_EQ(cfg.prwidth, 132);
    // The cancelled second name question must not disturb the name set by the successful read.
    EXPECT_EQ(std::string(cnfname), dir + "WIDE.CNF");
}

TEST(ConfMenu, StartUpWithoutAFileRunsTheDialogAndOffersToSave) {
    std::string dir = conftest::tempdir();
    fresh(0);
    // Start-up has to work before any tables exist; freeing them here makes the later
    // tables_exist() check prove that the dialog built them.
    freetabs();
    usename(dir + "NEW.CNF");
    cat.namegiven = true;
    testcon::take_stream();
    // The missing-file notice waits for a key; no changes; save under the
    // name offered.
    testcon::type(" NY\r");
    confmenu(ConfMode::startup);
    EXPECT_EQ(testcon::pending(), 0u);
    EXPECT_FALSE(cat.namegiven);
    EXPECT_TRUE(tables_exist());
    EXPECT_EQ(conftest::readfile(dir + "NEW.CNF"), confbytes());
}

// A wildcard name without an extension matches any extension, so DATA* becomes DATA* and *,
// whereas README gets an empty one. Letters are raised to upper case, and LONGERNAME is cut to the
// eight characters of a DOS name.
TEST(GetList, SpecsBecomeNameAndExtensionPatterns) {
    fresh(0);
    testcon::type("*.*\r*\rDATA*\r*.bas\rREADME\rLONGERNAME.T\r\r");
    speclist* list = GET_LIST();
    std::string got;
    for (speclist* e = list; e; e = e->next) got += std::string(e->name) + "|" + e->ext + " ";
    EXPECT_EQ(got, "*|* *|* DATA*|* *|BAS README| LONGERNA|T ");
    EXPECT_EQ(abortflag, 0);
    // The returned list belongs to the caller, who must free it.
    freespecs(&list);

    testcon::type("\r");
    // An empty list and a cancelled one both come back as null, so a caller has to look at
    // abortflag to tell them apart: it is zero here and nonzero after ESC.
    EXPECT_EQ(GET_LIST(), nullptr);
    EXPECT_EQ(abortflag, 0);

    // ESC discards the specs already entered, so two valid entries still yield no list.
    testcon::type("A.B\rC.D\r\x1b");
    EXPECT_EQ(GET_LIST(), nullptr);
    EXPECT_NE(abortflag, 0);
}

}  // namespace
