#include "host/heap.h"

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

bool budget_allows(size_t bytes) {
    int64_t budget = host::memory_budget();
    return budget < 0 || static_cast<int64_t>(live_bytes + bytes) <= budget;
}

void* allocate(size_t bytes) {
    if (!budget_allows(bytes)) return nullptr;
    // A block of no bytes still gets one, so that its pointer lies inside
    // the memory it stands for rather than one past it.
    size_t payload = bytes == 0 ? 1 : bytes;
    auto* header = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + payload));
    if (header == nullptr) return nullptr;
    header->bytes = bytes;
    live_bytes += bytes;
    return header + 1;
}

}  // namespace

void* zalloc(size_t bytes) {
    if (bytes > 65535) return nullptr;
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
    auto* copy = static_cast<char*>(zalloc(n));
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
