// The large-block allocator: a table comes back zero-filled and whole,
// counted against the memory budget while it lives, whether it is small
// or large enough to be placed on huge pages.
#include <gtest/gtest.h>

#include <cstddef>

#include "host/heap.h"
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

// A 16,379-entry table, one of 32,767, and a block past one huge page.
INSTANTIATE_TEST_SUITE_P(Sizes, LargeBlocks, ::testing::Values(size_t{4096}, size_t{786'192}, size_t{1'572'816},
                                                               size_t{(2 << 20) + 1}));

}  // namespace
