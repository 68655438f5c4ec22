// The menu commands of the subsystem: DIR with a typed spec or an empty
// line, and the indexing-drive question with the menu letters rewritten.
#include "tests/disks/diskfixture.h"

namespace disktest {
namespace {

class CommandTest : public DiskTest {
protected:
    void SetUp() override {
        DiskTest::SetUp();
        makefile(root / "GAME.EXE", 1, 2000, 1, 1, 0, 0, 0);
        makefile(root / "GAME.DOC", 1, 2000, 1, 1, 0, 0, 0);
        makefile(root / "SUB" / "INNER.EXE", 1, 2000, 1, 1, 0, 0, 0);
        mapdrive('A', root.string());
    }
};

const char* const ASK = "Hit return for all files on disk A, or enter path and file spec\n";
const char* const MENU = "Hit any key for main menu...";

TEST_F(CommandTest, DirListsTypedSpecOrWholeDisk) {
    struct Case {
        const char* typed;   // null: Esc
        const char* shown;   // what follows the question and the typed line
        int waits;           // keys the command waits for
    } cases[] = {
        {"a:\\*.exe", "A:\\*.EXE\n  GAME.EXE\nHit any key for main menu...", 1},
        {"A:\\SUB\\*.*", "A:\\SUB\\*.*\n  INNER.EXE\nHit any key for main menu...", 1},
        {"", "\nVolume is not labeled\nA:\\*.*\n  GAME.DOC\n  GAME.EXE\nA:\\SUB\\*.*\n  INNER.EXE\n"
             "Hit any key for main menu...", 1},
        {"Q:\\*.*", "\nInvalid drive mode letter Q: - hit any key\nHit any key for main menu...", 2},
    };
    for (const Case& c : cases) {
        testcon::start(0);
        testcon::type(c.typed);
        testcon::keys({KEY_ENTER});
        for (int i = 0; i < c.waits; ++i) testcon::keys({' '});
        dircmd();
        std::string out = output();
        ASSERT_EQ(out.substr(0, std::strlen(ASK)), ASK) << c.typed;
        std::string after = out.substr(out.find('\n', std::strlen(ASK)) + 1);
        std::erase(after, '\a');
        EXPECT_EQ(after, c.shown) << c.typed;
        EXPECT_EQ(testcon::pending(), 0u) << c.typed;
    }
    EXPECT_EQ(cat.nf, 0);
    EXPECT_EQ(cat.nv, 0);
    EXPECT_FALSE(cat.unsaved);
}

// The lines that follow the typed spec, up to the wait for the menu.
std::string listed(const std::string& out) {
    size_t spec = out.find('\n', std::strlen(ASK));
    size_t first = out.find('\n', spec + 1);
    return out.substr(first + 1);
}

TEST_F(CommandTest, DirListsHostPaths) {
    // A spec without drive letter lists the host directory it names the way
    // a directory drive on it lists.
    makefile(root / "long file name.exe", 1, 2000, 1, 1, 0, 0, 0);
    makefile(root / ".hidden.exe", 1, 2000, 1, 1, 0, 0, 0);
    const char* saved = std::getenv("HOME");
    std::string home = saved ? saved : "";
    setenv("HOME", root.c_str(), 1);
    fs::path cwd = fs::current_path();
    fs::current_path(root.parent_path());

    auto dir = [](const std::string& typed) {
        testcon::start(0);
        testcon::type(typed);
        testcon::keys({KEY_ENTER, ' '});
        dircmd();
        return output();
    };
    ASSERT_LE(root.string().size() + 6, 59u) << "the typed spec must fit the line";
    std::string drive = listed(dir("A:\\*.EXE"));
    EXPECT_EQ(drive, "  GAME.EXE\n  LONG_F~1.EXE\nHit any key for main menu...");
    for (const std::string& typed : {root.string() + "/*.exe", root.filename().string() + "/*.EXE",
                                     std::string("~/*.exe"), std::string("~/SUB/../*.EXE")}) {
        std::string out = dir(typed);
        EXPECT_EQ(listed(out), drive) << out;
    }
    // In the directory itself, a bare pattern.
    fs::current_path(root);
    EXPECT_EQ(listed(dir("*.EXE")), drive);
    // A folder that is not there is reported, as on a drive.
    EXPECT_EQ(listed(dir("NOSUCH/*.*")), "Unable to read directory NOSUCH/\nHit any key for main menu...");

    fs::current_path(cwd);
    if (saved) setenv("HOME", home.c_str(), 1);
    else unsetenv("HOME");
}

TEST_F(CommandTest, DirTakesASpecOfFiftyNineCharacters) {
    makefile(root / "ABCDEFGH" / "ABCDEFGH" / "ABCDEFGH" / "ABCDEFGH" / "ABCDEFGH" / "ABCDE" / "DEEP.EXE", 1, 2000,
             1, 1, 0, 0, 0);
    const std::string spec = "A:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDE\\*.EXE";
    ASSERT_EQ(spec.size(), 59u);
    testcon::type(spec);
    testcon::keys({KEY_ENTER, ' '});
    dircmd();
    EXPECT_NE(output().find(spec + "\n  DEEP.EXE\n"), std::string::npos) << output();
}

TEST_F(CommandTest, DirEscReturnsAtOnce) {
    testcon::keys({KEY_ESC});
    dircmd();
    EXPECT_EQ(output().find(MENU), std::string::npos);
    EXPECT_EQ(testcon::pending(), 0u);
}

}  // namespace
}  // namespace disktest
