// The large-block allocator: a table comes back zero-filled and whole,
// counted against the memory budget while it lives, whether it is small
// or large enough to be placed on huge pages, and the texts it points to
// are not taken for leaks.
#include <gtest/gtest.h>

#include <cstddef>

#include "host/heap.h"
#include "host/leakcheck.h"
#include "host/memory.h"

namespace {

class LargeBlocks : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override { host::set_memory_budget(64 << 20); }
    void TearDown() override { host::set_memory_budget(-1); }
};

TEST_P(LargeBlocks, ComeBackZeroedWholeAndCounted) {
    const size_t bytes = GetParam();
    const int32_t before = memleft();
    auto* block = static_cast<unsigned char*>(lalloc(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(memleft(), before - static_cast<int32_t>(bytes));
    size_t nonzero = 0;
    for (size_t i = 0; i < bytes; ++i) nonzero += block[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    block[0] = block[bytes - 1] = 0xFF;   // every byte is the caller's
    dkmfree(block);
    EXPECT_EQ(memleft(), before);
}

#ifdef DKM_LEAK_CHECKED
// A table of `bytes` whose last slot holds a text, made in a frame of its
// own, which is then written over: the checker reads the stack below the
// test too, and a copy of the pointer left there would hold the text.
[[gnu::noinline]] char** table_holding_a_text(size_t bytes) {
    auto** table = static_cast<char**>(lalloc(bytes));
    if (table != nullptr) table[bytes / sizeof(char*) - 1] = strsave("a comment");
    return table;
}
[[gnu::noinline]] void clear_stack_below() {
    volatile char scratch[16384];
    for (char& c : const_cast<char(&)[16384]>(scratch)) c = 0;
}
#endif

// A text whose only pointer lies in a large block is not a leak: the
// table of a large catalogue holds its comments so.
TEST_P(LargeBlocks, HoldTheirTextsForTheLeakChecker) {
#ifdef DKM_LEAK_CHECKED
    const size_t bytes = GetParam();
    char** table = table_holding_a_text(bytes);
    ASSERT_NE(table, nullptr);
    clear_stack_below();
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    freestr(&table[bytes / sizeof(char*) - 1]);
    dkmfree(table);
#else
    GTEST_SKIP() << "built without the leak checker";
#endif
}

// A 16,379-entry table, one of 32,767, and a block past one huge page.
INSTANTIATE_TEST_SUITE_P(Sizes, LargeBlocks, ::testing::Values(size_t{4096}, size_t{786'192}, size_t{1'572'816},
                                                               size_t{(2 << 20) + 1}));

}  // namespace
