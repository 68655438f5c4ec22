// The index quicksort: sorts arrays of 16-bit indices in place with a
// comparison that reaches the records through them. The file reports, the
// volume listing and the splitter's disk list share it.
#pragma once

#include <cstdint>

// Negative, 0 or positive as the element behind `a` sorts before, with or
// after the one behind `b`.
using idxcmp = int (*)(const uint16_t* a, const uint16_t* b);

// Sorts a[0..n-1]. Not stable: equal elements end up in the order this
// procedure leaves them.
void qsortidx(uint16_t* a, uint16_t n, idxcmp cmp);
