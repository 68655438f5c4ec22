// The printer: a listing for "PRN" is piped into the command named by
// DKMPRN (default `lp`).
#pragma once

#include <cstdio>

namespace host {

// The stream to the printer command; null when it cannot be started.
FILE* open_printer();
// Closes it and waits for the command; false when writing failed or the
// command did not succeed.
bool close_printer(FILE* stream);

}  // namespace host
