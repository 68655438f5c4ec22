/*
 * Decides once, at construction, which drive answers for the slot: opened comes before any folder
 * check, and a path stat cannot reach becomes a FatDrive.
 */
#include "host/diskslot.h"

#include <sys/stat.h>

#include "host/fatdrive.h"
#include "host/hostdir.h"

namespace host {

DiskSlot::DiskSlot(std::string image, std::string opened) : image_(std::move(image)) {
    struct stat st;
    if (!opened.empty()) disk_ = std::make_unique<FatDrive>(opened);
    else if (stat(image_.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) disk_ = std::make_unique<HostDirDrive>(image_);
    else disk_ = std::make_unique<FatDrive>(image_);
}

}  // namespace host
