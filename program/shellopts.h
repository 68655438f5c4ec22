// Catalogues from the shell: options that read catalogue files and write
// what they hold to standard output (messages to standard error), with no
// screen, no banner and no key read.
#pragma once

// When the command line asks for one of them (--find, --text, --volumes,
// --export), runs it and gives its exit status in `status`: 0 something
// was found, 1 nothing was, 2 a usage error or a catalogue that could not
// be read (the others are still read). False when none was asked for.
bool shelloptions(int argc, char** argv, int& status);
