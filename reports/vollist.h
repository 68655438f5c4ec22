// The volume listing's disk order: the comparison that sorts arrays of disk
// indices by the current sort key, shared by the volume listing and the
// splitter's disk list.
#pragma once

#include <cstdint>

// What the disks are sorted by.
enum class VolSort : uint16_t { name = 0, freespace = 1, indexed = 2 };
// The key volcmp sorts by; set before each sort.
extern VolSort volsortkey;

// Order of the disks (cat.disks) behind two elements of an order array;
// bit 15 of an element (a page mark) is not part of the index. By name:
// the 11 characters byte by byte. By free space: more free bytes first. By
// date indexed: the later date first. Ties on free space or date fall back
// to the names.
int volcmp(const uint16_t* a, const uint16_t* b);
