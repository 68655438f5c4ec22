// The terminal picture of the direct screen modes: attribute bytes as SGR
// colours and monochrome looks, code-page-437 glyphs, and the repaint that
// sends only what changed.
#include <gtest/gtest.h>

#include <string>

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

TEST(Video, RepaintOfASmallerTerminalSendsOnlyWhatFitsOnIt) {
    host::TextBuffer video;
    video.mode = 2;
    video.resize(25, 0x0720);
    host::ShownScreen shown;
    shown.rows = 20;
    shown.columns = 60;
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
    EXPECT_NE(grown.find("\x1b[4;61Hb"), std::string::npos) << grown;
    EXPECT_NE(grown.find("\x1b[23;1Hc"), std::string::npos) << grown;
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
