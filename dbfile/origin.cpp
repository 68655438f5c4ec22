// The database files this run has read whole or written, as they were
// then. The save keeps the file under the name as the .BAK file without
// asking only when it is one of these: a file that failed to load, or one
// that holds some other catalogue, must not push a good backup out.
#include <vector>

#include "dbfile/dbfile.h"
#include "host/files.h"

namespace {

std::vector<host::FileStamp> known;

}  // namespace

void rememberdbfile(const char* name) {
    host::FileStamp stamp;
    if (!host::file_stamp(name, stamp)) return;
    for (const host::FileStamp& k : known)
        if (k == stamp) return;
    known.push_back(stamp);
}

bool knowndbfile(const char* name) {
    host::FileStamp stamp;
    if (!host::file_stamp(name, stamp)) return false;
    for (const host::FileStamp& k : known)
        if (k == stamp) return true;
    return false;
}
