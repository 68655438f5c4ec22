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
//
// A command that stops reading never holds the program: while the pipe is
// full, a break (Ctrl-C, SIGINT) ends the wait and what could not be sent
// is kept for the next write, so the listing reaches its break question.
FILE* open_printer();
// Closes it and waits for the command; false when writing failed or the
// command did not succeed. A break during the wait stops the command; with
// `abandon` (a listing broken off) nothing more is sent, and a command
// that has not ended within two seconds is stopped.
bool close_printer(FILE* stream, bool abandon = false);

// The words of a printer command: split at blanks and tabs; '...' and
// "..." keep what they enclose together, a backslash keeps the next
// character (inside double quotes only before " and \). False on an
// unclosed quote.
bool command_words(const std::string& command, std::vector<std::string>& words);

}  // namespace host
