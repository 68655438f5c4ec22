#include "host/imagefile.h"

#include <sys/stat.h>

#include <vector>

#include "host/fatdrive.h"
#include "host/imd.h"
#include "host/iso9660.h"
#include "host/partition.h"
#include "host/rawcd.h"

namespace host {

namespace {

// Splits "disk.img:D" into the file and the partition's index in drive
// letter order (0 for C:); -1 for a path without such a suffix.
int partition_suffix(const std::string& path, std::string& file) {
    file = path;
    struct stat st;
    size_t n = path.size();
    if (n < 3 || path[n - 2] != ':' || stat(path.c_str(), &st) == 0) return -1;
    char letter = static_cast<char>(path[n - 1] & ~0x20);
    if (letter < 'C' || letter > 'Z') return -1;
    file = path.substr(0, n - 2);
    return letter - 'C';
}

OpenedImage fat_volume(std::shared_ptr<ByteSource> source) {
    auto reads = std::make_shared<WatchedSource>(std::move(source));
    std::shared_ptr<Volume> vol = FatVolume::open(reads);
    return vol ? OpenedImage{vol, reads, {}} : OpenedImage{};
}

OpenedImage cd_volume(std::shared_ptr<ByteSource> source) {
    std::shared_ptr<ByteSource> raw = raw_cd_source(source);
    auto reads = std::make_shared<WatchedSource>(raw ? raw : source);
    std::shared_ptr<Volume> vol = IsoVolume::open(reads);
    return vol ? OpenedImage{vol, reads, {}} : OpenedImage{};
}

OpenedImage none(std::string why) {
    OpenedImage o;
    o.why = std::move(why);
    return o;
}

OpenedImage find_volume(const std::string& path) {
    std::string file;
    int partition = partition_suffix(path, file);
    std::string why;
    std::shared_ptr<ByteSource> disk = device_source(file, &why);
    if (!disk) return none(why);
    if (is_imd(*disk)) {
        disk = imd_source(*disk);
        if (!disk) return none("a damaged ImageDisk image");
    }
    OpenedImage found;
    const bool named = partition >= 0;
    if (!named) {
        found = cd_volume(disk);
        if (!found.volume) found = fat_volume(disk);
        if (found.volume) return found;
        partition = 0;
    }
    std::vector<Partition> parts;
    PartitionTable table = dos_partitions(*disk, parts);
    if (named && (table != PartitionTable::ok || static_cast<size_t>(partition) >= parts.size()))
        return none(std::string("the disk has no partition ") + static_cast<char>('C' + partition) + ":");
    if (table != PartitionTable::ok) return none("not a FAT, ISO 9660, ImageDisk or partitioned disk image");
    if (parts.empty()) return none("a partitioned disk without a FAT partition");
    found = fat_volume(partition_source(disk, parts[static_cast<size_t>(partition)]));
    if (!found.volume) found.why = "the partition holds no FAT volume";
    return found;
}

}  // namespace

OpenedImage open_image(const std::string& path) {
    OpenedImage found = find_volume(path);
    // Reads that failed while the volume was being found were the disk
    // reset's, not errors of the disk found ready.
    if (found.reads) found.reads->forget();
    return found;
}

}  // namespace host
