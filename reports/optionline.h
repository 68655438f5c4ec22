// The numbered-option lines of the selection and sort screens: numbers
// separated by commas and blanks.
#pragma once

#include <cstdint>
#include <string>

enum class OptionLine { ok, toomany, bad, empty };

// Reads up to `room` numbers from `line` into `out` (count in `n`). A token
// is read as the signed decimal number it begins with; what follows the
// digits is ignored. `bad` receives the first token that is no number.
OptionLine readoptionline(const char* line, int16_t* out, int room, int& n, std::string& bad);
