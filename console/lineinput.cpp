// Line input: the line editor getname (typing at the end of the text only,
// backspace, ESC to abort, Alt+letter macro expansion), number entry, the
// blank check for file names, and the text-line reader and writer.
#include <cstdio>
#include <cstring>
#include <memory>

#include "console/console.h"
#include "host/ascii.h"
#include "host/files.h"

char* getname(uint16_t maxlen, int upcase) {
    abortflag = 0;
    HeapText text(static_cast<char*>(zalloc(maxlen > 0 ? maxlen : 1)));
    if (!text) {
        putmsg("Out of memory in getname", 0);
        abortflag = 1;
        return nullptr;
    }
    char* t = text.get();
    size_t i = 0;
    while (i < maxlen) {
        scrcursor(To::screen);
        uint16_t key = getkey();
        uint8_t c = static_cast<uint8_t>(key & 0xFF);
        if (c == KEY_ESC) {
            abortflag = 1;
            scrline("*** Command aborted ***", To::screen);
            return nullptr;
        }
        if (c == KEY_ENTER) break;
        if (c == 0) {
            int letter = altletter(static_cast<uint8_t>(key >> 8));
            const char* macro = letter ? macros[letter - 1] : nullptr;
            if (macro == nullptr || macro[0] == '\0') {
                scrbeep();
                continue;
            }
            size_t room = maxlen - 1 - i;
            size_t n = std::min(std::strlen(macro), room);
            std::memcpy(t + i, macro, n);
            t[i + n] = '\0';
            if (upcase)
                for (size_t k = i; k < i + n; ++k) t[k] = static_cast<char>(host::upper(static_cast<uint8_t>(t[k])));
            scrputs(t + i, To::screen);
            screol(To::screen);
            i += n;
            continue;
        }
        // The first key typed wipes what the caller showed after the cursor
        // (a default, say).
        if (i == 0) screol(To::screen);
        if (upcase) c = host::upper(c);
        if (c == KEY_BACKSPACE) {
            if (i > 0) {
                t[--i] = '\0';
                scrspaces(-1, To::screen);
                scrputc(' ', To::screen);
                scrspaces(-1, To::screen);
            }
            continue;
        }
        if (c < 32 || c == 127 || i + 1 >= maxlen) {
            scrbeep();
            continue;
        }
        t[i++] = static_cast<char>(c);
        t[i] = '\0';
        scrputc(c, To::screen);
    }
    scrnewline(To::screen);
    if (i == 0) return nullptr;
    return text.release();
}

int32_t getnum(int32_t dflt) {
    for (;;) {
        scrputs(": ", To::screen);
        int shown = scrlong(dflt, 0, To::screen);
        scrspaces(static_cast<int16_t>(-shown), To::screen);
        HeapText text(getname(10, 1));
        if (!text) return dflt;
        const char* p = text.get();
        while (*p == ' ') ++p;
        bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        int64_t value = 0;
        int digits = 0;
        for (; *p >= '0' && *p <= '9' && value <= INT32_MAX; ++p, ++digits) value = value * 10 + (*p - '0');
        if (digits > 0) {
            if (negative) value = -value;
            if (value > INT32_MAX) value = INT32_MAX;
            if (value < INT32_MIN) value = INT32_MIN;
            return static_cast<int32_t>(value);
        }
        putmsg("Must enter a number (or just hit return for default)", MSG_NOWAIT);
    }
}

int blankchk(const char* name) {
    if (name == nullptr || std::strchr(name, ' ') == nullptr) return 0;
    putmsg("You don't really want a blank in the middle\nof the file name do you?", MSG_QUIET);
    return 1;
}

namespace {

// One line from a source of bytes (`next` gives a byte, or -1 at the end;
// `putback` returns the byte just read); `length` counts the characters
// stored, a NUL byte of the source among them.
template <typename Next, typename Putback>
char* readline(char* buffer, int size, int& length, Next next, Putback putback) {
    length = 0;
    if (buffer == nullptr || size <= 0) return nullptr;
    for (int i = 0; i < size; ++i) {
        int c = next();
        if (c < 0) {
            buffer[i] = '\0';
            length = i;
            return nullptr;
        }
        if ((c & 0x7F) == '\n') {
            buffer[i] = '\0';
            length = i;
            return buffer;
        }
        if (i == size - 1) {
            // A line longer than the buffer: its first size - 1 characters;
            // the next call goes on with the rest, and no character is lost.
            putback(c);
            break;
        }
        buffer[i] = static_cast<char>(c & 0x7F);
    }
    buffer[size - 1] = '\0';
    length = size - 1;
    return buffer;
}

}  // namespace

char* getfline(char* buffer, int size, FILE* stream) {
    int length;
    return readline(
        buffer, size, length,
        [stream] {
            int c = std::fgetc(stream);
            return c == EOF ? -1 : c;
        },
        [stream](int c) { std::ungetc(c, stream); });
}

char* getfline(char* buffer, int size, host::InFile& in, int& length) {
    // A read error ends the text as its end would.
    return readline(
        buffer, size, length,
        [&in] {
            uint8_t byte;
            return in.read(&byte, 1) == 1 ? static_cast<int>(byte) : -1;
        },
        [&in](int) { in.seek(in.tell() - 1); });
}

int putfline(const char* text, FILE* stream) {
    size_t length = std::strlen(text);
    if (std::fwrite(text, 1, length, stream) != length) return -1;
    if (std::fputc('\n', stream) == EOF) return -1;
    return 0;
}
