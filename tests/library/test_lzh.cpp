// The LZH reader over archives from LHarc, LHA and LHA for UNIX (header
// levels 0, 1 and 2) and over headers built byte by byte.
#include "tests/library/libfixture.h"
#include "tests/library/listings.h"

#include <cstdlib>
#include <ctime>
#include <utility>

#include "core/settings.h"
#include "core/catalog.h"
#include "library/library.h"
#include "tests/support/testconsole.h"

namespace libtest {
namespace {

const uint16_t JAN2010 = dosdate(2010, 1, 1);

// A level-0 header with `packed` data bytes; `extension` goes after the
// name's CRC inside the header, as LHA for UNIX writes it.
std::string level0(const std::string& name, uint32_t packed, uint32_t size, const std::string& extension = "") {
    std::string h = std::string("-lh0-") + le32(packed) + le32(size) + le16(dostime(12, 30, 0)) +
                    le16(dosdate(1994, 6, 1)) + "\x20" + std::string(1, '\0') +
                    static_cast<char>(name.size()) + name + le16(0) + extension;
    return static_cast<char>(h.size()) + std::string("\0", 1) + h + std::string(packed, 'd');
}

// An extended header: type, data, and the size of the one after it.
std::string ext(uint8_t type, const std::string& data, uint16_t nextsize) {
    return static_cast<char>(type) + data + le16(nextsize);
}

// A level-1 header whose extended headers are `exts` (each with its
// next-size already in place) and whose first one has size `first`.
std::string level1(const std::string& name, uint16_t first, const std::string& exts, uint32_t packed) {
    std::string h = std::string("-lh5-") + le32(static_cast<uint32_t>(exts.size()) + packed) + le32(1000) +
                    le16(dostime(8, 0, 0)) + le16(dosdate(1996, 2, 29)) + "\x20\x01" +
                    static_cast<char>(name.size()) + name + le16(0) + "M" + le16(first);
    return static_cast<char>(h.size()) + std::string("\0", 1) + h + exts + std::string(packed, 'd');
}

// A level-2 header stamped with Unix time `when`.
std::string level2(uint32_t when, uint16_t first, const std::string& exts, uint32_t packed, uint32_t size) {
    std::string h = std::string("-lh5-") + le32(packed) + le32(size) + le32(when) + "\x20\x02" + le16(0) + "U" +
                    le16(first) + exts;
    uint16_t total = static_cast<uint16_t>(h.size() + 2);
    return le16(total) + h + std::string(packed, 'd');
}

using LzhTest = LibTest;

// The DOS date and time a header stores, from the time stamp lhasa's dump
// gives for it. Level-2 headers store Unix time, which the reader turns
// into UTC. Level-0 and level-1 headers store a DOS stamp in the maker's
// local time; lhasa shows it as it stands (the listings were made with
// TZ=UTC), except that for LHA for UNIX ('U') it shows the Unix time of
// the extended header beside it. The maker of those archives was in
// London: UTC in winter, an hour ahead in summer.
std::pair<uint16_t, uint16_t> stored_stamp(const listing::Header& h) {
    const bool london = h.os == 'U' && h.level < 2;
    const char* zone = london ? "GMT0BST,M3.5.0/1,M10.5.0" : "UTC0";
    const std::string before = std::getenv("TZ") ? std::getenv("TZ") : "";
    setenv("TZ", zone, 1);
    tzset();
    std::time_t when = static_cast<std::time_t>(h.timestamp);
    std::tm t{};
    localtime_r(&when, &t);
    setenv("TZ", before.c_str(), 1);
    tzset();
    return {dosdate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), dostime(t.tm_hour, t.tm_min, t.tm_sec)};
}

// The members an archive's header dump names, as catalogue entries; lhasa's
// verbose list of the archive must show the same names, sizes and dates.
std::vector<Member> dumped(const std::string& archive, const std::string& dump) {
    const std::vector<listing::Header> headers = listing::lhasa_headers(real("lzh/" + dump + ".headers.txt"));
    const std::vector<listing::Entry> shown = listing::lha_verbose(real("lzh/" + archive + ".lha-v.txt"));
    EXPECT_EQ(headers.size(), shown.size());
    std::vector<Member> out;
    for (size_t i = 0; i < headers.size(); ++i) {
        const listing::Header& h = headers[i];
        auto [name, ext] = catalogued_name(h.filename, true);
        auto [date, time] = stored_stamp(h);
        out.push_back({name, ext, date, time, h.length, {}});
        if (i >= shown.size()) continue;
        const listing::Entry& e = shown[i];
        EXPECT_EQ(catalogued_name(e.name, true), std::make_pair(name, ext)) << e.name;
        EXPECT_EQ(e.size, h.length) << e.name;
        EXPECT_EQ(dosdate(e.stamp.year, e.stamp.month, e.stamp.day), date) << e.name;
    }
    return out;
}

TEST_F(LzhTest, ArchivesListAsTheirListingsShow) {
    struct Case {
        const char* archive;
        const char* dump;   // the header dump that describes it
    } cases[] = {
        {"lha213_lh5", "lha213_lh5"},
        {"lha213_subdir", "lha213_subdir"},
        {"lha_unix114i_h0_lh5", "lha_unix114i_h0_lh5"},
        // No dump of its own: it holds the tree of the level-1 archive made
        // beside it, with the same stamps.
        {"lha_unix114i_h0_subdir", "lha_unix114i_h1_subdir"},
        {"lha_unix114i_h1_lh5", "lha_unix114i_h1_lh5"},
        {"lha_unix114i_h1_subdir", "lha_unix114i_h1_subdir"},
        {"lha_unix114i_h2_lh5", "lha_unix114i_h2_lh5"},
        {"lha_unix114i_h2_subdir", "lha_unix114i_h2_subdir"},
        {"lharc113_lh0", "lharc113_lh0"},
        {"lharc113_lh1", "lharc113_lh1"},
        {"lharc113_subdir", "lharc113_subdir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        std::vector<Member> expected = dumped(c.archive, c.dump);
        Walked w = walk(lzhscan, real(std::string("lzh/") + c.archive + ".lzh"));
        EXPECT_EQ(w.members, expected);
        EXPECT_EQ(w.output, "");
    }
}

TEST_F(LzhTest, TruncatedArchiveKeepsWhatCameBeforeTheCut) {
    std::vector<Member> expected = dumped("regression_truncated", "regression_truncated");
    Walked w = walk(lzhscan, real("lzh/regression_truncated.lzh"), 0, "CUT.LZH");
    EXPECT_EQ(w.members, expected);
    EXPECT_EQ(w.output, "A:\\ARCS\\CUT.LZH is corrupted or not an LZH archive\r\n");
}

TEST_F(LzhTest, HeadersBuiltByHand) {
    const std::string END(1, '\0');
    const Member tool{"TOOL", "EXE", dosdate(1994, 6, 1), dostime(12, 30, 0), 77, {}};
    const Member named{"NAMED", "TXT", dosdate(1996, 2, 29), dostime(8, 0, 0), 1000, {}};
    // Level 1: a directory header and a file-name header that replaces the
    // name in the basic header.
    std::string exts1 = ext(0x02, "BIN\xFF", 12) + ext(0x01, "named.txt", 0);
    // Level 2: the name only in its extended header.
    std::string exts2 = ext(0x02, "a\xFF" "b\xFF", 11) + ext(0x01, "Deep.Dat", 0);
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Member> expected;
    } cases[] = {
        {"the single end byte", END, {}},
        {"a path is dropped, the name upper-cased", level0("bin\\tool.exe", 10, 77) + END, {tool}},
        {"an extension area inside a level-0 header",
         level0("tool.exe", 10, 77, "U" + std::string(9, 'x')) + level0("TOOL.EXE", 3, 77) + END, {tool, tool}},
        {"level 1 with extended headers", level1("base.nam", 7, exts1, 20) + level0("TOOL.EXE", 0, 77) + END,
         {named, tool}},
        {"level 1 without extended headers", level1("NAMED.TXT", 0, "", 5) + END, {named}},
        {"level 2 with a Unix time stamp",
         level2(1262304000 + 3600 * 13 + 61, 7, exts2, 40, 5) + END,
         {{"DEEP", "DAT", JAN2010, dostime(13, 1, 1), 5, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walked w = walk(lzhscan, c.bytes, 0, "TEST.LZS");
        EXPECT_EQ(w.members, c.expected);
        EXPECT_EQ(w.output, "");
    }
}

TEST_F(LzhTest, DamageKeepsTheMembersBeforeIt) {
    const std::string END(1, '\0');
    std::string one = level0("ONE.TXT", 4, 4);
    std::string exts = ext(0x01, "named.txt", 0);
    std::string badext = level1("X", 2, ext(0x01, "", 0), 0);   // an extended header smaller than its own fields
    std::string overlong = level1("X", 40, ext(0x01, "named.txt", 0), 0);
    struct Case {
        const char* what;
        std::string bytes;
        size_t kept;
    } cases[] = {
        {"empty file", "", 0},
        {"no end byte", one, 1},
        {"header cut short", one + one.substr(0, 15), 1},
        {"name cut short", one + one.substr(0, 25), 1},
        {"packed data past the end", one + level0("TWO.TXT", 4000, 4).substr(0, 40), 2},
        {"extended header too small", one + badext + END, 1},
        {"extended header past its header", one + overlong + END, 1},
        {"unknown header level", one + std::string("\x16\0-lh5-", 7) + std::string(13, '\0') + "\x07" + "\0" + END,
         1},
        {"level 2 header smaller than its fields", one + le16(10) + std::string(30, '\x02') + END, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walked w = walk(lzhscan, c.bytes, 0, "BAD.LZH");
        EXPECT_EQ(w.members.size(), c.kept);
        EXPECT_EQ(w.output, "A:\\ARCS\\BAD.LZH is corrupted or not an LZH archive\r\n");
    }
}

}  // namespace
}  // namespace libtest
