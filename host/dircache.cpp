/*
 * Reads host directories into sorted listings and finds names in them, by exact bytes first and
 * then through two indexes built on demand. DirCache holds the listings for one scan under the
 * directory path as given: get reads a directory on its first request, while put takes a listing
 * read elsewhere along with its stat. Both kinds go through read_listing, whose sorting the search
 * depends on.
 */
#include "host/dircache.h"

#include <algorithm>
#include <cstring>

#include "host/ascii.h"
#include "host/hostdir.h"

namespace host {

// dos_ is built from names_, not from the moved-from parameter, so names_ must stay declared
// first. The two run in parallel: dos_[i] belongs to names_[i].
HostListing::HostListing(std::vector<std::string> names) : names_(std::move(names)), dos_(dos_names(names_)) {}

bool HostListing::find(const std::string& want, std::string& out) const {
    if (std::binary_search(names_.begin(), names_.end(), want)) {
        out = want;
        return true;
    }
    if (!indexed_) {
        by_upper_.reserve(names_.size());
        by_dos_.reserve(names_.size());
        for (size_t i = 0; i < names_.size(); ++i) {
            // The first entry keeps the key: with "README" and "readme" both present, "Readme"
            // finds "README", which sorts first.
            by_upper_.try_emplace(upper(names_[i]), i);
            by_dos_.emplace(dos_[i], i);
        }
        indexed_ = true;
    }
    // DOS names hold no lower-case ASCII letter, so the upper-cased name is
    // the only one a DOS name can equal without regard to case.
    std::string key = upper(want);
    // The order matters: a name differing only in case wins over another entry's DOS name.
    for (const auto* index : {&by_upper_, &by_dos_}) {
        auto hit = index->find(key);
        if (hit != index->end()) {
            out = names_[hit->second];
            return true;
        }
    }
    return false;
}

std::unique_ptr<HostListing> read_listing(DIR* d) {
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    std::sort(names.begin(), names.end());
    return std::make_unique<HostListing>(std::move(names));
}

std::unique_ptr<HostListing> read_listing(const std::string& dir) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return nullptr;
    std::unique_ptr<HostListing> listing = read_listing(d);
    closedir(d);
    return listing;
}

const HostListing* DirCache::get(const std::string& dir) {
    auto hit = dirs_.find(dir);
    if (hit != dirs_.end()) return hit->second.get();
    std::unique_ptr<HostListing> listing = read_listing(dir);
    // A failure is not remembered, so the next call tries the directory again.
    if (!listing) return nullptr;
    // The map owns the listing by pointer, so the result survives rehashing, until clear() or a
    // put() for the same directory.
    return dirs_.emplace(dir, std::move(listing)).first->second.get();
}

void DirCache::put(const std::string& dir, std::unique_ptr<HostListing> listing, const struct stat& st) {
    dirs_[dir] = std::move(listing);
    listed_[dir] = st;
}

const struct stat* DirCache::listed(const std::string& dir) const {
    auto hit = listed_.find(dir);
    return hit == listed_.end() ? nullptr : &hit->second;
}

void DirCache::put_subdir(std::string dos, std::string host) { subdirs_.insert_or_assign(std::move(dos), std::move(host)); }

const std::string* DirCache::subdir(const std::string& dos) const {
    auto hit = subdirs_.find(dos);
    return hit == subdirs_.end() ? nullptr : &hit->second;
}

}  // namespace host
