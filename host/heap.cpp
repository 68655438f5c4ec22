#include "host/heap.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/leakcheck.h"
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

// A block from HUGE_FROM bytes up (the entry table of a large catalogue:
// hundreds of kilobytes to megabytes) is mapped from the kernel on its own,
// its bytes starting on a huge page and its header on the small page
// before, so that writing the header settles nothing of the rest. Its pages
// come zero-filled when first touched, and those never touched cost
// nothing. When a caller is about to fill such a block (lwillfill), its
// pages are asked for as huge pages, each mapped in one fault rather than
// one for every small page: at 32,767 entries that was a millisecond of
// every load.
constexpr size_t HUGE_PAGE = size_t{2} << 20;
constexpr size_t HUGE_FROM = size_t{256} << 10;

bool mapped_alone(size_t bytes) { return bytes >= HUGE_FROM; }

size_t huge_pages_for(size_t bytes) { return (bytes + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE; }
size_t small_page() {
    static const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

// The leak checker looks for pointers in the globals, the stacks and the
// blocks of malloc, not in memory mapped from the kernel, yet the entry
// table of a large catalogue, mapped alone, holds the only pointers to its
// entries' comments and categories: its bytes are shown to the checker.
void leak_roots(void* payload, size_t span, bool shown) {
#ifdef DKM_LEAK_CHECKED
    if (shown)
        __lsan_register_root_region(payload, span);
    else
        __lsan_unregister_root_region(payload, span);
#else
    (void)payload, (void)span, (void)shown;
#endif
}

BlockHeader* map_alone(size_t bytes) {
    const size_t span = huge_pages_for(bytes), page = small_page();
    // Mapped a huge page too long, then cut to the aligned part.
    const size_t length = page + span + HUGE_PAGE;
    void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* const first = static_cast<char*>(mapped);
    const auto base = reinterpret_cast<uintptr_t>(mapped);
    auto* const payload = first + (((base + page + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1)) - base);
    if (payload - page != first) munmap(first, static_cast<size_t>(payload - page - first));
    munmap(payload + span, static_cast<size_t>(first + length - (payload + span)));
    // What lies past the block is not the caller's: an overrun into it is
    // reported as one into any other block would be.
    ASAN_POISON_MEMORY_REGION(payload + bytes, span - bytes);
    leak_roots(payload, bytes, true);
    return reinterpret_cast<BlockHeader*>(payload) - 1;
}

void unmap_alone(BlockHeader* header) {
    auto* const payload = reinterpret_cast<char*>(header + 1);
    const size_t span = huge_pages_for(header->bytes);
    leak_roots(payload, header->bytes, false);
    ASAN_UNPOISON_MEMORY_REGION(payload, span);
    munmap(payload - small_page(), small_page() + span);
}

bool budget_allows(size_t bytes) {
    int64_t budget = host::memory_budget();
    return budget < 0 || static_cast<int64_t>(live_bytes + bytes) <= budget;
}

// A block of `bytes`, zero-filled unless the caller fills it whole.
void* allocate(size_t bytes, bool zeroed = true) {
    if (!budget_allows(bytes)) return nullptr;
    BlockHeader* header = nullptr;
    if (mapped_alone(bytes)) {
        header = map_alone(bytes);
    } else {
        // A block of no bytes still gets one, so that its pointer lies
        // inside the memory it stands for rather than one past it.
        const size_t whole = sizeof(BlockHeader) + (bytes == 0 ? 1 : bytes);
        header = static_cast<BlockHeader*>(zeroed ? std::calloc(1, whole) : std::malloc(whole));
    }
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
    if (mapped_alone(header->bytes))
        unmap_alone(header);
    else
        std::free(header);
}

void lwillfill(void* block, size_t bytes) {
    if (block == nullptr) return;
    const auto* header = static_cast<BlockHeader*>(block) - 1;
    if (mapped_alone(header->bytes)) madvise(block, huge_pages_for(std::min(bytes, header->bytes)), MADV_HUGEPAGE);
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
