// The program's heap: every catalogue string, table and line-input answer is
// allocated here, so that one count of live bytes drives the memory query
// and the low-memory paths (and a test budget can bring them about).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// zalloc is the small zero-filling allocator (null above 65,535 bytes);
// lalloc the large-block one. Both count against the memory budget that
// memleft reports. Free either with dkmfree (null is fine).
void* zalloc(size_t bytes);
void* lalloc(size_t bytes);
void dkmfree(void* block);
// Says that the first `bytes` of a block from lalloc are about to be
// written, as a catalogue load writes its entry table whole: a large
// block then gets its memory in huge pages, at a fault each.
void lwillfill(void* block, size_t bytes);
// Heap copy of a string: exactly its length plus the terminator; null when
// memory is exhausted.
char* strsave(const char* text);
// Frees *p when set and clears it.
void freestr(char** p);
// Bytes of the largest block a new string or table could still obtain,
// capped at 2,147,483,647.
int32_t memleft();

// Frees a heap block on every way out of the code that holds it.
struct HeapFree {
    void operator()(void* block) const { dkmfree(block); }
};
// Text from getname, strsave or mergespec, freed when it goes.
using HeapText = std::unique_ptr<char, HeapFree>;
