#include "host/changer.h"

#include <glob.h>
#include <sys/stat.h>

#include <algorithm>

namespace host {

namespace {

// An image file, a device, or a folder (a directory drive for its turn).
bool is_image(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode) || S_ISDIR(st.st_mode));
}

}  // namespace

std::vector<std::string> pattern_sources(const std::string& pattern) {
    glob_t g{};
    std::vector<std::string> found;
    if (glob(pattern.c_str(), GLOB_NOSORT, nullptr, &g) == 0) {
        for (size_t i = 0; i < g.gl_pathc; ++i)
            if (is_image(g.gl_pathv[i])) found.emplace_back(g.gl_pathv[i]);
    }
    globfree(&g);
    std::sort(found.begin(), found.end());  // byte order, whatever the locale
    return found;
}

// Reads the pattern: the images that match it now.
void ChangerDrive::look() {
    images_ = pattern_sources(pattern_);
    looked_ = true;
}

// Puts in the first image after the last one done; when none is known
// after it, the pattern is read again for images that appeared since.
void ChangerDrive::load() {
    auto next = [&] { return started_ ? std::upper_bound(images_.begin(), images_.end(), done_) : images_.begin(); };
    if (!looked_ || next() == images_.end()) look();
    auto it = next();
    if (it == images_.end()) disk_.reset();
    else if (!disk_ || disk_->image() != *it) disk_ = std::make_unique<DiskSlot>(*it);
}

std::string ChangerDrive::current() {
    if (!disk_) load();
    return disk_ ? disk_->image() : std::string();
}

DriveState ChangerDrive::probe(FreeSpace& space) {
    for (;;) {
        if (current().empty()) return DriveState::not_ready;
        DriveState state = disk_->probe(space);
        if (state == DriveState::ready || is_image(disk_->image().c_str())) return state;
        // The image went away: the next one takes its place.
        auto gone = std::find(images_.begin(), images_.end(), disk_->image());
        if (gone != images_.end()) images_.erase(gone);
        disk_.reset();
    }
}

bool ChangerDrive::list(const std::string& dir, std::vector<DirEntry>& out) {
    out.clear();
    return !current().empty() && disk_->list(dir, out);
}

bool ChangerDrive::label(std::string& out) { return !current().empty() && disk_->label(out); }

LabelResult ChangerDrive::setlabel(const std::string& name) {
    return current().empty() ? LabelResult::failed : disk_->setlabel(name);
}

std::shared_ptr<Volume> ChangerDrive::volume() { return current().empty() ? nullptr : disk_->volume(); }

void ChangerDrive::disk_done() {
    std::string image = current();
    if (image.empty()) return;
    // An archive of several images feeds them one after another.
    std::string next = disk_->next_in_source();
    if (!next.empty()) {
        disk_ = std::make_unique<DiskSlot>(image, next);
        return;
    }
    done_ = image;
    started_ = true;
    disk_.reset();
    load();
}

}  // namespace host
