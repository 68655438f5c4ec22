// Where the directories of a volume lie, by path, as far as they have been
// met: so that listing a directory found in the listing of its parent does
// not read every ancestor again from the root. Each directory known keeps
// the places of its ancestors too: a directory that is one of its own
// ancestors (a damaged or crafted volume) is never taken, so no path runs
// in a circle.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/ascii.h"

namespace host {

// A directory's place on its volume: where its entries start (a byte
// offset, a first cluster) and, where the volume records it, their length.
struct DirPlace {
    uint64_t start = 0;
    uint32_t length = 0;
};

class DirPlaces {
public:
    explicit DirPlaces(DirPlace root) { known_.emplace(std::string(), Known{root, {root.start}}); }

    // The directory at `parts`: from the nearest one known, each further
    // component through `child(parent, name, found)`, which reads the
    // parent and finds the subdirectory `name` in it. False when one is
    // missing, or would be one of its own ancestors.
    template <typename Child>
    bool find(const std::vector<std::string>& parts, DirPlace& out, Child child) {
        size_t have = parts.size();
        auto at = known_.end();
        for (;; --have) {
            at = known_.find(key(parts, have));
            if (at != known_.end() || have == 0) break;
        }
        Known current = at->second;
        for (size_t i = have; i < parts.size(); ++i) {
            DirPlace next;
            if (!child(current.place, parts[i], next) || !take(current, next)) return false;
            known_[key(parts, i + 1)] = current;
        }
        out = current.place;
        return true;
    }

    // Notes the subdirectory `name` of the directory at `parts` (known
    // already), found at `place` in its listing.
    void note(const std::vector<std::string>& parts, const std::string& name, DirPlace place) {
        auto parent = known_.find(key(parts, parts.size()));
        if (parent == known_.end()) return;
        Known child = parent->second;
        if (!take(child, place)) return;
        std::string k = parent->first + "\\" + upper(name);
        known_.emplace(std::move(k), std::move(child));
    }

private:
    struct Known {
        DirPlace place;
        std::vector<uint64_t> chain;   // the starts of the root .. this directory
    };

    // Moves `from` one level down to `next`; false when `next` is one of
    // its ancestors.
    static bool take(Known& from, DirPlace next) {
        for (uint64_t start : from.chain)
            if (start == next.start) return false;
        from.place = next;
        from.chain.push_back(next.start);
        return true;
    }
    // The first n components, as names are matched: without regard to case.
    static std::string key(const std::vector<std::string>& parts, size_t n) {
        std::string k;
        for (size_t i = 0; i < n; ++i) k += "\\" + upper(parts[i]);
        return k;
    }

    std::unordered_map<std::string, Known> known_;
};

}  // namespace host
