// Names: completing file names from a default, and splitting names into
// the catalogue's name and extension fields.
#pragma once

// File-name defaulting: `over` completed part by part from `base`; a heap
// string (null when memory is exhausted).
char* mergespec(const char* over, const char* base);
// The name the user typed completed from the current name, or `dflt` when
// nothing was typed; frees what the flags say.
char* defname(char* typed, char* current, const char* dflt, bool freetyped, bool freecurrent);
// Splits a name or pattern into filerec name (9 bytes) and ext (4 bytes).
void splitname(const char* text, char* base, char* ext);
