// An image changer: a glob pattern whose matching images, in name order,
// are the disks fed to one drive. The first is in the drive at start; after
// a disk was added from the drive the next one goes in, and after the last
// the drive is empty (not ready). The pattern is read when the changer
// starts and again only when it has fed every image it knows: then images
// that appeared meanwhile with names after the last one done are fed in
// turn, so an empty changer becomes ready when its first image appears. An
// archive of several images feeds each of them before the next match, so
// the changer itself has no next disk in its source to tell of.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/diskslot.h"

namespace host {

class ChangerDrive : public MappedDrive {
public:
    explicit ChangerDrive(std::string pattern) : pattern_(std::move(pattern)) {}
    DriveState probe(FreeSpace& space) override;
    bool list(const std::string& dir, std::vector<DirEntry>& out) override;
    bool label(std::string& out) override;
    LabelResult setlabel(const std::string& name) override;
    void disk_done() override;
    std::shared_ptr<Volume> volume() override;
    bool host_root(std::string& out) override { return !current().empty() && disk_->host_root(out); }
    bool read_failed() override { return disk_ && disk_->read_failed(); }
    std::string why_not_ready() override { return disk_ ? disk_->why_not_ready() : std::string(); }
    std::string disk_source() override { return disk_ ? disk_->disk_source() : std::string(); }
    // The image in the drive, or empty.
    std::string current();

private:
    void look();
    void load();

    std::string pattern_;
    std::vector<std::string> images_;  // what the pattern matched when last read, in byte order
    bool looked_ = false;
    std::string done_;   // name of the last image finished; the next is after it
    bool started_ = false;
    std::unique_ptr<DiskSlot> disk_;
};

}  // namespace host
