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

char* startnames() {
    std::string cwd;
    const char* current = nullptr;
    if (host::current_directory(cwd))
        current = cwd.c_str();
    else
        scrputs("Unable to determine current working directory\n", To::screen);
    cnfname = defname(std::getenv("DKMICNF"), current, "DISKOMAT.CNF");
    return defname(std::getenv("DKMIDIR"), current, "DISKOMAT.DIR");
}
