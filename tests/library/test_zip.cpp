// The ZIP reader over archives from Info-ZIP and other writers, and over
// archives built byte by byte: comments, ZIP64, data in front, damage.
#include "tests/library/libfixture.h"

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

TEST_F(ZipTest, ArchivesListAsTheirListingsShow) {
    struct Case {
        const char* file;
        std::vector<Member> expected;
        std::optional<std::string> comment;
    } cases[] = {
        {"zip/comment_stored_1.zip",
         {{"FILE0", "", dosdate(2012, 11, 6), dostime(7, 7, 2), 0, {}},
          {"BUILD", "SH", dosdate(2012, 11, 6), dostime(6, 29, 55), 23, {}}},
         "This is a sample file for issue 271."},
        {"zip/comment_stored_2.zip",
         {{"FILE0", "", dosdate(2012, 11, 7), dostime(10, 32, 36), 81514, {}},
          {"BUILD", "SH", dosdate(2012, 11, 6), dostime(6, 29, 55), 23, {}}},
         "This is a sample file to test reading zip archives which have a"},
        {"zip/infozip_comments.zip",
         {{"README", "TXT", dosdate(1991, 7, 9), dostime(11, 11, 42), 12, "readme comment"},
          {"NUMBERS", "DAT", dosdate(1989, 12, 31), dostime(23, 59, 58), 8893, "numbers comment  with  gaps"},
          {"MAIN", "C", dosdate(2003, 3, 3), dostime(3, 3, 3), 22, "source file"}},
         "Archive comment line 1"},
        {"zip/infozip_empty.zip", {}, std::nullopt},
        {"zip/infozip_streamed.zip", {{"-", "", dosdate(2026, 12, 23), dostime(9, 34, 58), 8905, {}}}, std::nullopt},
        {"zip/length_at_end.zip", {{"HELLO", "TXT", dosdate(2011, 9, 19), dostime(4, 22, 22), 6, {}}}, std::nullopt},
        {"zip/msdos.zip",
         {{"ABC", "", dosdate(2016, 4, 3), dostime(1, 16, 32), 0, {}},
          {"DEF", "", dosdate(2016, 4, 3), dostime(1, 39, 31), 0, {}},
          {"FOO", "", dosdate(2016, 4, 3), dostime(1, 39, 30), 0, {}},
          {"", "", dosdate(2016, 4, 3), dostime(1, 16, 44), 0, {}},
          {"JKL", "", dosdate(2016, 4, 3), dostime(1, 40, 41), 0, {}},
          {"", "", dosdate(2016, 4, 3), dostime(1, 16, 44), 0, {}}},
         std::nullopt},
        {"zip/nested.zip",
         {{"SMALL", "ZIP", dosdate(2014, 9, 25), dostime(23, 4, 25), 211, {}},
          {"FILE", "TXT", dosdate(2014, 9, 25), dostime(23, 4, 50), 53, {}}},
         std::nullopt},
        {"zip/padded1.zip",
         {{"FILE0", "", dosdate(2013, 11, 23), dostime(23, 15, 45), 6, {}},
          {"FILE1", "", dosdate(2013, 11, 23), dostime(23, 15, 48), 6, {}}},
         std::nullopt},
        {"zip/ux.zip", {{"FILE1", "", dosdate(2011, 3, 21), dostime(0, 51, 20), 18, {}}}, std::nullopt},
        {"zip/zip.zip",
         {{"", "", dosdate(2007, 5, 19), dostime(19, 50, 49), 0, {}},
          {"FILE1", "", dosdate(2007, 5, 19), dostime(19, 51, 29), 18, {}},
          {"FILE2", "", dosdate(2007, 5, 19), dostime(20, 18, 52), 18, {}}},
         std::nullopt},
        {"zip/zip64a.zip", {{"-", "", dosdate(2013, 11, 24), dostime(15, 10, 30), 6, {}}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        reset();
        cfg.libcomments = 1;
        scan(zipscan, shared(c.file));
        EXPECT_EQ(members(lib), c.expected);
        EXPECT_EQ(cat.nf, lib + 1 + c.expected.size());
        EXPECT_EQ(comment(lib), c.comment);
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
    std::string comments = shared("zip/infozip_comments.zip");
    std::string plain = shared("zip/msdos.zip");
    std::string streamed = shared("zip/length_at_end.zip");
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
