/*
 * Gets the working directory from getcwd; the root stays a single "/", and a failure leaves out
 * untouched.
 */
#include "host/cwd.h"

#include <unistd.h>

#include <climits>

namespace host {

bool current_directory(std::string& out) {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return false;
    out = buffer;
    if (out.empty() || out.back() != '/') out += '/';
    return true;
}

}  // namespace host
