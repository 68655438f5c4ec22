// Small text helpers of the reports: heap text that frees itself, and ASCII
// upper case (the case the patterns and the sort fold to).
#pragma once

#include <cstdint>
#include <memory>

#include "core/catalog.h"

struct HeapFree {
    void operator()(char* p) const { dkmfree(p); }
};
// Text from getname, strsave or mergespec, freed on every way out.
using HeapText = std::unique_ptr<char, HeapFree>;

inline uint8_t upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }
