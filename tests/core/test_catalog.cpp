// The catalogue's allocators: blocks of no bytes (the table of a limit of
// 0) are blocks all the same.
#include <gtest/gtest.h>

#include "core/catalog.h"
#include "host/memory.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DKM_LEAK_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DKM_LEAK_CHECKER 1
#endif
#ifdef DKM_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// A pointer one past its block does not hold the block: the leak checker
// takes a table of no entries for lost memory.
TEST(Allocation, TablesOfNoEntriesStayTheirOwners) {
#ifndef DKM_LEAK_CHECKER
    GTEST_SKIP() << "needs the leak checker";
#else
    host::set_memory_budget(-1);
    ASSERT_TRUE(alloctabs(10, 10, 0));
    void* empty = zalloc(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    dkmfree(empty);
    freetabs();
#endif
}

}  // namespace
