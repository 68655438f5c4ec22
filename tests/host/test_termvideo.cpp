// The terminal picture of the direct screen modes: attribute bytes as SGR
// colours and monochrome looks, code-page-437 glyphs, and the repaint that
// sends only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/cp437.h"
#include "host/video.h"

namespace {

TEST(Video, ColourAttributes) {
    struct Case {
        uint8_t attr;
        const char* sgr;
    } cases[] = {
        {0x07, "\x1b[0;37;40m"},    // white on black
        {0x0F, "\x1b[0;97;40m"},    // intensity: the bright colours
        {0x70, "\x1b[0;30;47m"},    // black on white
        {0x1E, "\x1b[0;93;44m"},    // yellow on blue
        {0x4A, "\x1b[0;92;41m"},    // bright green on red
        {0x35, "\x1b[0;35;46m"},    // magenta on cyan
        {0x8C, "\x1b[0;91;40;5m"},  // blinking bright red
    };
    for (const Case& c : cases) EXPECT_EQ(host::attribute_sgr(c.attr, false), c.sgr) << int(c.attr);
}

TEST(Video, MonochromeLooks) {
    struct Case {
        uint8_t attr;
        const char* sgr;
    } cases[] = {
        {0x07, "\x1b[0m"},      {0x0F, "\x1b[0;1m"},   {0x70, "\x1b[0;7m"},  {0x01, "\x1b[0;4m"},
        {0x09, "\x1b[0;1;4m"},  {0x87, "\x1b[0;5m"},   {0xF0, "\x1b[0;7;5m"}, {0x00, "\x1b[0m"},
    };
    for (const Case& c : cases) EXPECT_EQ(host::attribute_sgr(c.attr, true), c.sgr) << int(c.attr);
}

TEST(Video, GlyphsOfCodePage437) {
    struct Case {
        uint8_t byte;
        const char* utf8;
    } cases[] = {
        {'A', "A"}, {0x01, "\xe2\x98\xba"}, {0x1B, "\xe2\x86\x90"}, {0x7F, "\xe2\x8c\x82"},
        {0x00, " "}, {0x80, "\xc3\x87"}, {0xB3, "\xe2\x94\x82"}, {0xE1, "\xc3\x9f"}, {0xFF, "\xc2\xa0"},
    };
    for (const Case& c : cases) {
        std::string out;
        host::append_glyph(out, c.byte);
        EXPECT_EQ(out, c.utf8) << int(c.byte);
    }
    for (int b = 0x80; b < 0x100; ++b) EXPECT_EQ(host::cp437_from_unicode(host::cp437_glyph(static_cast<uint8_t>(b))), b);
    EXPECT_EQ(host::cp437_from_unicode('z'), 'z');
    EXPECT_EQ(host::cp437_from_unicode(0x263A), -1);   // the smiley is typed as nothing
    EXPECT_EQ(host::cp437_from_unicode(0x1B), -1);
}

// Every byte that is not printable ASCII ends the run, wherever it falls
// in the eight bytes looked at together.
TEST(Video, PrintableRunsEndAtTheFirstOtherByte) {
    const std::string plain = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ~!0123456789";
    EXPECT_EQ(host::printable_run(plain.data(), plain.size()), plain.size());
    EXPECT_EQ(host::printable_run(plain.data(), 0), 0u);
    for (int b : {0x00, 0x0A, 0x1B, 0x1F, 0x7F, 0x80, 0xC3, 0xFF}) {
        for (size_t at : {size_t{0}, size_t{3}, size_t{7}, size_t{8}, size_t{13}, size_t{16}, size_t{22}}) {
            std::string text = plain.substr(0, 24);
            text[at] = static_cast<char>(b);
            EXPECT_EQ(host::printable_run(text.data(), text.size()), at) << "byte " << b << " at " << at;
        }
    }
    // The edges of the printable range belong to it.
    const std::string edges(16, ' ');
    EXPECT_EQ(host::printable_run(edges.data(), edges.size()), 16u);
    const std::string tildes(11, '~');
    EXPECT_EQ(host::printable_run(tildes.data(), tildes.size()), 11u);
}

// A control byte is found wherever it falls among the eight bytes looked
// at together; the bytes around the control range are not control bytes.
TEST(Video, ControlBytesAreFoundAnywhereAndOnlyThey) {
    const std::string plain = "A \x80~\xFF!\x7E\xA0 0123456789ABCDEFGHIJKL";
    EXPECT_FALSE(host::has_control(plain));
    EXPECT_FALSE(host::has_control(""));
    for (int b : {0x00, 0x01, 0x0A, 0x1B, 0x1F, 0x7F}) {
        for (size_t at : {size_t{0}, size_t{3}, size_t{7}, size_t{8}, size_t{13}, size_t{16}, size_t{22}}) {
            std::string text = plain.substr(0, 24);
            text[at] = static_cast<char>(b);
            EXPECT_TRUE(host::has_control(text)) << "byte " << b << " at " << at;
            EXPECT_FALSE(host::has_control(std::string_view(text).substr(0, at))) << "byte " << b << " at " << at;
        }
    }
}

TEST(Video, RepaintSendsOnlyWhatChanged) {
    host::TextBuffer video;
    video.mode = 2;
    video.resize(3, 0x0720);
    host::ShownScreen shown;
    std::string first = host::repaint(video, shown);
    EXPECT_EQ(first.substr(0, 11), "\x1b[0m\x1b[H\x1b[2J");   // the first one is whole
    EXPECT_EQ(host::repaint(video, shown), "\x1b[1;1H");    // nothing changed: only the cursor

    video.store(2 * (80 + 5), 'h', 0x07);
    video.store(2 * (80 + 6), 'i', 0x0F);
    video.store(2 * (2 * 80 + 79), 0x1B, 0x70);
    video.cursor = 80 + 7;
    EXPECT_EQ(host::repaint(video, shown),
              "\x1b[2;6H\x1b[0;37;40mh\x1b[0;97;40mi"
              "\x1b[3;80H\x1b[0;30;47m\xe2\x86\x90\x1b[0m\x1b[2;8H");

    // The same cells again are not sent again; a mode change repaints whole.
    EXPECT_EQ(host::repaint(video, shown), "\x1b[2;8H");
    video.mode = 1;
    EXPECT_NE(host::repaint(video, shown).find("\x1b[2J"), std::string::npos);
}

// A terminal of the kind the repaint writes for, strict about what it
// accepts: it runs the repaint's bytes and keeps what each cell looks like.
// A blank cell looks like its background (and, on the monochrome adapter's
// looks, its underline or reverse); erasing fills cells with the background
// in force only. Anything whose outcome differs between terminals (a line
// feed that would scroll, a relative move in the pending-wrap state, an
// unknown sequence) makes `trouble` say so.
class TerminalModel {
public:
    TerminalModel(int rows, int columns) : rows_(rows), columns_(columns), cells_(static_cast<size_t>(rows * columns)) {}
    std::string trouble;

    void run(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size();) {
            unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                size_t end = bytes.find_first_of("HCXKJm", i + 2);
                if (bytes.compare(i, 2, "\x1b[") != 0 || end == std::string::npos) return fail("bad sequence");
                control(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
            } else if (b == '\r') {
                col_ = 0, pending_ = false, ++i;
            } else if (b == '\n' || b == '\b') {
                if (pending_) return fail("relative move while a wrap is pending");
                if (b == '\b') col_ = std::max(col_ - 1, 0);
                else if (++row_ >= rows_) return fail("line feed scrolls");
                ++i;
            } else {
                size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
                print(decode(bytes.substr(i, n)));
                i += n;
            }
        }
    }
    // What the cell looks like: its glyph (U+0020 for blank) and the
    // looks that show on it.
    const std::string& look(int r, int c) const { return cells_[static_cast<size_t>(r * columns_ + c)]; }
    static std::string look_of(uint32_t glyph, const std::set<int>& sgr) {
        std::string out = std::to_string(glyph) + ":";
        for (int p : sgr)
            if (glyph != ' ' || p == 4 || p == 7 || (p >= 40 && p <= 47)) out += std::to_string(p) + ",";
        return out;
    }

private:
    void fail(const std::string& why) {
        if (trouble.empty()) trouble = why;
    }
    static uint32_t decode(const std::string& u) {
        if (u.size() == 1) return static_cast<unsigned char>(u[0]);
        uint32_t cp = static_cast<unsigned char>(u[0]) & (0x7F >> u.size());
        for (size_t k = 1; k < u.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(u[k]) & 0x3F);
        return cp;
    }
    void put(int r, int c, const std::string& look) { cells_[static_cast<size_t>(r * columns_ + c)] = look; }
    void print(uint32_t glyph) {
        if (pending_) {
            col_ = 0, pending_ = false;
            if (++row_ >= rows_) return fail("wrap scrolls");
        }
        put(row_, col_, look_of(glyph, sgr_));
        if (col_ + 1 < columns_) ++col_;
        else pending_ = true;
    }
    void control(const std::string& params, char final) {
        std::vector<int> n;
        for (size_t i = 0; i <= params.size();) {
            size_t end = params.find(';', i);
            if (end == std::string::npos) end = params.size();
            n.push_back(end > i ? std::stoi(params.substr(i, end - i)) : 0);
            i = end + 1;
        }
        int count = std::max(n[0], 1);
        std::set<int> background;
        for (int p : sgr_)
            if (p >= 40 && p <= 47) background.insert(p);
        std::string erased = look_of(' ', background);
        if (final == 'H') {
            row_ = std::min(count, rows_) - 1;
            col_ = std::min(n.size() > 1 ? std::max(n[1], 1) : 1, columns_) - 1;
            pending_ = false;
        } else if (final == 'C') {
            if (pending_) return fail("forward move while a wrap is pending");
            col_ = std::min(col_ + count, columns_ - 1);
        } else if (final == 'X') {
            for (int c = col_; c < std::min(col_ + count, columns_); ++c) put(row_, c, erased);
            pending_ = false;
        } else if (final == 'K' && params.empty()) {
            for (int c = col_; c < columns_; ++c) put(row_, c, erased);
            pending_ = false;
        } else if (final == 'J' && params == "2") {
            for (int r = 0; r < rows_; ++r)
                for (int c = 0; c < columns_; ++c) put(r, c, erased);
        } else if (final == 'm') {
            for (int p : n) {
                if (p == 0) sgr_.clear();
                else sgr_.insert(p);
            }
        } else {
            fail("unknown sequence " + params + final);
        }
    }

    int rows_, columns_;
    std::vector<std::string> cells_;
    int row_ = 0, col_ = 0;
    bool pending_ = false;
    std::set<int> sgr_;
};

// What a buffer cell must look like on the terminal.
const std::string& expected_look(const host::TextBuffer& video, int r, int c) {
    uint8_t ch = video.cells[static_cast<size_t>(r * host::ROW_BYTES + c * 2)];
    uint8_t attr = video.cells[static_cast<size_t>(r * host::ROW_BYTES + c * 2 + 1)];
    bool mono = video.mode == 1;
    static std::vector<std::string> known(2 * 65536);
    std::string& look = known[static_cast<size_t>(mono) << 16 | ch << 8 | attr];
    if (!look.empty()) return look;
    std::string sgr = host::attribute_sgr(attr, mono);
    std::set<int> params;
    for (size_t i = 2; i < sgr.size();) {
        size_t end = sgr.find_first_of(";m", i);
        int p = std::stoi(sgr.substr(i, end - i));
        if (p != 0) params.insert(p);
        i = end + 1;
    }
    bool invisible = mono && (attr & 0x77) == 0;
    return look = TerminalModel::look_of(invisible ? ' ' : host::cp437_glyph(ch), params);
}

// Screens as the program makes them: rows of text in a few attributes
// (blinking and, on the monochrome adapter, underlined and reversed ones
// among them), lines cleared, the screen cleared, scrolled, a status bar.
void change_screen(host::TextBuffer& video, std::mt19937& rng) {
    static const uint8_t attrs[] = {0x07, 0x0F, 0x70, 0x1E, 0x17, 0x01, 0x87, 0x00, 0x09, 0x4A};
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    uint8_t base = attrs[pick(3)];
    switch (pick(5)) {
    case 0:
        video.fill(0, static_cast<uint32_t>(video.rows() * host::VIDEO_COLUMNS), static_cast<uint16_t>(base << 8 | ' '));
        break;
    case 1:
        video.scrollup(static_cast<uint16_t>(base << 8 | ' '));
        break;
    default:
        break;
    }
    for (int k = pick(12); k >= 0; --k) {
        int r = pick(video.rows()), c = pick(host::VIDEO_COLUMNS);
        uint8_t attr = pick(3) == 0 ? attrs[pick(10)] : base;
        int len = pick(4) == 0 ? host::VIDEO_COLUMNS - c : pick(30);
        bool blank = pick(3) == 0;
        for (int i = 0; i < len && c + i < host::VIDEO_COLUMNS; ++i) {
            uint8_t ch = blank ? ' ' : static_cast<uint8_t>(pick(5) == 0 ? 0x80 + pick(128) : 'A' + pick(26));
            video.store(static_cast<uint32_t>(2 * (r * host::VIDEO_COLUMNS + c + i)), ch, attr);
        }
    }
    video.cursor = static_cast<uint16_t>(pick(video.rows() * host::VIDEO_COLUMNS));
}

// Whatever changed, the terminal ends up showing the buffer: on a terminal
// of the buffer's size, a larger one (nothing beyond the buffer is
// touched), a smaller one (only what fits), and one of unknown size.
TEST(Video, RepaintShowsTheBufferOnTerminalsOfEverySize) {
    struct Size {
        int rows, columns;      // the terminal
        bool told;              // whether the repaint knows it
    } sizes[] = {{25, 80, true}, {30, 100, true}, {20, 60, true}, {25, 80, false}};
    for (int mode : {1, 2}) {
        for (const Size& size : sizes) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(size.rows) + "x" +
                         std::to_string(size.columns));
            std::mt19937 rng(static_cast<unsigned>(mode * 100 + size.columns));
            host::TextBuffer video;
            video.mode = mode;
            video.resize(25, 0x0720);
            host::ShownScreen shown;
            if (size.told) shown.rows = size.rows, shown.columns = size.columns;
            TerminalModel terminal(size.rows, size.columns);
            int visible_rows = std::min(size.rows, 25), visible_columns = std::min(size.columns, 80);
            const std::string outside = TerminalModel::look_of(' ', {});   // never written
            for (int step = 0; step < 80; ++step) {
                change_screen(video, rng);
                terminal.run(host::repaint(video, shown));
                ASSERT_EQ(terminal.trouble, "") << "step " << step;
                for (int r = 0; r < size.rows; ++r)
                    for (int c = 0; c < size.columns; ++c) {
                        const std::string& want = r < visible_rows && c < visible_columns ? expected_look(video, r, c) : outside;
                        if (terminal.look(r, c) != want)
                            FAIL() << "step " << step << " row " << r << " column " << c << ": " << terminal.look(r, c)
                                   << " instead of " << want;
                    }
            }
        }
    }
}

// A blank colour-adapter buffer of 25 rows, shown on a terminal of the
// size given.
struct ColourScreen {
    host::TextBuffer video;
    host::ShownScreen shown;
    ColourScreen(int rows, int columns) {
        video.mode = 2;
        video.resize(25, 0x0720);
        shown.rows = rows;
        shown.columns = columns;
    }
};

TEST(Video, RepaintOfASmallerTerminalSendsOnlyWhatFitsOnIt) {
    ColourScreen screen(20, 60);
    host::TextBuffer& video = screen.video;
    host::ShownScreen& shown = screen.shown;
    host::repaint(video, shown);
    video.store(2 * (3 * 80 + 59), 'a', 0x07);   // the last column that fits
    video.store(2 * (3 * 80 + 60), 'b', 0x07);   // would wrap onto the next row
    video.store(2 * (22 * 80), 'c', 0x07);       // below the terminal
    video.cursor = 24 * 80 + 70;
    EXPECT_EQ(host::repaint(video, shown), "\x1b[4;60H\x1b[0;37;40ma\x1b[0m\x1b[20;60H");

    // Grown to the full size, the cells it could not show are sent.
    shown.rows = 25;
    shown.columns = 80;
    std::string grown = host::repaint(video, shown);
    TerminalModel terminal(25, 80);
    terminal.run(grown);
    EXPECT_EQ(terminal.look(3, 60), expected_look(video, 3, 60)) << grown;
    EXPECT_EQ(terminal.look(22, 0), expected_look(video, 22, 0)) << grown;
}

// Clearing the screen or the rest of a row sends the erase sequence, not
// the blanks.
TEST(Video, ClearingIsSentAsAnErase) {
    ColourScreen screen(25, 80);
    host::TextBuffer& video = screen.video;
    host::ShownScreen& shown = screen.shown;
    for (int r = 0; r < 25; ++r) video.fill(static_cast<uint32_t>(r * host::ROW_BYTES), 80, 0x1741);
    host::repaint(video, shown);
    video.fill(0, 25 * 80, 0x0720);
    video.store(0, 'x', 0x07);
    video.cursor = 1;
    EXPECT_EQ(host::repaint(video, shown), "\x1b[0;37;40m\x1b[2J\x1b[1;1Hx\x1b[0m\x1b[1;2H");
    video.fill(2 * 40, 40, 0x0741);
    host::repaint(video, shown);
    video.fill(2 * 40, 40, 0x0720);
    EXPECT_EQ(host::repaint(video, shown), "\x1b[1;41H\x1b[0;37;40m\x1b[K\x1b[0m\x1b[1;2H");
}

TEST(Video, InvisibleMonochromeCellsShowNothing) {
    host::TextBuffer video;
    video.mode = 1;
    video.resize(1, 0x0720);
    host::ShownScreen shown;
    host::repaint(video, shown);
    video.store(0, 'X', 0x00);
    EXPECT_EQ(host::repaint(video, shown), "\x1b[1;1H\x1b[0m \x1b[0m\x1b[1;1H");
}

TEST(Video, BufferStoresAreBoundsChecked) {
    host::TextBuffer video;
    video.resize(2, 0x0720);
    video.store(2 * 160, 'x', 7);        // one past the end
    video.store(65534, 'x', 7);
    video.store(3, 'x', 7);              // odd offsets are no cell
    video.fill(2 * 150, 100, 0x1F41);    // runs off the end
    EXPECT_EQ(video.cells.size(), 320u);
    EXPECT_EQ(video.cells[3], 0x07);
    EXPECT_EQ(video.cells[318], 'A');
    video.scrollup(0x0720);
    EXPECT_EQ(video.cells[2 * 70], 'A');
    EXPECT_EQ(video.cells[160 + 2 * 79], ' ');
}

}  // namespace
