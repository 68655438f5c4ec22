// Keys as a real terminal sends them (tmux here) arrive as the key codes
// the program acts on, function keys renumbered for the IBM PC layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/e2e/tmux.h"

namespace {

struct KeyCase {
    const char* tmux_key;
    // Characters and control keys carry their ASCII code in the low byte, as C-a gives 0x0001; the
    // other keys have a zero low byte and a scan code in the high one, as M-a gives 0x1E00.
    unsigned code;
};

// Odd function keys F1 to F9 take 0x3B to 0x3F and even ones F2 to F10 take 0x40 to 0x44. A plain
// q can't be listed, as it ends the probe.
const KeyCase keys[] = {
    {"F1", 0x3B00}, {"F2", 0x4000}, {"F3", 0x3C00}, {"F4", 0x4100}, {"F5", 0x3D00},
    {"F6", 0x4200}, {"F7", 0x3E00}, {"F8", 0x4300}, {"F9", 0x3F00}, {"F10", 0x4400},
    {"S-F1", 0x5400}, {"M-F1", 0x6800},
    {"Home", 0x4700}, {"Up", 0x4800}, {"PPage", 0x4900}, {"Left", 0x4B00}, {"Right", 0x4D00},
    {"End", 0x4F00}, {"Down", 0x5000}, {"NPage", 0x5100}, {"IC", 0x5200}, {"DC", 0x5300},
    {"C-Left", 0x7300}, {"C-Right", 0x7400}, {"C-End", 0x7500},
    {"M-q", 0x1000}, {"M-p", 0x1900}, {"M-a", 0x1E00}, {"M-l", 0x2600}, {"M-z", 0x2C00}, {"M-m", 0x3200},
    {"Escape", 0x001B}, {"BSpace", 0x0008}, {"Enter", 0x000D}, {"Tab", 0x0009},
    {"C-a", 0x0001}, {"C-c", 0x0003}, {"C-j", 0x000A}, {"C-q", 0x0011}, {"C-s", 0x0013}, {"C-z", 0x001A},
    {"a", 0x0061}, {"Z", 0x005A},
};

TEST(TerminalKeys, ArriveAsTheirKeyCodes) {
    TempDir dir;
    TmuxSession session(std::string(DKM_BINARY_DIR) + "/tests/keyprobe", dir.path());
    int n = 0;
    for (const KeyCase& k : keys) {
        ++n;
        session.send(k.tmux_key);
        char line[32];
        std::snprintf(line, sizeof line, "key %d = %04X", n, k.code);
        // Waits for the number alone, so a wrong code shows up at once instead of as a timeout,
        // and the remaining keys are still tried. The " =" keeps "key 1" from matching "key 11".
        ASSERT_TRUE(session.wait_for("key " + std::to_string(n) + " =", 5)) << k.tmux_key << "\n" << session.screen();
        EXPECT_NE(session.screen().find(line), std::string::npos) << k.tmux_key << "\n" << session.screen();
    }
    session.type("q");
    EXPECT_TRUE(session.wait_exit(5));
}

}  // namespace
