// A table of short keys (up to 15 bytes), each with a number: the names of
// one directory as they are given out, and the counters of the numbered
// ones. Open addressing in one block, so that a directory of thousands of
// names makes no allocation per name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

class ShortKeys {
public:
    static constexpr size_t MOST_BYTES = 15;
    // Room made for `most` keys; more are taken as well.
    explicit ShortKeys(size_t most);
    // The number kept for `key`; a new key is entered with `fresh`, and
    // `added` tells which. A key longer than MOST_BYTES is cut to that.
    unsigned& at(std::string_view key, unsigned fresh, bool& added);
    // Enters `key`; false when it was there already.
    bool insert(std::string_view key) {
        bool added = false;
        at(key, 0, added);
        return added;
    }

private:
    struct Slot {
        uint64_t low = 0, high = 0;   // the key's bytes, its length in the last
        unsigned number = 0;
        bool used = false;
    };
    Slot& find(uint64_t low, uint64_t high);
    void grow();
    // The slots made `count` (a power of two) empty ones, and what a slot
    // number is told by set to match.
    void takeslots(size_t count);
    std::vector<Slot> slots_;
    size_t mask_ = 0, count_ = 0;
    int shift_ = 64;   // a hash shifted right by it is the number of its slot
};

}  // namespace host
