// The lines of a file listing: entries in every configured form, directory
// markers, comments and categories after or below the line, the page
// header, titles and column header, export records, and the page marks.
#include <cstring>

#include "reports/layout.h"
#include "tests/reports/reportfixture.h"

namespace reporttest {
namespace {

// Every test gets the sample shelf on top of what ReportTest prepares, changes the global cfg, cat
// or rep in place, and compares whole strings, so a single blank moved in the layout shows up as a
// failure.
class LayoutTest : public ReportTest {
protected:
    // The tests name entries by number: 2 is README.TXT on WORK, 14 its copy on BACKUP1, 7 a
    // member of TOOLS.ZIP. They rely on the order in which shelf() adds entries, so an insertion
    // there shifts the numbers used here.
    void SetUp() override {
        ReportTest::SetUp();
        shelf();
    }
    // A room of 500 is far wider than the lines expected from this helper, so nothing is cut. prev
    // is the entry listed just before, which the duplicate flag compares against; -1 stands for
    // none.
    static std::string line(int index, int prev = -1) {
        return entryline(static_cast<uint16_t>(index), prev, 500);
    }
};

// The default columns add up to 58 for README.TXT: name 12, size 8, date 10, time 10, volume 2 +
// 11, then a blank and "Root". A size of ten digits is not cut but pushes the rest of its line two
// columns right. The duplicate flag takes a column of its own even when it is blank, which keeps
// flagged and unflagged lines aligned.
TEST_F(LayoutTest, EntryLinesInEveryConfiguredForm) {
    struct Case {
        const char* what;
        std::function<void()> configure;
        int index, prev;
        // A marker's label fills the name, size, date and time columns together: 12 + 8 + 10 + 10
        // = 40, hence "Volume label" (12) plus 28 blanks. When the name moves behind the label,
        // the padding shrinks to match: "Volume label WORK" is 17, plus 23. With size and date off
        // there is no space for a label, and the name or path stands alone.
        std::string expected;
    } cases[] = {
        {"defaults", [] {}, 2, -1, "README   TXT    2000   6/15/91  12:30:44  WORK        Root"},
        {"a member: the library file's directory and name", [] {}, 7, -1,
         "NOTES    DOC      26   2/ 3/91   4:05:06  WORK        \\DOCS[TOOLS.ZIP]"},
        {"a member without subdirectories", [] { cfg.prsubdir = 0; }, 7, -1,
         "NOTES    DOC      26   2/ 3/91   4:05:06  WORK         [TOOLS.ZIP]"},
        {"no library file name", [] { cfg.prlibname = 0; }, 7, -1,
         "NOTES    DOC      26   2/ 3/91   4:05:06  WORK        \\DOCS"},
        {"a file of 3 GB", [] {}, 10, -1, "CHESS    EXE3000000000   6/ 1/88  12:00:00  GAMES       \\GAMES\\CHESS"},
        {"dd/mm/yy", [] { cfg.datestyle = 1; }, 2, -1, "README   TXT    2000  15/ 6/91  12:30:44  WORK        Root"},
        {"yy/mm/dd", [] { cfg.datestyle = 2; }, 2, -1, "README   TXT    2000  91/ 6/15  12:30:44  WORK        Root"},
        {"month names", [] { cfg.datestyle = 3; }, 2, -1, "README   TXT    2000  15-Jun-91  12:30:44  WORK        Root"},
        {"no seconds", [] { cfg.prsecs = 0; }, 2, -1, "README   TXT    2000   6/15/91  12:30  WORK        Root"},
        {"no time: no seconds either", [] { cfg.prtime = 0; }, 2, -1, "README   TXT    2000   6/15/91  WORK        Root"},
        {"no date: no time either", [] { cfg.prdate = 0; }, 2, -1, "README   TXT    2000  WORK        Root"},
        {"names only", [] { cfg.prsize = cfg.prdate = cfg.prvolume = cfg.prsubdir = 0; }, 2, -1, "README   TXT"},
        {"dup flag, first of a name", [] { cfg.dupflag = 1; }, 2, 1,
         "README   TXT     2000   6/15/91  12:30:44  WORK        Root"},
        {"dup flag, same name and extension", [] { cfg.dupflag = 1; }, 14, 2,
         "README   TXT*    2000   6/15/91  12:30:44  BACKUP1     Root"},
        {"root marker", [] {}, 0, -1, "Volume label" + std::string(28, ' ') + "  WORK        Root"},
        {"subdirectory marker", [] {}, 4, -1, "Subdirectory" + std::string(28, ' ') + "  WORK        \\DOCS"},
        {"root marker, no volume column: its name after the label", [] { cfg.prvolume = 0; }, 0, -1,
         "Volume label WORK" + std::string(23, ' ') + " Root"},
        {"subdirectory marker, no subdirectory column", [] { cfg.prsubdir = 0; }, 4, -1,
         "Subdirectory \\DOCS" + std::string(22, ' ') + "  WORK       "},
        {"root marker in a narrow name column: no label", [] { cfg.prsize = cfg.prdate = cfg.prvolume = 0; }, 0, -1,
         "WORK         Root"},
        {"subdirectory marker, path cut to the name column",
         [] { cfg.prsize = cfg.prdate = cfg.prsubdir = 0; cfg.dupflag = 1; }, 9, -1,
         "\\GAMES\\CHESS   GAMES      "},
    };
    for (const Case& c : cases) {
        // Settings are global, so each case starts again from the defaults; otherwise a column
        // switched off by one case would stay off for the next.
        defaults();
        c.configure();
        // Must follow configure(), because the date style chosen there is applied by this call.
        setdatestyle();
        EXPECT_EQ(line(c.index, c.prev), c.expected) << c.what;
    }
}

TEST_F(LayoutTest, DatesOutsideTheCenturyAndBadMonths) {
    uint16_t later = sample::file("LATER", "DAT", 0, 0, 1, dosdate(2005, 3, 7), dostime(0, 0, 0));
    // Packed by hand to get month 0: DOS dates count years from 1980 in the bits from 9 up, so 25
    // is 2005, with the month in bits 5 to 8 and day 7 below. With month names on, such a month
    // prints as "ill".
    uint16_t bad = sample::file("BAD", "DAT", 0, 0, 1, static_cast<uint16_t>(25 << 9 | 0 << 5 | 7), 0);
    cfg.prvolume = cfg.prsubdir = 0;
    // Only the last two digits of the year are printed, padded with a blank and not a zero: 2005
    // becomes " 5".
    EXPECT_EQ(line(later), "LATER    DAT       1   3/ 7/ 5   0:00:00");
    cfg.datestyle = 3;
    setdatestyle();
    EXPECT_EQ(line(later), "LATER    DAT       1   7-Mar- 5   0:00:00");
    EXPECT_EQ(line(bad), "BAD      DAT       1   7-ill- 5   0:00:00");
}

// The 251-character path makes the full line longer than each room tried, so the result must be
// exactly as long as the room, with the name still whole at its start.
TEST_F(LayoutTest, LongTextsAreCutAtTheRoomOfTheLine) {
    uint16_t deep = sample::subdir(0, ("\\" + std::string(250, 'D')).c_str());
    uint16_t f = sample::file("DEEP", "TXT", 0, deep, 1, dosdate(1990, 1, 1), 0, std::string(254, 'c').c_str(),
                              std::string(254, 'k').c_str());
    for (size_t room : {size_t{20}, size_t{79}, size_t{158}}) {
        std::string l = entryline(f, -1, room);
        EXPECT_EQ(l.size(), room);
        EXPECT_EQ(l.substr(0, 12), std::string("DEEP     TXT").substr(0, std::min<size_t>(room, 12)));
    }
    // Comments and categories never pass the line width.
    for (uint16_t column : {0, 40, 76, 77, 78, 79, 90}) {
        // Columns at or past the width are included on purpose. At column 90 with width 79 the
        // bound is 90 itself, so the piece has to be empty.
        EXPECT_LE(column + commentpiece(cat.files[f].comment, column, 79).size(), std::max<size_t>(79, column));
        EXPECT_LE(column + categorypiece(cat.files[f].category, column, 79).size(), std::max<size_t>(79, column));
    }
    // Two blanks come before a comment, and a piece is written only if at least one character of
    // text follows them. Column 76 leaves 3 places, enough for "  t"; column 77 leaves 2, so
    // nothing is written.
    EXPECT_EQ(commentpiece("text", 76, 79), "  t");
    EXPECT_EQ(commentpiece("text", 77, 79), "");
    EXPECT_EQ(commentpiece("text", 70, 79), "  text");
    // A category needs three places before its first letter, two blanks and the parenthesis, so 3
    // places give nothing and 4 give "  (t". At column 72 the 7 places hold the text but not the
    // closing parenthesis.
    EXPECT_EQ(categorypiece("text", 76, 79), "");
    EXPECT_EQ(categorypiece("text", 75, 79), "  (t");
    EXPECT_EQ(categorypiece("text", 70, 79), "  (text)");
    EXPECT_EQ(categorypiece("text", 72, 79), "  (text");
}

TEST_F(LayoutTest, CommentsAndCategoriesGoWhereTheyFit) {
    // README: a line of 58 columns, comment "read me first", category DOCS.
    ASSERT_EQ(line(1).size(), 58u);
    struct Case {
        const char* what;
        std::function<void()> configure;
        bool commentline, categoryline;
    } cases[] = {
        {"one line: the comment fits, the category does not", [] {}, false, true},
        {"one line, wider: both fit", [] {}, false, false},
        {"truncated: both stay", [] { cfg.truncate = 1; }, false, false},
        {"not on one line: both below", [] { cfg.oneline = 0; }, true, true},
        {"no comment column", [] { cfg.prcomment = 0; }, false, false},
    };
    // Runs parallel to cases, one width for each. The comment needs 2 + 13 and ends at 58 + 15 =
    // 73; the category needs 4 + 4 more and ends at 81. So 79 holds only the comment, and 81 is
    // the narrowest width that holds both.
    uint16_t widths[] = {79, 81, 79, 79, 79};
    for (size_t k = 0; k < std::size(cases); ++k) {
        defaults();
        cases[k].configure();
        Extras e = placeextras(1, 58, widths[k]);
        EXPECT_EQ(e.commentline, cases[k].commentline) << cases[k].what;
        EXPECT_EQ(e.categoryline, cases[k].categoryline) << cases[k].what;
        // The text pointer is null when the comment column is off, which also frees its room: the
        // category then ends at 58 + 8 = 66 and stays on the line.
        EXPECT_EQ(e.comment != nullptr, cfg.prcomment == 1) << cases[k].what;
        EXPECT_NE(e.category, nullptr) << cases[k].what;
    }
    // A comment on its own line counts as its length + 5 for the category.
    defaults();
    Extras e = placeextras(1, 70, 30);
    EXPECT_TRUE(e.commentline);
    EXPECT_FALSE(e.categoryline);   // 13 + 5 + 4 + 4 = 26 fits in 30
    // The same 26 columns no longer fit in 25, so the category moves to a line of its own below
    // the comment.
    e = placeextras(1, 70, 25);
    EXPECT_TRUE(e.categoryline);
    // Entries without the texts have no extra lines.
    EXPECT_EQ(placeextras(2, 58, 79).ownlines(), 0);
}

// The time and date are literal in the expected headers, so these checks hold only while
// headerline() sees a fixed clock.
TEST_F(LayoutTest, PageHeaderTitlesAndColumns) {
    EXPECT_EQ(headerline(rep, 1), " DISKOMAT Listing  9:05  July 31, 1989              page 1");
    // Printer pages after the first begin with a form feed.
    rep.to = To::report;
    EXPECT_EQ(headerline(rep, 2), "\f DISKOMAT Listing  9:05  July 31, 1989              page 2");
    cfg.pagepause = 1;
    // With cfg.pagepause on, the form feed is dropped even after the first page.
    EXPECT_EQ(headerline(rep, 2), " DISKOMAT Listing  9:05  July 31, 1989              page 2");
    defaults();
    rep.to = To::screen;
    cfg.prwidth = 60;
    // The gap before the page number shrinks from 14 blanks to 6, and no further: width 40 below
    // gives the same 6.
    EXPECT_EQ(headerline(rep, 3), " DISKOMAT Listing  9:05  July 31, 1989      page 3");
    cfg.prwidth = 80;
    rep.lmargin = 4;
    // The left margin is added between the program name and "Listing", not in front of the line.
    EXPECT_EQ(headerline(rep, 1), " DISKOMAT     Listing  9:05  July 31, 1989              page 1");
    rep.lmargin = 0;
    // Whole however narrow the page: a width of 40 keeps the date.
    cfg.prwidth = 40;
    EXPECT_EQ(headerline(rep, 1), " DISKOMAT Listing  9:05  July 31, 1989      page 1");
    cfg.prwidth = 80;

    // The database's own name once it has one.
    cat.dbnamed = true;
    // The name shown is the last part of the path, after either kind of slash, in capitals, with
    // .DIR added if it has no extension. Names shorter than 8 are padded, as CAT.DIR shows. The
    // string comes from strsave(), so it is released before the next one is stored.
    cat.dbname = strsave("/home/user/shelf/mycat.dir");
    EXPECT_EQ(headerline(rep, 1), " MYCAT.DIR Listing  9:05  July 31, 1989              page 1");
    freestr(&cat.dbname);
    cat.dbname = strsave("B:\\CAT");
    EXPECT_EQ(headerline(rep, 1), " CAT.DIR  Listing  9:05  July 31, 1989              page 1");
    freestr(&cat.dbname);

    // Titles are centred near column 30: 8 blanks plus half of 44, or 24 plus half of 12. A plain
    // find has no title.
    EXPECT_EQ(titleline(rep, ReportMode::backups, 1), "        Files on GAMES       without current backups");
    EXPECT_EQ(titleline(rep, ReportMode::duplicates, 1), std::string(23, ' ') + "Duplicate files");
    EXPECT_EQ(titleline(rep, ReportMode::unique, 1), std::string(24, ' ') + "Unique files");
    EXPECT_EQ(titleline(rep, ReportMode::find, 1), "");

    EXPECT_EQ(columnheader(), "  File name     Size     Last updated     Disk volume Subdirectory");
    // From here the settings pile up without a reset, so each expected header reflects all the
    // changes above it.
    cfg.prsecs = 0;
    EXPECT_EQ(columnheader(), "  File name     Size    Last updated   Disk volume Subdirectory");
    cfg.prtime = 0;
    cfg.datestyle = 3;
    cfg.dupflag = 1;
    EXPECT_EQ(columnheader(), "  File name      Size   Updated   Disk volume Subdirectory");
    cfg.prdate = cfg.prsize = cfg.prvolume = 0;
    EXPECT_EQ(columnheader(), "  File name   Subdirectory");
}

TEST_F(LayoutTest, ExportRecords) {
    rep.destination = Destination::exported;
    rep.separator = ',';
    // The last field is the library file, left empty for an entry outside one, so the record ends
    // in a separator. The volume name keeps its padding to 11 characters inside quotes.
    EXPECT_EQ(exportrecord(rep, 2, -1), "README,TXT,2000,6,15,91,12,30,44,\"WORK       \",Root,");
    EXPECT_EQ(exportrecord(rep, 7, -1), "NOTES,DOC,26,2,3,91,4,5,6,\"WORK       \",\\DOCS,TOOLS.ZIP");
    // Texts from the disk that hold the separator or a quote are quoted,
    // so every record keeps its number of fields.
    filerec& file = cat.files[2];
    diskrec& disk = cat.disks[diskof(file)];
    // Copies, because file and disk are references into the catalogue and the lines below
    // overwrite the real entries.
    const filerec kept = file;
    const diskrec keptdisk = disk;
    std::strcpy(file.name, "A,B");
    // The disk name is a fixed field of 11 characters padded with blanks, so exactly 11 are
    // copied, without the literal's terminator. The quote inside is doubled when it is exported.
    std::memcpy(disk.name, "LAB\"EL,X   ", 11);
    EXPECT_EQ(exportrecord(rep, 2, -1), "\"A,B\",TXT,2000,6,15,91,12,30,44,\"LAB\"\"EL,X   \",Root,");
    rep.quoteall = true;
    EXPECT_EQ(exportrecord(rep, 2, -1).substr(0, 12), "\"A,B\",\"TXT\",");
    // Needed before the last check, which compares entry 14 with entry 2: the "*" appears only if
    // entry 2 is README.TXT again.
    file = kept;
    disk = keptdisk;
    rep.separator = ';';
    cfg.dupflag = 1;
    cfg.prsecs = 0;
    cfg.datestyle = 3;
    setdatestyle();
    // The flag adds a field after the extension and the missing seconds remove one. Style 3 puts
    // the day before the month, yet the month stays a number. Quoting everything covers texts,
    // even the empty library name, but not numbers or the flag.
    EXPECT_EQ(exportrecord(rep, 14, 2), "\"README\";\"TXT\";*;2000;15;6;91;12;30;\"BACKUP1    \";\"Root\";\"\"");
}

// The separator is written in front of the field. The leading ' is chosen from the original first
// byte, since "\rcmd" gets one although its \r is then written as a dot. Quoting is decided after
// that: with ' as separator, "=1" needs quotes only because of the added '.
TEST_F(LayoutTest, ExportFieldsAreQuotedWhenTheyMustBe) {
    struct Case {
        const char* text;
        char separator;
        bool quoteall;
        const char* written;
    } cases[] = {
        {"plain", ',', false, ",plain"},
        {"a,b", ',', false, ",\"a,b\""},
        {"say \"hi\"", ';', false, ";\"say \"\"hi\"\"\""},
        {"a,b", ';', false, ";a,b"},
        {nullptr, ',', false, ","},
        {"", ',', false, ","},
        {nullptr, ',', true, ",\"\""},
        {"plain", '\t', true, "\t\"plain\""},
        // Text that a spreadsheet would run as a formula gets a leading '.
        {"=HYPERLINK(\"http://x\")", ',', false, ",\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1", ',', false, ",'+1"},
        {"@SUM(A1)", ';', true, ";\"'@SUM(A1)\""},
        {"\rcmd", ',', false, ",'.cmd"},
        {"\tcmd", '\t', false, "\t\"'\tcmd\""},
        {"=1", '\'', false, "'\"'=1\""},   // the ' put before it is the separator
        {"-1 and a=b", ',', false, ",-1 and a=b"},
        // No control byte from a disk reaches the file.
        {"a\x1b[2Jb\a", ',', false, ",a.[2Jb."},
    };
    rep.destination = Destination::exported;
    for (const Case& c : cases) {
        rep.separator = c.separator;
        rep.quoteall = c.quoteall;
        rep.to = To::report;
        // Throws away earlier output, so the text taken after expfield() is this field alone.
        testcon::take_stream();
        expfield(rep, c.text);
        EXPECT_EQ(testcon::take_text(), c.written) << (c.text ? c.text : "(null)");
    }
}

TEST_F(LayoutTest, CompactingKeepsTheOrderOfWhatIsLeft) {
    select({4, 9, 2, 7, 1});
    // Writing cat.nf over a slot marks it as dropped. Slots 1 and 3 held 9 and 7, which leaves 4,
    // 2, 1.
    cat.sel[1] = cat.nf;
    cat.sel[3] = cat.nf;
    EXPECT_EQ(compactsel(choices.selection), 0);
    EXPECT_EQ(selected(), (std::vector<int>{4, 2, 1}));
    EXPECT_EQ(text(), "\n3 of these match dup/unique/backedup criteria\n");
    // Nothing left: the count, then the wait for the menu.
    select({3});
    cat.sel[0] = cat.nf;
    // The key is queued beforehand because compactsel() waits for one when the selection comes out
    // empty, and then returns 1 instead of 0.
    testcon::keys({' '});
    EXPECT_EQ(compactsel(choices.selection), 1);
    EXPECT_EQ(choices.selection.nsel, 0);
    EXPECT_EQ(text(), "\n0 of these match dup/unique/backedup criteria\nHit any key for main menu...");
}

TEST_F(LayoutTest, PreviousPageIsFoundByThePageMarks) {
    choices.selection.nsel = 0;
    for (uint16_t i = 0; i < 70; ++i) cat.sel[choices.selection.nsel++] = i;
    // The mark is a bit set in the same element as the entry number, so code reading cat.sel as an
    // index has to mask it off first.
    for (int start : {0, 22, 44, 66}) cat.sel[start] |= PAGEMARK;
    // From the start of the page after, back over the page shown to the
    // one before it.
    EXPECT_EQ(prevpage(cat.sel, 66), 21);
    EXPECT_EQ(prevpage(cat.sel, 44), -1);
    // At the end of the list: from inside the last page.
    EXPECT_EQ(prevpage(cat.sel, 70), 43);
    // Starting inside a page works the same way: from 29 down, 22 is the first mark and 0 the
    // second.
    EXPECT_EQ(prevpage(cat.sel, 30), -1);
}

}  // namespace
}  // namespace reporttest
