/*
 * Splits a line at commas and blanks and reads each token as a 16-bit number, stopping at the
 * first surplus or unreadable one.
 */
#include "reports/optionline.h"

#include <cstdint>

namespace {

bool separator(char c) { return c == ',' || c == ' '; }

// The number a token begins with, kept within 16 bits; false when it has
// no digits where a number should start.
bool tokennumber(const std::string& token, int16_t& value) {
    size_t i = 0;
    bool negative = false;
    if (token[i] == '-' || token[i] == '+') negative = token[i++] == '-';
    if (i >= token.size() || token[i] < '0' || token[i] > '9') return false;
    int32_t v = 0;
    // Once v reaches 100000 further digits are passed over, so it peaks at 999999 and cannot
    // overflow.
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        if (v < 100000) v = v * 10 + (token[i] - '0');
    // The limit applies before the sign, so "-40000" gives -32767.
    if (v > INT16_MAX) v = INT16_MAX;
    value = static_cast<int16_t>(negative ? -v : v);
    return true;
}

}  // namespace

OptionLine readoptionline(const char* line, int16_t* out, int room, int& n, std::string& bad) {
    n = 0;
    const char* p = line;
    for (;;) {
        while (separator(*p)) ++p;
        if (*p == '\0') break;
        const char* start = p;
        while (*p != '\0' && !separator(*p)) ++p;
        std::string token(start, p);
        // Tested before parsing: a surplus token gives toomany even when it is no number.
        if (n == room) return OptionLine::toomany;
        if (!tokennumber(token, out[n])) {
            bad = token;
            return OptionLine::bad;
        }
        ++n;
    }
    return n == 0 ? OptionLine::empty : OptionLine::ok;
}
