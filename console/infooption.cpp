// --help and --version, answered before either program takes over the
// terminal: they print to standard output and end the run.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

void answerinfo(int argc, char** argv, const ProgramInfo& info) {
    if (argc < 2) return;
    if (std::strcmp(argv[1], "--help") == 0) std::fputs(info.usage, stdout);
    else if (std::strcmp(argv[1], "--version") == 0) std::printf("%s %s - %s\n", info.name, info.version, info.date);
    else return;
    std::exit(std::fflush(stdout) == 0 ? 0 : 1);
}
