#include "host/heap.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "host/memory.h"

namespace {

// Every block carries its size in front, so the live total that the budget
// and the memory query need is exact.
struct BlockHeader {
    size_t bytes;
    size_t pad;   // keeps the payload 16-byte aligned
};
size_t live_bytes = 0;
// The most the small allocator gives in one block.
constexpr size_t SMALL_MOST = 65535;

// The entry table of a large catalogue is hundreds of kilobytes to
// megabytes, and a load writes all of it at once. Asked for as huge pages,
// it is mapped in one fault rather than one for each 4 KB page; at 32,767
// entries that was a millisecond of every load. Such a block is taken in
// whole huge pages, aligned to one, so the kernel can use them (where it
// does not, the rounding costs only addresses never touched).
constexpr size_t HUGE_PAGE = size_t{2} << 20;
constexpr size_t HUGE_FROM = size_t{256} << 10;

void* obtain(size_t whole, bool zeroed) {
    if (whole < HUGE_FROM) return zeroed ? std::calloc(1, whole) : std::malloc(whole);
    const size_t span = (whole + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* block = nullptr;
    if (posix_memalign(&block, HUGE_PAGE, span) != 0) return nullptr;
    madvise(block, span, MADV_HUGEPAGE);
    if (zeroed) std::memset(block, 0, whole);
    return block;
}

bool budget_allows(size_t bytes) {
    int64_t budget = host::memory_budget();
    return budget < 0 || static_cast<int64_t>(live_bytes + bytes) <= budget;
}

// A block of `bytes`, zero-filled unless the caller fills it whole.
void* allocate(size_t bytes, bool zeroed = true) {
    if (!budget_allows(bytes)) return nullptr;
    // A block of no bytes still gets one, so that its pointer lies inside
    // the memory it stands for rather than one past it.
    size_t payload = bytes == 0 ? 1 : bytes;
    const size_t whole = sizeof(BlockHeader) + payload;
    auto* header = static_cast<BlockHeader*>(obtain(whole, zeroed));
    if (header == nullptr) return nullptr;
    header->bytes = bytes;
    live_bytes += bytes;
    return header + 1;
}

}  // namespace

void* zalloc(size_t bytes) {
    if (bytes > SMALL_MOST) return nullptr;
    return allocate(bytes);
}

void* lalloc(size_t bytes) { return allocate(bytes); }

void dkmfree(void* block) {
    if (block == nullptr) return;
    auto* header = static_cast<BlockHeader*>(block) - 1;
    live_bytes -= header->bytes;
    std::free(header);
}

char* strsave(const char* text) {
    size_t n = std::strlen(text) + 1;
    // From the small allocator, as zalloc, but not zero-filled: the copy
    // fills it.
    auto* copy = static_cast<char*>(n > SMALL_MOST ? nullptr : allocate(n, false));
    if (copy != nullptr) std::memcpy(copy, text, n);
    return copy;
}

void freestr(char** p) {
    dkmfree(*p);
    *p = nullptr;
}

int32_t memleft() {
    int64_t left = host::available_memory();
    int64_t budget = host::memory_budget();
    if (budget >= 0 && budget - static_cast<int64_t>(live_bytes) < left)
        left = budget - static_cast<int64_t>(live_bytes);
    if (left < 0) left = 0;
    if (left > 2147483647) left = 2147483647;
    return static_cast<int32_t>(left);
}
