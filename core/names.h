// Names: completing file names from a default, and splitting names into
// the catalogue's name and extension fields.
#pragma once

// File-name defaulting: `over` completed part by part from `base`; a heap
// string (null when memory is exhausted).
char* mergespec(const char* over, const char* base);
// The name the user typed (null: nothing) completed from the current name
// (null: none), and then from `dflt`; a heap string, null when memory is
// exhausted.
char* defname(const char* typed, const char* current, const char* dflt);
// `name` (a heap string or null) becomes `fresh`, the old one freed; a null
// `fresh` (memory ran out) leaves it as it was. False then.
bool takename(char*& name, char* fresh);
// Splits a name or pattern into filerec name (9 bytes) and ext (4 bytes).
void splitname(const char* text, char* base, char* ext);
