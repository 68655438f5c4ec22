// What the README tells a new user, tried as the user would on a fresh copy
// of the project's README, demo script and samples: the first session
// followed step by step with the README's own words as the keys and the
// screen texts it quotes, the demo starting afresh unless told to keep the
// last run, and the list of menu keys that are not built yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/programs.h"
#include "tests/e2e/samplesession.h"
#include "tests/e2e/tmux.h"

namespace {

std::string readme() { return slurp(std::string(DKM_SOURCE_DIR) + "/README.md"); }

// A copy of what a fresh clone gives the demo; the demo runs the program
// the tests built instead of building one of its own.
class FreshClone {
public:
    FreshClone() {
        run_capture("cp -r '" + std::string(DKM_SOURCE_DIR) + "/README.md' '" + DKM_SOURCE_DIR + "/demo.sh' '" +
                    DKM_SOURCE_DIR + "/samples' '" + dir_.path() + "'");
    }
    std::unique_ptr<TmuxSession> run(const std::string& command) const {
        return std::make_unique<TmuxSession>("DKMDEMO_PROGRAM='" + diskomat_path() + "' " + command, dir_.path());
    }

private:
    TempDir dir_;
};

struct Step {
    enum Kind { command, key, shows } kind;
    std::string text;
};

// The numbered list of "## A first session": each text in backticks is
// typed (a shell command when it starts with "./"), each text in quotes is
// what the screen must show before the next key. Lines are joined with one
// blank, so that a quote may run across a line end.
std::vector<Step> first_session(const std::string& text) {
    size_t start = text.find("## A first session");
    if (start == std::string::npos) return {};
    size_t end = text.find("\n## ", start + 1);
    std::istringstream section(text.substr(start, end - start));
    std::string list;
    bool inlist = false;
    for (std::string line; std::getline(section, line);) {
        bool item = !line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) && line.find(". ") != std::string::npos;
        if (item) inlist = true;
        else if (inlist && line.rfind("   ", 0) != 0) break;
        if (!inlist) continue;
        size_t from = item ? 0 : line.find_first_not_of(' ');
        list += line.substr(from) + ' ';
    }
    std::vector<Step> steps;
    for (size_t i = 0; i < list.size(); ++i) {
        char mark = list[i];
        if (mark != '`' && mark != '"') continue;
        size_t close = list.find(mark, i + 1);
        if (close == std::string::npos) break;
        std::string inside = list.substr(i + 1, close - i - 1);
        Step::Kind kind = mark == '"' ? Step::shows : inside.rfind("./", 0) == 0 ? Step::command : Step::key;
        steps.push_back({kind, inside});
        i = close;
    }
    return steps;
}

void press(TmuxSession& s, const std::string& key) {
    if (key == "Enter") s.send("Enter");
    else if (key == "SPACE") s.send("Space");
    else if (key.size() == 2 && key[0] == '^') s.send(std::string("C-") + static_cast<char>(std::tolower(key[1])));
    else s.type(key);
}

TEST(Readme, FirstSessionWorksAsWritten) {
    std::vector<Step> steps = first_session(readme());
    int commands = 0, keys = 0, shows = 0;
    for (const Step& step : steps) (step.kind == Step::command ? commands : step.kind == Step::key ? keys : shows)++;
    ASSERT_GE(commands, 2) << "the session starts the demo, and starts it again";
    ASSERT_GE(keys, 10);
    ASSERT_GE(shows, 10);
    ASSERT_EQ(steps[0].kind, Step::command);

    FreshClone clone;
    std::unique_ptr<TmuxSession> s;
    std::string done;   // the steps so far, for the failure message
    for (const Step& step : steps) {
        done += (step.kind == Step::shows ? " \"" : " `") + step.text + (step.kind == Step::shows ? "\"" : "`");
        if (step.kind == Step::command) {
            if (s) ASSERT_TRUE(s->wait_exit()) << "the program should have ended before" << done << '\n' << s->screen();
            s = clone.run(step.text);
        } else if (step.kind == Step::shows) {
            ASSERT_TRUE(s->wait_for(step.text, 15)) << "after" << done << '\n' << s->screen();
        } else {
            press(*s, step.text);
        }
    }
    EXPECT_TRUE(s->wait_exit()) << "the session ends with the program left\n" << s->screen();
}

// Each run of the demo starts from fresh copies: the label written in one
// run is not on the disk of the next, unless the next is told to keep it.
TEST(Readme, DemoStartsAfreshUnlessToldToKeepTheLastRun) {
    FreshClone clone;
    auto start_adding = [](TmuxSession& s) {
        ASSERT_TRUE(s.wait_for("Name of input file", 15)) << s.screen();
        s.send("Enter");
        s.send("Enter");
        ASSERT_TRUE(s.wait_for("Enter option")) << s.screen();
        s.type("A");
        ASSERT_TRUE(s.wait_for("Hit SPACE bar to read next disk")) << s.screen();
        s.send("Space");
    };
    {
        auto s = clone.run("./demo.sh");
        start_adding(*s);
        ASSERT_TRUE(s->wait_for("Enter option L,E,D,ENTER:")) << s->screen();
        s->type("L");
        ASSERT_TRUE(s->wait_for("Enter desired volume name:")) << s->screen();
        s->type("DEMO");
        s->send("Enter");
        ASSERT_TRUE(s->wait_for("New volume label written")) << s->screen();
        s->type("N");   // no more disks
        ASSERT_NO_FATAL_FAILURE(save_database(*s));
        s->type("Q");
        s->type("Y");
        ASSERT_TRUE(s->wait_exit()) << s->screen();
    }
    {
        auto s = clone.run("./demo.sh --keep");
        ASSERT_TRUE(s->wait_for("Name of input file", 15)) << s->screen();
        s->send("Enter");
        ASSERT_TRUE(s->wait_for("Enter option")) << s->screen();
        s->type("A");
        ASSERT_TRUE(s->wait_for("Hit SPACE bar to read next disk")) << s->screen();
        s->send("Space");
        ASSERT_TRUE(s->wait_for("Volume name: DEMO")) << s->screen();
    }
    for (int run = 0; run < 2; ++run) {
        auto s = clone.run("./demo.sh");
        start_adding(*s);
        ASSERT_TRUE(s->wait_for("No volume name found")) << run << '\n' << s->screen();
    }
}

// The README's list of the menu keys that are not built yet (or its word
// that every one is), against what every key of the menu does: exactly the
// listed ones answer "What?".
TEST(Readme, KeysNotBuiltYetAreListedExactly) {
    std::string text = readme();
    const std::string lead = "Menu keys that are not built yet (";
    size_t at = text.find(lead);
    std::set<std::string> listed;
    if (at == std::string::npos) {
        ASSERT_NE(text.find("Every key the menu offers is built"), std::string::npos)
            << "the README lists the keys not built yet, or says that none is left";
    } else {
        size_t close = text.find(')', at);
        std::istringstream list(text.substr(at + lead.size(), close - at - lead.size()));
        for (std::string key; std::getline(list >> std::ws, key, ',');) listed.insert(key);
    }

    // The keys the menu offers: the prompt's letters and the ^ keys in it.
    TempDir dir;
    write_default_config(dir.path());
    const std::string cd = "cd '" + dir.path() + "' && ";
    const std::string start = "COMSPEC=/bin/true DKMICNF=DISKOMAT.CNF '" + diskomat_path() + "'";
    std::string menu = run_capture(cd + "printf '\\r\\r' | " + start + " 2>/dev/null | sed 's/\\x1b\\[[0-9;]*m//g'");
    size_t prompt = menu.find("Enter option ");
    ASSERT_NE(prompt, std::string::npos) << menu;
    std::vector<std::string> keys;
    std::istringstream letters(menu.substr(prompt + 13, menu.find(':', prompt) - prompt - 13));
    for (std::string key; std::getline(letters, key, ',');) keys.push_back(key);
    for (size_t i = menu.find('^'); i < prompt; i = menu.find('^', i + 1)) {
        std::string key = menu.substr(i, 2);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    }
    ASSERT_GE(keys.size(), 29u) << menu;

    // One run per key, all at once: the two answers of the start, the key,
    // and the end of input, which ends the run whatever the key started.
    std::string script;
    for (size_t k = 0; k < keys.size(); ++k) {
        // A ^ key is its control character, as printf's octal escape.
        std::string typed = keys[k];
        if (typed.size() == 2) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", typed[1] - '@');
            typed = octal;
        }
        script += "(printf '\\r\\r" + typed + "' | " + start + " > out" + std::to_string(k) + ".txt 2>/dev/null) & ";
    }
    run_capture(cd + "{ " + script + "wait; }");
    for (size_t k = 0; k < keys.size(); ++k) {
        std::string out = slurp(dir.path() + "/out" + std::to_string(k) + ".txt");
        ASSERT_NE(out.find("Enter option"), std::string::npos) << keys[k] << '\n' << out;
        bool what = out.find("What?") != std::string::npos;
        EXPECT_EQ(what, listed.count(keys[k]) == 1)
            << keys[k] << (what ? " answers \"What?\" but the README does not list it"
                                : " is built but the README lists it as not built yet");
    }
    for (const std::string& key : listed)
        EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << key << " is listed but not in the menu";
}

}  // namespace
