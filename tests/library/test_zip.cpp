// The ZIP reader over archives from Info-ZIP and other writers, and over
// archives built byte by byte: comments, ZIP64, data in front, damage.
#include "tests/library/libfixture.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "config/settings.h"
#include "core/catalog.h"
#include "host/memory.h"
#include "library/library.h"
#include "tests/support/testconsole.h"

namespace libtest {
namespace {

// A stored member for an archive built in memory.
struct Part {
    Part(std::string n, std::string c = "") : name(std::move(n)), comment(std::move(c)) {}
    std::string name;
    std::string comment;
    uint32_t size = 5;
    std::string extra;
    uint16_t date = dosdate(1995, 5, 5), time = dostime(10, 20, 30);
};

std::string central(const Part& p, uint32_t offset) {
    return std::string("PK\1\2", 4) + le16(20) + le16(20) + le16(0) + le16(0) + le16(p.time) + le16(p.date) +
           le32(0) + le32(p.size == 0xFFFFFFFF ? 0xFFFFFFFF : 5) + le32(p.size) + le16(p.name.size()) +
           le16(p.extra.size()) + le16(p.comment.size()) + le16(0) + le16(0) + le32(0) + le32(offset) + p.name +
           p.extra + p.comment;
}

std::string local(const Part& p) {
    return std::string("PK\3\4", 4) + le16(20) + le16(0) + le16(0) + le16(p.time) + le16(p.date) + le32(0) +
           le32(5) + le32(5) + le16(p.name.size()) + le16(0) + p.name + "12345";
}

std::string eocd(uint16_t entries, uint32_t cdsize, uint32_t cdoffset, const std::string& comment) {
    return std::string("PK\5\6", 4) + le16(0) + le16(0) + le16(entries) + le16(entries) + le32(cdsize) +
           le32(cdoffset) + le16(comment.size()) + comment;
}

// A whole archive: `front` bytes before it, the members, the end record.
std::string archive(const std::vector<Part>& parts, const std::string& comment = "", const std::string& front = "") {
    std::string data, cd;
    for (const Part& p : parts) {
        cd += central(p, static_cast<uint32_t>(data.size()));
        data += local(p);
    }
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
    uint64_t record = data.size() + cd.size();
    std::string end64 = std::string("PK\6\6", 4) + le64(44) + le16(45) + le16(45) + le32(0) + le32(0) +
                        le64(parts.size()) + le64(parts.size()) + le64(cd.size()) + le64(data.size());
    std::string locator = std::string("PK\6\7", 4) + le32(0) + le64(record) + le32(1);
    return data + cd + end64 + locator + eocd(0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, "");
}

using ZipTest = LibTest;

// The dates and times the central headers of a real archive store, in
// member order, from the listing list-dos-times.sh made with zipinfo -v
// ("name<tab>YYYY Mon D HH:MM:SS" a line).
std::vector<std::pair<uint16_t, uint16_t>> storedtimes(const std::string& archive) {
    static const std::string months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<std::pair<uint16_t, uint16_t>> times;
    std::istringstream lines(ours(archive + ".dostimes.txt"));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line.substr(line.rfind('\t') + 1));
        int year = 0, day = 0, hour = 0, minute = 0, second = 0;
        char colon1 = 0, colon2 = 0;
        std::string month;
        fields >> year >> month >> day >> hour >> colon1 >> minute >> colon2 >> second;
        const std::string* m = std::find(std::begin(months), std::end(months), month);
        EXPECT_TRUE(fields && colon1 == ':' && colon2 == ':' && m != std::end(months)) << archive << ": " << line;
        times.emplace_back(dosdate(year, static_cast<int>(m - months) + 1, day), dostime(hour, minute, second));
    }
    return times;
}

TEST_F(ZipTest, ArchivesListAsTheirListingsShow) {
    // Names, sizes and comments as the real listings show them; the dates
    // and times are the stored DOS fields, which those listings give in
    // another form (converted from a time stamp in the extra field).
    struct Expect {
        const char* name;
        const char* ext;
        uint32_t size;
        std::optional<std::string> comment;
    };
    struct Case {
        const char* file;
        std::vector<Expect> expected;
        std::optional<std::string> comment;
    } cases[] = {
        {"comment_stored_1", {{"FILE0", "", 0, {}}, {"BUILD", "SH", 23, {}}}, "This is a sample file for issue 271."},
        {"comment_stored_2",
         {{"FILE0", "", 81514, {}}, {"BUILD", "SH", 23, {}}},
         "This is a sample file to test reading zip archives which have a"},
        {"infozip_comments",
         {{"README", "TXT", 12, "readme comment"},
          {"NUMBERS", "DAT", 8893, "numbers comment  with  gaps"},
          {"MAIN", "C", 22, "source file"}},
         "Archive comment line 1"},
        {"infozip_empty", {}, std::nullopt},
        {"infozip_streamed", {{"-", "", 8905, {}}}, std::nullopt},
        {"length_at_end", {{"HELLO", "TXT", 6, {}}}, std::nullopt},
        {"msdos",
         {{"ABC", "", 0, {}}, {"DEF", "", 0, {}}, {"FOO", "", 0, {}}, {"", "", 0, {}}, {"JKL", "", 0, {}}, {"", "", 0, {}}},
         std::nullopt},
        {"nested", {{"SMALL", "ZIP", 211, {}}, {"FILE", "TXT", 53, {}}}, std::nullopt},
        {"padded1", {{"FILE0", "", 6, {}}, {"FILE1", "", 6, {}}}, std::nullopt},
        {"ux", {{"FILE1", "", 18, {}}}, std::nullopt},
        {"zip", {{"", "", 0, {}}, {"FILE1", "", 18, {}}, {"FILE2", "", 18, {}}}, std::nullopt},
        {"zip64a", {{"-", "", 6, {}}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::pair<uint16_t, uint16_t>> times = storedtimes(c.file);
        ASSERT_EQ(times.size(), c.expected.size());
        std::vector<Member> expected;
        for (size_t i = 0; i < times.size(); ++i) {
            const Expect& e = c.expected[i];
            expected.push_back({e.name, e.ext, times[i].first, times[i].second, e.size, e.comment});
        }
        reset();
        cfg.libcomments = 1;
        scan(zipscan, real(std::string("zip/") + c.file + ".zip"));
        EXPECT_EQ(members(lib), expected);
        EXPECT_EQ(cat.nf, lib + 1 + expected.size());
        EXPECT_EQ(comment(lib), c.comment);
        EXPECT_EQ(output(), "");
    }
}

// A time stamp in the extra field, in whatever zone this runs, leaves the
// stored DOS date and time as they are.
TEST_F(ZipTest, DatesAndTimesAreTheStoredDosFields) {
    auto stamp = [](uint8_t flags, uint32_t when) {
        return le16(0x5455) + le16(5) + std::string(1, static_cast<char>(flags)) + le32(when);
    };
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
        reset();
        Part p{"A.TXT"};
        p.date = dosdate(2001, 2, 3);
        p.time = dostime(4, 5, 6);
        p.extra = c.extra;
        scan(zipscan, archive({p}));
        std::vector<Member> got = members(lib);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].date, dosdate(2001, 2, 3));
        EXPECT_EQ(got[0].time, dostime(4, 5, 6));
        EXPECT_EQ(output(), "");
    }
}

TEST_F(ZipTest, OurOwnZipArchives) {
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
        reset();
        cfg.libcomments = 1;
        scan(zipscan, ours(c.file));
        EXPECT_EQ(members(lib), c.expected);
        EXPECT_EQ(cat.nf, lib + 1 + c.expected.size());
        EXPECT_EQ(comment(lib), c.comment);
        EXPECT_EQ(output(), "");
    }
}

TEST_F(ZipTest, NamesLoseTheirPathsAndAreUpperCased) {
    scan(zipscan, archive({{"SRC/MAIN.C"}, {"lower.txt"}, {"a/b/c/LongFileName.text"}, {"win\\path\\TOOL.EXE"}, {"empty/"}}));
    std::vector<Member> got = members(lib);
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
    std::string bytes = archive(parts, "  The\r\narchive   ");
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
        reset();
        cfg.libcomments = c.comments;
        scan(zipscan, bytes);
        std::vector<Member> got = members(lib);
        ASSERT_EQ(got.size(), parts.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, parts[i].name.substr(0, 1));
            EXPECT_EQ(got[i].comment, c.expected[i]) << i;
        }
        EXPECT_EQ(comment(lib), c.library);
        EXPECT_EQ(output(), "");
    }
}

TEST_F(ZipTest, FindsTheDirectoryWhateverComesBeforeOrAfter) {
    std::vector<Part> parts = {{"ONE.TXT"}, {"TWO.TXT"}};
    std::string stub = "MZ" + std::string(998, '\x90');
    // A self-extractor whose offsets were adjusted to count from the file's start.
    std::string adjusted;
    {
        std::string data, cd;
        for (const Part& p : parts) {
            cd += central(p, static_cast<uint32_t>(stub.size() + data.size()));
            data += local(p);
        }
        adjusted = stub + data + cd + eocd(2, cd.size(), stub.size() + data.size(), "");
    }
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
        reset();
        scan(zipscan, c.bytes);
        EXPECT_EQ(members(lib).size(), c.members);
        EXPECT_EQ(cat.nf, lib + 1 + c.members);
        EXPECT_EQ(output(), "");
    }
}

TEST_F(ZipTest, Zip64SizesComeFromTheExtraField) {
    auto extra = [](uint64_t size) { return le16(1) + le16(16) + le64(size) + le64(5); };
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
        reset();
        Part p{"BIG.DAT"};
        p.size = 0xFFFFFFFF;
        p.extra = extra(c.size);
        scan(zipscan, archive({p, {"NEXT.TXT"}}));
        std::vector<Member> got = members(lib);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].size, c.catalogued);
        EXPECT_EQ(got[1].name, "NEXT");
    }
}

TEST_F(ZipTest, DamageKeepsTheMembersBeforeIt) {
    std::string good = archive({{"ONE.TXT"}, {"TWO.TXT"}}, "comment");
    size_t cd = good.find(std::string("PK\1\2", 4));
    size_t second = good.find(std::string("PK\1\2", 4), cd + 1);
    size_t end = good.find(std::string("PK\5\6", 4));
    auto patched = [&](size_t at, const std::string& with) {
        std::string b = good;
        b.replace(at, with.size(), with);
        return b;
    };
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
        reset();
        cfg.libcomments = c.comments;
        scan(zipscan, c.bytes, "BAD.ZIP");
        EXPECT_EQ(members(lib).size(), c.kept);
        EXPECT_EQ(cat.nf, lib + 1 + c.kept);
        EXPECT_EQ(output(), "A:\\ARCS\\BAD.ZIP is corrupted or not a ZIP archive\r\n");
    }
}

// A file cut short loses its end record, so the directory is reached by
// skipping the local headers; the whole central entries are entered.
TEST_F(ZipTest, CutShortArchivesKeepTheirWholeEntries) {
    auto cut = [](const std::string& bytes, size_t entries, size_t into) {
        size_t at = bytes.find(std::string("PK\1\2", 4));
        for (size_t i = 0; i < entries; ++i) at = bytes.find(std::string("PK\1\2", 4), at + 1);
        return bytes.substr(0, at + into);
    };
    std::string comments = real("zip/infozip_comments.zip");
    std::string plain = real("zip/msdos.zip");
    std::string streamed = real("zip/length_at_end.zip");
    std::string end = std::string("PK\5\6", 4);
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> kept;
        std::vector<std::optional<std::string>> comments;
    } cases[] = {
        {"cut inside the end record", comments.substr(0, comments.find(end) + 10),
         {"README", "NUMBERS", "MAIN"}, {"readme comment", "numbers comment  with  gaps", "source file"}},
        {"cut inside the third central entry", cut(comments, 2, 30), {"README", "NUMBERS"},
         {"readme comment", "numbers comment  with  gaps"}},
        {"cut inside the second entry's comment", cut(comments, 1, 52), {"README"}, {"readme comment"}},
        {"cut right after the second central entry", cut(plain, 2, 0), {"ABC", "DEF"}, {std::nullopt, std::nullopt}},
        {"cut in the first local header", comments.substr(0, 29), {}, {}},
        {"sizes after the data", streamed.substr(0, streamed.size() - 5), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        cfg.libcomments = 1;
        scan(zipscan, c.bytes, "CUT.ZIP");
        std::vector<Member> got = members(lib);
        ASSERT_EQ(got.size(), c.kept.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, c.kept[i]) << i;
            EXPECT_EQ(got[i].comment, c.comments[i]) << i;
        }
        EXPECT_EQ(comment(lib), std::nullopt);
        EXPECT_EQ(output(), "A:\\ARCS\\CUT.ZIP is corrupted or not a ZIP archive\r\n");
    }
}

TEST_F(ZipTest, FileLimitDropsTheMemberThatReachesIt) {
    cfg.maxfiles = static_cast<uint16_t>(lib + 3);   // room for two members, the second reaches the limit
    cfg.libcomments = 1;
    testcon::keys({' '});
    scan(zipscan, archive({{"ONE.TXT", "kept"}, {"TWO.TXT", "dropped"}, {"THREE.TXT"}}));
    std::vector<Member> got = members(lib);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].comment, "kept");
    EXPECT_EQ(cat.nf, lib + 2);
    EXPECT_EQ(cat.files[cat.nf].comment, nullptr);
    EXPECT_NE(output().find("Reached limit of " + std::to_string(cfg.maxfiles) + " files"), std::string::npos);
    EXPECT_EQ(testcon::pending(), 0u);
}

TEST_F(ZipTest, LowMemoryStopsAfterTheMember) {
    cfg.libcomments = 1;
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
        reset();
        // Under a budget the allocators have `spare` bytes left.
        const int64_t probe = int64_t{1} << 30;
        host::set_memory_budget(probe);
        int64_t live = probe - memleft();
        host::set_memory_budget(live + c.spare);
        testcon::keys({' '});
        scan(zipscan, bytes);
        host::set_memory_budget(-1);
        EXPECT_EQ(members(lib).size(), c.kept);
        EXPECT_NE(output().find(c.message), std::string::npos) << output();
        EXPECT_EQ(testcon::pending(), 0u);
    }
}

}  // namespace
}  // namespace libtest
