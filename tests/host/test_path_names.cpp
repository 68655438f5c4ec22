// Host names as DOS names: what the directory search of a directory drive
// shows for each host entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

#include "host/hostdir.h"
#include "host/shortkeys.h"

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
         // Code page 437 upper-cased as DOS does; what it has no glyph for
         // (or what is not UTF-8) gives a numbered name.
         {"CAF\x90", "_~1.TXT", "BAD_~1.TXT", "__~1.TXT"}},
        {{"ni\xC3\xB1o", "\xC3\xA1rbol.txt", "\xC3\xA6" "ble"}, {"NI\xA5O", "ARBOL.TXT", "\x92" "BLE"}},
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

// Sets where the numbering of one base must step round names that others
// took: names that are short names already, numbers taken by another base
// with the same first five characters, extensions cut to three.
TEST(DosNames, NumbersStepRoundNamesAlreadyTaken) {
    struct Case {
        std::vector<std::string> host;  // one directory, in byte order
        std::vector<std::string> dos;
    } cases[] = {
        {{"LONGNA~1.TXT", "LONGNA~3.TXT", "longname1.txt", "longname2.txt", "longname3.txt", "longname4.txt"},
         {"LONGNA~1.TXT", "LONGNA~3.TXT", "LONGNA~2.TXT", "LONGNA~4.TXT", "LONGNA~5.TXT", "LONGNA~6.TXT"}},
        {{"A.TXT", "a.TXT", "a.txt"}, {"A.TXT", "A~1.TXT", "A~2.TXT"}},
        {{"ab.cdef", "ab.cdefg", "ab~1.cde"}, {"AB~2.CDE", "AB~3.CDE", "AB~1.CDE"}},
        {{"longname.abc", "longname.abcd", "longname.abd"}, {"LONGNAME.ABC", "LONGNA~1.ABC", "LONGNAME.ABD"}},
        {{".x", "X", "x"}, {".X", "X", "X~1"}},
        {{"my.long.name.txt", "my.longer.name.txt", "mylong~1.txt"}, {"MYLONG~2.TXT", "MYLONG~3.TXT", "MYLONG~1.TXT"}},
    };
    for (const Case& c : cases) EXPECT_EQ(host::dos_names(c.host), c.dos) << c.host[0];

    // ABCDEF and ABCDEX share ABCDE, which both use from ~10 on.
    std::vector<std::string> host;
    for (const char* base : {"abcdefgh_", "abcdexyz_"})
        for (int i = 10; i < 22; ++i) host.push_back(base + std::to_string(i) + ".txt");
    std::vector<std::string> dos = host::dos_names(host);
    EXPECT_EQ(dos[8], "ABCDEF~9.TXT");
    EXPECT_EQ(dos[9], "ABCDE~10.TXT");
    EXPECT_EQ(dos[11], "ABCDE~12.TXT");
    EXPECT_EQ(dos[12 + 8], "ABCDEX~9.TXT");
    EXPECT_EQ(dos[12 + 9], "ABCDE~13.TXT");
    EXPECT_EQ(dos[12 + 11], "ABCDE~15.TXT");
}

// Names whose stems share four and five characters, as logs named by date
// are: each gets the name the plain rule gives it, the lowest number whose
// name no other holds, tried from 1 for every name.
TEST(DosNames, StemsSharingFourAndFiveCharactersGetThePlainRulesNames) {
    std::vector<std::string> host;
    for (int stem = 0; stem < 12; ++stem)
        for (int day = 1; day <= 28; ++day) {
            char name[40];
            std::snprintf(name, sizeof name, "logs%02d_2020-01-%02d.txt", stem, day);
            host.push_back(name);
        }
    for (int day = 1; day <= 40; ++day) host.push_back("logx" + std::to_string(day) + "_long_name.txt");
    std::sort(host.begin(), host.end());
    // The plain rule, number by number from 1.
    std::vector<std::string> expected;
    std::set<std::string> used;
    for (const std::string& h : host) {
        std::string base, ext = "TXT";
        for (char c : h.substr(0, h.rfind('.')))
            if (c != '.') base += c == '-' ? '-' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (int n = 1;; ++n) {
            std::string tail = "~" + std::to_string(n);
            std::string name = base.substr(0, 8 - tail.size()) + tail + "." + ext;
            if (used.insert(name).second) {
                expected.push_back(name);
                break;
            }
        }
    }
    EXPECT_EQ(host::dos_names(host), expected);
}

// Several hundred names with one prefix: each takes the lowest number no
// other name holds, the base cut shorter as the number grows.
TEST(DosNames, HundredsOfNamesSharingAPrefix) {
    std::vector<std::string> host;
    for (int i = 0; i < 1200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "directory_%04d", i);
        host.push_back(name);
    }
    const std::vector<std::string> taken = {"DIRECT~5", "DIREC~10", "DIRE~100"};   // already DOS names
    host.insert(host.begin(), taken.begin(), taken.end());
    std::vector<std::string> dos = host::dos_names(host);
    ASSERT_EQ(dos.size(), host.size());
    for (size_t i = 0; i < taken.size(); ++i) EXPECT_EQ(dos[i], taken[i]);
    unsigned n = 0;
    for (size_t i = taken.size(); i < host.size(); ++i) {
        do ++n;
        while (n == 5 || n == 10 || n == 100);
        std::string tail = "~" + std::to_string(n);
        ASSERT_EQ(dos[i], std::string("DIRECTORY").substr(0, 8 - tail.size()) + tail) << host[i];
    }
    EXPECT_EQ(dos.back(), "DIR~1203");
}

// The table of the names given out grows past the room first made for it
// and still tells every key from every other, lengths included.
TEST(ShortKeysTable, KeepsEveryKeyPastItsFirstRoom) {
    host::ShortKeys keys(1);
    std::vector<std::string> all;
    for (int i = 0; i < 3000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, i % 3 ? "DIR~%d.TXT" : "%07dABCDEFGH", i);
        all.push_back(name);
        all.push_back(std::string(name).substr(0, 3 + i % 5));
    }
    std::set<std::string> distinct;
    for (const std::string& k : all) {
        bool added = false;
        unsigned& n = keys.at(k, static_cast<unsigned>(k.size()), added);
        EXPECT_EQ(added, distinct.insert(k).second) << k;
        // A new key starts at the number given; one met before has been
        // raised once since.
        EXPECT_EQ(n, k.size() + (added ? 0 : 1)) << k;
        if (added) ++n;
    }
    for (const std::string& k : distinct) {
        bool added = true;
        EXPECT_EQ(keys.at(k, 0, added), k.size() + 1) << k;   // each key's own number, raised once
        EXPECT_FALSE(added) << k;
    }
    EXPECT_TRUE(keys.insert("NEVER.SEEN"));
    EXPECT_FALSE(keys.insert("NEVER.SEEN"));
}

}  // namespace
