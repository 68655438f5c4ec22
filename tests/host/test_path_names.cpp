// Host names as DOS names: what the directory search of a directory drive
// shows for each host entry.
#include <gtest/gtest.h>

#include "host/hostdir.h"

namespace {

TEST(DosNames, HostNamesBecomeUniqueShortNames) {
    struct Case {
        std::vector<std::string> host;  // one directory, in byte order
        std::vector<std::string> dos;
    } cases[] = {
        {{"COMMAND.COM", "readme", "x.c"}, {"COMMAND.COM", "README", "X.C"}},
        {{".", "..", ".bashrc"}, {".", "..", ".BASHRC"}},
        {{"archive.tar.gz", "notes.text", "verylongname"}, {"ARCHIV~1.GZ", "NOTES~1.TEX", "VERYLO~1"}},
        {{"My File.txt", "a+b=c.txt", "semi;colon"}, {"MY_FILE.TXT", "A_B_C.TXT", "SEMI_C~1"}},
        {{"trailing."}, {"TRAILI~1"}},
        {{"A.TXT", "a.txt"}, {"A.TXT", "A~1.TXT"}},  // the first in name order keeps the name
        {{"LONGNA~1.TXT", "longname1.txt"}, {"LONGNA~1.TXT", "LONGNA~2.TXT"}},  // never a name in use
        {{"caf\xC3\xA9", "\xE2\x98\x83.txt", "bad\xFF.txt", "\xC0\xAF.txt"},
         {"CAF\x82", "_.TXT", "BAD_.TXT", "__.TXT"}},  // code page 437; "_" for no glyph or not UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(host::dos_names(c.host), c.dos) << c.host[0];
}

TEST(DosNames, NumbersGoOnPastNine) {
    std::vector<std::string> host;
    for (int i = 0; i < 12; ++i) host.push_back("document" + std::to_string(10 + i) + ".text");
    std::vector<std::string> dos = host::dos_names(host);
    EXPECT_EQ(dos[0], "DOCUME~1.TEX");
    EXPECT_EQ(dos[8], "DOCUME~9.TEX");
    EXPECT_EQ(dos[9], "DOCUM~10.TEX");
    EXPECT_EQ(dos[11], "DOCUM~12.TEX");
}

}  // namespace
