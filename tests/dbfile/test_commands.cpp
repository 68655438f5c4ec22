// The G and W commands on real files in a scratch directory, through the
// in-memory console: the dialogue, every message, the .BAK handling, and a
// save that hits a full disk.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/names.h"
#include "dbfile/dbfile.h"
#include "host/memory.h"
#include "tests/support/sample.h"
#include "tests/support/scratch.h"
#include "tests/support/testconsole.h"

namespace fs = std::filesystem;

namespace {

// Runs the save command putdkm and the load command getdkm on real files and compares three
// things: the messages, the files in the directory and the catalogue in memory. Keys have to be
// queued before a command is called, since it runs to its end in one go, and pending() then shows
// whether it asked exactly the expected questions. sample::dump() stands for the tables in memory
// and sample::image() for the bytes a save should write. Flags in cat carry state from one command
// to the next, so tests set them explicitly before the step they check.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes can be read back at once.
void spit(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::vector<std::string> listing(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, and the lists are compared as a whole.
    std::sort(names.begin(), names.end());
    return names;
}

// A name as the line editor makes it: upper case.
std::string upper(std::string name) {
    // toupper takes values of unsigned char, so a byte above 127 must be converted before the
    // call.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// Each test starts with a scratch directory of its own, a current name DISKOMAT.DIR inside it that
// has not been written yet, backups switched on, the flags cleared and the mixed sample in the
// tables.
class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        testcon::start(0);
        folder = std::make_unique<scratch::Dir>("dkmdb");
        dir = folder->path();
        setname((dir / "DISKOMAT.DIR").string());
        cfg.makebak = 1;
        cat.namegiven = false;
        cat.unsaved = false;
        cat.dbnamed = false;
        sample::mixed();
    }
    void TearDown() override {
        // A memory limit outlives the test that sets it, so it is taken off before the tables are
        // freed.
        host::set_memory_budget(-1);
        freetabs();
        freestr(&cat.dbname);
        folder.reset();
    }
    // The catalogue owns its name on the heap: the old one is freed and a copy stored, so a
    // temporary string may be passed. The argument must not point into the current name.
    void setname(const std::string& name) {
        freestr(&cat.dbname);
        cat.dbname = strsave(name.c_str());
    }
    fs::path db() const { return dir / "DISKOMAT.DIR"; }
    fs::path bak() const { return dir / "DISKOMAT.BAK"; }
    // Runs W and answers the name question with Enter (the current name).
    void save() {
        testcon::keys({KEY_ENTER});
        putdkm();
    }
    // The messages shown, without the console's attribute sequences.
    static std::string shown() {
        // Taking the stream also empties it, so each call gives the messages since the one before.
        // Several tests call it just to drop earlier output.
        std::string s = testcon::take_stream(), plain;
        for (size_t i = 0; i < s.size(); ++i) {
            // A sequence ends at its first letter; the inner loop stops there and the outer one
            // steps past it.
            if (s[i] == '\x1b') {
                while (i < s.size() && !std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
                continue;
            }
            // With CR and the bell left out, expected texts can use a plain \n.
            if (s[i] != '\r' && s[i] != '\a') plain += s[i];
        }
        return plain;
    }
    // A load that did not take: `out` never says Ready, every key was
    // read, and the tables hold the empty catalogue (Root alone).
    static void expect_refused(const std::string& out) {
        EXPECT_EQ(out.find("Ready"), std::string::npos);
        EXPECT_EQ(testcon::pending(), 0u);
        EXPECT_EQ(cat.nv, 0);
        EXPECT_EQ(cat.nf, 0);
        // The next check reads entry 0, so the count is asserted. A fatal failure leaves just this
        // function, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(cat.ns, 1);
        EXPECT_STREQ(cat.dirpath[0], "Root");
    }
    std::unique_ptr<scratch::Dir> folder;
    fs::path dir;   // folder's path
};

TEST_F(Commands, SaveThenLoadGivesBackTheCatalogueAndSavesTheSameBytes) {
    std::string before = sample::dump();
    cat.unsaved = true;
    save();
    std::string out = shown();
    EXPECT_NE(out.find("Name of output file (default " + db().string() + "):"), std::string::npos) << out;
    EXPECT_NE(out.find("Saving to file " + db().string() + "..."), std::string::npos) << out;
    EXPECT_NE(out.find("\nReady"), std::string::npos) << out;
    EXPECT_EQ(slurp(db()), sample::image());
    EXPECT_FALSE(cat.unsaved);
    EXPECT_TRUE(cat.dbnamed);
    // The exact listing also shows that a save leaves no working file behind, and that there is no
    // backup when no older file existed.
    EXPECT_EQ(listing(dir), std::vector<std::string>{"DISKOMAT.DIR"});

    // A fresh run: empty tables, the name from the command line.
    sample::tables();
    cat.dbnamed = false;
    cat.unsaved = true;  // nv is 0: no question
    // With this set, getdkm takes cat.dbname without asking, and it clears the flag, so the next
    // load asks again.
    cat.namegiven = true;
    getdkm();
    out = shown();
    EXPECT_EQ(out.find("Name of input file"), std::string::npos);
    EXPECT_NE(out.find("Loading from " + db().string() + "...\n\nReady"), std::string::npos) << out;
    EXPECT_FALSE(cat.namegiven);
    EXPECT_EQ(sample::dump(), before);
    EXPECT_FALSE(cat.unsaved);
    EXPECT_TRUE(cat.dbnamed);

    std::string first = slurp(db());
    // With the file gone, the second save has nothing to back up or ask about, and its bytes must
    // equal the first save's.
    fs::remove(db());
    save();
    EXPECT_EQ(slurp(db()), first);
}

TEST_F(Commands, LoadAsksForTheNameAndKeepsItEvenWhenTheLoadFails) {
    setname("C:\\CAT\\DISKOMAT.DIR");
    std::string before = sample::dump();
    // B: is no drive here: the drive check refuses after the name is taken.
    unsetenv("DKMDRIVE_B");
    // The typed drive is merged with the current name, so "b:" over C:\CAT\DISKOMAT.DIR gives
    // B:\CAT\DISKOMAT.DIR. The refusal comes before the tables are emptied, hence the unchanged
    // dump at the end.
    testcon::type("b:");
    testcon::keys({KEY_ENTER, ' '});
    getdkm();
    std::string out = shown();
    EXPECT_NE(out.find("Name of input file (default C:\\CAT\\DISKOMAT.DIR), ESC to abort:"), std::string::npos) << out;
    EXPECT_NE(out.find("Invalid drive mode letter B:"), std::string::npos) << out;
    EXPECT_STREQ(cat.dbname, "B:\\CAT\\DISKOMAT.DIR");
    EXPECT_EQ(sample::dump(), before);
}

TEST_F(Commands, LoadOfAFullHostPathTypedOverANameOnADrive) {
    // The catalogue saved in the scratch folder, then a name on drive C:.
    save();
    std::string saved = sample::dump();
    // Empties the tables, so that the comparison at the end can succeed only if the load filled
    // them.
    sample::tables();
    // A full host path must take neither the drive nor the directory from this name.
    setname("C:\\CAT\\DISKOMAT.DIR");
    // Typed in lower case; the line editor makes it upper case, and the
    // file is found without regard to case.
    testcon::type(db().string());
    testcon::keys({KEY_ENTER});
    getdkm();
    std::string out = shown();
    const std::string typed = upper(db().string());
    EXPECT_NE(out.find("Loading from " + typed + "...\n\nReady"), std::string::npos) << out;
    EXPECT_STREQ(cat.dbname, typed.c_str());
    EXPECT_EQ(sample::dump(), saved);
}

// Whichever way a load stops before reading, whether by a missing file, the answer N or ESC, the
// tables, the unsaved flag and the current name stay as they were.
TEST_F(Commands, LoadThatDoesNotStartLeavesTheCatalogueAsItWas) {
    struct Case {
        const char* what;
        bool unsaved;
        // Queues the keys of one round; it is run right before getdkm so that rounds cannot use
        // each other's keys.
        std::function<void()> keys;
        const char* message;  // shown, or "" for none
    };
    const Case cases[] = {
        {"no such file", false, [] { testcon::keys({KEY_ENTER, ' '}); }, "File %s not found - hit any key"},
        {"unsaved data kept", true, [] { testcon::keys({'N'}); },
         "Database has not been saved, reading will destroy the in-memory data.\nDo you want to do this (Y/N)? "},
        {"name aborted", false, [] { testcon::type("OTHER\x1b"); }, "*** Command aborted ***"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sample::mixed();
        std::string before = sample::dump();
        cat.unsaved = c.unsaved;
        c.keys();
        getdkm();
        std::string message = c.message;
        size_t at = message.find("%s");
        // The scratch path is known only while the test runs, so the table holds %s in its place.
        if (at != std::string::npos) message.replace(at, 2, db().string());
        std::string out = shown();
        EXPECT_NE(out.find(message), std::string::npos) << out;
        EXPECT_EQ(testcon::pending(), 0u);
        EXPECT_EQ(sample::dump(), before);
        EXPECT_EQ(cat.unsaved, c.unsaved);
        EXPECT_STREQ(cat.dbname, db().string().c_str());
    }
}

// Five files on one disk, none with texts: 27 bytes a record.
std::string five_files() {
    sample::tables();
    uint16_t d = sample::disk("GAMES", 1000, 10, 4, 0, 0x12EF, 'N');
    // The ID entry is the first of the five records, and FILE1 to FILE4 follow it.
    sample::file("", "ID", d, 0);
    for (int i = 1; i <= 4; ++i) sample::file(("FILE" + std::to_string(i)).c_str(), "TXT", d, 0, i);
    return sample::image();
}

TEST_F(Commands, RefusedFilesShowWhyAndLeaveTheEmptyCatalogue) {
    std::string good = five_files();
    // The file records stand at the end of the image, so five of them, 135 bytes, are counted back
    // from there. The cut cases use this offset: four whole records and 12 bytes of the fifth make
    // the load report nf = 4, with FILE3 as the last good entry and FILE4 as the first bad one.
    size_t files = good.size() - 5 * 27;
    std::string toolarge = good;
    // The number of files is a 16-bit value at offset 18, low byte first: 2500 is 0x09C4, so the
    // bytes are C4 and 09. The image itself still holds five records, so the refusal rests on the
    // count alone.
    toolarge[18] = static_cast<char>(2500 & 0xFF);
    toolarge[19] = static_cast<char>(2500 >> 8);
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> messages;
        // How many "hit any key" waits the round has, with one key queued for each.
        int waits;
    };
    const Case cases[] = {
        {"not a database", "Some text\nnot ours\n", {"%s is not a DISKOMAT database! - hit any key"}, 1},
        {"more files than the limit", toolarge,
         {"Database too large, has 2500 files, 1 subdirectories, 1 disks",
          "Configuration info must be changed to read this database. - hit any key"},
         1},
        {"cut inside the fifth file record", good.substr(0, files + 4 * 27 + 12),
         {"Error reading database, nv, ns, nf = 0, 0, 4. - hit any key",
          "Last good, first bad: FILE3.TXT on GAMES       and FILE4.TXT on ? - hit any key"},
         2},
        {"cut inside the first file record", good.substr(0, files + 3),
         {"Error reading database, nv, ns, nf = 0, 0, 0. - hit any key"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sample::mixed();
        // Both flags are set beforehand, since a refused load that cleared one of them could not
        // be noticed otherwise.
        cat.unsaved = true;
        cat.dbnamed = true;
        spit(db(), c.bytes);
        // Y answers the question about unsaved data, and Enter accepts the current name.
        testcon::keys({'Y', KEY_ENTER});
        for (int i = 0; i < c.waits; ++i) testcon::keys({' '});
        getdkm();
        std::string out = shown();
        for (std::string m : c.messages) {
            size_t at = m.find("%s");
            if (at != std::string::npos) m.replace(at, 2, db().string());
            EXPECT_NE(out.find(m), std::string::npos) << m << "\nin\n" << out;
        }
        // The line about the last good and first bad entry is expected only where at least one
        // file was read, which is the round with two waits.
        EXPECT_EQ(out.find("Last good") != std::string::npos, c.waits == 2);
        ASSERT_NO_FATAL_FAILURE(expect_refused(out));
        // A refused load changes neither flag.
        EXPECT_TRUE(cat.unsaved);
        EXPECT_TRUE(cat.dbnamed);
    }
}

// Sets the memory limit so tightly that a chosen allocation is the one to fail. The old catalogue
// is gone by then, so the load must end with a usable empty one.
TEST_F(Commands, LoadThatRunsOutOfMemoryLeavesTheEmptyCatalogue) {
    save();
    // What the tables alone take: with a budget far above it, the memory
    // query tells how much is in use.
    dbdiscard();
    freeall();
    host::set_memory_budget(int64_t{1} << 30);
    // What is missing from the budget is what the tables still hold after everything else was
    // freed.
    int64_t tables = (int64_t{1} << 30) - memleft();
    host::set_memory_budget(-1);
    struct Case {
        const char* what;
        int64_t spare;
    };
    // The read buffer, then "Root" and "\GAMES\CHESS": 18 bytes more.
    const Case cases[] = {{"no read buffer", 100}, {"out of memory at the first comment", dbf::READBUF_BYTES + 18}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sample::mixed();
        cat.unsaved = false;
        cat.namegiven = true;
        host::set_memory_budget(tables + c.spare);
        testcon::take_stream();
        testcon::keys({' '});
        getdkm();
        host::set_memory_budget(-1);
        std::string out = shown();
        EXPECT_NE(out.find("Out of core in routine getdkm, quit and restart recommended - hit any key"),
                  std::string::npos)
            << out;
        ASSERT_NO_FATAL_FAILURE(expect_refused(out));
        EXPECT_FALSE(cat.unsaved);
    }
}

// The first save makes the file one that this run knows, so the second save turns it into the
// backup without asking, replacing the older backup.
TEST_F(Commands, SaveOverTheLoadedFileKeepsItAsTheBackup) {
    save();
    shown();
    const std::string first = slurp(db());
    // Makes the new image differ from the first, so that the backup and the database cannot be
    // mistaken for each other.
    sample::file("NEW", "TXT", 0, 0);
    spit(bak(), "older backup");
    save();
    std::string out = shown();
    size_t erased = out.find("Erasing old .BAK file");
    size_t renamed = out.find("Old file renamed " + bak().string());
    size_t saving = out.find("Saving to file " + db().string() + "...");
    size_t ready = out.find("\nReady");
    EXPECT_NE(erased, std::string::npos) << out;
    // A message that is missing gives npos, the largest value, so it would break this chain of
    // comparisons; the last one has to be checked for npos by itself.
    EXPECT_LT(erased, renamed);
    EXPECT_LT(renamed, saving);
    EXPECT_LT(saving, ready);
    EXPECT_NE(ready, std::string::npos) << out;
    EXPECT_EQ(slurp(bak()), first);
    EXPECT_EQ(slurp(db()), sample::image());
    EXPECT_EQ(listing(dir), (std::vector<std::string>{"DISKOMAT.BAK", "DISKOMAT.DIR"}));
}

TEST_F(Commands, AFileThatWasNotLoadedIsNeverMadeTheBackupUnasked) {
    struct Case {
        const char* what;
        // Runs after the sample is loaded and may itself load or save, so the file it leaves is
        // read back before the save under test.
        std::function<void()> prepare;   // leaves the file under the name
        uint16_t answer;
    };
    auto stranger = [this] { spit(db(), "some other catalogue"); };
    auto failed_load = [this] {
        // A database cut short: the load fails, and the user goes on with
        // the empty catalogue and adds a disk.
        std::string image = sample::image();
        // Forty bytes are too few for this database, so the load gives up partway and the file
        // never counts as loaded.
        spit(db(), image.substr(0, 40));
        cat.namegiven = true;
        cat.unsaved = false;
        testcon::keys({' '});
        getdkm();
        EXPECT_NE(shown().find("Error reading database"), std::string::npos);
        // Gives the empty catalogue something to save. The disk is made first, as the argument of
        // the file's call.
        sample::file("", "ID", sample::disk("NEW", 1, 1, 0, 0, 0, 'N'), 0);
    };
    auto changed_since = [this] {
        // The save makes the file known to this run; the write after it changes the contents under
        // the same name, so the name alone must not be enough to recognise it.
        save();
        spit(db(), "saved by another run since");
    };
    const Case cases[] = {
        {"a file put there by someone else, kept", stranger, 'N'},
        {"a file put there by someone else, overwritten", stranger, 'Y'},
        {"a database that failed to load, kept", failed_load, 'N'},
        {"a database that failed to load, overwritten", failed_load, 'Y'},
        {"the loaded file changed since, overwritten", changed_since, 'Y'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sample::mixed();
        // Each round must start without the database of the round before, or its first save would
        // ask a question that no key was queued for.
        fs::remove(db());
        c.prepare();
        const std::string there = slurp(db());
        spit(bak(), "older backup");
        shown();
        cat.unsaved = true;
        testcon::keys({KEY_ENTER, c.answer});
        // Only a refused save ends with a message that waits for a key.
        if (c.answer == 'N') testcon::keys({' '});
        putdkm();
        std::string out = shown();
        EXPECT_NE(out.find(db().string() + " is not the database that was loaded, OK to overwrite it (Y/N)? "),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("Old file renamed"), std::string::npos) << out;
        // Even after Y the file is simply overwritten. Turning an unknown file into the backup
        // would have destroyed the older backup.
        EXPECT_EQ(slurp(bak()), "older backup");
        EXPECT_EQ(slurp(db()), c.answer == 'Y' ? sample::image() : there);
        EXPECT_EQ(out.find("Database not saved - hit any key") != std::string::npos, c.answer == 'N') << out;
        EXPECT_EQ(cat.unsaved, c.answer == 'N');
        EXPECT_EQ(testcon::pending(), 0u);
    }
}

TEST_F(Commands, ADatabaseReachedThroughALinkIsSavedWhereTheLinkLeads) {
    fs::create_directory(dir / "shelf");
    const fs::path real = dir / "shelf" / "MAIN.DIR";
    // Loaded through the link, as a start-up would.
    setname(real.string());
    save();
    const std::string first = slurp(real);
    // The link's target is relative and is resolved from the folder that holds the link. The file
    // was saved under its real path, so the next save has to recognise it under another name.
    fs::create_symlink("shelf/MAIN.DIR", db());
    setname(db().string());
    sample::file("NEW", "TXT", 0, 0);
    shown();
    save();
    std::string out = shown();
    // The backup goes beside the real file and takes its name from it: MAIN.BAK in shelf, not
    // DISKOMAT.BAK beside the link.
    EXPECT_NE(out.find("Old file renamed " + (dir / "shelf" / "MAIN.BAK").string()), std::string::npos) << out;
    EXPECT_NE(out.find("Saving to file " + db().string() + "..."), std::string::npos) << out;
    // Renaming the new file onto the link would have replaced it with an ordinary file and left
    // MAIN.DIR with the old data.
    EXPECT_TRUE(fs::is_symlink(db()));
    EXPECT_EQ(fs::read_symlink(db()), "shelf/MAIN.DIR");
    EXPECT_EQ(slurp(real), sample::image());
    EXPECT_EQ(slurp(dir / "shelf" / "MAIN.BAK"), first);
    EXPECT_EQ(listing(dir), (std::vector<std::string>{"DISKOMAT.DIR", "shelf"}));
    EXPECT_EQ(listing(dir / "shelf"), (std::vector<std::string>{"MAIN.BAK", "MAIN.DIR"}));
}

TEST_F(Commands, SaveWithoutBackupsAsksBeforeOverwriting) {
    // With backups off, nothing would remain of the old file, so the question comes first, and N
    // must leave the file and the unsaved flag as they are.
    cfg.makebak = 0;
    struct Case {
        uint16_t answer;
        bool written;
    };
    for (const Case& c : {Case{'N', false}, Case{'Y', true}}) {
        SCOPED_TRACE(c.answer);
        spit(db(), "old database");
        cat.unsaved = true;
        testcon::keys({KEY_ENTER, c.answer});
        if (!c.written) testcon::keys({' '});
        putdkm();
        std::string out = shown();
        EXPECT_NE(out.find(db().string() + " already exists, OK to overwrite it (Y/N)? "), std::string::npos) << out;
        EXPECT_EQ(out.find("Database not saved - hit any key") != std::string::npos, !c.written) << out;
        EXPECT_EQ(slurp(db()), c.written ? sample::image() : "old database");
        EXPECT_EQ(cat.unsaved, !c.written);
        EXPECT_EQ(listing(dir), std::vector<std::string>{"DISKOMAT.DIR"});
        EXPECT_EQ(testcon::pending(), 0u);
    }
}

// With backups on, a .BAK name would clash with the backup itself, so it is refused whether typed
// or taken from the current name, and in lower case too. A blank inside the name is refused with
// backups off as well.
TEST_F(Commands, SaveRefusesNamesItShouldNotUse) {
    struct Case {
        const char* typed;
        const char* current;  // the current name's file, when not the default
        uint16_t makebak;
        const char* message;
    };
    const Case cases[] = {
        {"REPORT.BAK", nullptr, 1, "You don't really want to use .BAK as the file extension do you? - hit any key"},
        {"", "old.bak", 1, "You don't really want to use .BAK as the file extension do you? - hit any key"},
        {"MY DB.DIR", nullptr, 0, "You don't really want a blank in the middle\nof the file name do you? - hit any key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.current) setname((dir / c.current).string());
        cfg.makebak = c.makebak;
        cat.unsaved = true;
        testcon::type(c.typed);
        testcon::keys({KEY_ENTER, ' '});
        putdkm();
        std::string out = shown();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_TRUE(cat.unsaved);
        // The refusal comes before any file is created.
        EXPECT_TRUE(fs::is_empty(dir));
        EXPECT_EQ(testcon::pending(), 0u);
        // The second round changed the current name, and the rounds after it expect the default
        // one.
        setname(db().string());
    }
    // Without .BAK files a .BAK name is an ordinary name.
    cfg.makebak = 0;
    testcon::type("REPORT.BAK");
    testcon::keys({KEY_ENTER});
    putdkm();
    EXPECT_EQ(slurp(dir / "REPORT.BAK"), sample::image());
}

// The current name moves to a new one only after a save under it has succeeded. A failed save
// keeps the old name, so the next Enter does not offer a file that was never written.
TEST_F(Commands, AFailedSaveKeepsTheNameThatLastHeldTheDatabase) {
    cat.unsaved = true;
    testcon::type("NOSUCHDIR/OLD.DIR");
    testcon::keys({KEY_ENTER, ' '});
    putdkm();
    EXPECT_NE(shown().find("Unable to open file NOSUCHDIR/OLD.DIR for output - hit any key"), std::string::npos);
    EXPECT_STREQ(cat.dbname, db().string().c_str());
    EXPECT_TRUE(cat.unsaved);
    // Saved under a new name, the catalogue takes it, however long.
    fs::create_directories(dir / "A-RATHER-LONG-DIRECTORY-NAME" / "WITH" / "SEVERAL" / "LEVELS" / "BELOW");
    const std::string deep = (dir / "A-RATHER-LONG-DIRECTORY-NAME/WITH/SEVERAL/LEVELS/BELOW/THE-CATALOGUE.DIR").string();
    // Makes sure that the path really is long, however short the scratch directory's own name may
    // be; otherwise the test would prove nothing about length.
    ASSERT_GT(deep.size(), 80u);
    testcon::type(deep);
    testcon::keys({KEY_ENTER});
    putdkm();
    EXPECT_STREQ(cat.dbname, upper(deep).c_str());
    // The typed name is turned to upper case, yet the save must land in the existing directory,
    // whose path is spelled as in deep.
    EXPECT_EQ(slurp(deep), sample::image());
    testcon::type((dir / "NEW.DIR").string());
    testcon::keys({KEY_ENTER});
    putdkm();
    EXPECT_STREQ(cat.dbname, upper((dir / "NEW.DIR").string()).c_str());
    EXPECT_FALSE(cat.unsaved);
}

TEST_F(Commands, SaveThatEndsWithEscChangesNothing) {
    cat.unsaved = true;
    // ESC comes after a name has been typed, so the typed part has to be thrown away as well.
    testcon::type("NEW.DIR\x1b");
    putdkm();
    EXPECT_NE(shown().find("*** Command aborted ***"), std::string::npos);
    EXPECT_STREQ(cat.dbname, db().string().c_str());
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_TRUE(cat.unsaved);
}

// Ways to make the save's writes fail: each prepares the directory (which
// already holds the old database) and returns how to undo it, or null when
// this machine cannot do it.
using Undo = std::function<void()>;

Undo file_size_limit(const fs::path&) {
    // Going over the limit raises this signal, which ends the process by default. Once it is
    // ignored, the write fails with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, to 300 bytes, so the undo can raise it again without special
    // rights.
    small.rlim_cur = 300;
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) return nullptr;
    return [old] { setrlimit(RLIMIT_FSIZE, &old); };
}

Undo full_tmpfs(const fs::path& dir) {
    // The old database and its backup move onto a tiny file system that is
    // then filled up.
    std::string old = slurp(dir / "DISKOMAT.DIR"), oldbak = slurp(dir / "DISKOMAT.BAK");
    fs::remove(dir / "DISKOMAT.DIR");
    fs::remove(dir / "DISKOMAT.BAK");
    auto put_back = [dir, old, oldbak] {
        spit(dir / "DISKOMAT.DIR", old);
        spit(dir / "DISKOMAT.BAK", oldbak);
    };
    std::string cmd = "mount -t tmpfs -o size=64k tmpfs '" + dir.string() + "' 2>/dev/null";
    // Mounting needs rights that a test run often lacks. In that case the two files, already
    // removed, are written back and null tells the caller to skip the round.
    if (std::system(cmd.c_str()) != 0) {
        put_back();
        return nullptr;
    }
    // Now the directory is the tiny file system, so this writes the two files onto it.
    put_back();
    {
        std::ofstream filler(dir / "FILLER", std::ios::binary);
        std::string block(4096, 'f');
        // Up to 256 KB are offered to a file system of 64 KB. Flushing after each block brings the
        // failure out at once, and the next write then ends the loop.
        for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) filler.flush();
    }
    std::string back = "umount '" + dir.string() + "'";
    // The lambda outlives this function, so it holds copies. Once unmounted, the directory is
    // empty as it was before the mount, and the two files are put back from memory.
    return [back, put_back] {
        if (std::system(back.c_str()) == 0) put_back();
    };
}

TEST_F(Commands, SaveOntoAFullDiskReportsItAndKeepsTheOldDatabase) {
    struct Case {
        const char* what;
        Undo (*prepare)(const fs::path&);
        uint16_t makebak;
    };
    const Case cases[] = {
        {"file size limit, backups", file_size_limit, 1},
        {"file size limit, no backups", file_size_limit, 0},
        {"full file system, backups", full_tmpfs, 1},
        {"full file system, no backups", full_tmpfs, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old database: the worked example, well under any limit.
        sample::tables();
        sample::file("", "ID", sample::disk("GAMES", 362496, 1024, 1, 0, 0x12EF, 'N'), 0);
        std::string old = sample::image();
        spit(db(), old);
        spit(bak(), "older backup");

        // The new one is many times larger.
        sample::tables(2000, 20, 10);
        uint16_t d = sample::disk("BIG", 1, 1, 1500, 0, 0, 'N');
        // At 27 bytes a record, 1500 files come to 40500 bytes even without the comments, well
        // over the 300-byte limit.
        for (int i = 0; i < 1500; ++i) sample::file("F", "TXT", d, 0, i, 0, 0, "a comment");
        cat.unsaved = true;
        cfg.makebak = c.makebak;
        Undo undo = c.prepare(dir);
        if (!undo) {
            // Prints a note and goes on to the next round; skipping the whole test would drop the
            // rounds that can run.
            std::printf("skipped: %s cannot be set up here\n", c.what);
            continue;
        }
        // Taken after the preparation because one of the ways adds a FILLER file. The comparison
        // with it later also shows that the failed save left no partial file.
        std::vector<std::string> prepared = listing(dir);
        rememberdbfile(db().string().c_str());   // as if this run had loaded it
        testcon::keys({KEY_ENTER});
        // Without backups there is one more question, whether to overwrite. The last key answers
        // the error message.
        if (c.makebak == 0) testcon::keys({'Y'});
        testcon::keys({' '});
        putdkm();
        std::string out = shown();
        // The old file never left its name, and the older backup stays:
        // the backup is made only from a save that is complete.
        EXPECT_EQ(slurp(db()), old);
        EXPECT_EQ(listing(dir), prepared);
        EXPECT_EQ(slurp(bak()), "older backup");
        undo();
        EXPECT_NE(out.find("Error writing file - hit any key"), std::string::npos) << out;
        EXPECT_EQ(out.find("Ready"), std::string::npos);
        EXPECT_TRUE(cat.unsaved);
        // The save did not complete, so the catalogue must not count as having a file of its own.
        EXPECT_FALSE(cat.dbnamed);
        EXPECT_EQ(testcon::pending(), 0u);
        EXPECT_EQ(slurp(db()), old);
        fs::remove(bak());
    }
}

}  // namespace
