// File-specification lists: the exception list of the configuration and the
// selection's name lists are chains of speclist entries (core/settings.h),
// read from the user one spec per line.
#pragma once

#include "core/settings.h"

// Reads file specs ("Filespec: " per line, at most 12 characters) until an
// empty line; each is split into name and extension patterns. Null when
// none was given, on ESC (abortflag set) or when memory ran out.
speclist* GET_LIST();

// A new entry holding copies of name (up to 8 characters) and extension (up
// to 3); null when memory is exhausted.
speclist* newspec(const char* name, const char* ext);
// Frees a whole list and empties the head.
void freespecs(speclist** head);
