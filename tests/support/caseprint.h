// Test cases named in words: googletest prints a parameter through its
// PrintTo, and ctest takes that text into the test's name, so a case must
// print as readable, stable text rather than as its raw bytes.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace caseprint {

// The text with every byte that is not printable ASCII as \xNN.
inline std::string text(std::string_view s) {
    std::string out;
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}
inline std::string text(const char* s) { return s ? text(std::string_view(s)) : "(null)"; }

// Words joined by blanks, each as text().
inline std::string words(const std::vector<std::string>& list) {
    std::string out;
    for (const std::string& w : list) out += (out.empty() ? "" : " ") + text(w);
    return out.empty() ? "(none)" : out;
}

}  // namespace caseprint
