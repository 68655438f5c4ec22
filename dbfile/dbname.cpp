// The current database name, which the load replaces with the name the user
// typed before it opens anything (it stays even when the load then fails,
// so the next G offers it again). The save takes the name only once it has
// saved under it.
#include "core/catalog.h"
#include "core/names.h"
#include "dbfile/dbfile.h"

bool takedbname(const char* typed) { return takename(cat.dbname, defname(typed, cat.dbname, "")); }
