// The names both programs start from: the configuration file and the
// database, each from its environment variable (DKMICNF, DKMIDIR) over the
// working directory, completed from DISKOMAT.CNF and DISKOMAT.DIR.
#include <cstdlib>
#include <string>

#include "config/config.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/names.h"
#include "host/cwd.h"

namespace {

char* dup_or_null(const char* text) { return text ? strsave(text) : nullptr; }

}  // namespace

char* startnames() {
    std::string cwd;
    char* current = nullptr;
    if (host::current_directory(cwd))
        current = strsave(cwd.c_str());
    else
        scrputs("Unable to determine current working directory\n", To::screen);
    cnfname = defname(dup_or_null(std::getenv("DKMICNF")), current, "DISKOMAT.CNF", true, false);
    return defname(dup_or_null(std::getenv("DKMIDIR")), current, "DISKOMAT.DIR", true, true);
}
