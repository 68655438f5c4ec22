/*
 * Puts the global state that configuration tests share into a known condition, and turns settings,
 * screen and files into strings that a test can compare. A test begins with fresh, which starts
 * the console and loads the defaults; catalogue sizes its tables from the limits in force when it
 * is called, so changes to those limits come before it.
 */
#include "tests/support/confsetup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "config/config.h"
#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "host/memory.h"
#include "tests/support/scratch.h"
#include "tests/support/testconsole.h"

namespace conftest {

// The letter must be a capital, as it is used as an index from 'A'. A buffer of 23 bytes is made
// once and then reused; at most 22 characters are copied, so the last zero byte always ends the
// text.
void setmacro(char letter, const char* text) {
    int i = letter - 'A';
    if (macros[i] == nullptr) macros[i] = static_cast<char*>(zalloc(23));
    std::memset(macros[i], 0, 23);
    std::strncpy(macros[i], text, 22);
}

std::string macro(char letter) { return macros[letter - 'A'] ? macros[letter - 'A'] : ""; }

// The memory budget is reset before the first macro is allocated. All 26 macros are emptied before
// four get their texts, so nothing set by an earlier test remains.
void fresh(int mode, int rows) {
    testcon::start(mode, rows);
    host::set_memory_budget(-1);
    for (char l = 'A'; l <= 'Z'; ++l) setmacro(l, "");
    setmacro('B', "Business");
    setmacro('G', "Games");
    setmacro('U', "Utilities");
    setmacro('W', "Word Processing");
    confdefaults();
}

// The dot is written even when the extension is empty, and an empty list gives an empty string.
std::string exceptions() {
    std::string out;
    for (const speclist* e = cfg.exceptions; e; e = e->next) {
        if (!out.empty()) out += ' ';
        out += std::string(e->name) + "." + e->ext;
    }
    return out;
}

std::string screen() {
    std::string out;
    for (int r = 0; r < con.rows; ++r) {
        std::string line = testcon::row(r);
        // On a blank row the search returns npos, and adding 1 wraps to 0, so the whole row is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line;
        out += '\n';
    }
    return out;
}

// The static list keeps each directory alive after the call. The closing slash lets callers append
// a file name directly.
std::string tempdir() {
    static std::vector<std::unique_ptr<scratch::Dir>> made;   // removed at exit
    made.push_back(std::make_unique<scratch::Dir>("dkmconf"));
    return made.back()->path() + "/";
}

// A file that cannot be opened reads as an empty string, just like an empty file.
std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writefile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void usename(const std::string& name) {
    dkmfree(cnfname);
    cnfname = strsave(name.c_str());
}

// Only the disk count is set; no disk records are filled in. A failed ASSERT leaves this function
// only, and the calling test carries on.
void catalogue(uint16_t disks) {
    freetabs();
    ASSERT_TRUE(alloctabs(cfg.maxfiles, cfg.maxsubdirs, cfg.maxdisks));
    initroot();
    cat.nv = disks;
}

}  // namespace conftest
