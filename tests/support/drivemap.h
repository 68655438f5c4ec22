// Drive letters pointed at a test's own folders and images, as a user
// points them with DKMDRIVE_x.
#pragma once

#include <cstdlib>
#include <string>

#include "host/drives.h"

namespace testdrives {

// Drive `letter` reads `source` (a folder, an image, a changer pattern);
// an empty source gives the letter back its default.
inline void mapdrive(char letter, const std::string& source) {
    std::string var = std::string("DKMDRIVE_") + letter;
    if (source.empty()) unsetenv(var.c_str());
    else setenv(var.c_str(), source.c_str(), 1);
    host::reset_drives();
}

// Every letter back to its default: what one test pointed elsewhere is
// not seen by the next.
inline void unmapall() {
    for (char c = 'A'; c <= 'Z'; ++c) unsetenv((std::string("DKMDRIVE_") + c).c_str());
    host::reset_drives();
}

}  // namespace testdrives
