// Sorting: the index quicksort against a stable reference sort, the sort
// keys of the file reports, and the sort options screen's faults.
#include <algorithm>
#include <functional>
#include <numeric>
#include <random>

#include "tests/reports/reportfixture.h"

namespace reporttest {
namespace {

// The records the quicksort's elements stand for.
std::vector<uint32_t> records;
int recordcmp(const uint16_t* a, const uint16_t* b) {
    return records[*a] < records[*b] ? -1 : records[*a] > records[*b] ? 1 : 0;
}
int calls = 0;
int countingcmp(const uint16_t* a, const uint16_t* b) {
    ++calls;
    return recordcmp(a, b);
}

TEST(QuickSort, OrdersAsAStableSortDoesUpToTies) {
    std::mt19937 random(1234);
    struct Shape {
        const char* what;
        std::function<uint32_t(int, int)> key;   // (position, count)
        int largest = 32767;
    } shapes[] = {
        {"random, many ties", [&](int, int) { return random() % 8; }},
        {"random, few ties", [&](int, int) { return static_cast<uint32_t>(random()); }},
        {"ascending", [](int i, int) { return static_cast<uint32_t>(i); }},
        {"descending", [](int i, int n) { return static_cast<uint32_t>(n - i); }},
        {"all equal", [](int, int) { return 7u; }},
        // The middle element is the largest every time: a quadratic case.
        {"organ pipe", [](int i, int n) { return static_cast<uint32_t>(std::min(i, n - i)); }, 1000},
    };
    testcon::start(0);
    for (const Shape& shape : shapes) {
        for (int n : {0, 1, 2, 3, 6, 7, 8, 13, 100, 1000, 32767}) {
            if (n > shape.largest) continue;
            records.resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) records[static_cast<size_t>(i)] = shape.key(i, n);
            std::vector<uint16_t> sorted(static_cast<size_t>(n));
            std::iota(sorted.begin(), sorted.end(), uint16_t{0});
            std::vector<uint16_t> reference = sorted;
            qsortidx(sorted.data(), static_cast<uint16_t>(n), recordcmp);
            std::stable_sort(reference.begin(), reference.end(),
                             [](uint16_t a, uint16_t b) { return records[a] < records[b]; });
            // The same keys in the same order, and every element once.
            std::vector<uint32_t> got, want;
            for (uint16_t i : sorted) got.push_back(records[i]);
            for (uint16_t i : reference) want.push_back(records[i]);
            EXPECT_EQ(got, want) << shape.what << " " << n;
            std::vector<uint16_t> elements = sorted;
            std::sort(elements.begin(), elements.end());
            std::vector<uint16_t> identity(static_cast<size_t>(n));
            std::iota(identity.begin(), identity.end(), uint16_t{0});
            EXPECT_EQ(elements, identity) << shape.what << " " << n;
        }
    }
    // The range stack never ran full.
    EXPECT_EQ(testcon::take_text().find("qsort failure"), std::string::npos);
}

TEST(QuickSort, ShortRangesAreLeftToTheInsertionPass) {
    // Six elements in reverse: no partition, only the insertion pass,
    // which compares each neighbour pair it swaps and one more per element.
    records = {6, 5, 4, 3, 2, 1};
    std::vector<uint16_t> a = {0, 1, 2, 3, 4, 5};
    calls = 0;
    qsortidx(a.data(), 6, countingcmp);
    EXPECT_EQ(a, (std::vector<uint16_t>{5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(calls, 15);
    // One element is left untouched and never compared.
    calls = 0;
    uint16_t one = 0;
    qsortidx(&one, 1, countingcmp);
    EXPECT_EQ(calls, 0);
}

class SortTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        shelf();
    }
    // Sorts the whole file table by the given keys.
    std::vector<int> sortedby(std::initializer_list<int> keys) {
        choices.keys.count = 0;
        for (int k : keys) {
            choices.keys.keys[choices.keys.count] = static_cast<uint16_t>(std::abs(k));
            choices.keys.directions[choices.keys.count++] = static_cast<int16_t>(k < 0 ? -1 : 1);
        }
        choices.selection.nsel = cat.nf;
        for (uint16_t i = 0; i < cat.nf; ++i) cat.sel[i] = i;
        EXPECT_EQ(sortfiles(choices, ListChoice::reuse), 0);
        return selected();
    }
    static std::vector<std::string> names(const std::vector<int>& order) {
        std::vector<std::string> out;
        for (int i : order) {
            const filerec& f = cat.files[i];
            out.push_back(f.name[0] ? std::string(f.name) + "." + f.ext : "<" + std::string(dirpath(f.dir)) + ">");
        }
        return out;
    }
    static const char* dirpath(uint16_t d) { return cat.dirpath[d]; }
};

TEST_F(SortTest, SizesOfTwoGigabytesAndMoreSortAfterSmallOnes) {
    std::vector<int> up = sortedby({5});
    EXPECT_EQ(up.back(), 10);   // CHESS.EXE, 3 GB
    std::vector<int> down = sortedby({-5});
    EXPECT_EQ(down.front(), 10);
    EXPECT_EQ(cat.files[down[1]].size, 25307u);
    // Size, then the newest first among equal sizes.
    std::vector<int> both = sortedby({5, -6});
    for (size_t k = 1; k < both.size(); ++k) {
        const filerec& a = cat.files[both[k - 1]];
        const filerec& b = cat.files[both[k]];
        EXPECT_LE(a.size, b.size) << k;
        if (a.size == b.size) EXPECT_GE(a.date, b.date) << k;
    }
}

TEST_F(SortTest, KeysOrderAsTheirFieldsDo) {
    // Directory markers compare equal among themselves: "<>" stands for
    // any one of them.
    struct Case {
        std::initializer_list<int> keys;
        std::vector<std::string> first;   // the head of the order
    } cases[] = {
        // Directory markers first whatever the direction.
        {{1}, {"<>", "<>", "<>", "<>", "<>", "CARDS.ZOO", "CHESS.EXE"}},
        {{-1}, {"<>", "<>", "<>", "<>", "<>", "TOOLS.ZIP", "SOLITAIR.EXE"}},
        {{2, 1}, {"<>", "<>", "<>", "<>", "<>", "README.", "REPORT.BAK"}},
        // Disk names byte for byte, then the names.
        {{3, 1}, {"<Root>", "README.TXT", "<>", "<>", "CARDS.ZOO"}},
        // A member's directory is its library file's.
        {{-4, 1}, {"<\\GAMES\\CHESS>", "CARDS.ZOO", "CHESS.EXE", "SOLITAIR.EXE", "<\\DOCS>", "NOTES.DOC"}},
        // Without a category first, then the categories without regard to case.
        {{7, 1}, {"<>", "<>", "<>", "<>", "CARDS.ZOO"}},
        {{-7}, {"<Root>", "README.", "CHESS.EXE"}},
        {{-8, 1}, {"README.", "<Root>", "NOTES.DOC", "README.TXT"}},
        // Each library file right before its members, members by name.
        {{9, 10, 1, 2}, {"<>", "<>", "<>", "<>", "<>", "CARDS.ZOO", "SOLITAIR.EXE",
                         "CHESS.EXE", "COMMAND.COM", "README.", "README.TXT", "README.TXT", "REPORT.BAK",
                         "TOOLS.ZIP", "NOTES.DOC"}},
        // A first key of 0: unsorted, whatever follows.
        {{0, 1}, {"<Root>", "README.", "README.TXT", "COMMAND.COM"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got = names(sortedby(c.keys));
        got.resize(c.first.size());
        for (size_t k = 0; k < got.size(); ++k)
            if (c.first[k] == "<>" && got[k][0] == '<') got[k] = "<>";
        EXPECT_EQ(got, c.first) << *c.keys.begin();
    }
    // Key 7 ascending puts the entries without a category first, and
    // descending last.
    std::vector<int> up = sortedby({7});
    std::vector<int> down = sortedby({-7});
    EXPECT_EQ(cat.files[up.back()].category, std::string("WORK"));
    EXPECT_EQ(cat.files[down.back()].category, nullptr);
    EXPECT_EQ(std::string(cat.files[up[up.size() - 3]].category), "BOARD");
}

TEST_F(SortTest, FilesOnTheDiskBeingCheckedComeFirst) {
    choices.selection.checkdisk = 1;   // GAMES
    std::vector<int> order = sortedby({11, 1});
    for (int k = 0; k < 5; ++k) EXPECT_EQ(diskof(cat.files[order[k]]), 1) << k;
    // Two entries on the checked disk are equal at once: no later key.
    uint16_t a = 10, b = 11;
    EXPECT_EQ(filecmp(choices.keys, choices.selection.checkdisk, &a, &b), 0);
}

TEST_F(SortTest, KeyChangeComparesThroughTheKeys) {
    SortKeys keys;
    keys.count = 1;
    keys.keys[0] = KEY_DISK;
    EXPECT_EQ(keychange(keys, 0, -1, 1), 0);
    EXPECT_EQ(keychange(keys, 0, 1, 2), 0);
    EXPECT_EQ(keychange(keys, 0, 7, 8), 1);
    // The page mark of a listing is not part of the index.
    uint16_t marked = 2 | PAGEMARK, plain = 1;
    EXPECT_EQ(filecmp(keys, 0, &marked, &plain), 0);
    keys.keys[0] = KEY_NONE;
    EXPECT_EQ(keychange(keys, 0, 7, 8), 0);
}

TEST_F(SortTest, TheOptionsScreenRefusesFaultyKeyLists) {
    struct Fault {
        const char* line;
        const char* message;
        bool waits;
    } faults[] = {
        {"1,-1", "Duplicate sort option 1", false},
        {"0,0", "Duplicate sort option 0", false},
        {"11", "Illegal sort option 11", false},
        {"-12", "Illegal sort option -12", false},
        {"1,2,3,4,5,6,7,8,9,10,1,2", "Too many sort keys", false},
        {"1,X", "Error, bad sort option X", true},
    };
    for (const Fault& f : faults) {
        testcon::start(0);
        lines({f.line});
        if (f.waits) testcon::keys({' '});
        lines({"-5"});
        choices.selection.nsel = cat.nf;
        for (uint16_t i = 0; i < cat.nf; ++i) cat.sel[i] = i;
        EXPECT_EQ(sortfiles(choices, ListChoice::ask), 0) << f.line;
        std::string out = text();
        size_t message = out.find(f.message);
        ASSERT_NE(message, std::string::npos) << f.line << "\n" << out;
        EXPECT_NE(out.find("Available sorting options", message), std::string::npos) << f.line;
        EXPECT_EQ(choices.keys.count, 1) << f.line;
        EXPECT_EQ(choices.keys.keys[0], KEY_SIZE) << f.line;
        EXPECT_EQ(choices.keys.directions[0], -1) << f.line;
        EXPECT_EQ(selected().front(), 10) << f.line;
        EXPECT_NE(out.find("Sorting...\n"), std::string::npos) << f.line;
    }
}

TEST_F(SortTest, ReturnLeavesTheOrderAndEscEndsTheCommand) {
    select({5, 3, 1});
    lines({""});
    EXPECT_EQ(sortfiles(choices, ListChoice::ask), 0);
    EXPECT_EQ(selected(), (std::vector<int>{5, 3, 1}));
    EXPECT_EQ(choices.keys.keys[0], KEY_NONE);
    EXPECT_EQ(text().find("Sorting..."), std::string::npos);

    testcon::type("5");
    testcon::keys({KEY_ESC});
    EXPECT_EQ(sortfiles(choices, ListChoice::ask), 1);
    EXPECT_EQ(selected(), (std::vector<int>{5, 3, 1}));
    EXPECT_NE(text().find("*** Command aborted ***"), std::string::npos);

    // A line of separators only: "What?", and the command ends.
    lines({", ,"});
    EXPECT_THROW(sortfiles(choices, ListChoice::ask), testcon::OutOfKeys);
    EXPECT_NE(text().find("What? - hit any key"), std::string::npos);
}

}  // namespace
}  // namespace reporttest
