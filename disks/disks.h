// Disks and volumes: adding disks, the directory scan and volume labels. The scan hands library files to
// library/; disks/ may call it, the catalogue model, the console
// and the host.
#pragma once

#include <cstdint>

#include <functional>
#include <string>

#include "console/drivecheck.h"
#include "core/diskbuild.h"
#include "core/limits.h"
#include "host/drives.h"

// What a FILEDIRX search looks for; the value is the DOS attribute it
// searches with.
enum class FindMode : uint8_t { files = 0, subdirs = 16 };

// diskadd modes: add disks (A), dummy entries without files (^A), or list a
// whole disk (^D).
enum class AddMode { disks, dummy, list };

// Where a search or a walk puts what it finds: the screen (listing a disk)
// or the catalogue (adding one).
class EntrySink {
public:
    virtual ~EntrySink() = default;
    // True when what is found is only shown: each directory is headed by
    // its search spec, and a break ends the walk.
    virtual bool shows() const = 0;
    // A file found by the search `spec` (ending in "*.*" during a walk);
    // `name` is its DOS name cleaned. cut_short when low memory ends this
    // directory, table_full when nothing more fits.
    virtual ScanEnd file(const host::DirEntry& entry, const std::string& name, const char* spec) = 0;
    // A subdirectory about to be entered, by its path below the drive.
    virtual ScanEnd subdir(const char* path) = 0;
};

// The files found, one a line on the screen.
class ScreenListing final : public EntrySink {
public:
    bool shows() const override { return true; }
    ScanEnd file(const host::DirEntry& entry, const std::string& name, const char* spec) override;
    ScanEnd subdir(const char*) override { return ScanEnd::complete; }
};

// Told now and then how many entries of the disk being added are in.
using AddProgress = std::function<void(unsigned entries)>;

// The files, their library members and the subdirectories, recorded for
// the disk being built; `progress` (when given) hears of each directory
// and of every 256th file.
class CatalogueEntries final : public EntrySink {
public:
    explicit CatalogueEntries(DiskBuilder& disk, AddProgress progress = {})
        : disk_(disk), progress_(std::move(progress)) {}
    bool shows() const override { return false; }
    ScanEnd file(const host::DirEntry& entry, const std::string& name, const char* spec) override;
    ScanEnd subdir(const char* path) override;

private:
    void tell() const;

    DiskBuilder& disk_;
    AddProgress progress_;
};

// One directory search: hands the files it finds to `sink`, or collects
// the names of the subdirectories. The result is a heap block the caller
// frees with dkmfree: for files, "F" when any was found; for subdirectories
// each name and its NUL, then a NUL. A directory that cannot be read is
// reported ("Unable to read directory ") by the search for its files, whose
// result then begins with 'U'. *end (when given) tells whether a limit or
// low memory ended the search.
char* FILEDIRX(const char* spec, FindMode mode, EntrySink& sink, ScanEnd* end = nullptr);
// The volume label of the disk in the drive of `spec`: a heap block of 12
// bytes, padded; null when the disk has none (or memory ran out).
char* disklabel(const char* spec);
// Shows it: "Volume label is ..." or "Volume is not labeled".
void showlabel(const char* spec);
// Walks a whole tree from `path` (drive and trailing backslash) into
// `sink`; cut_short when a limit or low memory stopped it before the whole
// tree was taken.
ScanEnd dkmifl(const char* path, EntrySink& sink);
// Asks for a label and writes it on the disk in `drive`; heap 12-byte padded
// label as written, or null.
char* putlabel(const char* drive);
// The add-disks command in one of its three modes.
void diskadd(AddMode mode);
// A disk added with nobody at the keyboard (from the shell): the one in
// drive `letter`, named by its label or else by what `name` gives (asked
// once the drive has been read, so it can name the disk found), recorded
// whole; a disk
// of that name in the catalogue is replaced and its comments move over, as
// A does. `why` says what stopped it: a drive not ready (and why), a full
// table (nothing of the disk is kept), a disk not read whole. `progress`
// hears how far the disk has come.
enum class Added { added, replaced, notready, full, unreadable };
Added addunattended(char letter, const std::function<std::string()>& name, std::string& why,
                    const AddProgress& progress = {});

// Main-menu commands of this subsystem.
void labelcmd();    // L: label the disk in the first indexing drive
void dircmd();      // ^D: list a directory or the whole disk

