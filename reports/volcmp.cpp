// The order of disks, apart from the listing so that the splitter can sort
// its disk list with it alone.
#include "reports/vollist.h"

#include "core/catalog.h"
#include "reports/qsortidx.h"

// Sorts an array of disk indices in place, without moving the disk records. volcmp compares the
// chosen field first, and namecmp decides between equal values and in plain name order.
void sortvolumes(uint16_t* order, uint16_t n, VolumeOrder by) {
    qsortidx(order, n, [by](const uint16_t* a, const uint16_t* b) { return volcmp(by, a, b); });
}

namespace {

constexpr uint16_t INDEX_BITS = 0x7FFF;

// Bytes are compared unsigned, so codes above 127 sort after ASCII. A name that fills all
// DISKNAME_LEN bytes needs no terminator.
int namecmp(const diskrec& a, const diskrec& b) {
    const auto* p = reinterpret_cast<const uint8_t*>(a.name);
    const auto* q = reinterpret_cast<const uint8_t*>(b.name);
    size_t k = 0;
    while (k < DISKNAME_LEN && p[k] != 0 && p[k] == q[k]) ++k;
    return k == DISKNAME_LEN ? 0 : p[k] - q[k];
}

}  // namespace

int volcmp(VolumeOrder order, const uint16_t* a, const uint16_t* b) {
    // The top bit may carry a page mark and must not reach the index.
    const diskrec& da = cat.disks[*a & INDEX_BITS];
    const diskrec& db = cat.disks[*b & INDEX_BITS];
    switch (order) {
        case VolumeOrder::freespace:
            // Larger values come first.
            if (da.free != db.free) return da.free > db.free ? -1 : 1;
            break;
        case VolumeOrder::indexed:
            if (da.indexed != db.indexed) return da.indexed > db.indexed ? -1 : 1;
            break;
        default: break;
    }
    return namecmp(da, db);
}
