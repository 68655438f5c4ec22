// The printer command of DKMPRN: how its words are read, what it is fed,
// that a command that cannot be started gives no stream, that a failing one
// fails the close, and that it keeps off the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/printer.h"
#include "tests/support/ignoredsignals.h"
#include "tests/support/scratch.h"

namespace {

using scratch::slurp;

// Runs real commands through DKMPRN and checks the stream that leads to them. Opening starts the
// command or gives null, what is written arrives on its standard input, and closing waits for it
// and reports whether it succeeded. The fixture sets the variable for one test, clears it
// afterwards and keeps output files in a scratch directory. Word splitting is tested apart from
// this, without starting anything.
class Printer : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("DKMPRN"); }
    static void command(const std::string& text) { setenv("DKMPRN", text.c_str(), 1); }
    scratch::Dir dir_{"dkmprinter"};
};

// Inside double quotes a backslash is dropped before a quote or another backslash but stays before
// n. An empty pair of quotes is one empty word, while an empty command has no words at all.
TEST(PrinterCommand, WordsSplitAtBlanksAndQuotesKeepThemTogether) {
    struct Case {
        const char* command;
        bool ok;
        std::vector<std::string> words;
    } cases[] = {
        {"lp", true, {"lp"}},
        {"  lp   -d  office\t", true, {"lp", "-d", "office"}},
        {"sh -c 'cat > \"my file\"'", true, {"sh", "-c", "cat > \"my file\""}},
        {"a\"b c\"d", true, {"ab cd"}},
        {"\"say \\\"hi\\\" \\\\ \\n\"", true, {"say \"hi\" \\ \\n"}},
        {"one\\ word two", true, {"one word", "two"}},
        {"''", true, {""}},
        {"", true, {}},
        {"lp 'unclosed", false, {}},
        {"lp \"unclosed", false, {}},
    };
    for (const Case& c : cases) {
        // The leftover word shows that a successful split replaces the old contents, even when it
        // finds no words.
        std::vector<std::string> words{"left over"};
        EXPECT_EQ(host::command_words(c.command, words), c.ok) << c.command;
        if (c.ok) EXPECT_EQ(words, c.words) << c.command;
    }
}

TEST_F(Printer, TheCommandGetsEverythingWrittenAndTheCloseWaitsForIt) {
    std::string out = dir_.file("printed.txt");
    // The path is passed as $0 of the inline script, so the script needs no quoting for it.
    command("sh -c 'cat > \"$0\"' '" + out + "'");
    FILE* stream = host::open_printer();
    ASSERT_NE(stream, nullptr);
    std::string text;
    // This makes about 209 KB, more than the usual 64 KB pipe holds, so the command must be
    // reading while the test still writes.
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i) + "\n";
    text += "\f\r";
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), stream), text.size());
    EXPECT_TRUE(host::close_printer(stream));
    EXPECT_EQ(slurp(out), text);
}

TEST_F(Printer, ACommandThatCannotStartGivesNoStream) {
    std::string plain = dir_.put("plain.txt", "not a program\n");
    // A name not on the search path, a missing file, a file that is no program and a broken quote
    // must all show at the open, not later at the close.
    for (const std::string& c : {std::string("no-such-printer-command-xyz"), dir_.file("missing"), plain,
                                 std::string("lp 'unclosed")}) {
        command(c);
        EXPECT_EQ(host::open_printer(), nullptr) << c;
    }
    // After a failed start the next one works.
    command("true");
    FILE* stream = host::open_printer();
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(host::close_printer(stream));
}

TEST_F(Printer, ACommandThatFailsFailsTheClose) {
    struct Case {
        const char* command;
        size_t bytes;
    } cases[] = {
        {"false", 10},
        {"sh -c 'exit 3'", 10},
        // Gone before taking it all: the writes meet a closed pipe.
        {"head -c 1", 1 << 20},
    };
    // Without this, writing to a command that has gone would kill the test by SIGPIPE instead of
    // giving a write error.
    testsignals::IgnoredAsTheProgramDoes ignored;
    for (const Case& c : cases) {
        command(c.command);
        FILE* stream = host::open_printer();
        ASSERT_NE(stream, nullptr) << c.command;
        std::string text(c.bytes, 'x');
        // The count is not checked: ten bytes may just sit in the stream's buffer, so the close
        // has to bring out the failure.
        std::fwrite(text.data(), 1, text.size(), stream);
        EXPECT_FALSE(host::close_printer(stream)) << c.command;
    }
}

TEST_F(Printer, TheCommandWritesNothingOnTheScreenAndDiesOfABrokenPipeAsUsual) {
    std::string report = dir_.file("report.txt");
    // $$ stays the outer shell's process number inside $(...), so the links read are those of the
    // command itself and not the pipe of the substitution.
    command("sh -c 'out=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2); "
            "echo $out $err > \"$0\"; grep ^SigIgn: /proc/$$/status >> \"$0\"' '" +
            report + "'");
    FILE* stream = nullptr;
    {
        // Ignored signals stay ignored across fork and exec, so they must be ignored at the moment
        // the command starts for this to test anything.
        testsignals::IgnoredAsTheProgramDoes ignored;
        stream = host::open_printer();
    }
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(host::close_printer(stream));
    std::istringstream in(slurp(report));
    std::string out, err, label, mask;
    ASSERT_TRUE(in >> out >> err >> label >> mask) << slurp(report);
    EXPECT_EQ(out, "/dev/null");
    EXPECT_EQ(err, "/dev/null");
    testsignals::expect_neither_ignored(mask);
}

}  // namespace
