// A file system read from a disk image or device by our own code: a FAT
// volume, or the file system of a CD-ROM. A drive holding one answers the
// cataloguer's questions through it, and files by name are read from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/drives.h"
#include "host/files.h"

namespace host {

class Volume {
public:
    virtual ~Volume() = default;
    // DOS's four free-space figures.
    virtual FreeSpace space() const = 0;
    // The entries of the directory `dir` ("\" or "\GAMES\CHESS") in the
    // order DOS would give them; false when it is not there or unreadable.
    virtual bool list(const std::string& dir, std::vector<DirEntry>& out) const = 0;
    // The volume label, or false when there is none.
    virtual bool label(std::string& out) const = 0;
    // Writes the label, stamped with `date` and `time` (DOS packed).
    virtual LabelResult setlabel(const std::string& name, uint16_t date, uint16_t time) = 0;
    // A file on the volume ("\DIR\FILE.EXT"), or null.
    virtual std::unique_ptr<InFile> open_file(const std::string& path) const = 0;
};

}  // namespace host
