// The LZH reader over archives from LHarc, LHA and LHA for UNIX (header
// levels 0, 1 and 2), over our own archives with the headers other LHA
// programs write (level 3, OS-9/68k, symbolic links, members above 4 GiB)
// checked against lhasa's listings of them, and over headers built byte by
// byte.
#include "tests/library/libfixture.h"
#include "tests/library/listings.h"

#include <cstdlib>
#include <regex>
#include <sstream>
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

// A level-2 header stamped with Unix time `when`, written on system `os`,
// whose length field is `shortby` bytes short of its real length.
std::string level2(uint32_t when, uint16_t first, const std::string& exts, uint32_t packed, uint32_t size,
                   char os = 'U', uint16_t shortby = 0) {
    std::string h = std::string("-lh5-") + le32(packed) + le32(size) + le32(when) + "\x20\x02" + le16(0) + os +
                    le16(first) + exts;
    uint16_t total = static_cast<uint16_t>(h.size() + 2);
    return le16(total - shortby) + h + std::string(packed, 'd');
}

// The same member as LHA for UNIX stores a symbolic link: no data, method
// -lhd- (for a level-2 header).
std::string aslink(std::string member) { return member.replace(2, 5, "-lhd-"); }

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

// Our archives of the headers that LHarc never wrote (made by
// make-lzh-headers.py beside them).
struct OwnArchive {
    const char* file;
    std::vector<Member> expected;
};

std::vector<OwnArchive> ownarchives() {
    const uint16_t apr2003 = dosdate(2003, 4, 5), six = dostime(6, 7, 8);
    return {
        {"lzh_level3.lzh",
         {{"README", "TXT", dosdate(2001, 2, 3), dostime(4, 5, 6), 12, {}}, {"NOTES", "DOC", JAN2010, 0, 30, {}}}},
        // The member after the two OS-9 headers is found where it lies.
        {"lzh_os9.lzh",
         {{"STARTUP", "", dosdate(1993, 5, 6), dostime(7, 8, 10), 20, {}},
          {"DIR", "LST", dosdate(1994, 8, 9), dostime(10, 11, 12), 7, {}},
          {"AFTER", "TXT", JAN2010, 0, 6, {}}}},
        // Links at levels 0, 1 and 2 are catalogued under their own names.
        {"lzh_symlink.lzh",
         {{"LINK", "TXT", apr2003, six, 0, {}}, {"LATEST", "", apr2003, six, 0, {}},
          {"RUN", "", apr2003, six, 0, {}}, {"PLAIN", "TXT", apr2003, six, 6, {}}}},
        // 5 GiB and exactly 4 GiB (whose low 32 bits are 0) both get the
        // largest size the catalogue holds.
        {"lzh_big.lzh",
         {{"HUGE", "IMG", JAN2010, 0, 4294967295u, {}}, {"FOUR", "GIB", JAN2010, 0, 4294967295u, {}},
          {"SMALL", "TXT", JAN2010, 0, 6, {}}}},
    };
}

TEST_F(LzhTest, HeadersOfOtherLhaProgramsListAsWritten) {
    for (const OwnArchive& a : ownarchives()) {
        SCOPED_TRACE(a.file);
        Walked w = walk(lzhscan, ours(a.file));
        EXPECT_EQ(w.members, a.expected);
        EXPECT_EQ(w.output, "");
    }
}

// The members of lhasa's listing: the name (as the catalogue keeps it:
// the link's own name, no path, upper case) and the size.
std::vector<std::pair<std::string, uint64_t>> lhasalisting(const std::string& text) {
    const std::regex row(R"((\d+) +\S+ +[A-Z][a-z]{2} +\d+ +[\d:]+ (.*)$)");
    std::vector<std::pair<std::string, uint64_t>> out;
    std::istringstream lines(text);
    std::string line;
    int rules = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("----------", 0) == 0) {
            ++rules;
            continue;
        }
        std::smatch m;
        if (rules != 1 || !std::regex_search(line, m, row)) continue;
        std::string name = m[2];
        name = name.substr(0, name.find(" -> "));
        name = name.substr(name.find_last_of('/') + 1);
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out.emplace_back(name, std::stoull(m[1]));
    }
    return out;
}

TEST_F(LzhTest, OwnArchivesAgreeWithLhasaListings) {
    for (const OwnArchive& a : ownarchives()) {
        SCOPED_TRACE(a.file);
        std::string listingname = std::string(a.file).replace(std::string(a.file).size() - 4, 4, ".lhasa.txt");
        auto listed = lhasalisting(ours(listingname));
        std::vector<Member> got = walk(lzhscan, ours(a.file)).members;
        ASSERT_EQ(got.size(), listed.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].ext.empty() ? got[i].name : got[i].name + "." + got[i].ext, listed[i].first);
            // lhasa does not read the 64-bit sizes: it lists their low 32
            // bits where the catalogue holds the clamped size.
            if (got[i].size != 4294967295u) EXPECT_EQ(got[i].size, listed[i].second) << listed[i].first;
        }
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
        // OS-9 headers that do give their right length are read by it.
        {"an OS-9 header whose length is right", level2(1262304000, 7, exts2, 4, 5, 'K') + level0("TOOL.EXE", 0, 77) + END,
         {{"DEEP", "DAT", JAN2010, 0, 5, {}}, tool}},
        // A '|' is part of the name of anything but a link.
        {"a file with a bar in its name", level0("a|b", 0, 77) + END, {{"A|B", "", tool.date, tool.time, 77, {}}}},
        // A link whose target holds slashes: "symlink|path/to/" in the
        // directory header, "target" in the name; the member is the link.
        {"a link with a path in its target",
         aslink(level2(1262304000, 19, ext(0x02, "symlink|path\xFFto\xFF", 9) + ext(0x01, "target", 0), 0, 0)) + END,
         {{"SYMLINK", "", JAN2010, 0, 0, {}}}},
        {"a link in a directory",
         aslink(level2(1262304000, 7, ext(0x02, "bin\xFF", 11) + ext(0x01, "run|x.sh", 0), 0, 0)) + END,
         {{"RUN", "", JAN2010, 0, 0, {}}}},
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
    std::string wide = ours("lzh_level3.lzh");
    wide[0] = 2;   // a level-3 header whose size fields are not four bytes wide
    // The two missing bytes are allowed for OS-9 headers only.
    std::string unixshort = level2(0, 12, ext(0x01, "named.txt", 0), 0, 5, 'U', 2);
    std::string sizes64 = level2(0, 11, ext(0x42, std::string(8, '\x01'), 0), 0, 5);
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
        {"level 3 with other size fields", one + wide, 1},
        {"level 2 two bytes short, not from OS-9", one + unixshort + END, 1},
        {"64-bit sizes cut short", one + sizes64 + END, 1},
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
