// Saving the catalogue: dbwrite lays out the tables, putdkm is the W command
// around it (name, .BAK handling, overwrite question, the messages).
//
// The name never stands empty, so that neither a failed save nor a killed
// one (power cut, kill -9) costs the last good database: the new file is
// written beside the old one under a temporary name and flushed; only then
// is the .BAK file made from the old file while the old file keeps its name
// (a second link to it, or a copy, put over the .BAK name), and the new
// file takes the name (host::OutFile).
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/names.h"
#include "dbfile/dbfile.h"
#include "console/drivecheck.h"
#include "host/dospath.h"
#include "host/files.h"

namespace {

// Keeps the existing file as the backup, as the user asked for .BAK files;
// false (after the message) when the save must not go on.
bool makebackup(const char* name, const char* bak) {
    bool hadbak = host::file_exists(bak);
    host::BackupResult made = host::backup_file(name, bak);
    if (made == host::BackupResult::noreplace && hadbak) {
        putmsg("Unable to erase old .BAK file, new file not saved", 0);
        return false;
    }
    if (made != host::BackupResult::made) {
        std::snprintf(msgbuf, sizeof msgbuf, "Unable to rename %s as %s, new file not saved", name, bak);
        putmsg(msgbuf, 0);
        return false;
    }
    if (hadbak) {
        scrputs("Erasing old .BAK file", To::screen);
        scrnewline(To::screen);
    }
    scrputs("Old file renamed ", To::screen);
    scrputs(bak, To::screen);
    scrnewline(To::screen);
    return true;
}

// The backup name of `name` into bak; false (after the message) when there
// is none to be had.
bool backupname(const char* name, HeapText& bak) {
    bak.reset(mergespec(".BAK", name));
    if (!bak) {
        putmsg("Database not saved", MSG_QUIET);
        return false;
    }
    // File names are compared the way DOS compares them: without regard to case.
    if (cfg.makebak && host::same_name_nocase(bak.get(), name)) {
        putmsg("You don't really want to use .BAK as the file extension do you?", 0);
        return false;
    }
    return true;
}

// What becomes of the file already under the name.
enum class OldFile { none, backup, overwrite, keep };

// With .BAK files on, a file that this run loaded or saved becomes the
// backup; any other (one that failed to load, another catalogue) is only
// overwritten when the user says so, and the older .BAK stays.
OldFile oldfile(const char* name, const char* where) {
    if (!host::file_exists(name)) return OldFile::none;
    if (keepsbackup(where)) return OldFile::backup;
    scrputs(name, To::screen);
    scrputs(cfg.makebak ? " is not the database that was loaded, OK to overwrite it (Y/N)? "
                        : " already exists, OK to overwrite it (Y/N)? ",
            To::screen);
    if (yesno(Offer::none)) return OldFile::overwrite;
    putmsg("Database not saved", MSG_QUIET);
    return OldFile::keep;
}

// W's own write: the old file made the backup first when `old` says so,
// and the messages; false after them.
bool writefile(const char* name, const char* where, const char* bak, OldFile old) {
    auto between = [&](bool written) {
        if (written && old == OldFile::backup && !makebackup(where, bak)) return false;
        std::snprintf(msgbuf, sizeof msgbuf, "\nSaving to file %s...", name);
        scrputs(msgbuf, To::screen);
        scrcursor(To::screen);
        return true;
    };
    switch (dbsave(where, between)) {
        case Saved::ok: return true;
        case Saved::stopped: return false;
        case Saved::cantopen:
            std::snprintf(msgbuf, sizeof msgbuf, "Unable to open file %s for output", name);
            putmsg(msgbuf, 0);
            return false;
        case Saved::writeerror: putmsg("Error writing file", 0); return false;
        case Saved::closeerror: putmsg("Error closing file", 0); return false;
    }
    return false;
}

}  // namespace

bool keepsbackup(const char* where) { return cfg.makebak && knowndbfile(where); }

bool dbwrite(dbf::DbOut& out) { return dbwritedisks(out, nullptr, 0); }

Saved dbsave(const char* where, const std::function<bool(bool written)>& between) {
    std::unique_ptr<host::OutFile> file = host::open_out(where);
    if (!file) return Saved::cantopen;
    dbf::DbOut out(file.get());
    bool written = dbwrite(out) && file->complete();
    if (!between(written)) return Saved::stopped;
    if (!written) return Saved::writeerror;
    return file->commit() ? Saved::ok : Saved::closeerror;
}

void putdkm() {
    scrputs("\nName of output file (default ", To::screen);
    scrputs(cat.dbname, To::screen);
    scrputs("):", To::screen);
    scrnewline(To::screen);
    HeapText typed(getname(FILENAME_ROOM, 1));
    if (!typed && abortflag) return;
    // The name becomes the database's only once the save succeeded: after
    // a failed one, G and W still offer the last name that held it.
    HeapText named(defname(typed.get(), cat.dbname, ""));
    if (!named) {
        putmsg("Database not saved", MSG_QUIET);
        return;
    }
    const char* name = named.get();
    if (blankchk(name)) return;
    HeapText bak;

    if (!backupname(name, bak)) return;
    if (chkdrive(name) != 0) return;
    // A database reached through a link is saved where the link leads,
    // with its backup beside it.
    std::string where = host::link_target(name);
    if (where != name && !backupname(where.c_str(), bak)) return;
    OldFile old = oldfile(name, where.c_str());
    if (old == OldFile::keep || !writefile(name, where.c_str(), bak.get(), old)) return;
    rememberdbfile(name);
    takename(cat.dbname, named.release());
    scrputs("\nReady", To::screen);
    scrnewline(To::screen);
    cat.unsaved = false;
    cat.dbnamed = true;
}
