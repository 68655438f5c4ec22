// The names of one host directory as a directory drive shows them, and the
// directories one scan of the drive has read: a walk lists each directory
// once, and finding a DOS path's host names again reads no parent twice.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {

class HostListing {
public:
    // `names` in byte order, "." and ".." left out.
    explicit HostListing(std::vector<std::string> names);
    const std::vector<std::string>& names() const { return names_; }
    // The DOS name of each entry (dos_names).
    const std::vector<std::string>& dos() const { return dos_; }
    // The host name that `want` stands for: the entry of that exact name,
    // else the first in byte order that differs only in case, else the one
    // whose DOS name it is (case ignored). False when none.
    bool find(const std::string& want, std::string& out) const;

private:
    std::vector<std::string> names_;
    std::vector<std::string> dos_;
    // Upper-cased host name -> first entry; DOS name -> entry. Made at the
    // first look-up (a directory that is only listed never needs them).
    mutable std::unordered_map<std::string, size_t> by_upper_, by_dos_;
    mutable bool indexed_ = false;
};

// Reads the names of directory `dir` ("" for the current one); null when it
// cannot be read.
std::unique_ptr<HostListing> read_listing(const std::string& dir);
// Reads the names of a directory already open.
std::unique_ptr<HostListing> read_listing(DIR* d);

class DirCache {
public:
    // The listing of host directory `dir`, read now unless this scan has
    // read it already; null when it cannot be read.
    const HostListing* get(const std::string& dir);
    // Keeps a listing just read for the rest of the scan, of a directory
    // the drive opened itself (a directory, no link) and found as `st`.
    void put(const std::string& dir, std::unique_ptr<HostListing> listing, const struct stat& st);
    // What a directory the drive listed in this scan was found as; null for
    // any other. Such a directory needs no second look on the way to its
    // subdirectories, and its time stamp is its children's "..".
    const struct stat* listed(const std::string& dir) const;
    // A subdirectory found by listing its parent: `dos` is its DOS path
    // below the root (the components joined by "\\"), `host` its host
    // path. A walk lists it next by that DOS path, and finds it here at
    // once instead of going down from the root again.
    void put_subdir(std::string dos, std::string host);
    // The host path of such a subdirectory; null for any other path.
    const std::string* subdir(const std::string& dos) const;
    // A new scan begins: what was read may have changed since.
    void clear() {
        dirs_.clear();
        listed_.clear();
        subdirs_.clear();
    }

private:
    std::unordered_map<std::string, std::unique_ptr<HostListing>> dirs_;
    std::unordered_map<std::string, struct stat> listed_;
    std::unordered_map<std::string, std::string> subdirs_;
};

}  // namespace host
