// What the report tests share: a small catalogue of three disks with
// subdirectories, library members, comments and categories; the default
// settings; the in-memory console; and the selection list as names.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config.h"
#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/runstart.h"
#include "reports/reports.h"
#include "tests/support/sample.h"
#include "tests/support/testconsole.h"

namespace reporttest {

constexpr uint16_t dosdate(int y, int m, int d) { return static_cast<uint16_t>((y - 1980) << 9 | m << 5 | d); }
constexpr uint16_t dostime(int h, int m, int s) { return static_cast<uint16_t>(h << 11 | m << 5 | s / 2); }

class ReportTest : public ::testing::Test {
protected:
    Report rep;   // the cases that lay out or list a report use this one
    ReportChoices choices;   // what the report commands keep between commands
    void SetUp() override {
        cfg = Settings{};
        cfg.exceptions = newspec("COMMAND", "COM");
        setdatestyle();
        started.hour = 9, started.minute = 5;
        started.year = 1989, started.month = 7, started.day = 31;
        cat.dbnamed = false;
        sample::tables(200, 20, 10);
        testcon::start(0);
    }
    void TearDown() override {
        freetabs();
        freespecs(&cfg.exceptions);
    }

    // The shelf the selection cases run on (file-table index in front):
    //  WORK     0 root marker "my work disk" (WORK)   1 README "read me first" (DOCS)
    //           2 README.TXT  3 COMMAND.COM  4 \DOCS marker  5 REPORT.BAK
    //           6 TOOLS.ZIP  7 NOTES.DOC in TOOLS.ZIP "meeting notes"
    //  GAMES    8 root marker  9 \GAMES\CHESS marker  10 CHESS.EXE 3 GB (BOARD)
    //           11 CARDS.ZOO  12 SOLITAIR.EXE in CARDS.ZOO
    //  BACKUP1  13 root marker  14 README.TXT "copy of work"
    static void shelf() {
        uint16_t work = sample::disk("WORK", 1474560, 1000, 6, 1, dosdate(1993, 1, 1), 'Y');
        uint16_t docs = sample::subdir(work, "\\DOCS");
        sample::file("", "ID", work, 0, 0, 0, 0, "my work disk", "WORK");
        sample::file("README", "", work, 0, 100, dosdate(1990, 1, 1), dostime(8, 0, 0), "read me first", "DOCS");
        sample::file("README", "TXT", work, 0, 2000, dosdate(1991, 6, 15), dostime(12, 30, 44));
        sample::file("COMMAND", "COM", work, 0, 25307, dosdate(1991, 4, 9), dostime(5, 0, 0));
        sample::file("", "ID", work, docs);
        sample::file("REPORT", "BAK", work, docs, 5000, dosdate(1989, 12, 31), dostime(23, 59, 58));
        uint16_t zip = sample::file("TOOLS", "ZIP", work, docs, 4000, dosdate(1993, 9, 9), dostime(9, 9, 10));
        sample::file("NOTES", "DOC", work | MEMBER_BIT, zip, 26, dosdate(1991, 2, 3), dostime(4, 5, 6),
                     "meeting notes");
        uint16_t games = sample::disk("GAMES", 362496, 1024, 3, 1, dosdate(1993, 1, 2), 'N');
        uint16_t chess = sample::subdir(games, "\\GAMES\\CHESS");
        sample::file("", "ID", games, 0);
        sample::file("", "ID", games, chess);
        sample::file("CHESS", "EXE", games, chess, 3000000000u, dosdate(1988, 6, 1), dostime(12, 0, 0), nullptr,
                     "BOARD");
        uint16_t zoo = sample::file("CARDS", "ZOO", games, chess, 4746, dosdate(1993, 9, 9), dostime(9, 9, 12));
        sample::file("SOLITAIR", "EXE", games | MEMBER_BIT, zoo, 10, dosdate(1990, 7, 7), dostime(7, 7, 6));
        uint16_t backup = sample::disk("BACKUP1", 1474560, 5000, 1, 0, dosdate(1993, 1, 3), 'N');
        sample::file("", "ID", backup, 0);
        sample::file("README", "TXT", backup, 0, 2000, dosdate(1991, 6, 15), dostime(12, 30, 44), "copy of work");
    }

    // The default settings again, with the exception list kept.
    static void defaults() {
        speclist* exceptions = cfg.exceptions;
        cfg = Settings{};
        cfg.exceptions = exceptions;
        setdatestyle();
    }
    // What the console showed since the last call, bells left out.
    static std::string text() {
        std::string out = testcon::take_text();
        std::erase(out, '\a');
        return out;
    }
    // The selection list as file-table indices, in list order.
    std::vector<int> selected() const {
        std::vector<int> out;
        for (uint16_t i = 0; i < choices.selection.nsel; ++i) out.push_back(selindex(cat.sel[i]));
        return out;
    }
    // Every entry of the file table, in order.
    static std::vector<int> all() {
        std::vector<int> out;
        for (int i = 0; i < cat.nf; ++i) out.push_back(i);
        return out;
    }
    // Keys: the characters of each text and Enter after it.
    static void lines(std::initializer_list<const char*> texts) {
        for (const char* t : texts) {
            testcon::type(t);
            testcon::keys({KEY_ENTER});
        }
    }
    // The selection list made of the given entries.
    void select(std::initializer_list<int> indices) {
        choices.selection.nsel = 0;
        for (int i : indices) cat.sel[choices.selection.nsel++] = static_cast<uint16_t>(i);
    }
};

}  // namespace reporttest
