// The index quicksort: sorts arrays of 16-bit indices in place with a
// comparison that reaches the records through them. The file reports, the
// volume listing and the splitter's disk list share it.
//
// Ranges of seven elements or more are partitioned around their middle
// element, pending ranges wait on a small stack with the shorter side taken
// first, and short ranges are left to one insertion pass over the whole
// array at the end. Not stable: equal elements end up in the order this
// procedure leaves them.
#pragma once

#include <cstdint>
#include <utility>

namespace qsortdetail {

constexpr int STACK_RANGES = 20;
constexpr int SHORT_RANGE = 6;   // ranges with H - L below this are not partitioned

struct Range {
    int low, high;
};

// Partitions a[low..high] around its middle element; returns where the
// pivot ends up.
template <typename Cmp>
int partition(uint16_t* a, int low, int high, Cmp& cmp) {
    int middle = low + (high - low) / 2;
    std::swap(a[low], a[middle]);
    const uint16_t* pivot = &a[low];
    int i = low + 1, j = high;
    for (;;) {
        while (i < j && cmp(&a[i], pivot) < 0) ++i;
        while (i <= j && cmp(pivot, &a[j]) < 0) --j;
        if (i >= j) break;
        std::swap(a[i], a[j]);
        ++i;
        --j;
        if (i > j) break;
    }
    std::swap(a[low], a[j]);
    return j;
}

template <typename Cmp>
void insertionpass(uint16_t* a, int n, Cmp& cmp) {
    for (int i = 1; i < n; ++i)
        for (int k = i; k > 0 && cmp(&a[k - 1], &a[k]) > 0; --k) std::swap(a[k - 1], a[k]);
}

// Says that the stack of pending ranges ran full.
void stackfull();

}  // namespace qsortdetail

// Sorts a[0..n-1]; cmp(a, b) is negative, 0 or positive as the element
// behind `a` sorts before, with or after the one behind `b`.
template <typename Cmp>
void qsortidx(uint16_t* a, uint16_t n, Cmp cmp) {
    using namespace qsortdetail;
    if (n < 2) return;
    Range stack[STACK_RANGES];
    int pending = 0;
    stack[pending++] = {0, n - 1};
    // A range that finds the stack full is left to the insertion pass,
    // which sorts whatever the partitions did not.
    auto push = [&](int low, int high) {
        if (pending < STACK_RANGES) stack[pending++] = {low, high};
    };
    while (pending > 0) {
        Range r = stack[--pending];
        if (r.high - r.low < SHORT_RANGE) continue;
        int j = partition(a, r.low, r.high, cmp);
        bool left = r.low + 1 < j, right = j + 1 < r.high;
        if (j - r.low > r.high - j) {
            if (left) push(r.low, j - 1);
            if (right) push(j + 1, r.high);
        } else {
            if (right) push(j + 1, r.high);
            if (left) push(r.low, j - 1);
        }
        if (pending == STACK_RANGES) stackfull();
    }
    insertionpass(a, n, cmp);
}
