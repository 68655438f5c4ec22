// Library files (archives). This file holds the type table that picks a
// reader by extension and the frame every reader shares: the member entry,
// the catalogue as a sink for members, the messages, and the comment
// clean-up.
// Each format's walk lives in its own file (arc, zip, lzh, zoo, lbr) and
// reads only the library's directory; nothing is ever decompressed. Every
// byte of a library is outside data: sizes and positions are checked
// against the file before they are used.
#include "library/library.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/settings.h"
#include "console/console.h"
#include "core/catalog.h"
#include "core/names.h"
#include "library/reader.h"

// ARC, ARK, PAK, PKA, LBR, LZH, LZS, ZIP, ZOO
const libtype libtypes[NLIBTYPES] = {
    {arcscan, libnoopen}, {arcscan, libnoopen}, {arcscan, libnoopen}, {arcscan, libnoopen}, {lbrscan, lbrnoopen},
    {lzhscan, libnoopen}, {lzhscan, libnoopen}, {zipscan, libnoopen}, {zooscan, libnoopen},
};

int libfind(const char* ext) {
    for (int row = 0; row < NLIBTYPES; ++row)
        if (std::strcmp(libtypenames[row], ext) == 0) return row;
    return -1;
}

int trimblanks(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') --n;
    text[n] = '\0';
    return static_cast<int>(n);
}

// A run of bytes outside 21h to 7Eh becomes at most two blanks, and none at the start: "A", three
// tabs, "B" comes out as A, two blanks, B. The result can still end in blanks, so callers trim it
// afterwards. Each input byte writes at most one, so one buffer serves for both.
void squeeze(char* text) {
    enum { leading, word, gap } state = leading;
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        auto c = static_cast<uint8_t>(*in);
        bool printable = c >= 0x21 && c <= 0x7E;
        if (printable) {
            *out++ = static_cast<char>(c);
            state = word;
        } else if (state == word) {
            *out++ = ' ';
            state = gap;
        } else if (state == gap) {
            *out++ = ' ';
            state = leading;
        }
    }
    *out = '\0';
}

// `row` indexes the table unchecked, so the -1 of libfind must be dealt with before the call.
ScanEnd libadd(int row, const std::string& path, MemberSink& sink) {
    std::unique_ptr<host::InFile> f = host::open_in(path);
    if (!f) {
        libtypes[row].noopen(path.c_str());
        return ScanEnd::complete;
    }
    bufferedfile in(*f);
    return libtypes[row].reader(in, path.c_str(), sink);
}

void libnoopen(const char* path) {
    scrputs("Unable to open ", To::screen);
    scrname(path, To::screen);
    scrnewline(To::screen);
}

void libcorrupt(const char* path, const char* message) {
    scrname(path, To::screen);
    scrputs(message, To::screen);
    scrnewline(To::screen);
}

void libnomemory(const char* reader) {
    std::snprintf(msgbuf, sizeof msgbuf, "Out of memory in %s", reader);
    putmsg(msgbuf, 0);
}

// Copies from the buffer while pos_ lies in [start_, start_ + have_), otherwise turns to the inner
// file. An end or error after some bytes gives the count so far, and the next call meets it again.
long bufferedfile::read(void* buffer, size_t n) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n) {
        if (pos_ >= start_ && pos_ < start_ + have_) {
            size_t at = static_cast<size_t>(pos_ - start_);
            size_t take = std::min(n - done, have_ - at);
            std::memcpy(out + done, buf_ + at, take);
            done += take;
            pos_ += take;
            continue;
        }
        // Large reads go straight through; small ones refill the buffer.
        if (!inner_.seek(pos_)) break;
        if (n - done >= sizeof buf_) {
            // Going round the buffer leaves start_ and have_ alone, so its bytes still answer for
            // their own range.
            long got = inner_.read(out + done, n - done);
            if (got <= 0) return done > 0 ? static_cast<long>(done) : got;
            done += static_cast<size_t>(got);
            pos_ += static_cast<uint64_t>(got);
            continue;
        }
        long got = inner_.read(buf_, sizeof buf_);
        start_ = pos_;
        // On failure have_ becomes 0, so no later read takes old bytes for those at the new
        // start_.
        have_ = got > 0 ? static_cast<size_t>(got) : 0;
        if (got <= 0) return done > 0 ? static_cast<long>(done) : got;
    }
    return static_cast<long>(done);
}

// Only pos_ moves; the inner file is placed when a read needs it, so hops within the buffer keep
// its contents. The end itself is a valid position.
bool bufferedfile::seek(uint64_t position) {
    if (position > inner_.size()) return false;
    pos_ = position;
    return true;
}

bool readall(host::InFile& file, void* buffer, size_t n) { return readsome(file, buffer, n) == n; }

// One read may deliver less than asked, hence the loop. End of file and error look alike to the
// caller: a count below n.
size_t readsome(host::InFile& file, void* buffer, size_t n) {
    auto* p = static_cast<uint8_t*>(buffer);
    size_t got = 0;
    while (got < n) {
        long r = file.read(p + got, n - got);
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

bool seekto(host::InFile& file, uint64_t position) { return position <= file.size() && file.seek(position); }

bool skipby(host::InFile& file, uint64_t n) {
    uint64_t here = file.tell();
    // Testing n against the size first keeps the subtraction from wrapping. In a 100-byte file at
    // 90, skipping 10 lands on the end and 11 is refused.
    if (n > file.size() || here > file.size() - n) return false;
    return file.seek(here + n);
}

// The result points into `stored` and is no copy; a name ending in a separator gives an empty
// string.
char* basename_of(char* stored, const char* seps) {
    char* base = stored;
    for (char* p = stored; *p != '\0'; ++p)
        if (std::strchr(seps, *p) != nullptr) base = p + 1;
    return base;
}

FoundEntry memberentry(const char* name, uint16_t date, uint16_t time, uint32_t size) {
    FoundEntry m;
    splitname(name, m.name, m.ext);
    m.date = date;
    m.time = time;
    m.size = size;
    return m;
}

bool CatalogueMembers::member(const FoundEntry& m, char* comment) {
    if (disk_.addmember(lib_, m, comment) != ScanEnd::complete) return false;
    // Counts only members the catalogue took, since membercomment uses the number as its bound.
    ++members_;
    return true;
}

void CatalogueMembers::librarycomment(char* text) {
    HeapText old(cat.files[lib_].comment);
    cat.files[lib_].comment = text;
}

bool CatalogueMembers::membercomment(size_t n, char* text) {
    HeapText kept(text);
    if (n >= members_) return false;
    // Members stand behind the library's entry in the order added: with lib_ at 10, member 0 is
    // entry 11.
    char*& slot = cat.files[lib_ + 1 + n].comment;
    HeapText old(slot);
    slot = kept.release();
    return true;
}

// Of a 600-byte comment 511 bytes are read and 89 stay unread, so a caller that reads on must seek
// first.
readresult readcomment(host::InFile& file, uint32_t length, char** out) {
    char text[512];
    size_t n = std::min<uint32_t>(length, sizeof text - 1);
    if (!readall(file, text, n)) return readresult::corrupt;
    text[n] = '\0';
    squeeze(text);
    // The cut comes before the trimming because it can leave a blank at the end.
    text[std::min<size_t>(std::strlen(text), 64)] = '\0';
    trimblanks(text);
    *out = strsave(text);
    return *out != nullptr ? readresult::ok : readresult::nomemory;
}
