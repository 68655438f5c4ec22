// The configuration file: the exact bytes written, every setting restored,
// and what a short, damaged or hostile file does.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/confsetup.h"
#include "config/config.h"
#include "core/settings.h"
#include "console/console.h"
#include "host/files.h"
#include "core/speclist.h"
#include "tests/support/testconsole.h"

using conftest::fresh;

namespace {

// The low byte comes first: 3000 is 0BB8h and becomes B8h 0Bh.
std::string word(uint16_t w) { return std::string{static_cast<char>(w & 0xFF), static_cast<char>(w >> 8)}; }

// Without a progress from the caller a local one is used and dropped; a test that passes its own
// can see how far the read came.
ConfRead parse(const std::string& bytes, ConfProgress* progress = nullptr) {
    auto in = host::memory_file(bytes);
    ConfProgress local;
    return readconf(*in, progress ? *progress : local);
}

// The file the defaults make, put together by hand from the layout.
std::string defaultfile() {
    // The magic line is nine characters and a line feed. The two drive letters follow at offsets
    // 10 and 11 with no line end of their own.
    std::string f = "DKMconfig\nAA";
    // A letter without a macro is a bare line feed. The lines add up to 26 line feeds and 8 + 5 +
    // 9 + 15 = 37 characters.
    for (char l = 'A'; l <= 'Z'; ++l) {
        if (l == 'B') f += "Business";
        if (l == 'G') f += "Games";
        if (l == 'U') f += "Utilities";
        if (l == 'W') f += "Word Processing";
        f += '\n';
    }
    f += "NNNYNYNNYNNYYYYYYYYY";   // snow .. dupflag, then the nine print flags
    // The nine libextract flags and a tenth byte that the reader does not use.
    f += "NNNNNNNNNN";
    // These are maxfiles, maxdisks, maxsubdirs, prwidth, pagelines, datestyle and lmargin. The
    // offsets in the tests below count on this order.
    for (uint16_t w : {3000, 300, 600, 80, 60, 0, 0}) f += word(w);
    // The segment, the screen mode, the rows and the columns; ten reserved words follow.
    f += word(0xB000) + word(1) + word(25) + word(80);
    f += std::string(20, '\0');
    // The colour table in memory order: four kinds, four foregrounds, four backgrounds. The last
    // entry belongs to the background that the border does not have.
    for (uint16_t w : {0, 1, 0, 0, 7, 7, 0, 0, 0, 0, 7, 0}) f += word(w);
    // An exception is two lines, name and extension. An empty pair closes the list, and a file
    // that stops inside the list counts as damaged.
    f += "COMMAND\nCOM\n\n\n";
    return f;
}

TEST(ConfFile, DefaultsWriteTheLayoutByteForByte) {
    fresh(1);
    con.segment = 0xB000;
    std::string bytes = confbytes();
    // 12 bytes of heading, 63 of macros, 30 of flags, 42 of numbers, 24 of colours and 14 of
    // exceptions make 185.
    EXPECT_EQ(bytes.size(), 185u);
    EXPECT_EQ(bytes, defaultfile());
}

// changed must be false on the defaults and true after change. A new setting needs a value that
// differs from its default, or the first assertion in the loop fails.
struct Setting {
    const char* name;
    std::function<void()> change;
    std::function<bool()> changed;
};

TEST(ConfFile, EverySettingSurvivesWriteAndRead) {
    // The values are ones the reader accepts: 22 characters is the longest macro it keeps, and the
    // colour table runs 3 2 1 0, 3 2 1 0, 7 6 5 4, with no kind above 3 and no colour above 7.
    const Setting settings[] = {
        {"drives", [] { setdrive(0, 'B'); setdrive(1, 'C'); },
         [] { return std::string(idrive.root[0]) == "B:\\" && std::string(idrive.spec[1]) == "C:\\*.*"; }},
        {"macros", [] { conftest::setmacro('A', "Archive"); conftest::setmacro('B', ""); conftest::setmacro('Z', "0123456789012345678901"); },
         [] { return conftest::macro('A') == "Archive" && conftest::macro('B').empty() &&
                     conftest::macro('Z') == "0123456789012345678901" && conftest::macro('G') == "Games"; }},
        {"snow", [] { con.snow = 1; }, [] { return con.snow == 1; }},
        {"rawmode", [] { con.rawmode = 1; }, [] { return con.rawmode == 1; }},
        {"expert", [] { cfg.expert = 1; }, [] { return cfg.expert == 1; }},
        {"makebak", [] { cfg.makebak = 0; }, [] { return cfg.makebak == 0; }},
        {"libcomments", [] { cfg.libcomments = 1; }, [] { return cfg.libcomments == 1; }},
        {"pfibm", [] { con.pfibm = 0; }, [] { return con.pfibm == 0; }},
        {"colour", [] { con.colour = 1; }, [] { return con.colour == 1; }},
        {"truncate", [] { cfg.truncate = 1; }, [] { return cfg.truncate == 1; }},
        {"oneline", [] { cfg.oneline = 0; }, [] { return cfg.oneline == 0; }},
        {"pagepause", [] { cfg.pagepause = 1; }, [] { return cfg.pagepause == 1; }},
        {"dupflag", [] { cfg.dupflag = 1; }, [] { return cfg.dupflag == 1; }},
        {"prsize", [] { cfg.prsize = 0; }, [] { return cfg.prsize == 0; }},
        {"prdate", [] { cfg.prdate = 0; }, [] { return cfg.prdate == 0; }},
        {"prtime", [] { cfg.prtime = 0; }, [] { return cfg.prtime == 0; }},
        {"prsecs", [] { cfg.prsecs = 0; }, [] { return cfg.prsecs == 0; }},
        {"prvolume", [] { cfg.prvolume = 0; }, [] { return cfg.prvolume == 0; }},
        {"prsubdir", [] { cfg.prsubdir = 0; }, [] { return cfg.prsubdir == 0; }},
        {"prlibname", [] { cfg.prlibname = 0; }, [] { return cfg.prlibname == 0; }},
        {"prcomment", [] { cfg.prcomment = 0; }, [] { return cfg.prcomment == 0; }},
        {"prcategory", [] { cfg.prcategory = 0; }, [] { return cfg.prcategory == 0; }},
        {"libextract", [] { cfg.libextract[0] = 1; cfg.libextract[8] = 1; },
         [] { return cfg.libextract[0] == 1 && cfg.libextract[1] == 0 && cfg.libextract[8] == 1; }},
        {"maxfiles", [] { cfg.maxfiles = 16379; }, [] { return cfg.maxfiles == 16379; }},
        {"maxdisks", [] { cfg.maxdisks = 7; }, [] { return cfg.maxdisks == 7; }},
        {"maxsubdirs", [] { cfg.maxsubdirs = 1; }, [] { return cfg.maxsubdirs == 1; }},
        {"prwidth", [] { cfg.prwidth = 132; }, [] { return cfg.prwidth == 132; }},
        {"pagelines", [] { cfg.pagelines = 66; }, [] { return cfg.pagelines == 66; }},
        {"datestyle", [] { cfg.datestyle = 2; setdatestyle(); },
         [] { return cfg.datestyle == 2 && datefield[0] == &dateyear && datefield[2] == &dateday; }},
        {"lmargin", [] { cfg.lmargin = 5; }, [] { return cfg.lmargin == 5; }},
        {"screen mode", [] { con.mode = ScreenMode::colour; con.segment = 0xB800; }, [] { return con.mode == ScreenMode::colour && con.segment == 0xB800; }},
        {"rows and columns", [] { con.rows = 43; con.columns = 132; }, [] { return con.rows == 43 && con.columns == 132; }},
        {"colour table", [] { for (int i = 0; i < 12; ++i) con.colortab[i] = static_cast<uint16_t>(i < 4 ? 3 - i % 4 : 7 - i % 8); },
         [] { for (int i = 0; i < 12; ++i) if (con.colortab[i] != (i < 4 ? 3 - i % 4 : 7 - i % 8)) return false; return true; }},
        {"exceptions", [] { freespecs(&cfg.exceptions); speclist** t = &cfg.exceptions;
                            // t is the place where the next entry is hung: first the head of the
                            // list, then the next field of the entry just made, which keeps the
                            // entries in this order.
                            for (auto [n, e] : {std::pair{"*", "BAK"}, {"TEMP", "*"}, {"README", ""}}) { *t = newspec(n, e); t = &(*t)->next; } },
         [] { return conftest::exceptions() == "*.BAK TEMP.* README."; }},
        {"no exceptions", [] { freespecs(&cfg.exceptions); }, [] { return cfg.exceptions == nullptr; }},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.name);
        fresh(1);
        ASSERT_FALSE(s.changed());
        s.change();
        std::string bytes = confbytes();
        // The second fresh wipes the change out of memory, so what changed finds afterwards can
        // only have come from the bytes.
        fresh(1);
        ConfProgress progress;
        ASSERT_EQ(parse(bytes, &progress), ConfRead::ok);
        EXPECT_TRUE(s.changed());
        EXPECT_TRUE(progress.rawread && progress.colorsread);
    }
}

// A changed copy of the default file.
std::string edited(std::function<void(std::string&)> edit) {
    std::string f = defaultfile();
    edit(f);
    return f;
}

// The heading's 12 bytes, 26 line feeds and 37 macro characters put the first flag at 75. A change
// to the default macros moves this offset and both that build on it.
constexpr size_t FLAGS = 12 + 26 + 37;     // offset of the first settings flag
constexpr size_t NUMBERS = FLAGS + 30;      // offset of maxfiles
// 7 numbers, 4 screen words and 10 reserved words are 21 words or 42 bytes, so the table starts at
// 105 + 42 = 147 and ends at 171.
constexpr size_t COLOURS = NUMBERS + 42;    // offset of the colour table

// check looks at the settings after the read. Those before the damage have the file's values,
// those behind it the defaults from fresh.
struct BadCase {
    const char* what;
    std::string bytes;
    ConfRead result;
    std::function<bool()> check;
};

TEST(ConfFile, DamagedFilesKeepWhatWasReadAndNoMore) {
    // FLAGS + 2 is expert, + 3 makebak, + 5 pfibm and + 6 colour. An FFh flag or an FFFFh word
    // counts as the end of the file, so the Y for colour behind one is not read; the unused
    // library byte may be FFh. A cut at NUMBERS + 5 halves the third number, when maxfiles is
    // already 500 and maxdisks 300. LONGERNAMEX keeps eight characters, loses the M and leaves EX
    // as the extension.
    const BadCase cases[] = {
        {"wrong magic", edited([](std::string& f) { f[3] = 'X'; f[FLAGS + 2] = 'Y'; }), ConfRead::bad,
         [] { return cfg.expert == 0 && std::string(idrive.root[0]) == "A:\\"; }},
        {"ninth magic character differs", edited([](std::string& f) { f[8] = 'G'; f[FLAGS + 2] = 'Y'; }), ConfRead::ok,
         [] { return cfg.expert == 1; }},
        // The line keeps nine characters and drops the tenth; the rest is the
        // next item: the second dash and the line feed stand where the drive
        // letters were (neither is a letter), and the letters become macro A.
        {"magic line too long", edited([](std::string& f) { f.insert(9, "--"); }), ConfRead::ok,
         [] { return idrive.root[0][0] == 'A' && conftest::macro('A') == "AA" && conftest::macro('B') == "Business"; }},
        {"empty file", "", ConfRead::bad, [] { return true; }},
        {"lower-case y is no", edited([](std::string& f) { f[FLAGS + 2] = 'y'; f[FLAGS + 3] = 'y'; }), ConfRead::ok,
         [] { return cfg.expert == 0 && cfg.makebak == 0; }},
        {"date style 7 reads as 0", edited([](std::string& f) { f.replace(NUMBERS + 10, 2, word(7)); }), ConfRead::ok,
         [] { return cfg.datestyle == 0 && datefield[0] == &datemonth; }},
        {"ends inside the numbers", edited([](std::string& f) { f[FLAGS + 2] = 'Y'; f.replace(NUMBERS, 2, word(500)); f.resize(NUMBERS + 5); }),
         ConfRead::bad, [] { return cfg.expert == 1 && cfg.maxfiles == 500 && cfg.maxdisks == 300; }},
        {"FFh byte among the flags", edited([](std::string& f) { f[FLAGS + 2] = 'Y'; f[FLAGS + 5] = '\xFF'; f[FLAGS + 6] = 'Y'; }),
         ConfRead::bad, [] { return cfg.expert == 1 && con.colour == 0; }},
        {"FFh as a drive letter", edited([](std::string& f) { f[10] = 'C'; f[11] = '\xFF'; }), ConfRead::bad,
         [] { return idrive.root[0][0] == 'C' && idrive.root[1][0] == 'A'; }},
        {"FFh as the unused tenth library byte", edited([](std::string& f) { f[FLAGS + 29] = '\xFF'; }), ConfRead::ok,
         [] { return true; }},
        {"FFFFh word", edited([](std::string& f) { f.replace(NUMBERS + 6, 2, word(0xFFFF)); f.replace(NUMBERS, 2, word(42)); }),
         ConfRead::bad, [] { return cfg.maxfiles == 42 && cfg.prwidth == 80; }},
        {"FFFFh in the reserved words", edited([](std::string& f) { f.replace(NUMBERS + 30, 2, word(0xFFFF)); }),
         ConfRead::bad, [] { return true; }},
        {"colour table cut short", edited([](std::string& f) { f.resize(COLOURS + 23); }), ConfRead::bad,
         [] { return con.colortab[1] == 1; }},
        {"no exception entries", edited([](std::string& f) { f.resize(COLOURS + 24); f += "\n\n"; }), ConfRead::ok,
         [] { return cfg.exceptions == nullptr; }},
        {"ends inside the exception list", edited([](std::string& f) { f.resize(COLOURS + 24); f += "A\nB\nC\n"; }),
         ConfRead::bad, [] { return conftest::exceptions() == "A.B"; }},
        {"a long exception name is split", edited([](std::string& f) { f.resize(COLOURS + 24); f += "LONGERNAMEX\n\n\n\n"; }),
         ConfRead::ok, [] { return conftest::exceptions() == "LONGERNA.EX"; }},
        {"bit 7 of line bytes is cleared", edited([](std::string& f) { f.resize(COLOURS + 24); f += "\xC1\n\xC2\n\n\n"; }),
         ConfRead::ok, [] { return conftest::exceptions() == "A.B"; }},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        fresh(1);
        EXPECT_EQ(parse(c.bytes), c.result);
        EXPECT_TRUE(c.check());
    }
}

TEST(ConfFile, OverlongMacroLineGivesItsRestToTheNextMacro) {
    fresh(1);
    std::string f = defaultfile();
    // Macro A: 25 characters. The first 22 stay, the 23rd is dropped, the
    // last two become macro B, and every later item is read one line late:
    // the flags start one byte early, on the line feed of the last macro.
    f.insert(12, "abcdefghijklmnopqrstuvWXY");
    EXPECT_EQ(parse(f), ConfRead::ok);
    EXPECT_EQ(conftest::macro('A'), "abcdefghijklmnopqrstuv");
    EXPECT_EQ(conftest::macro('B'), "XY");
    // From here on a text is one letter late: B's is in C, G's in H and W's in X.
    EXPECT_EQ(conftest::macro('C'), "Business");
    EXPECT_EQ(conftest::macro('H'), "Games");
    EXPECT_EQ(conftest::macro('X'), "Word Processing");
    // Each flag gets the byte of the flag before it.
    EXPECT_EQ(cfg.makebak, 0);
    // This is the Y of makebak; makebak itself got the N of expert.
    EXPECT_EQ(cfg.libcomments, 1);
}

TEST(ConfFile, ValuesTheProgramCannotUseAreNotTaken) {
    fresh(1);
    con.mode = ScreenMode::mono, con.segment = 0xB000;
    std::string f = defaultfile();
    f.replace(NUMBERS, 2, word(0));                           // maxfiles 0
    f.replace(NUMBERS + 2, 2, word(0));                       // maxdisks 0
    f.replace(NUMBERS + 4, 2, word(0));                       // maxsubdirs 0
    // Another test takes B800h together with the colour mode. Here the mode beside it is refused,
    // and the segment stays as it was too.
    f.replace(NUMBERS + 14, 2, word(0xB800));                 // segment
    f.replace(NUMBERS + 16, 2, word(9));                      // no such screen mode
    f.replace(NUMBERS + 18, 2, word(0));                      // rows 0
    f.replace(NUMBERS + 20, 2, word(0));                      // columns 0
    // Offset 8 is entry 4 of the table, column 1 and row 0.
    f.replace(COLOURS + 8, 2, word(999));                     // foreground of normal text
    f.replace(COLOURS, 2, word(4));                           // a kind beyond bold+blink
    f[10] = '\n';                                             // not a drive letter
    ASSERT_EQ(parse(f), ConfRead::ok);
    // A limit of 0 is raised to 1, while a bad mode, screen size, colour or drive letter leaves
    // the value that was there before.
    EXPECT_EQ(cfg.maxfiles, 1);
    EXPECT_EQ(cfg.maxsubdirs, 1);
    EXPECT_EQ(cfg.maxdisks, 1);
    EXPECT_EQ(con.mode, ScreenMode::mono);
    EXPECT_EQ(con.segment, 0xB000);
    EXPECT_EQ(con.rows, 25);
    EXPECT_EQ(con.columns, 80);
    EXPECT_EQ(con.colortab[4], 7);
    EXPECT_EQ(con.colortab[0], 0);
    EXPECT_EQ(idrive.root[0][0], 'A');
}

TEST(ConfFile, WriterNeverStoresTheEndOfFileWord) {
    fresh(1);
    // FFFFh in the file would read as its end and make the load fail, so the writer puts the
    // nearest value, FFFEh, in its place.
    cfg.prwidth = 0xFFFF;
    std::string bytes = confbytes();
    fresh(1);
    ASSERT_EQ(parse(bytes), ConfRead::ok);
    EXPECT_EQ(cfg.prwidth, 0xFFFE);
}

// getconf and putconf on real files: the messages and the console.
TEST(ConfFileOnDisk, ReadWriteAndTheirMessages) {
    std::string dir = conftest::tempdir();
    std::string good = dir + "GOOD.CNF";
    fresh(0);
    cfg.expert = 1;
    // putconf and getconf return 0 on success, and the file must hold the same bytes that
    // confbytes gives.
    ASSERT_EQ(putconf(good.c_str()), 0);
    EXPECT_EQ(conftest::readfile(good), confbytes());

    fresh(0);
    testcon::take_stream();
    ASSERT_EQ(getconf(good.c_str()), 0);
    EXPECT_EQ(cfg.expert, 1);
    EXPECT_NE(testcon::stream().find("Configuration initialized from file " + good), std::string::npos);

    // A missing file: the message, no bell, a wait; nothing changes.
    fresh(0);
    testcon::take_stream();
    // The wait after the message takes this key, which the empty queue at the end confirms.
    testcon::keys({' '});
    std::string missing = dir + "NONE.CNF";
    EXPECT_EQ(getconf(missing.c_str()), 1);
    EXPECT_NE(testcon::stream().find("Configuration file " + missing + " not found.\r\nConfiguration unchanged"),
              std::string::npos);
    EXPECT_EQ(testcon::bells(), 0);
    EXPECT_EQ(testcon::pending(), 0u);

    // A damaged file: both messages, and the start-up screen mode again.
    std::string damaged = dir + "BAD.CNF";
    std::string bytes = conftest::readfile(good);
    // Keeps the file through its seven numbers, adds a segment and a mode and ends before the
    // rows. The read so fails just after the screen words, which is why the mode has to be put
    // back.
    conftest::writefile(damaged, bytes.substr(0, NUMBERS + 14) + word(2) + word(2));
    fresh(0);
    con.startmode = ScreenMode::dos, con.startsegment = 0;
    // The current mode differs from the start-up one, so the checks can tell a return to the
    // start-up mode from a mode left alone.
    con.mode = ScreenMode::mono, con.segment = 0xB000;
    testcon::take_stream();
    testcon::keys({' '});
    EXPECT_EQ(getconf(damaged.c_str()), 1);
    EXPECT_EQ(con.mode, ScreenMode::dos);
    EXPECT_EQ(con.segment, 0);
    // The flags lie before the cut, so expert has the file's value although getconf returned 1.
    EXPECT_EQ(cfg.expert, 1);
    std::string shown = testcon::stream();
    EXPECT_NE(shown.find("Error reading configuration file " + damaged), std::string::npos);
    EXPECT_NE(shown.find("possibly created by a previous version of DISKOMAT?"), std::string::npos);
    EXPECT_EQ(testcon::bells(), 1);
}

TEST(ConfFileOnDisk, RefusedNamesWriteNothing) {
    std::string dir = conftest::tempdir();
    fresh(0);
    testcon::keys({' '});
    std::string blank = dir + "MY CONF.CNF";
    EXPECT_NE(putconf(blank.c_str()), 0);
    EXPECT_NE(testcon::stream().find("You don't really want a blank in the middle"), std::string::npos);
    EXPECT_FALSE(host::file_exists(blank));

    fresh(0);
    testcon::keys({' '});
    // A missing directory is not created; it is an open error with its own message.
    std::string nodir = dir + "NODIR/X.CNF";
    EXPECT_NE(putconf(nodir.c_str()), 0);
    EXPECT_NE(testcon::stream().find("Unable to open " + nodir + ", configuration info not saved"), std::string::npos);
}

}  // namespace
