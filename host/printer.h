// The printer: a listing for "PRN" is piped into the command named by
// DKMPRN (default `lp`).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace host {

// The stream to the printer command; null when it cannot be started (no
// such program, not executable, an unclosed quote in DKMPRN). The command
// writes nowhere on the screen: its output and its messages go to
// /dev/null.
FILE* open_printer();
// Closes it and waits for the command; false when writing failed or the
// command did not succeed.
bool close_printer(FILE* stream);

// The words of a printer command: split at blanks and tabs; '...' and
// "..." keep what they enclose together, a backslash keeps the next
// character (inside double quotes only before " and \). False on an
// unclosed quote.
bool command_words(const std::string& command, std::vector<std::string>& words);

}  // namespace host
