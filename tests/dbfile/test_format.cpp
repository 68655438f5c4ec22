// The database file as bytes: what the writer produces and what the reader
// makes of good, old, damaged and hostile files.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/catalog.h"
#include "dbfile/dbfile.h"
#include "host/files.h"
#include "host/memory.h"
#include "tests/support/sample.h"

namespace {

// The values are int so that 0xEF or 0xFF can be listed without a narrowing error. They are
// appended one char at a time, so zero bytes are kept, where a plain string literal would end at
// the first zero.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

// An ASSERT leaves only the function it is in, so this helper must return void, and a failure here
// does not stop the calling test. The ns and null checks come first because the last line reads
// through dirpath[0].
void expect_empty_catalogue() {
    EXPECT_EQ(cat.nv, 0);
    EXPECT_EQ(cat.nf, 0);
    ASSERT_EQ(cat.ns, 1);
    ASSERT_NE(cat.dirpath[0], nullptr);
    EXPECT_STREQ(cat.dirpath[0], "Root");
}

class Format : public ::testing::Test {
protected:
    // The budget is lifted here too, so that a test which ends early under a small budget cannot
    // starve the one after it.
    void TearDown() override {
        host::set_memory_budget(-1);
        freetabs();
    }
};

// The expected file is put together by hand from the layout, so a change that writer and reader
// make alike, which a round trip would not notice, still fails here. Numbers are stored low byte
// first.
TEST_F(Format, WritesTheOneDiskExampleByteForByte) {
    sample::tables();
    uint16_t games = sample::disk("GAMES", 362496, 1024, 1, 0, 0x12EF, 'N');
    sample::file("", "ID", games, 0);
    sample::file("CHESS", "EXE", games, 0, 87654, 0x12EF, 0x6000);

    std::string expected = "DISKOMAT\n4.05\n";
    // Three 16-bit counts in the order disks, subdirectories, files: 1, 1 (Root is counted) and 2.
    expected += bytes({1, 0, 1, 0, 2, 0});
    expected += "GAMES      ";
    // 362496 is 0x00058800 and so becomes 00 88 05 00; 1024 becomes 00 04 00 00. With the 11 bytes
    // of the padded name the disk record takes 26 bytes.
    expected += bytes({0x00, 0x88, 0x05, 0x00, 0x00, 0x04, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xEF, 0x12, 0x4E});
    expected += bytes({0, 0}) + "Root\n";
    // A file record is 9 bytes of name, 4 of extension, 8 of date, time and size, 2 of disk, 2 of
    // subdirectory and two text markers, 27 in all. A blank marker says that no text follows.
    expected += std::string(9, '\0') + "ID" + std::string(2, '\0') + std::string(8, '\0') + bytes({0, 0, 0, 0}) + "  ";
    expected += std::string("CHESS") + std::string(4, '\0') + "EXE" + std::string(1, '\0');
    // The size 87654 is 0x00015666, hence 66 56 01 00. Disk and subdirectory are both 0 here.
    expected += bytes({0xEF, 0x12, 0x00, 0x60, 0x66, 0x56, 0x01, 0x00, 0, 0, 0, 0}) + "  ";
    EXPECT_EQ(sample::image(), expected);
}

// The first six bytes after the version are the counts 0, 1, 0, and the last two are Root's disk
// number. Root is written even when there is no disk, and the reader refuses a subdirectory count
// of 0.
TEST_F(Format, EmptyCatalogueHoldsJustRoot) {
    sample::tables();
    EXPECT_EQ(sample::image(), "DISKOMAT\n4.05\n" + bytes({0, 0, 1, 0, 0, 0, 0, 0}) + "Root\n");
}

// Comparing the dump shows that the tables came back the same; comparing the second image shows
// that saving has no drift. Bytes alone would not show a field that the writer leaves out.
TEST_F(Format, SavedCatalogueReadsBackWholeAndSavesToTheSameBytes) {
    sample::mixed();
    std::string before = sample::dump();
    std::string first = sample::image();

    LoadReport report;
    ASSERT_EQ(sample::load(first, report), LoadStatus::ok);
    EXPECT_EQ(sample::dump(), before);
    // 254 characters is the longest text that survives; the damage cases below show that a line of
    // 255 is refused.
    EXPECT_EQ(cat.files[3].comment, std::string(254, 'x'));
    EXPECT_EQ(sample::image(), first);
}

// Bytes from 0x80 up are negative where char is signed, so a comparison or table lookup on a plain
// char could go wrong for them. The literals are split after some escapes because a hex escape
// takes in as many hex digits as follow: "\x8BC" would be read as one number.
TEST_F(Format, EightBitTextsReadBackAsWritten) {
    // Code page 437 letters and the two ends of the upper half, in each
    // kind of text line.
    const std::string texts[] = {"\\CAF\x90\\\x9AN\x8B" "CODE", "\x80\xFF", "\xE1" "ber \xA0 caf\x82"};
    struct Case {
        const char* what;
        int where;   // 0 path, 1 comment, 2 category
    } cases[] = {{"subdirectory path", 0}, {"comment", 1}, {"category", 2}};
    for (const Case& c : cases) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(std::string(c.what) + ": " + text);
            sample::tables();
            uint16_t d = sample::disk("A", 0, 0, 1, 1, 0, 'N');
            // Only one place holds the text under test; the others get a plain path or no text, so
            // a failure points at one kind of line.
            uint16_t sub = sample::subdir(d, c.where == 0 ? text.c_str() : "\\PLAIN");
            sample::file("F", "TXT", d, sub, 0, 0, 0, c.where == 1 ? text.c_str() : nullptr,
                         c.where == 2 ? text.c_str() : nullptr);
            std::string written = sample::image();
            LoadReport report;
            ASSERT_EQ(sample::load(written, report), LoadStatus::ok);
            const char* read = c.where == 0 ? cat.dirpath[1] : c.where == 1 ? cat.files[0].comment : cat.files[0].category;
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(std::string(read), text);
            EXPECT_EQ(sample::image(), written);
        }
    }
}

// The tables may hold leftovers behind the terminator of a name. Equal catalogues must still give
// equal files, so the writer has to stop at the terminator and fill up with zeros.
TEST_F(Format, NameAndExtensionBytesAfterTheTerminatorAreWrittenAsZeros) {
    sample::tables();
    uint16_t d = sample::disk("A", 0, 0, 1, 0, 0, 'N');
    uint16_t i = sample::file("AB", "C", d, 0);
    std::string clean = sample::image();
    // The literal is seven characters and its own terminator, so 8 bytes are copied into the name
    // and 4 into the extension. As C strings both fields still read "AB" and "C".
    std::memcpy(cat.files[i].name, "AB\0XYZW", 8);
    std::memcpy(cat.files[i].ext, "C\0Q", 4);
    EXPECT_EQ(sample::image(), clean);
}

// A line feed ends a text line in the file, and a line over 254 characters is refused on reading.
// The writer therefore turns the line feed into a blank and shortens long texts, instead of
// producing a file that cannot be loaded again.
TEST_F(Format, TextsThatWouldBreakTheLayoutAreWrittenSoTheFileStillReads) {
    sample::tables();
    uint16_t d = sample::disk("A", 0, 0, 3, 1, 0, 'N');
    uint16_t sub = sample::subdir(d, ("\\" + std::string(300, 'P')).c_str());
    sample::file("ONE", "TXT", d, 0, 0, 0, 0, "two\nlines", "");
    sample::file("TWO", "TXT", d, sub, 0, 0, 0, std::string(300, 'c').c_str(), nullptr);
    // A record after the awkward ones shows that the reader is still in step once their texts are
    // passed.
    sample::file("NONE", "TXT", d, 0);
    std::string written = sample::image();

    LoadReport report;
    ASSERT_EQ(sample::load(written, report), LoadStatus::ok);
    EXPECT_STREQ(cat.files[0].comment, "two lines");
    EXPECT_EQ(cat.files[0].category, nullptr);  // an empty text is no text
    EXPECT_EQ(cat.files[1].comment, std::string(254, 'c'));
    // The limit counts the backslash: of the 301 characters given, 254 remain, the backslash and
    // 253 letters.
    EXPECT_EQ(cat.dirpath[1], "\\" + std::string(253, 'P'));
    EXPECT_EQ(cat.nf, 3);
}

TEST_F(Format, ReadsTheReleaseOneFormWithItsTextBytes) {
    // Release 1 records carry a comment but no category, so a record
    // without one ends in a single blank marker; the file ends right after
    // the last comment line. The first disk name is cut short by a line
    // feed, as the reader allows.
    std::string file = "DISKOMAT\n1.00\n" + bytes({2, 0, 1, 0, 3, 0});
    // The name takes four bytes here instead of 11, and the numbers follow directly; the reader
    // fills it up with blanks. The 0x0A in the date is a line feed by value, so the numeric fields
    // must be read by length and not as lines.
    file += "OLD\n" + bytes({1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0x21, 0x0A, 'N'});
    file += "SECOND     " + bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '?'});
    file += bytes({0, 0}) + "Root\n";
    file += std::string(9, '\0') + "ID" + std::string(2, '\0') + std::string(12, '\0') + "C\n";
    // The next record starts right after the single blank. A reader that expected a category
    // marker as well would take the O of OLD for it and lose its place.
    file += std::string("MID") + std::string(6, '\0') + "DOC" + std::string(1, '\0') +
            bytes({0x21, 0x0A, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}) + " ";
    file += std::string("OLD") + std::string(6, '\0') + "TXT" + std::string(1, '\0') +
            bytes({0x21, 0x0A, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0});
    file += "COld\xA0n\xEFte\n";

    sample::tables();
    LoadReport report;
    ASSERT_EQ(sample::load(file, report), LoadStatus::ok);
    ASSERT_EQ(cat.nv, 2);
    EXPECT_STREQ(cat.disks[0].name, "OLD        ");
    EXPECT_EQ(cat.disks[0].total, 1u);
    EXPECT_EQ(cat.disks[0].indexed, 0x0A21);
    EXPECT_STREQ(cat.disks[1].name, "SECOND     ");
    EXPECT_EQ(cat.disks[1].boot, '?');
    ASSERT_EQ(cat.nf, 3);
    EXPECT_EQ(cat.files[0].comment, nullptr);
    EXPECT_STREQ(cat.files[1].name, "MID");
    EXPECT_EQ(cat.files[1].size, 7u);
    EXPECT_EQ(cat.files[1].comment, nullptr);
    EXPECT_STREQ(cat.files[2].comment, "Old\xA0n\xEFte");
    EXPECT_EQ(cat.files[2].category, nullptr);
    EXPECT_EQ(cat.files[2].size, 10u);

    // Saved again it takes the current form.
    std::string current = sample::image();
    // The magic line takes bytes 0 to 8, so the version line starts at 9.
    EXPECT_EQ(current.substr(9, 5), "4.05\n");
}

// Two disks, Root and one subdirectory, eight file records; every record
// before the last is 27 bytes (image and two blank markers).
struct Damaged {
    std::string base;
    size_t files = 0;  // offset of file record 0
    // Valid up to record 7, the last, since only the records before it need the fixed length.
    // Record 4 starts at 86 + 4 * 27 = 194, and its disk number lies at 194 + 21 = 215.
    size_t rec(int i) const { return files + 27 * static_cast<size_t>(i); }
};

// The damage cases depend on the order and the lengths of what is added here: a longer path, or a
// text on an earlier record, would shift the offsets they poke and cut at.
Damaged damaged_base() {
    sample::tables();
    uint16_t a = sample::disk("A", 1, 1, 4, 0, 0, 'N');
    uint16_t b = sample::disk("B", 2, 2, 1, 1, 0, 'N');
    uint16_t sub = sample::subdir(b, "\\SUB");
    sample::file("", "ID", a, 0);
    sample::file("FILE1", "TXT", a, 0);
    uint16_t zip = sample::file("PACK", "ZIP", a, 0);
    // For a member the last number is the index of its library's file record, here 2, and not a
    // subdirectory.
    sample::file("MEM", "DOC", a | MEMBER_BIT, zip);
    sample::file("LAST", "DAT", a, 0);
    sample::file("", "ID", b, 0);
    sample::file("", "ID", b, sub);
    // The comment has the full 254 characters, so that one more byte makes the line too long.
    sample::file("F", "C", b, sub, 0, 0, 0, std::string(254, 'x').c_str(), "cat");
    Damaged d;
    d.base = sample::image();
    // The header is 9 + 5 + 6 = 20 bytes, then come two disks of 26 bytes, Root at 72 and \SUB at
    // 79, the last two being 2 bytes of disk number and a line of 5. File records thus start at
    // 86.
    d.files = 20 + 2 * 26 + 7 + 7;
    return d;
}

std::string cut(const std::string& s, size_t at) { return s.substr(0, at); }
// Works on its own copy of the string, so the base stays as it was. The bytes written must lie
// inside the string, as the index is not checked.
std::string poke(std::string s, size_t at, std::initializer_list<int> values) {
    for (int v : values) s[at++] = static_cast<char>(v);
    return s;
}

struct DamageCase {
    const char* what;
    // A function and not a finished string, because the offsets are known only once the base has
    // been built.
    std::function<std::string(const Damaged&)> make;
    LoadStatus status;
    // The three do not count alike. The disk and file numbers include the record on which reading
    // broke, while the subdirectory number is the last one accepted: a cut inside \SUB, entry 1,
    // gives 0. A value of -1 means that the stage was not reached or, for subdirectories, that not
    // even Root was accepted.
    int lastdisk, lastsub, lastfile;
    // The bad file is the one where reading broke and the good one is the record before it. A disk
    // of "?" means that the number was not read yet or names no disk.
    const char* goodbad;  // "good@disk bad@disk", or "" when no record was read whole
};

std::string trimmed(const char* s) {
    std::string t = s;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

TEST_F(Format, DamagedFilesAreRefusedWithWhereTheyBrokeAndLeaveTheEmptyCatalogue) {
    // Pokes at 14, 16 and 18 change the counts of disks, subdirectories and files. Inside a file
    // record, 21 is the disk, 23 the subdirectory or library index and 25 the first marker. The
    // high bit of the disk number marks a member, which is why {1, 0x80} makes a member on disk B.
    // A member must point to an earlier record on its own disk that is not itself a member; record
    // 3 pointing at 3 breaks the first part of that.
    const DamageCase cases[] = {
        {"empty file", [](const Damaged&) { return std::string(); }, LoadStatus::readerror, -1, -1, -1, ""},
        {"cut in magic", [](const Damaged&) { return std::string("DISKO"); }, LoadStatus::readerror, -1, -1, -1, ""},
        {"other magic", [](const Damaged& d) { return poke(d.base, 7, {'X'}); }, LoadStatus::notdb, -1, -1, -1, ""},
        {"no line at all", [](const Damaged&) { return std::string("PK\3\4\24\0\0\0\10\0binary junk", 21); },
         LoadStatus::notdb, -1, -1, -1, ""},
        {"cut in version", [](const Damaged& d) { return cut(d.base, 12); }, LoadStatus::readerror, -1, -1, -1, ""},
        {"version too long", [](const Damaged& d) { return "DISKOMAT\n4.05.01\n" + d.base.substr(14); },
         LoadStatus::readerror, -1, -1, -1, ""},
        {"cut in counts", [](const Damaged& d) { return cut(d.base, 17); }, LoadStatus::readerror, -1, -1, -1, ""},
        {"count 65535", [](const Damaged& d) { return poke(d.base, 18, {0xFF, 0xFF}); }, LoadStatus::readerror, -1,
         -1, -1, ""},
        {"no Root", [](const Damaged& d) { return poke(d.base, 16, {0, 0}); }, LoadStatus::readerror, -1, -1, -1, ""},
        {"too many disks", [](const Damaged& d) { return poke(d.base, 14, {11, 0}); }, LoadStatus::toolarge, -1, -1,
         -1, ""},
        {"cut in second disk", [](const Damaged& d) { return cut(d.base, 20 + 26 + 10); }, LoadStatus::readerror, 1,
         -1, -1, ""},
        {"Root on a disk", [](const Damaged& d) { return poke(d.base, 72, {1}); }, LoadStatus::readerror, 1, -1, -1,
         ""},
        {"cut in a path", [](const Damaged& d) { return cut(d.base, 82); }, LoadStatus::readerror, 1, 0, -1, ""},
        {"subdirectory of no disk", [](const Damaged& d) { return poke(d.base, 79, {2}); }, LoadStatus::readerror, 1,
         0, -1, ""},
        {"cut in first file", [](const Damaged& d) { return cut(d.base, d.rec(0) + 5); }, LoadStatus::readerror, 1, 1,
         0, ""},
        {"cut in fifth file before its disk", [](const Damaged& d) { return cut(d.base, d.rec(4) + 14); },
         LoadStatus::readerror, 1, 1, 4, "MEM.DOC@A LAST.DAT@?"},
        {"cut in fifth file after its disk", [](const Damaged& d) { return cut(d.base, d.rec(4) + 24); },
         LoadStatus::readerror, 1, 1, 4, "MEM.DOC@A LAST.DAT@A"},
        {"file of no disk", [](const Damaged& d) { return poke(d.base, d.rec(4) + 21, {7}); }, LoadStatus::readerror,
         1, 1, 4, "MEM.DOC@A LAST.DAT@?"},
        {"file in no subdirectory", [](const Damaged& d) { return poke(d.base, d.rec(4) + 23, {2}); },
         LoadStatus::readerror, 1, 1, 4, "MEM.DOC@A LAST.DAT@A"},
        {"file in another disk's subdirectory", [](const Damaged& d) { return poke(d.base, d.rec(4) + 23, {1}); },
         LoadStatus::readerror, 1, 1, 4, "MEM.DOC@A LAST.DAT@A"},
        {"files out of disk order", [](const Damaged& d) { return poke(d.base, d.rec(1) + 21, {1}); },
         LoadStatus::readerror, 1, 1, 2, "FILE1.TXT@B PACK.ZIP@A"},
        {"member of another disk's library",
         [](const Damaged& d) { return poke(poke(d.base, d.rec(3) + 21, {1, 0x80}), d.rec(4) + 21, {1}); },
         LoadStatus::readerror, 1, 1, 3, "PACK.ZIP@A MEM.DOC@B"},
        {"member of a member", [](const Damaged& d) { return poke(d.base, d.rec(4) + 21, {0, 0x80, 3}); },
         LoadStatus::readerror, 1, 1, 4, "MEM.DOC@A LAST.DAT@A"},
        {"member before its library", [](const Damaged& d) { return poke(d.base, d.rec(3) + 23, {3}); },
         LoadStatus::readerror, 1, 1, 3, "PACK.ZIP@A MEM.DOC@A"},
        {"marker FFh", [](const Damaged& d) { return poke(d.base, d.rec(1) + 25, {0xFF}); }, LoadStatus::readerror,
         1, 1, 1, ".ID@A FILE1.TXT@A"},
        {"comment line missing", [](const Damaged& d) { return cut(d.base, d.rec(7) + 26); },
         LoadStatus::readerror, 1, 1, 7, ".ID@B F.C@B"},
        {"comment line too long",
         [](const Damaged& d) {
             std::string s = d.base;
             // Offset 26 is just behind the comment marker, so the line grows from 254 to 255
             // characters while its marker stays intact.
             return s.insert(d.rec(7) + 26, "x");
         },
         LoadStatus::readerror, 1, 1, 7, ".ID@B F.C@B"},
        {"category missing", [](const Damaged& d) { return cut(d.base, d.base.size() - 5); }, LoadStatus::readerror,
         1, 1, 7, ".ID@B F.C@B"},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so the catalogue holds eight files again before the load, and
        // finding it empty afterwards is not left over from the case before.
        Damaged d = damaged_base();
        LoadReport report;
        EXPECT_EQ(sample::load(c.make(d), report), c.status);
        EXPECT_EQ(report.lastdisk, c.lastdisk);
        EXPECT_EQ(report.lastsub, c.lastsub);
        EXPECT_EQ(report.lastfile, c.lastfile);
        std::string goodbad;
        // The names are looked at only when the report says they were filled in; otherwise the
        // string stays empty and must match the "" of the table.
        if (report.havegood)
            goodbad = std::string(report.goodname) + "." + report.goodext + "@" + trimmed(report.gooddisk) + " " +
                      report.badname + "." + report.badext + "@" + trimmed(report.baddisk);
        EXPECT_EQ(goodbad, c.goodbad);
        expect_empty_catalogue();
    }
}

// Without this the refusals above would prove little, since a base that is broken by itself would
// be refused in many of them too.
TEST_F(Format, TheUndamagedBaseOfTheDamageCasesLoads) {
    Damaged d = damaged_base();
    LoadReport report;
    EXPECT_EQ(sample::load(d.base, report), LoadStatus::ok);
    EXPECT_EQ(cat.nf, 8);
    EXPECT_STREQ(cat.files[7].category, "cat");
}

// Disk B's subdirectory is entered before disk A's, so the entries belong to disks 0, 1, 0. The
// break is at entry 2, and lastsub names entry 1, the last one accepted; no file record is
// reached.
TEST_F(Format, SubdirectoriesOutOfDiskOrderAreRefused) {
    sample::tables();
    uint16_t a = sample::disk("A", 1, 1, 0, 1, 0, 'N');
    uint16_t b = sample::disk("B", 1, 1, 0, 1, 0, 'N');
    uint16_t onb = sample::subdir(b, "\\X");
    uint16_t ona = sample::subdir(a, "\\Y");
    sample::file("", "ID", a, 0);
    sample::file("", "ID", a, ona);
    sample::file("", "ID", b, 0);
    sample::file("", "ID", b, onb);
    LoadReport report;
    EXPECT_EQ(sample::load(sample::image(), report), LoadStatus::readerror);
    EXPECT_EQ(report.lastsub, 1);
    EXPECT_EQ(report.lastfile, -1);
    expect_empty_catalogue();
}

TEST_F(Format, CountsAboveTheLimitsOrTheTablesAreRefused) {
    struct Case {
        uint16_t maxfiles, maxsubdirs, maxdisks;
        uint16_t capfiles;  // the tables may be smaller than the limits say
    };
    // The base has 8 files, 2 subdirectories with Root, and 2 disks. Each row puts one bound just
    // below that: 7 files, 1 subdirectory, 1 disk, and last a table of 7 files under a limit of
    // 100.
    const Case cases[] = {{7, 20, 10, 100}, {100, 1, 10, 100}, {100, 20, 1, 100}, {100, 20, 10, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxfiles * 1000 + c.maxsubdirs * 10 + c.maxdisks);
        Damaged d = damaged_base();
        // Must come after damaged_base(), which sets up tables of its own.
        sample::tables(c.capfiles, 20, 10);
        cfg.maxfiles = c.maxfiles;
        cfg.maxsubdirs = c.maxsubdirs;
        cfg.maxdisks = c.maxdisks;
        LoadReport report;
        EXPECT_EQ(sample::load(d.base, report), LoadStatus::toolarge);
        // The counts from the header are reported even though the load is refused, so that a
        // message can say how much room the file needs.
        EXPECT_EQ(report.nf, 8);
        EXPECT_EQ(report.ns, 2);
        EXPECT_EQ(report.nv, 2);
        expect_empty_catalogue();
    }
}

TEST_F(Format, RunningOutOfMemoryLeavesNoCountOverEntriesNotRead) {
    struct Case {
        int64_t spare;  // bytes the strings may take
        uint16_t ns;    // Root entry afterwards (0: even Root failed)
    };
    // "Root" and "\GAMES\CHESS" fit in 18 bytes, the first comment does not.
    const Case cases[] = {{18, 1}, {3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spare);
        sample::mixed();
        std::string file = sample::image();
        // The image has to be taken before this. The old texts must be gone before the memory in
        // use is measured, or they would count as part of the tables.
        dbdiscard();
        freeall();
        // With a budget far above what the tables take, the memory query
        // tells how much is in use.
        host::set_memory_budget(int64_t{1} << 30);
        int64_t live = (int64_t{1} << 30) - memleft();
        host::set_memory_budget(live + c.spare);

        auto in = host::memory_file(file);
        uint8_t buffer[dbf::READBUF_BYTES];
        dbf::DbIn reader(*in, buffer, sizeof buffer);
        LoadReport report;
        EXPECT_EQ(dbread(reader, report), LoadStatus::nomemory);
        EXPECT_EQ(cat.nv, 0);
        EXPECT_EQ(cat.nf, 0);
        // In the first row \GAMES\CHESS had been read as well, yet the count goes back to Root
        // alone.
        EXPECT_EQ(cat.ns, c.ns);
        if (c.ns == 1) EXPECT_STREQ(cat.dirpath[0], "Root");
        host::set_memory_budget(-1);
        // Puts Root back for what follows. This has to wait until the budget is lifted, as the
        // same 3 bytes would not hold its text now either.
        if (c.ns == 0) initroot();
    }
}

}  // namespace
