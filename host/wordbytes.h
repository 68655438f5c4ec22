// Eight bytes of a text read as one 64-bit word and tested all at once: a
// name, a field or a run of a comment is told in one step where a loop
// would take eight.
#pragma once

#include <cstdint>

namespace host {

// The word whose bytes are all 01h, and the one of every byte's top bit.
constexpr uint64_t BYTE_ONES = 0x0101010101010101ull;
constexpr uint64_t BYTE_TOPS = 0x8080808080808080ull;

// The top bit of each byte of `w` below `k` (at most 80h) set: that of the
// lowest such byte exactly; the borrow out of it may mark bytes above it
// too. A byte that had its top bit is told from one that borrowed into it
// by ~w.
constexpr uint64_t below_tops(uint64_t w, uint8_t k) { return (w - k * BYTE_ONES) & ~w & BYTE_TOPS; }

}  // namespace host
