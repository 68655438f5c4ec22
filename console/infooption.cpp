// The options, answered before either program takes over the terminal:
// --help and --version print to standard output and end the run; anything
// else that looks like an option is refused at once, so that a mistyped
// option never waits out the banner and is never taken for a file name.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

namespace {

bool is(const char* arg, const char* a, const char* b = nullptr) {
    return std::strcmp(arg, a) == 0 || (b != nullptr && std::strcmp(arg, b) == 0);
}

[[noreturn]] void done(FILE* stream, int status) { std::exit(std::fflush(stream) == 0 ? status : 1); }

}  // namespace

void answerinfo(int& argc, char** argv, const ProgramInfo& info) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (is(arg, "--")) {
            // The names after it may begin with a minus.
            for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
            argv[--argc] = nullptr;
            return;
        }
        if (arg[0] != '-' || arg[1] == '\0') continue;
        if (is(arg, "--help", "-h")) {
            std::fputs(info.usage, stdout);
            done(stdout, 0);
        }
        if (is(arg, "--version")) {
            std::printf("%s %s - %s\n", info.name, info.version, info.date);
            done(stdout, 0);
        }
        std::fprintf(stderr, "%s: unknown option %s\n", info.name, arg);
        std::fputs(info.usage, stderr);
        done(stderr, 2);
    }
}
