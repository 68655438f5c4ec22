// The splitter's four file names: their defaults and the command line.
#include <cstdio>

#include "config/config.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/names.h"
#include "split/split.h"

namespace {

bool is_equals(const char* arg) { return arg[0] == '=' && arg[1] == '\0'; }

}  // namespace

void splitdefaults(SplitNames& names) {
    names.input = startnames();
    names.output[0] = defname("1ST_HALF", names.input, ".DIR");
    names.output[1] = defname("2ND_HALF", names.input, ".DIR");
}

void splitargs(int argc, char** argv, SplitNames& names) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (i == 5) {
            std::snprintf(msgbuf, sizeof msgbuf, "Extra command line parameter(s) starting with %s ignored", arg);
            scrputs(msgbuf, To::screen);
            scrnewline(To::screen);
            return;
        }
        // `=` means something only as the input.
        if (arg[0] == '*' || (is_equals(arg) && i != 2)) continue;
        if (i == 2 && is_equals(arg)) {
            takename(names.input, mergespec(".DIR", cnfname));
        } else if (i == 1) {
            takename(cnfname, defname(arg, cnfname, "DISKOMAT.CNF"));
        } else if (i == 2) {
            takename(names.input, defname(arg, names.input, "DISKOMAT.DIR"));
        } else {
            char*& output = names.output[i - 3];
            takename(output, defname(arg, output, ".DIR"));
        }
    }
}
