// The ARC reader over SEA ARC archives and over archives built byte by
// byte: type-1 headers, the comment records after the end mark, and damage.
#include "tests/library/libfixture.h"
#include "tests/library/listings.h"

#include <map>
#include <tuple>

#include "core/settings.h"
#include "core/catalog.h"
#include "library/library.h"
#include "tests/support/testconsole.h"

namespace libtest {
namespace {

// One header and its packed data (all zero bytes).
std::string arcmember(int type, const std::string& name, uint32_t packed, uint16_t date, uint16_t time,
                      uint32_t size) {
    // Fields go in header order: mark, type, 13-byte name, packed size, date, time, a fixed CRC
    // value and, except for type 1, the original size. That makes 29 bytes in front of the data,
    // or 25 for type 1; the offset that DamageKeepsTheMembersBeforeIt patches depends on the 29.
    std::string h = "\x1A";
    h += static_cast<char>(type);
    std::string field = name;
    // A shorter name is filled up with NULs, so the fields after it stay at fixed offsets; 13
    // bytes hold an 8.3 name of 12 characters and its NUL.
    field.resize(13, '\0');
    h += field + le32(packed) + le16(date) + le16(time) + le16(0x1234);
    if (type != 1) h += le32(size);
    return h + std::string(packed, '\0');
}
// The length is given because the second byte is a NUL, at which the constructor without a length
// would stop.
const std::string END("\x1A\0", 2);

// The records after the end mark are 32 bytes each. Text is padded with NULs to that size, and
// anything longer would be cut.
std::string block(const std::string& text) {
    std::string b = text;
    b.resize(32, '\0');
    return b;
}
// Four signature bytes, a 32-bit value and 24 NULs of padding.
std::string signature(uint32_t v) { return block(std::string("PK\xAA\x55", 4) + le32(v)); }

using ArcTest = LibTest;

TEST_F(ArcTest, RealArchivesListAsTheirListingsShow) {
    // arc v shows times to the minute. The files in these archives are the
    // ones zoo vc lists for zoo/comments.zoo, seconds included.
    std::map<std::string, listing::Stamp> zoo;
    // The range expression names a member of a temporary; binding to it keeps the whole Archive
    // alive until the loop ends.
    for (const listing::Entry& e : listing::zoo(real("zoo/comments.listing.txt")).members) zoo[e.name] = e.stamp;
    for (const char* file : {"sea521", "sea_arc5", "sea521st"}) {
        SCOPED_TRACE(file);
        std::vector<Member> expected;
        for (const listing::Entry& e : listing::arc(real(std::string("arc/") + file + ".listing.txt"))) {
            SCOPED_TRACE(e.name);
            auto [name, ext] = catalogued_name(e.name, false);
            const listing::Stamp& t = e.stamp;
            // This has to stop the test, since at() below would throw for a name the ZOO listing
            // lacks.
            ASSERT_TRUE(zoo.count(e.name));
            const listing::Stamp& z = zoo.at(e.name);
            // The seconds are borrowed from the ZOO stamp, which is justified only when both
            // stamps agree down to the minute.
            EXPECT_EQ(std::tie(z.year, z.month, z.day, z.hour, z.minute),
                      std::tie(t.year, t.month, t.day, t.hour, t.minute));
            expected.push_back(
                {name, ext, dosdate(t.year, t.month, t.day), dostime(*t.hour, *t.minute, *z.second), e.size, {}});
        }
        // The last argument turns comment reading on, so the missing comment checked below is a
        // finding and not just a result of the setting.
        Walked w = walk(arcscan, real(std::string("arc/") + file + ".arc"), 1);
        EXPECT_EQ(w.members, expected);
        EXPECT_EQ(w.comment, std::nullopt);
        EXPECT_EQ(w.output, "");
    }
}

TEST_F(ArcTest, OurOwnArcArchive) {
    // make-archives.sh stored both files with this time stamp.
    const uint16_t date = dosdate(1999, 12, 31), time = dostime(23, 59, 58);
    Walked w = walk(arcscan, ours("arc521.arc"), 1);
    EXPECT_EQ(w.members, (std::vector<Member>{{"A", "TXT", date, time, 6, {}}, {"BIG", "DAT", date, time, 3000, {}}}));
    EXPECT_EQ(w.comment, std::nullopt);
    EXPECT_EQ(w.output, "");
}

// For type 1 arcmember writes no size field, so the 0 passed here never reaches the bytes and 300
// must come from the packed size. The second member also proves the shorter header: it starts at
// 25 + 300 = 325, and a reader that took 29 header bytes would miss its mark.
TEST_F(ArcTest, TypeOneHeadersGiveThePackedSizeAsSize) {
    std::string bytes = arcmember(1, "OLD.COM", 300, dosdate(1985, 2, 3), dostime(4, 5, 6), 0) +
                        arcmember(8, "NEW.DOC", 10, dosdate(1990, 1, 1), 0, 999) + END;
    Walked w = walk(arcscan, bytes);
    EXPECT_EQ(w.members, (std::vector<Member>{
                             {"OLD", "COM", dosdate(1985, 2, 3), dostime(4, 5, 6), 300, {}},
                             {"NEW", "DOC", dosdate(1990, 1, 1), 0, 999, {}},
                         }));
    EXPECT_EQ(w.output, "");
}

TEST_F(ArcTest, CommentRecordsGoToTheLibraryAndToMembersByPosition) {
    std::string body = arcmember(2, "A.TXT", 5, 0, 0, 5) + arcmember(2, "B.TXT", 5, 0, 0, 5) +
                       arcmember(2, "C.TXT", 5, 0, 0, 5) + END;
    // The body is 3 * (29 + 5) + 2 = 104 bytes. An archive comment therefore fills bytes 104 to
    // 135 and the signature block behind it starts at 136, which is the p + 32 stored in the first
    // case.
    uint32_t p = static_cast<uint32_t>(body.size());
    struct Case {
        const char* what;
        std::string tail;
        std::optional<std::string> library;
        // One slot for each member in archive order. A block that cleans up to nothing gives
        // nullopt but still uses its place, so "third" goes to C.TXT and not to B.TXT.
        std::vector<std::optional<std::string>> members;
    } cases[] = {
        {"archive comment, then one block per member",
         block("  Our\t\tarchive ") + signature(p + 32) + block("first") + block("\r\n\x01\x02 ") + block("third"),
         "Our  archive", {"first", std::nullopt, "third"}},
        {"no archive comment: the signature block comes first",
         signature(0) + block("first") + block("second"), std::nullopt, {"first", "second", std::nullopt}},
        {"a second signature ends the member comments",
         signature(0) + block("first") + signature(0) + block("lost"), std::nullopt,
         {"first", std::nullopt, std::nullopt}},
        {"a short signature block at the end", std::string("PK\xAA\x55\x00", 5), std::nullopt,
         {std::nullopt, std::nullopt, std::nullopt}},
        {"no signature at all", block("stray") + block("bytes"), std::nullopt,
         {std::nullopt, std::nullopt, std::nullopt}},
        {"a comment of 32 characters fills its block", signature(0) + std::string(32, 'x'), std::nullopt,
         {std::string(32, 'x'), std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walked w = walk(arcscan, body + c.tail, 1);
        EXPECT_EQ(w.comment, c.library);
        // The loop below indexes three members, so another count has to end the test here.
        ASSERT_EQ(w.members.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(w.members[i].comment, c.members[i]) << i;
    }
}

// The same kind of tail gives its member the comment "first" when comments are on, as the cases
// above show; here only the setting differs.
TEST_F(ArcTest, CommentsOffLeavesTheTailUnread) {
    std::string bytes = arcmember(2, "A.TXT", 5, 0, 0, 5) + END + signature(0) + block("first");
    Walked w = walk(arcscan, bytes, 0);
    ASSERT_EQ(w.members.size(), 1u);
    EXPECT_EQ(w.members[0].comment, std::nullopt);
}

TEST_F(ArcTest, DamageKeepsTheMembersBeforeIt) {
    std::string two = arcmember(2, "A.TXT", 5, 0, 0, 5) + arcmember(2, "B.TXT", 5, 0, 0, 5);
    std::string big = arcmember(2, "A.TXT", 5, 0, 0, 5) + arcmember(2, "B.TXT", 5, 0, 0, 5);
    // A takes 29 + 5 = 34 bytes, and the packed size follows B's 2 + 13 bytes of mark, type and
    // name. Its low byte goes from 5 to 127, while only 7 bytes follow B's header once END is
    // added.
    big[29 + 5 + 15] = '\x7F';   // B's packed size now points far past the end
    struct Case {
        const char* what;
        std::string bytes;
        // A member counts as soon as its header has been read whole, so B is kept even when its
        // data would run past the end.
        size_t kept;
    } cases[] = {
        {"no end mark", two, 2},
        {"not an archive", "MZ\x90\x00", 0},
        {"empty file", "", 0},
        {"header type of 128 or more", two + std::string("\x1A\x80", 2), 2},
        {"file ends inside a header", two + std::string("\x1A\x02NAME", 6), 2},
        {"file ends after the mark", two + "\x1A", 2},
        {"packed size past the end", big + END, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walked w = walk(arcscan, c.bytes, 0, "BAD.ARC");
        EXPECT_EQ(w.members.size(), c.kept);
        // The whole output is compared, so the message must appear exactly once and nothing may
        // come with it.
        EXPECT_EQ(w.output, "A:\\ARCS\\BAD.ARC is corrupted or not an ARC archive\r\n");
    }
}

}  // namespace
}  // namespace libtest
