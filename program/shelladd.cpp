#include "program/shelladd.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "config/config.h"
#include "core/catalog.h"
#include "core/names.h"
#include "core/runstart.h"
#include "core/settings.h"
#include "dbfile/dbfile.h"
#include "disks/disks.h"
#include "host/ascii.h"
#include "host/cp437.h"
#include "host/drives.h"
#include "host/files.h"
#include "host/terminal.h"

namespace {

// The drive the sources are read through, one after another.
constexpr char SOURCE_DRIVE = 'A';

// The name a disk without a label gets: its source's file or folder name
// without extension, upper case, cut to 11, as a user would type it at E.
std::string sourcename(std::string source) {
    while (source.size() > 1 && source.back() == '/') source.pop_back();
    std::string base = source.substr(source.find_last_of('/') + 1);
    // One image of an archive of several ("DISKS.ZIP:GAME2.IMG") is named
    // after the image.
    if (!host::file_exists(source) && base.find(':') != std::string::npos) base = base.substr(base.rfind(':') + 1);
    base = base.substr(0, base.rfind('.') == 0 ? std::string::npos : base.rfind('.'));
    return host::upper(base).substr(0, DISKNAME_LEN);
}

// The catalogue to add to, read as the configuration allows; false (after
// the message) when a file is there that cannot be read: it must not be
// overwritten.
bool loadtarget(const std::string& to) {
    if (!host::file_exists(to)) return true;
    std::unique_ptr<host::InFile> file = host::open_in(to);
    std::vector<uint8_t> buffer(dbf::READBUF_BYTES);
    if (file) {
        freeall();   // the loader reads into empty tables
        dbf::DbIn in(*file, buffer.data(), buffer.size());
        LoadReport report;
        if (dbread(in, report) == LoadStatus::ok) {
            rememberdbfile(to.c_str());
            return true;
        }
    }
    std::fprintf(stderr, "diskomat: %s: cannot be read, nothing added\n", to.c_str());
    return false;
}

// A file name found by a pattern as a terminal may show it: a control
// byte in it is a '?', never a command to the terminal.
std::string printable(std::string text) {
    for (char& c : text)
        if (host::is_control(c)) c = '?';
    return text;
}

// The line on a terminal's standard error that shows the disk being read
// and its entries so far, drawn at most ten times a second and wiped
// before any message and at the end.
class ProgressLine {
public:
    ProgressLine() : shown_(host::errors_on_terminal()) {}
    ~ProgressLine() { wipe(); }
    // What drive A is reading now.
    AddProgress disk(const std::string& source) {
        if (!shown_) return {};
        return [this, shown = printable(source)](unsigned entries) {
            const auto now = std::chrono::steady_clock::now();
            if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
            last_ = now;
            drawn_ = true;
            std::fprintf(stderr, "\r\x1b[K%s: %u entries", shown.c_str(), entries);
            std::fflush(stderr);
        };
    }
    void wipe() {
        if (!drawn_) return;
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }

private:
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace

int addsources(const std::vector<std::string>& sources, const std::string& to) {
    host::quiet_console();
    startnow();   // the date the disks are indexed on
    HeapText dbname(startnames());
    confdefaults();
    getconf(cnfname);
    if (!alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks)) {
        std::fprintf(stderr, "diskomat: not enough memory for the catalogue\n");
        return 2;
    }
    initroot();
    if (!loadtarget(to)) return 2;
    int status = 0;
    bool added = false, stop = false;
    ProgressLine progress;
    for (const std::string& given : sources) {
        std::vector<std::string> expanded{given};
        if (given.find_first_of("*?") != std::string::npos) expanded = host::pattern_sources(given);
        if (expanded.empty()) {
            std::fprintf(stderr, "diskomat: %s: no image or folder matches\n", printable(given).c_str());
            status = 2;
        }
        for (size_t i = 0; i < expanded.size(); ++i) {
            const std::string source = expanded[i];   // a copy: the list may grow
            host::map_drive(SOURCE_DRIVE, source);
            host::Drive* drive = host::drive(SOURCE_DRIVE);
            // One image of an archive of several is named after the image.
            auto disk = [&] {
                std::string image = drive->disk_source();
                return image.empty() ? source : image;
            };
            std::string why;
            Added a = addunattended(SOURCE_DRIVE, [&] { return sourcename(disk()); }, why, progress.disk(source));
            progress.wipe();
            if (a == Added::added || a == Added::replaced) {
                added = true;
                // An archive of several images is one disk per image.
                std::string next = drive->next_in_source();
                if (!next.empty()) expanded.insert(expanded.begin() + static_cast<std::ptrdiff_t>(i) + 1, next);
                continue;
            }
            // A drive not ready says what its source is itself.
            if (a == Added::notready) std::fprintf(stderr, "diskomat: %s\n", printable(why).c_str());
            else std::fprintf(stderr, "diskomat: %s: %s\n", printable(disk()).c_str(), why.c_str());
            if (a == Added::full) {
                status = 1;
                stop = true;
                break;
            }
            status = 2;
        }
        if (stop) break;
    }
    if (added) {
        const bool rotate = keepsbackup(to.c_str());
        HeapText bak(mergespec(".BAK", to.c_str()));
        auto between = [&](bool written) {
            return !written || !rotate || (bak && host::backup_file(to, bak.get()) == host::BackupResult::made);
        };
        if (dbsave(to.c_str(), between) != Saved::ok) {
            std::fprintf(stderr, "diskomat: %s: could not be saved, it is as it was\n", to.c_str());
            status = 2;
        }
    }
    cat.nv = 0;   // gone without the screen's notice
    freetabs();
    return status;
}

