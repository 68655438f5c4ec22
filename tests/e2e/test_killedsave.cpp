// A save killed at any moment (kill -9, a power cut, the OOM killer) leaves
// a whole database under the name: the last good one or the new one, never
// none. The real program saves a catalogue of some 1,200 entries with
// .BAK files on, slowed down between the steps of the save through its test
// hook, and is killed at a random moment of it, a hundred times in a row;
// each run adds one disk and saves, so every kill finds the database the
// runs before it left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/dbreader.h"
#include "tests/e2e/programs.h"
#include "tests/support/sample.h"

namespace {

namespace fs = std::filesystem;

// The runs work in a directory in memory where there is one: a flush to a
// real disk can take longer than all the rest of a save, and the kills
// would then fall mostly inside it.
class WorkDir {
public:
    WorkDir() {
        std::string pattern = (fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + std::string("/dkmkillXXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~WorkDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

constexpr int KILLS = 100;
constexpr long STEP_PAUSE_US = 500;    // the save's test hook: the wait between its steps

// Starts diskomat in `dir` with `keys` waiting on its input; its output
// comes through `out`.
pid_t start(const std::string& dir, const std::string& keys, int& out) {
    int in[2], from[2];
    if (pipe(in) != 0 || pipe(from) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(from[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        for (int fd : {in[0], in[1], from[0], from[1], null}) close(fd);
        if (chdir(dir.c_str()) != 0) _exit(120);
        setenv("DKMICNF", "DISKOMAT.CNF", 1);
        setenv("DKMDRIVE_A", ".", 1);
        setenv("DKMTESTCLOCK", "2024-05-06 07:08:09", 1);
        setenv("DKM_TEST_SAVE_PAUSE", std::to_string(STEP_PAUSE_US).c_str(), 1);
        std::string program = diskomat_path();
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(121);
    }
    close(in[0]);
    close(from[1]);
    // The keys fit the pipe; the program finds the end of its input after them.
    bool written = write(in[1], keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
    close(in[1]);
    out = from[0];
    return written ? pid : -1;
}

// Reads the program's output until `text` has come (true) or the output
// ends or ten seconds pass (false); `seen` collects it. An empty `text`
// reads to the end.
bool read_until(int fd, const std::string& text, std::string& seen) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (text.empty() || seen.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<size_t>(n));
    }
    return true;
}

// How long a whole save takes here (microseconds): from the name prompt to
// "Ready".
long savetime(const std::string& dir, const std::string& keys) {
    int out = -1;
    pid_t pid = start(dir, keys, out);
    EXPECT_GT(pid, 0);
    if (pid <= 0) return 0;
    std::string seen;
    EXPECT_TRUE(read_until(out, "Name of output file", seen));
    auto begun = std::chrono::steady_clock::now();
    seen.erase(0, seen.find("Name of output file"));   // the start-up's load said "Ready" too
    EXPECT_TRUE(read_until(out, "Ready", seen)) << seen;
    auto ended = std::chrono::steady_clock::now();
    read_until(out, "", seen);
    close(out);
    int status = 0;
    waitpid(pid, &status, 0);
    return static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(ended - begun).count());
}

// Runs the program to its end (its input runs out); its whole output.
std::string run_through(const std::string& dir, const std::string& keys) {
    int out = -1;
    pid_t pid = start(dir, keys, out);
    EXPECT_GT(pid, 0);
    std::string seen;
    if (pid > 0) {
        read_until(out, "", seen);
        close(out);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    }
    return seen;
}

std::vector<std::string> temporary_files(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        if (name.rfind(".DISKOMAT.", 0) == 0) names.push_back(name);
    }
    return names;
}

std::vector<std::string> disk_names(const Database& db) {
    std::vector<std::string> names;
    for (const DiskEntry& d : db.disks) names.push_back(d.name);
    return names;
}

// The keys of one run: the database of the start-up is the default one,
// ^A adds a dummy disk under the name typed after E, any key but the space
// bar ends the adding, W saves under the default name.
std::string add_and_save(const std::string& disk) { return "\r\001 E" + disk + "\rxW\r"; }

std::string padded(const std::string& name) { return name + std::string(11 - name.size(), ' '); }

TEST(KilledSave, NameAlwaysHoldsAWholeDatabase) {
    WorkDir t;
    ASSERT_FALSE(t.path().empty());
    const std::string dir = t.path(), db = dir + "/DISKOMAT.DIR", bak = dir + "/DISKOMAT.BAK";
    write_default_config(dir);
    // Four disks of 300 files each, with comments: about 60 KB to save.
    sample::tables(3000, 20, 300);
    for (const char* name : {"ALPHA", "BRAVO", "CHARLIE", "DELTA"}) {
        uint16_t d = sample::disk(name, 1474560, 1024, 300, 0, 0x58A6, 'N');
        sample::file("", "ID", d, 0);
        for (int i = 0; i < 300; ++i) sample::file("FILE", "TXT", d, 0, i, 0x58A6, 0, "kept through every kill");
    }
    {
        FILE* f = std::fopen(db.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::string bytes = sample::image();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    freetabs();
    // Every whole database the name has held, as bytes: what the kills may
    // leave under the backup name.
    std::set<std::string> whole = {slurp(db)};
    // The kills fall anywhere from the name prompt to a little after the
    // time a whole save takes on this machine, as one run measures it.
    long window = savetime(dir, add_and_save("FIRST")) * 5 / 4;

    bool ok = false;
    Database last = read_database(db, ok);
    ASSERT_TRUE(ok);
    std::string lastbytes = slurp(db);
    whole.insert(lastbytes);
    std::mt19937 random(20240506);
    std::uniform_int_distribution<long> when(0, window);
    int kept_old = 0, mid_save = 0, saved_new = 0;   // what the kills left
    for (int run = 0; run < KILLS; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        char disk[12];
        std::snprintf(disk, sizeof disk, "DISK%03d", run);
        int out = -1;
        pid_t pid = start(dir, add_and_save(disk), out);
        ASSERT_GT(pid, 0);
        std::string seen;
        bool saving = read_until(out, "Name of output file", seen);
        if (saving) std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(out);
        ASSERT_TRUE(saving) << seen;

        std::string bytes = slurp(db);
        if (bytes == lastbytes) {
            (temporary_files(dir).empty() ? kept_old : mid_save) += 1;
        } else {
            // The new database: the one before and the disk this run added.
            Database now = read_database(db, ok);
            ASSERT_TRUE(ok) << "the name holds no whole database";
            std::vector<std::string> expected = disk_names(last);
            expected.push_back(padded(disk));
            ASSERT_EQ(disk_names(now), expected);
            EXPECT_EQ(now.files.size(), last.files.size() + 1);   // the new disk's root marker
            ++saved_new;
            last = now;
            lastbytes = bytes;
            whole.insert(bytes);
        }
        // Whatever the kill left under the backup name is one of them too.
        if (fs::exists(bak)) EXPECT_EQ(whole.count(slurp(bak)), 1u) << "the backup is not a whole database";
        // Each save clears what the one before left: a temporary file for
        // the new database and one for the backup at most.
        EXPECT_LE(temporary_files(dir).size(), 2u);
    }
    std::printf("kills within %ld us: %d left the old database alone, %d the old one and temporary files, %d the new one\n",
                window, kept_old, mid_save, saved_new);
    // The kills fell all over the save.
    EXPECT_GT(mid_save, 0);
    EXPECT_GT(saved_new, 0);

    // A save that runs through leaves no temporary file, and the next start
    // loads every disk.
    run_through(dir, add_and_save("LAST"));
    EXPECT_TRUE(temporary_files(dir).empty());
    Database final_db = read_database(db, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(final_db.disks.size(), last.disks.size() + 1);
    char disks[64];
    std::snprintf(disks, sizeof disks, "%10zu  disks", final_db.disks.size());
    EXPECT_NE(run_through(dir, "\rD").find(disks), std::string::npos);
}

}  // namespace
