#include "host/changer.h"

#include <glob.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace host {

// Looks for the first image after the last one done (a drive that has not
// been probed yet, or whose image vanished, looks again).
void ChangerDrive::load() {
    glob_t g{};
    std::vector<std::string> images;
    if (glob(pattern_.c_str(), GLOB_NOSORT, nullptr, &g) == 0) {
        for (size_t i = 0; i < g.gl_pathc; ++i) {
            struct stat st;
            if (stat(g.gl_pathv[i], &st) == 0 && (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode) || S_ISDIR(st.st_mode)))
                images.emplace_back(g.gl_pathv[i]);
        }
    }
    globfree(&g);
    std::sort(images.begin(), images.end());  // byte order, whatever the locale
    auto next = started_ ? std::upper_bound(images.begin(), images.end(), done_) : images.begin();
    if (next == images.end()) disk_.reset();
    else if (!disk_ || disk_->image() != *next) disk_ = std::make_unique<DiskSlot>(*next);
}

std::string ChangerDrive::current() {
    if (!disk_) load();
    return disk_ ? disk_->image() : std::string();
}

DriveState ChangerDrive::probe(FreeSpace& space) {
    load();
    return disk_ ? disk_->probe(space) : DriveState::not_ready;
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
    done_ = image;
    started_ = true;
    disk_.reset();
    load();
}

}  // namespace host
