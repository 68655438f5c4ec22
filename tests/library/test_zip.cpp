// The ZIP reader over archives from Info-ZIP and other writers, and over
// archives built byte by byte: comments, ZIP64, data in front, damage.
#include "tests/library/libfixture.h"
#include "tests/library/listings.h"

#include "core/settings.h"
#include "core/catalog.h"
#include "host/memory.h"
#include "library/library.h"
#include "tests/support/testconsole.h"

namespace libtest {
namespace {

// A stored member for an archive built in memory.
struct Part {
    // The default for the comment lets a bare name stand as a member, so a list such as
    // {{"ONE.TXT"}, {"TWO.TXT"}} builds two parts without comments.
    Part(std::string n, std::string c = "") : name(std::move(n)), comment(std::move(c)) {}
    std::string name;
    std::string comment;
    // Goes only into the uncompressed size of the central entry. The local header and the data
    // stay at the five bytes "12345" whatever is set here.
    uint32_t size = 5;
    // Raw extra field records, each an id, a length and that many bytes. They are written to the
    // central entry only; local() gives an extra length of 0.
    std::string extra;
    uint16_t date = dosdate(1995, 5, 5), time = dostime(10, 20, 30);
};

// The fixed part is 46 bytes, and DamageKeepsTheMembersBeforeIt patches it by position: compressed
// size at 20, name length at 28, comment length at 32, local header offset at 42. A size of
// 0xFFFFFFFF fills the compressed size too, which sends the reader to the ZIP64 record in the
// extra field. The CRC is 0 and does not match the data, so these tests hold only while the reader
// does not check it.
std::string central(const Part& p, uint32_t offset) {
    return std::string("PK\1\2", 4) + le16(20) + le16(20) + le16(0) + le16(0) + le16(p.time) + le16(p.date) +
           le32(0) + le32(p.size == 0xFFFFFFFF ? 0xFFFFFFFF : 5) + le32(p.size) + le16(p.name.size()) +
           le16(p.extra.size()) + le16(p.comment.size()) + le16(0) + le16(0) + le32(0) + le32(offset) + p.name +
           p.extra + p.comment;
}

// A 30-byte fixed part, then the name and five bytes of data, so "A.TXT" takes 30 + 5 + 5 = 40
// bytes. The compressed size sits at 18, where a damage case overwrites it.
std::string local(const Part& p) {
    return std::string("PK\3\4", 4) + le16(20) + le16(0) + le16(0) + le16(p.time) + le16(p.date) + le32(0) +
           le32(5) + le32(5) + le16(p.name.size()) + le16(0) + p.name + "12345";
}

// The fixed part is 22 bytes, with the directory size at 12 and its offset at 16. The entry count
// is written twice, for this disk and for the whole archive, as there is only one disk.
std::string eocd(uint16_t entries, uint32_t cdsize, uint32_t cdoffset, const std::string& comment) {
    return std::string("PK\5\6", 4) + le16(0) + le16(0) + le16(entries) + le16(entries) + le32(cdsize) +
           le32(cdoffset) + le16(comment.size()) + comment;
}

// A whole archive: `front` bytes before it, the members, the end record.
std::string archive(const std::vector<Part>& parts, const std::string& comment = "", const std::string& front = "") {
    std::string data, cd;
    for (const Part& p : parts) {
        // The offset must be taken before the local header is appended, as it is where that header
        // will start: 0 for the first member, 40 for one that follows "A.TXT".
        cd += central(p, static_cast<uint32_t>(data.size()));
        data += local(p);
    }
    // The offsets count from the start of `data`, not of the file. With a `front` of 1000 bytes
    // they are all 1000 too low, which is the unadjusted self-extractor case.
    return front + data + cd +
           eocd(static_cast<uint16_t>(parts.size()), static_cast<uint32_t>(cd.size()),
                static_cast<uint32_t>(data.size()), comment);
}

// A ZIP64 archive: the 32-bit fields of the end record are full.
std::string zip64archive(const std::vector<Part>& parts) {
    std::string data, cd;
    for (const Part& p : parts) {
        cd += central(p, static_cast<uint32_t>(data.size()));
        data += local(p);
    }
    // The ZIP64 end record follows the directory directly, so its position is the sum of the two
    // sizes. The locator needs it to lead the reader there.
    uint64_t record = data.size() + cd.size();
    // The length field leaves out the signature and itself: the record is 56 bytes, and 56 - 12 =
    // 44.
    std::string end64 = std::string("PK\6\6", 4) + le64(44) + le16(45) + le16(45) + le32(0) + le32(0) +
                        le64(parts.size()) + le64(parts.size()) + le64(cd.size()) + le64(data.size());
    std::string locator = std::string("PK\6\7", 4) + le32(0) + le64(record) + le32(1);
    // The ordinary end record comes last, with its count, size and offset all full, so the real
    // values can only come from the ZIP64 record. The locator must stand directly in front of it.
    return data + cd + end64 + locator + eocd(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, "");
}

using ZipTest = LibTest;

TEST_F(ZipTest, ArchivesListAsTheirListingsShow) {
    // Names, sizes and comments as zipinfo shows them. The dates and times
    // are the stored DOS fields, which zipinfo gives in another form
    // (converted from a time stamp in the extra field); list-dos-times.sh
    // listed those fields from the same archives.
    for (const char* file : {"comment_stored_1", "comment_stored_2", "infozip_comments", "infozip_empty",
                             "infozip_streamed", "length_at_end", "msdos", "nested", "padded1", "ux", "zip",
                             "zip64a"}) {
        SCOPED_TRACE(file);
        const listing::Archive shown = listing::zipinfo(real(std::string("zip/") + file + ".zipinfo.txt"));
        const std::vector<listing::Entry> stored = listing::dostimes(ours(std::string(file) + ".dostimes.txt"));
        // Both listings are read by the same index below, so a difference in length has to stop
        // the test before shown.members[i] runs past its end.
        ASSERT_EQ(stored.size(), shown.members.size());
        std::vector<Member> expected;
        for (size_t i = 0; i < stored.size(); ++i) {
            const listing::Entry& e = shown.members[i];
            // Ties the two listings together: a member out of order in one of them would otherwise
            // lend its date and time to another member.
            EXPECT_EQ(stored[i].name, e.name);
            auto [name, ext] = catalogued_name(e.name, true);
            const listing::Stamp& t = stored[i].stamp;
            // The time parts are optional values and are dereferenced unchecked, so each line of
            // the .dostimes.txt listings must carry hour, minute and second.
            expected.push_back({name, ext, dosdate(t.year, t.month, t.day), dostime(*t.hour, *t.minute, *t.second),
                                e.size, catalogued_comment(e.comment)});
        }
        // The 1 turns the reading of comments on; the calls that leave it out run with comments
        // off.
        Walked w = walk(zipscan, real(std::string("zip/") + file + ".zip"), 1);
        EXPECT_EQ(w.members, expected);
        EXPECT_EQ(w.comment, catalogued_comment(shown.comment));
        EXPECT_EQ(w.output, "");
    }
}

// A time stamp in the extra field, in whatever zone this runs, leaves the
// stored DOS date and time as they are.
TEST_F(ZipTest, DatesAndTimesAreTheStoredDosFields) {
    // Builds an extended time stamp record: id 0x5455, length 5, then one byte of flags and four
    // of Unix time, 1 + 4 = 5.
    auto stamp = [](uint8_t flags, uint32_t when) {
        return le16(0x5455) + le16(5) + std::string(1, static_cast<char>(flags)) + le32(when);
    };
    // The stamps lie far from the stored date of 3 February 2001: 1'000'000'000 is in September
    // 2001, and 0 is in 1970, before the first year a DOS date can hold. A reader that took the
    // stamp would therefore fail in any time zone. The last case puts another record first, so the
    // stamp is not at the start of the extra field.
    struct Case {
        const char* what;
        std::string extra;
    } cases[] = {
        {"no extra field", ""},
        {"modification time stamp", stamp(1, 1'000'000'000)},
        {"time stamp of the epoch", stamp(1, 0)},
        {"time stamp beside a ZIP64 record", le16(1) + le16(8) + le64(5) + stamp(7, 1'700'000'000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Part p{"A.TXT"};
        p.date = dosdate(2001, 2, 3);
        p.time = dostime(4, 5, 6);
        p.extra = c.extra;
        Walked w = walk(zipscan, archive({p}));
        ASSERT_EQ(w.members.size(), 1u);
        EXPECT_EQ(w.members[0].date, dosdate(2001, 2, 3));
        EXPECT_EQ(w.members[0].time, dostime(4, 5, 6));
        EXPECT_EQ(w.output, "");
    }
}

TEST_F(ZipTest, OurOwnZipArchives) {
    // DOS times count in steps of two seconds, so the seconds have to be even for the value to
    // survive; 23:59:58 is the last time of day that fits.
    const uint16_t date = dosdate(1999, 12, 31), time = dostime(23, 59, 58);
    const Member a{"A", "TXT", date, time, 6, {}};
    const Member big{"BIG", "DAT", date, time, 3000, {}};
    struct Case {
        const char* file;
        std::vector<Member> expected;
        std::optional<std::string> comment;
    } cases[] = {
        {"zip64.zip", {a, big}, std::nullopt},
        {"sfx-unadjusted.zip", {a, big}, std::nullopt},
        {"sfx-adjusted.zip", {a, big}, std::nullopt},
        {"comments.zip",
         {{"A", "TXT", date, time, 6, "short one"}, {"MAIN", "C", date, time, 29, std::string(64, 'c')}},
         "The  archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Walked w = walk(zipscan, ours(c.file), 1);
        EXPECT_EQ(w.members, c.expected);
        EXPECT_EQ(w.comment, c.comment);
        EXPECT_EQ(w.output, "");
    }
}

TEST_F(ZipTest, NamesLoseTheirPathsAndAreUpperCased) {
    // Both kinds of slash end a path, and the rest is cut to eight and three characters:
    // LongFileName.text becomes LONGFILE.TEX. A name that ends in a slash leaves nothing, yet
    // still counts as a member with an empty name.
    std::vector<Member> got =
        walk(zipscan, archive({{"SRC/MAIN.C"}, {"lower.txt"}, {"a/b/c/LongFileName.text"}, {"win\\path\\TOOL.EXE"},
                               {"empty/"}}))
            .members;
    ASSERT_EQ(got.size(), 5u);
    std::vector<std::pair<std::string, std::string>> names;
    for (const Member& m : got) names.emplace_back(m.name, m.ext);
    EXPECT_EQ(names, (std::vector<std::pair<std::string, std::string>>{
                         {"MAIN", "C"}, {"LOWER", "TXT"}, {"LONGFILE", "TEX"}, {"TOOL", "EXE"}, {"", ""}}));
    EXPECT_EQ(got[0].date, dosdate(1995, 5, 5));
    EXPECT_EQ(got[0].time, dostime(10, 20, 30));
}

TEST_F(ZipTest, CommentsAreCleanedCutAndSkipped) {
    std::string longtext = std::string(70, 'x');
    std::string huge = std::string(600, 'y');
    std::vector<Part> parts = {
        {"A.TXT", "  a\t\tb  c"},
        {"B.TXT", longtext},
        {"C.TXT", huge},
        {"D.TXT", " \r\n\x01 "},
        {"E.TXT", "\r\nx"},
        {"F.TXT", ""},
    };
    // Carriage return and line feed each turn into one blank, and the blanks at both ends go, so
    // this becomes "The  archive" with two blanks inside.
    std::string bytes = archive(parts, "  The\r\narchive   ");
    // A comment that is only blanks and control characters gives an empty string, while a stored
    // length of 0 gives no comment at all. Long ones are cut to 64 characters, and the rest of the
    // 600 must still be skipped or D.TXT would not be found. With comments off, the same bytes
    // must be stepped over without being kept.
    struct Case {
        uint16_t comments;
        std::vector<std::optional<std::string>> expected;
        std::optional<std::string> library;
    } cases[] = {
        {1, {"a  b  c", std::string(64, 'x'), std::string(64, 'y'), "", "x", std::nullopt}, "The  archive"},
        {0, {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comments);
        Walked w = walk(zipscan, bytes, c.comments);
        ASSERT_EQ(w.members.size(), parts.size());
        for (size_t i = 0; i < w.members.size(); ++i) {
            // The part names start with different letters, so comparing one letter shows that the
            // reader landed on the right entry after each comment.
            EXPECT_EQ(w.members[i].name, parts[i].name.substr(0, 1));
            EXPECT_EQ(w.members[i].comment, c.expected[i]) << i;
        }
        EXPECT_EQ(w.comment, c.library);
        EXPECT_EQ(w.output, "");
    }
}

TEST_F(ZipTest, FindsTheDirectoryWhateverComesBeforeOrAfter) {
    std::vector<Part> parts = {{"ONE.TXT"}, {"TWO.TXT"}};
    // 2 + 998 = 1000 bytes in front of the archive.
    std::string stub = "MZ" + std::string(998, '\x90');
    // A self-extractor whose offsets were adjusted to count from the file's start.
    std::string adjusted;
    {
        std::string data, cd;
        for (const Part& p : parts) {
            // Unlike archive(), this adds the stub to each offset: the members are at 1000 and
            // 1042, not 0 and 42. The end record needs the same shift.
            cd += central(p, static_cast<uint32_t>(stub.size() + data.size()));
            data += local(p);
        }
        adjusted = stub + data + cd + eocd(2, cd.size(), stub.size() + data.size(), "");
    }
    // The false signature in the comment is closer to the end of the file than the real one, so a
    // backward search meets it first. Only 9 bytes are left from there, too few for a 22-byte end
    // record, and the search has to go on. An archive without members is valid and must give no
    // message.
    struct Case {
        const char* what;
        std::string bytes;
        size_t members;
    } cases[] = {
        {"plain", archive(parts), 2},
        {"self-extracting, offsets from the archive's start", archive(parts, "", stub), 2},
        {"self-extracting, offsets adjusted", adjusted, 2},
        {"an archive comment holding an end signature",
         archive(parts, std::string("look: PK\5\6 here", 15)), 2},
        {"no members at all", eocd(0, 0, 0, ""), 0},
        {"ZIP64 end records", zip64archive(parts), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walked w = walk(zipscan, c.bytes);
        EXPECT_EQ(w.members.size(), c.members);
        EXPECT_EQ(w.output, "");
    }
}

TEST_F(ZipTest, Zip64SizesComeFromTheExtraField) {
    // A ZIP64 record of 16 bytes: the real size, then the compressed size of 5, in the order the
    // format sets.
    auto extra = [](uint64_t size) { return le16(1) + le16(16) + le64(size) + le64(5); };
    // The catalogue holds 32 bits, so 5'000'000'000 is held at 0xFFFFFFFF and does not wrap round
    // to 705'032'704.
    struct Case {
        uint64_t size;
        uint32_t catalogued;
    } cases[] = {
        {123, 123},
        {0xFFFFFFFFull, 0xFFFFFFFF},
        {5'000'000'000ull, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Part p{"BIG.DAT"};
        p.size = 0xFFFFFFFF;
        p.extra = extra(c.size);
        // The second member shows that the reader steps over the extra field and goes on at the
        // right place.
        std::vector<Member> got = walk(zipscan, archive({p, {"NEXT.TXT"}})).members;
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].size, c.catalogued);
        EXPECT_EQ(got[1].name, "NEXT");
    }
}

TEST_F(ZipTest, DamageKeepsTheMembersBeforeIt) {
    std::string good = archive({{"ONE.TXT"}, {"TWO.TXT"}}, "comment");
    // Positions for the patches: the first and second central entries and the end record. The
    // search for the second starts one byte on, or it would find the first again.
    size_t cd = good.find(std::string("PK\1\2", 4));
    size_t second = good.find(std::string("PK\1\2", 4), cd + 1);
    size_t end = good.find(std::string("PK\5\6", 4));
    // Works on a fresh copy each time and replaces as many bytes as it writes, so the length and
    // all other positions stay as they were.
    auto patched = [&](size_t at, const std::string& with) {
        std::string b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    // `kept` counts the members entered before the damage is met. Where the end record is missing
    // or unusable, the whole directory can still be reached through the local headers, so both
    // members stay; if a local header is damaged as well, none do. An entry with a bad field is
    // itself left out, along with those after it. The damaged comments need comments turned on.
    struct Case {
        const char* what;
        std::string bytes;
        uint16_t comments;
        size_t kept;
    } cases[] = {
        {"no end record", good.substr(0, end), 0, 2},
        {"not a zip file at all", "just some text that is long enough to search", 0, 0},
        {"empty file", "", 0, 0},
        {"directory size past the end record", patched(end + 12, le32(0x7FFFFFFF)), 0, 2},
        {"no end record, local header cut", good.substr(0, 20), 0, 0},
        {"no end record, local header names data past the end", patched(18, le32(0x100000)).substr(0, end), 0, 0},
        {"second central header broken", patched(second, "PX"), 0, 1},
        {"name length past the end", patched(second + 28, le16(500)), 0, 1},
        {"member comment length past the end", patched(second + 32, le16(4000)), 1, 1},
        {"member data past the central directory", patched(second + 20, le32(0x100000)), 0, 1},
        {"local header past the central directory", patched(second + 42, le32(0x100000)), 0, 1},
        {"archive comment cut short", good.substr(0, good.size() - 3), 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walked w = walk(zipscan, c.bytes, c.comments, "BAD.ZIP");
        EXPECT_EQ(w.members.size(), c.kept);
        EXPECT_EQ(w.output, "A:\\ARCS\\BAD.ZIP is corrupted or not a ZIP archive\r\n");
    }
}

// A file cut short loses its end record, so the directory is reached by
// skipping the local headers; the whole central entries are entered.
TEST_F(ZipTest, CutShortArchivesKeepTheirWholeEntries) {
    // Cuts `into` bytes after the start of the central entry numbered `entries`, counted from 0.
    // The archive must hold that entry: a failed search gives npos, and the cut would land in the
    // wrong place.
    auto cut = [](const std::string& bytes, size_t entries, size_t into) {
        size_t at = bytes.find(std::string("PK\1\2", 4));
        for (size_t i = 0; i < entries; ++i) at = bytes.find(std::string("PK\1\2", 4), at + 1);
        return bytes.substr(0, at + into);
    };
    std::string comments = real("zip/infozip_comments.zip");
    std::string plain = real("zip/msdos.zip");
    std::string streamed = real("zip/length_at_end.zip");
    const listing::Archive commented = listing::zipinfo(real("zip/infozip_comments.zipinfo.txt"));
    const listing::Archive uncommented = listing::zipinfo(real("zip/msdos.zipinfo.txt"));
    std::string end = std::string("PK\5\6", 4);
    // The cuts are placed by the fixed sizes: 10 of the 22 bytes of the end record, 30 of the 46
    // of a central entry, 29 of the 30 of a local header. In the streamed archive the sizes come
    // after the data, so the local headers cannot be skipped and nothing is kept. Its `shown` is
    // never read, as the loop below runs zero times.
    struct Case {
        const char* what;
        std::string bytes;
        const listing::Archive* shown;   // its first `kept` members stay
        size_t kept;
    } cases[] = {
        {"cut inside the end record", comments.substr(0, comments.find(end) + 10), &commented, 3},
        {"cut inside the third central entry", cut(comments, 2, 30), &commented, 2},
        {"cut inside the second entry's comment", cut(comments, 1, 52), &commented, 1},
        {"cut right after the second central entry", cut(plain, 2, 0), &uncommented, 2},
        {"cut in the first local header", comments.substr(0, 29), &commented, 0},
        {"sizes after the data", streamed.substr(0, streamed.size() - 5), &uncommented, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walked w = walk(zipscan, c.bytes, 1, "CUT.ZIP");
        ASSERT_EQ(w.members.size(), c.kept);
        for (size_t i = 0; i < w.members.size(); ++i) {
            const listing::Entry& e = c.shown->members[i];
            EXPECT_EQ(w.members[i].name, catalogued_name(e.name, true).first) << i;
            EXPECT_EQ(w.members[i].comment, catalogued_comment(e.comment)) << i;
        }
        // Comments are on, but the archive comment belongs to the end record, which each of these
        // files has lost.
        EXPECT_EQ(w.comment, std::nullopt);
        EXPECT_EQ(w.output, "A:\\ARCS\\CUT.ZIP is corrupted or not a ZIP archive\r\n");
    }
}

TEST_F(ZipTest, FileLimitDropsTheMemberThatReachesIt) {
    cfg.maxfiles = static_cast<uint16_t>(lib + 3);   // room for two members, the second reaches the limit
    // The message waits for a key; the check on pending() at the end shows that it was taken.
    testcon::keys({' '});
    Walked w = walk(zipscan, archive({{"ONE.TXT", "kept"}, {"TWO.TXT", "dropped"}, {"THREE.TXT"}}), 1);
    ASSERT_EQ(w.members.size(), 1u);
    EXPECT_EQ(w.members[0].comment, "kept");
    EXPECT_EQ(cat.nf, lib + 2);
    // The slot of the dropped member must not hold on to its comment "dropped".
    EXPECT_EQ(cat.files[cat.nf].comment, nullptr);
    EXPECT_NE(w.output.find("Reached limit of " + std::to_string(cfg.maxfiles) + " files"), std::string::npos);
    EXPECT_EQ(testcon::pending(), 0u);
}

TEST_F(ZipTest, LowMemoryStopsAfterTheMember) {
    std::string bytes = archive({{"ONE.TXT", "first"}, {"TWO.TXT"}});
    struct Case {
        int64_t spare;
        const char* message;
        size_t kept;
    } cases[] = {
        {1000, "Almost out of memory, directory partially processed", 1},
        {0, "Out of memory in zipadd", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        reset();   // before the budget: the last case's comments go first
        // Under a budget the allocators have `spare` bytes left.
        const int64_t probe = int64_t{1} << 30;
        host::set_memory_budget(probe);
        int64_t live = probe - memleft();
        host::set_memory_budget(live + c.spare);
        testcon::keys({' '});
        Walked w = walk(zipscan, bytes, 1);
        host::set_memory_budget(-1);
        EXPECT_EQ(w.members.size(), c.kept);
        EXPECT_NE(w.output.find(c.message), std::string::npos) << w.output;
        EXPECT_EQ(testcon::pending(), 0u);
    }
}

}  // namespace
}  // namespace libtest
