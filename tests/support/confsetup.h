// Shared set-up for the configuration tests: an in-memory console, the macro
// buffers, unlimited memory and the defaults in force.
#pragma once

#include <string>

namespace conftest {

// Console in `mode`, macro buffers with the preset texts, defaults set.
void fresh(int mode = 1, int rows = 25);
// Sets macro `letter` (A..Z) to `text`.
void setmacro(char letter, const char* text);
std::string macro(char letter);
// The exception list as "NAME.EXT NAME.EXT ...".
std::string exceptions();
// Everything the console in direct mode shows, rows joined by '\n' with
// trailing blanks removed.
std::string screen();
// A fresh temporary directory for the test (removed at exit).
std::string tempdir();
std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& bytes);
// Makes `name` the configuration file's name.
void usename(const std::string& name);
// Tables for the limits in force, holding `disks` disks (their records
// left as they are).
void catalogue(uint16_t disks);

}  // namespace conftest
