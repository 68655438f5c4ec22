// Upper case the way DOS applies it to names and answers: ASCII letters
// only, so bytes 80h-FFh (code page 437) are never changed.
#pragma once

#include <cstdint>
#include <string>

namespace host {

inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline uint8_t upper(uint8_t c) { return static_cast<uint8_t>(upper(static_cast<char>(c))); }
// In place.
inline void upcase(char* text) {
    for (char* p = text; *p != '\0'; ++p) *p = upper(*p);
}
inline std::string upper(std::string text) {
    for (char& c : text) c = upper(c);
    return text;
}

}  // namespace host
