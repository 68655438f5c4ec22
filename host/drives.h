// Drives: what DOS answered about disks, carried onto Linux. A drive letter
// maps (DKMDRIVE_A .. DKMDRIVE_Z) to a host directory, a FAT volume (image
// file or block device) or an image changer (a glob over images). Each source
// answers the few questions the cataloguer asks of a drive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

// DOS directory attributes.
enum : uint8_t {
    ATTR_READONLY = 0x01, ATTR_HIDDEN = 0x02, ATTR_SYSTEM = 0x04,
    ATTR_VOLUME = 0x08, ATTR_DIRECTORY = 0x10, ATTR_ARCHIVE = 0x20,
};

enum class DriveState { ready, not_ready, no_drive };

// The four figures of the DOS free-space call.
struct FreeSpace {
    uint16_t sectors_per_cluster = 0;
    uint16_t avail_clusters = 0;
    uint16_t bytes_per_sector = 0;
    uint16_t total_clusters = 0;
};

// One directory entry as the DOS directory search gives it.
struct DirEntry {
    std::string name;      // "NAME.EXT" (8.3, code page 437 bytes, as stored)
    uint8_t attr = 0;
    uint16_t date = 0;     // DOS packed
    uint16_t time = 0;     // DOS packed
    uint32_t size = 0;
    // For a directory: where its own entries lie on the disk (an extent,
    // a first cluster, an inode), so that two entries leading to one
    // directory can be told; 0 when not known.
    uint64_t place = 0;
};

// Outcome of a label write.
enum class LabelResult { ok, unsupported, failed };

class Drive {
public:
    virtual ~Drive() = default;
    // Ready / not ready (no disk, unreadable) / no such drive.
    virtual DriveState probe(FreeSpace& space) = 0;
    // Entries of the directory at `dir` (DOS path below the root, "\" or
    // "\GAMES\CHESS"), in the order DOS would return them, "." and ".."
    // included where the source has them. False when it cannot be read.
    virtual bool list(const std::string& dir, std::vector<DirEntry>& out) = 0;
    // The volume label (up to 11 characters, as stored), or false.
    virtual bool label(std::string& out) = 0;
    // Create or rename the volume label.
    virtual LabelResult setlabel(const std::string& name) = 0;
    // Called after a disk was added from this drive: a changer moves on.
    virtual void disk_done() {}
    // The source of the disk packed after this one in the same archive
    // ("disks.zip:GAME2.IMG"), once this one has been read; empty when
    // there is none.
    virtual std::string next_in_source() { return {}; }
    // The source that names the disk in the drive on its own, for one image
    // of an archive of several ("disks.zip:GAME1.IMG"); empty when the
    // drive's own source does.
    virtual std::string disk_source() { return {}; }
    // True when a read from the disk failed since it was last probed: what
    // DOS reported as a critical error while the disk was read.
    virtual bool read_failed() { return false; }
    // After a probe that found the drive not ready: what its source is and
    // why it could not be read ("/srv/x.img: No such file or directory");
    // empty when there is nothing to say (a changer past its last image).
    virtual std::string why_not_ready() { return {}; }
};

// The drive mapped to a letter (A..Z, either case), or null when unmapped.
// The same object answers for the whole run.
Drive* drive(char letter);

// The directory of this machine that `path` names (no drive letter: relative
// to the working directory, or a full path; empty is the working directory)
// as a drive whose root it is, so that it lists the way a directory drive
// does. Null when the path names no directory.
std::unique_ptr<Drive> host_directory(const std::string& path);

// The images and folders a changer pattern ('/disks/*.img') matches now,
// in byte order of their names: the disks a changer feeds.
std::vector<std::string> pattern_sources(const std::string& pattern);
// Maps `letter` to `source` as DKMDRIVE_X would (a run from the shell
// reads its sources this way), in place of what the environment says.
void map_drive(char letter, const std::string& source);

// Forget all mappings (tests change the environment between cases).
void reset_drives();

}  // namespace host
