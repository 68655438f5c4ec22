// The current database name, which the load replaces with the name the user
// typed before it opens anything (it stays even when the load then fails,
// so the next G offers it again). The save takes the name only once it has
// saved under it.
#include "core/catalog.h"
#include "core/names.h"
#include "dbfile/dbfile.h"

bool takedbname(char* typed) {
    char* merged = defname(typed, cat.dbname, "", true, false);
    if (merged == nullptr) return false;
    dkmfree(cat.dbname);
    cat.dbname = merged;
    return true;
}
