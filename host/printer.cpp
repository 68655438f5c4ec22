#include "host/printer.h"

#include <sys/wait.h>

#include <cstdlib>

namespace host {

FILE* open_printer() {
    const char* command = std::getenv("DKMPRN");
    if (command == nullptr || command[0] == '\0') command = "lp";
    return popen(command, "we");
}

bool close_printer(FILE* stream) {
    bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    int status = pclose(stream);
    return ok && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace host
