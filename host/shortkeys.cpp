#include "host/shortkeys.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace host {

ShortKeys::ShortKeys(size_t most) {
    // At most half full, so that a probe ends soon.
    takeslots(std::bit_ceil(std::max<size_t>(16, 2 * most)));
}

void ShortKeys::takeslots(size_t count) {
    slots_.assign(count, Slot{});
    mask_ = count - 1;
    shift_ = 64 - std::countr_zero(count);
}

// The slot of the key, or the free one where it would go.
ShortKeys::Slot& ShortKeys::find(uint64_t low, uint64_t high) {
    // Both words mixed by multiplication, and the slot taken from the top
    // bits, which every bit of the key reaches: names that differ only in
    // their last characters ("ALON~123", "ALON~124") land far apart.
    const uint64_t hash = (low * 0x9E3779B97F4A7C15ull) ^ (high * 0xC2B2AE3D27D4EB4Full);
    for (size_t i = static_cast<size_t>(hash >> shift_);; i = (i + 1) & mask_) {
        Slot& slot = slots_[i];
        if (!slot.used || (slot.low == low && slot.high == high)) return slot;
    }
}

void ShortKeys::grow() {
    std::vector<Slot> old = std::move(slots_);
    takeslots(old.size() * 2);
    for (const Slot& slot : old)
        if (slot.used) find(slot.low, slot.high) = slot;
}

unsigned& ShortKeys::at(std::string_view key, unsigned fresh, bool& added) {
    unsigned char bytes[16] = {};
    const size_t n = std::min(key.size(), MOST_BYTES);
    std::memcpy(bytes, key.data(), n);
    bytes[15] = static_cast<unsigned char>(n);
    uint64_t low, high;
    std::memcpy(&low, bytes, 8);
    std::memcpy(&high, bytes + 8, 8);
    Slot* slot = &find(low, high);
    added = !slot->used;
    if (added) {
        if (2 * (count_ + 1) > slots_.size()) {
            grow();
            slot = &find(low, high);
        }
        *slot = Slot{low, high, fresh, true};
        ++count_;
    }
    return slot->number;
}

}  // namespace host
