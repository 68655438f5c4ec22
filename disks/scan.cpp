// The directory scan: FILEDIRX (one directory search that records, lists,
// collects subdirectory names or reads the label), dkmifl (the depth-first
// walk over a whole tree) and splitname. Drives are reached only through
// host/drives.h; library files go to the reader the type table names.
#include <cstring>

#include "disks/disks.h"

uint16_t curdir = 0;

void splitname(const char* text, char* base, char* ext) {
    size_t i = 0, n = 0;
    bool star = false;
    while (text[i] != '\0' && text[i] != '.' && n < 8) {
        if (text[i] == '*') star = true;
        base[n++] = text[i++];
    }
    base[n] = '\0';
    // An over-long base loses its tail up to the dot.
    while (text[i] != '\0' && text[i] != '.') ++i;
    size_t e = 0;
    if (text[i] == '.') {
        ++i;
        while (text[i] != '\0' && e < 3) ext[e++] = text[i++];
    } else if (star) {
        ext[e++] = '*';
    }
    ext[e] = '\0';
}
