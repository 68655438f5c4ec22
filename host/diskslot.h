// One disk of an image changer: an image or device (whatever fatdrive can
// read in it), or a folder of copied files, which is a directory drive for
// its turn (people keep copied floppies as one folder per disk).
#pragma once

#include <memory>
#include <string>

#include "host/drivemap.h"

namespace host {

class DiskSlot : public MappedDrive {
public:
    // `opened`, when given, is what is read for the image: one image of an
    // archive of several.
    explicit DiskSlot(std::string image, std::string opened = {});
    DriveState probe(FreeSpace& space) override { return disk_->probe(space); }
    bool list(const std::string& dir, std::vector<DirEntry>& out) override { return disk_->list(dir, out); }
    bool label(std::string& out) override { return disk_->label(out); }
    LabelResult setlabel(const std::string& name) override { return disk_->setlabel(name); }
    bool read_failed() override { return disk_->read_failed(); }
    std::string why_not_ready() override { return disk_->why_not_ready(); }
    std::string next_in_source() override { return disk_->next_in_source(); }
    std::string disk_source() override { return disk_->disk_source(); }
    bool host_root(std::string& out) override { return disk_->host_root(out); }
    std::shared_ptr<Volume> volume() override { return disk_->volume(); }
    // The name the changer matched.
    const std::string& image() const { return image_; }

private:
    std::string image_;
    std::unique_ptr<MappedDrive> disk_;
};

}  // namespace host
