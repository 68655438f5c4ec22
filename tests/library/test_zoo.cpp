// The ZOO reader over Zoo 2.10 archives and over directory lists built
// byte by byte: order, deleted entries, comments, loops and damage.
#include "tests/library/libfixture.h"
#include "tests/library/listings.h"

#include "core/settings.h"
#include "core/catalog.h"
#include "host/memory.h"
#include "library/library.h"
#include "tests/support/testconsole.h"

namespace libtest {
namespace {

const uint32_t TAG = 0xFDC4A7DC;

std::string zooheader(uint32_t first, uint32_t commentpos = 0, int16_t commentlen = 0) {
    std::string text = "ZOO 2.10 Archive.\x1A";
    text.resize(20, '\0');
    return text + le32(TAG) + le32(first) + std::string(7, '\0') + le32(commentpos) +
           le16(static_cast<uint16_t>(commentlen)) + std::string(2, '\0');
}

struct Entry {
    std::string name;
    uint32_t next, data;
    bool deleted = false;
    uint32_t commentpos = 0;
    int16_t commentlen = 0;
};

std::string zooentry(const Entry& e) {
    std::string name = e.name;
    name.resize(13, '\0');
    return le32(TAG) + std::string(2, '\x01') + le32(e.next) + le32(e.data) + le16(dosdate(1991, 7, 9)) +
           le16(dostime(11, 11, 42)) + le16(0) + le32(100) + le32(50) + le16(0) +
           static_cast<char>(e.deleted ? 1 : 0) + '\0' + le32(e.commentpos) +
           le16(static_cast<uint16_t>(e.commentlen)) + name;
}

// Entries laid one after another from position 43 on; `order` gives, for
// each slot, the slot that comes next in the list (-1: the end entry).
std::string zooarchive(std::vector<Entry> entries, const std::vector<int>& order, uint32_t first = 43) {
    std::string bytes = zooheader(first);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].next = order[i] < 0 ? static_cast<uint32_t>(43 + 51 * entries.size())
                                       : static_cast<uint32_t>(43 + 51 * order[i]);
        bytes += zooentry(entries[i]);
    }
    return bytes + zooentry({"", 0, 0});
}

using ZooTest = LibTest;

// The members zoo vc shows, with their comments, as catalogue entries.
std::vector<Member> listed(const listing::Archive& shown) {
    std::vector<Member> out;
    for (const listing::Entry& e : shown.members) {
        auto [name, ext] = catalogued_name(e.name, true);
        const listing::Stamp& t = e.stamp;
        out.push_back({name, ext, dosdate(t.year, t.month, t.day), dostime(*t.hour, *t.minute, *t.second), e.size,
                       catalogued_comment(e.comment)});
    }
    return out;
}

TEST_F(ZooTest, ArchivesListAsTheirListingsShow) {
    for (const char* file : {"comments", "deleted", "zoo210_sample"}) {
        SCOPED_TRACE(file);
        const listing::Archive shown = listing::zoo(real(std::string("zoo/") + file + ".listing.txt"));
        Walked w = walk(zooscan, real(std::string("zoo/") + file + ".zoo"), 1);
        EXPECT_EQ(w.members, listed(shown));
        EXPECT_EQ(w.comment, catalogued_comment(shown.comment));
        EXPECT_EQ(w.output, "");
    }
}

TEST_F(ZooTest, CommentsOffReadsNoComment) {
    Walked w = walk(zooscan, real("zoo/comments.zoo"));
    ASSERT_EQ(w.members.size(), 4u);
    for (const Member& m : w.members) EXPECT_EQ(m.comment, std::nullopt) << m;
    EXPECT_EQ(w.comment, std::nullopt);
}

TEST_F(ZooTest, MembersFollowTheListAndSkipDeletedOnes) {
    std::vector<Entry> entries = {{"first.c", 0, 1}, {"second.c", 0, 1}, {"gone.c", 0, 1, true}, {"third.c", 0, 1}};
    Walked w = walk(zooscan, zooarchive(entries, {3, 2, 0, -1}, 43 + 51));   // second, gone, first, third
    std::vector<std::string> names;
    for (const Member& m : w.members) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"SECOND", "FIRST", "THIRD"}));
    EXPECT_EQ(w.output, "");
}

TEST_F(ZooTest, ArchiveCommentOfBlanksIsEmpty) {
    std::string blanks = "      ";
    std::string bytes = zooheader(43, 43 + 51, static_cast<int16_t>(blanks.size())) +
                        zooentry({"", 0, 0}) + blanks;
    Walked w = walk(zooscan, bytes, 1);
    EXPECT_EQ(w.comment, "");
    EXPECT_TRUE(w.members.empty());
}

TEST_F(ZooTest, CommentWithoutMemoryEndsTheReading) {
    const int64_t probe = int64_t{1} << 30;
    host::set_memory_budget(probe);
    host::set_memory_budget(probe - memleft());   // nothing left to allocate
    testcon::keys({' '});
    Walked w = walk(zooscan, real("zoo/comments.zoo"), 1);
    host::set_memory_budget(-1);
    EXPECT_EQ(w.comment, std::nullopt);
    EXPECT_TRUE(w.members.empty());
    EXPECT_NE(w.output.find("Out of memory in zooadd"), std::string::npos) << w.output;
    EXPECT_EQ(testcon::pending(), 0u);
}

TEST_F(ZooTest, DamageKeepsTheMembersBeforeIt) {
    std::vector<Entry> two = {{"a.c", 0, 1}, {"b.c", 0, 1}};
    std::vector<Entry> deletedloop = {{"a.c", 0, 1}, {"x.c", 0, 1, true}, {"y.c", 0, 1, true}};
    std::string bad_tag = zooarchive(two, {1, -1});
    bad_tag[43 + 51] = 'X';
    std::vector<Entry> far = {{"a.c", 0, 1}, {"b.c", 0, 1, false, 999999, 10}};
    std::vector<Entry> fardata = {{"a.c", 0, 1}, {"b.c", 0, 999999}};
    struct Case {
        const char* what;
        std::string bytes;
        uint16_t comments;
        size_t kept;
    } cases[] = {
        {"empty file", "", 0, 0},
        {"header with a wrong tag", std::string(60, 'Z'), 0, 0},
        {"list that comes back to its start", zooarchive(two, {1, 0}), 0, 2},
        {"entry that names itself", zooarchive(two, {0, -1}), 0, 1},
        {"loop among deleted entries", zooarchive(deletedloop, {1, 2, 1}), 0, 1},
        {"entry with a wrong tag", bad_tag, 0, 1},
        {"next entry past the end", zooarchive(two, {1, -1}).substr(0, 43 + 51 + 20), 0, 1},
        {"first entry past the end", zooheader(5000), 0, 0},
        {"member comment past the end", zooarchive(far, {1, -1}), 1, 1},
        {"member data past the end", zooarchive(fardata, {1, -1}), 0, 1},
        {"archive comment past the end", zooheader(43, 100000, 5) + zooentry({"", 0, 0}), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walked w = walk(zooscan, c.bytes, c.comments, "BAD.ZOO");
        EXPECT_EQ(w.members.size(), c.kept);
        EXPECT_EQ(w.output, "A:\\ARCS\\BAD.ZOO is corrupted or not a ZOO archive\r\n");
    }
}

}  // namespace
}  // namespace libtest
