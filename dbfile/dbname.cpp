// The current database name, which both load and save replace with the name
// the user typed before they open anything (it stays even when the command
// then fails, so the next G or W offers it again).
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
