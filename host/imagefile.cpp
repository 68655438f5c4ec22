#include "host/imagefile.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "host/archivetree.h"
#include "host/dospath.h"
#include "host/fatdrive.h"
#include "host/imd.h"
#include "host/iso9660.h"
#include "host/partition.h"
#include "host/rawcd.h"
#include "host/spillstore.h"
#include "host/unpack.h"
#include "host/windowsource.h"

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

// The volume found, read through `reads`; nothing when there is none.
OpenedImage opened(std::shared_ptr<Volume> vol, std::shared_ptr<WatchedSource> reads) {
    OpenedImage o;
    if (vol) {
        o.volume = std::move(vol);
        o.reads = std::move(reads);
    }
    return o;
}

OpenedImage fat_volume(std::shared_ptr<ByteSource> source) {
    auto reads = std::make_shared<WatchedSource>(std::move(source));
    return opened(FatVolume::open(reads), reads);
}

OpenedImage cd_volume(std::shared_ptr<ByteSource> source) {
    std::shared_ptr<ByteSource> raw = raw_cd_source(source);
    auto reads = std::make_shared<WatchedSource>(raw ? raw : source);
    return opened(IsoVolume::open(reads), reads);
}

OpenedImage none(std::string why) {
    OpenedImage o;
    o.why = std::move(why);
    return o;
}

// How deep packed sources may lie inside one another. libarchive unwraps a
// chain of compressions itself; what it gives as one file is looked at
// again, and a crafted file must not make that go on for ever.
constexpr int kMaxNesting = 3;

// Splits "disks.zip:GAME2.IMG" into the archive and the image named in it;
// `member` stays empty for a path that names a file as it stands.
void member_suffix(const std::string& path, std::string& file, std::string& member) {
    file = path;
    member.clear();
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return;
    for (size_t colon = path.find(':'); colon != std::string::npos; colon = path.find(':', colon + 1)) {
        if (colon + 1 < path.size() && stat(path.substr(0, colon).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            file = path.substr(0, colon);
            member = path.substr(colon + 1);
            return;
        }
    }
}

OpenedImage volume_in(std::shared_ptr<ByteSource> disk, int partition, const std::string& member, int nesting);
// What an image that is no archive holds: a CD-ROM, a FAT volume (in an
// ImageDisk file too), or the partition `partition` (-1: the first, when
// the disk is neither of the others).
OpenedImage image_in(std::shared_ptr<ByteSource> disk, int partition);

std::string joined(const std::vector<std::string>& parts) {
    std::string path;
    for (const std::string& p : parts) path += (path.empty() ? "" : "/") + p;
    return path;
}

// What an archive or a compressed file was found to hold: what was
// unpacked, and when every file in it is a disk image, those files in name
// order (their entries).
struct PackedContents {
    Unpacked unpacked;
    std::vector<size_t> images;
};

std::shared_ptr<const PackedContents> read_packed(ByteSource& packed) {
    auto contents = std::make_shared<PackedContents>();
    contents->unpacked = unpack(packed);
    const Unpacked& u = contents->unpacked;
    if (!u.store || u.stream) return contents;
    std::vector<size_t> files;
    for (size_t i = 0; i < u.entries.size(); ++i)
        if (u.entries[i].kind == PackedEntry::Kind::file) files.push_back(i);
    std::stable_sort(files.begin(), files.end(),
                     [&u](size_t a, size_t b) { return u.entries[a].parts < u.entries[b].parts; });
    for (size_t i : files) {
        // An archive in the archive is a file of its tree, which the
        // readers list as on any disk.
        const PackedEntry& f = u.entries[i];
        std::shared_ptr<ByteSource> bytes = window_source(u.store, f.offset, f.size);
        if (!f.readable || looks_packed(*bytes) || !image_in(bytes, -1).volume) return contents;
    }
    contents->images = std::move(files);
    return contents;
}

// The archive of several images read last, kept while its file is as it
// was: a changer feeds its images one after another, and each would
// otherwise unpack the whole archive and look at every image in it again.
// It is let go when the next image or archive read is another one.
struct KeptArchive {
    std::string file;
    FileStamp stamp;
    std::shared_ptr<const PackedContents> contents;
};
KeptArchive& kept() {
    static KeptArchive archive;
    return archive;
}

std::shared_ptr<const PackedContents> contents_of(const std::string& file, const FileStamp& stamp,
                                                  ByteSource& packed) {
    KeptArchive& k = kept();
    if (k.contents && k.file == file && k.stamp == stamp) return k.contents;
    k.contents.reset();
    std::shared_ptr<const PackedContents> contents = read_packed(packed);
    if (contents->images.size() > 1) k = {file, stamp, contents};
    return contents;
}

// The disk an archive or a compressed file holds: the image in it (the one
// named `member`, else the first of several in name order), or when what
// it holds is not images, the tree of its files.
OpenedImage packed_volume(const PackedContents& contents, int partition, const std::string& member, int nesting) {
    const Unpacked& u = contents.unpacked;
    if (!u.store) return none(u.why);
    if (u.stream) return volume_in(window_source(u.store, 0, u.store->size()), partition, member, nesting + 1);
    const std::vector<size_t>& images = contents.images;
    if (!images.empty()) {
        auto chosen = std::find_if(images.begin(), images.end(), [&](size_t i) {
            return member.empty() || same_name_nocase(joined(u.entries[i].parts), member);
        });
        if (chosen == images.end()) return none("the archive holds no disk image named " + member);
        const PackedEntry& f = u.entries[*chosen];
        OpenedImage found = image_in(window_source(u.store, f.offset, f.size), partition);
        if (images.size() > 1) found.this_image = joined(f.parts);
        if (chosen + 1 != images.end()) found.next_image = joined(u.entries[*(chosen + 1)].parts);
        return found;
    }
    if (!member.empty()) return none("the archive holds no disk image named " + member);
    OpenedImage tree;
    tree.volume = archive_tree(u);
    return tree;
}

// What `disk` holds, when it is already known whether it is packed.
OpenedImage volume_in(std::shared_ptr<ByteSource> disk, bool packed, int partition, const std::string& member,
                      int nesting) {
    if (!packed) return member.empty() ? image_in(std::move(disk), partition) : none("not an archive");
    if (nesting >= kMaxNesting) return none("packed more than " + std::to_string(kMaxNesting) + " deep");
    return packed_volume(*read_packed(*disk), partition, member, nesting);
}

OpenedImage volume_in(std::shared_ptr<ByteSource> disk, int partition, const std::string& member, int nesting) {
    const bool packed = looks_packed(*disk);
    return volume_in(std::move(disk), packed, partition, member, nesting);
}

OpenedImage image_in(std::shared_ptr<ByteSource> disk, int partition) {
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

OpenedImage find_volume(const std::string& path) {
    std::string named, file, member;
    int partition = partition_suffix(path, named);
    member_suffix(named, file, member);
    std::string why;
    std::shared_ptr<ByteSource> disk = device_source(file, &why);
    if (!disk) return none(why);
    // A packed file is known by its stamp: what it holds is unpacked again
    // only when the file has changed.
    FileStamp stamp;
    const bool packed = looks_packed(*disk), stamped = packed && file_stamp(file, stamp);
    if (!stamped) kept().contents.reset();
    OpenedImage found = stamped ? packed_volume(*contents_of(file, stamp, *disk), partition, member, 0)
                                : volume_in(disk, packed, partition, member, 0);
    for (std::string* image : {&found.this_image, &found.next_image})
        if (!image->empty()) *image = file + ":" + *image;
    if (stamped && found.volume) {
        found.packed_file = file;
        found.packed_stamp = stamp;
    }
    return found;
}

// Reads that failed while the volume was being found were the disk
// reset's, not errors of the disk found ready.
OpenedImage ready(OpenedImage found) {
    if (found.reads) found.reads->forget();
    return found;
}

}  // namespace

OpenedImage open_image(const std::string& path) { return ready(find_volume(path)); }

bool still_unpacked(const OpenedImage& disk) {
    FileStamp now;
    return disk.volume && !disk.packed_file.empty() && file_stamp(disk.packed_file, now) && now == disk.packed_stamp;
}

OpenedImage open_image_in(std::shared_ptr<ByteSource> source) { return ready(volume_in(std::move(source), -1, {}, 0)); }

}  // namespace host
