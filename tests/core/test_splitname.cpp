// Splitting names and patterns into the 8-character base and 3-character
// extension fields.
#include <gtest/gtest.h>

#include <cstring>

#include "core/names.h"

namespace {

struct SplitCase {
    const char* text;
    const char* base;
    const char* ext;
};

TEST(Splitname, FieldsFromNamesAndPatterns) {
    const SplitCase cases[] = {
        {"COMMAND.COM", "COMMAND", "COM"},
        {"README", "README", ""},
        {"LONGFILENAME.TXT", "LONGFILE", "TXT"},
        {"DATA*", "DATA*", "*"},
        {"*.*", "*", "*"},
        {"*", "*", "*"},
        {"A.TOOLONG", "A", "TOO"},
        {"NAME.", "NAME", ""},
        {".PROFILE", "", "PRO"},
        {"", "", ""},
        {"ABCDEFGH*.X", "ABCDEFGH", "X"},    // a star cut off with the tail does not count
        {"ABCDEFGHIJ", "ABCDEFGH", ""},
        {"A.B.C", "A", "B.C"},
        {"12345678.ZIP", "12345678", "ZIP"},
    };
    for (const auto& c : cases) {
        char base[9], ext[4];
        std::memset(base, 'x', sizeof base);
        std::memset(ext, 'x', sizeof ext);
        splitname(c.text, base, ext);
        EXPECT_STREQ(base, c.base) << c.text;
        EXPECT_STREQ(ext, c.ext) << c.text;
    }
}

}  // namespace
