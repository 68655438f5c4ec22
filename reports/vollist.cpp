// The disk comparison of the volume listing.
#include "reports/vollist.h"

#include <cstring>

#include "core/catalog.h"
#include "reports/reports.h"

VolSort volsortkey = VolSort::name;

int volcmp(const uint16_t* a, const uint16_t* b) {
    const diskrec& x = cat.disks[selindex(*a)];
    const diskrec& y = cat.disks[selindex(*b)];
    if (volsortkey == VolSort::freespace && x.free != y.free) return x.free > y.free ? -1 : 1;
    if (volsortkey == VolSort::indexed && x.indexed != y.indexed) return x.indexed > y.indexed ? -1 : 1;
    return std::memcmp(x.name, y.name, DISKNAME_LEN);
}
