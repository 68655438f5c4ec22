// The LZH reader over archives from LHarc, LHA and LHA for UNIX (header
// levels 0, 1 and 2) and over headers built byte by byte.
#include "tests/library/libfixture.h"

#include "config/settings.h"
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

TEST_F(LzhTest, ArchivesListAsTheirListingsShow) {
    const uint16_t apr2012 = dosdate(2012, 4, 24);
    const Member gpl{"GPL-2", "", JAN2010, 0, 18092, {}};
    const Member hello{"HELLO", "TXT", JAN2010, 0, 12, {}};
    const Member dirstamp{"", "", apr2012, dostime(20, 31, 18), 0, {}};     // DOS stamp, maker's local time
    const Member dirunix{"", "", apr2012, dostime(19, 31, 19), 0, {}};      // Unix stamp, shown in UTC
    struct Case {
        const char* file;
        std::vector<Member> expected;
    } cases[] = {
        {"lzh/lha213_lh5.lzh", {gpl}},
        {"lzh/lha213_subdir.lzh", {hello}},
        {"lzh/lha_unix114i_h0_lh5.lzh", {gpl}},
        {"lzh/lha_unix114i_h0_subdir.lzh", {dirstamp, dirstamp, hello}},
        {"lzh/lha_unix114i_h1_lh5.lzh", {gpl}},
        {"lzh/lha_unix114i_h1_subdir.lzh", {dirstamp, dirstamp, hello}},
        {"lzh/lha_unix114i_h2_lh5.lzh", {gpl}},
        {"lzh/lha_unix114i_h2_subdir.lzh", {dirunix, dirunix, hello}},
        {"lzh/lharc113_lh0.lzh", {{"GPL-2", "GZ", JAN2010, 0, 6829, {}}}},
        {"lzh/lharc113_lh1.lzh", {gpl}},
        {"lzh/lharc113_subdir.lzh", {hello}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        reset();
        scan(lzhscan, real(c.file));
        EXPECT_EQ(members(lib), c.expected);
        EXPECT_EQ(cat.nf, lib + 1 + c.expected.size());
        EXPECT_EQ(output(), "");
    }
}

TEST_F(LzhTest, TruncatedArchiveKeepsWhatCameBeforeTheCut) {
    scan(lzhscan, real("lzh/regression_truncated.lzh"), "CUT.LZH");
    EXPECT_EQ(members(lib), (std::vector<Member>{{"GPL-2", "", JAN2010, 0, 18092, {}}}));
    EXPECT_EQ(output(), "A:\\ARCS\\CUT.LZH is corrupted or not an LZH archive\r\n");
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
        reset();
        scan(lzhscan, c.bytes, "TEST.LZS");
        EXPECT_EQ(members(lib), c.expected);
        EXPECT_EQ(cat.nf, lib + 1 + c.expected.size());
        EXPECT_EQ(output(), "");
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
        reset();
        scan(lzhscan, c.bytes, "BAD.LZH");
        EXPECT_EQ(members(lib).size(), c.kept);
        EXPECT_EQ(cat.nf, lib + 1 + c.kept);
        EXPECT_EQ(output(), "A:\\ARCS\\BAD.LZH is corrupted or not an LZH archive\r\n");
    }
}

}  // namespace
}  // namespace libtest
