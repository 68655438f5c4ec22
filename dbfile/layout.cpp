// Database file subsystem: the file layout (this file), the load command
// getdkm (load.cpp) and the save command putdkm (save.cpp). The layout code
// knows nothing of the console; load and save add the dialogue and the
// messages. Files are reached only through host/files.h.
//
// The file is read strictly front to back: magic line, version line, the
// three counts, the disk records, the subdirectory records, the file records
// with their comment and category lines. Numbers are little-endian; text
// lines end in a single line feed.
#include "dbfile/layout.h"
#include "host/bytes.h"

#include <algorithm>
#include <cstring>

namespace dbf {

bool DbIn::refill() {
    if (done_) return false;
    long got = file_.read(buf_, size_);
    if (got <= 0) {
        done_ = true;
        return false;
    }
    pos_ = 0;
    len_ = static_cast<size_t>(got);
    return true;
}

size_t DbIn::readacross(uint8_t* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        if (pos_ == len_ && !refill()) break;
        size_t take = std::min(n - got, len_ - pos_);
        std::memcpy(out + got, buf_ + pos_, take);
        pos_ += take;
        got += take;
    }
    return got;
}

size_t rd_image_across(DbIn& in, filerec& f) {
    uint8_t b[IMAGE_BYTES] = {};
    const size_t got = in.read(b, sizeof b);
    image_fields(b, f);
    return got;
}

namespace {

bool rd_word(DbIn& in, uint16_t& value) {
    uint8_t b[2];
    if (in.read(b, 2) != 2) return false;
    value = host::get16(b);
    return true;
}

// A text field of WIDTH bytes holds at most WIDTH - 1 characters and a
// NUL; what follows the NUL is written as zeros (the field arrives zeroed),
// so a saved file depends only on the text.
template <size_t WIDTH>
void put_field(uint8_t* field, const char (&text)[WIDTH]) {
    for (size_t i = 0; i + 1 < WIDTH && text[i] != '\0'; ++i) field[i] = static_cast<uint8_t>(text[i]);
}

// A line feed inside a text would end its line early and shift every
// record after it, so one in a name or text is written as a blank; a text
// longer than a line may hold is cut to it. Either way the file reads back.
void put_textline(DbOut& out, const char* text) {
    const size_t n = strnlen(text, MAXTEXT);
    uint8_t* line = out.claim(n + 1);
    for (size_t i = 0; i < n; ++i) line[i] = text[i] == '\n' ? ' ' : static_cast<uint8_t>(text[i]);
    line[n] = '\n';
}

}  // namespace

void DbOut::grow(size_t n) {
    // A file's writer never holds more than a drain's worth and a piece.
    room_.resize(std::max({2 * room_.size(), used_ + n, DRAIN_AT + MAXTEXT + 2}));
}

void DbOut::putword(uint16_t v) {
    uint8_t b[2];
    host::put16(b, v);
    put(b, 2);
}

void DbOut::drain() {
    if (ok_ && used_ != 0 && !file_->write(room_.data(), used_)) ok_ = false;
    used_ = 0;
}

bool DbOut::finish() {
    if (file_ != nullptr) drain();
    return ok_;
}

Line rd_line(DbIn& in, char* out, size_t maxchars) {
    size_t n = 0;
    // Nearly every line lies whole in the buffer.
    if (const uint8_t* line = in.take_until('\n', maxchars, n)) {
        std::memcpy(out, line, n);
        out[n] = '\0';
        return Line::ok;
    }
    for (;;) {
        int c = in.getbyte();
        if (c < 0) {
            out[n] = '\0';
            return Line::eof;
        }
        if (c == '\n') break;
        if (n == maxchars) {
            out[n] = '\0';
            return Line::overlong;
        }
        out[n++] = static_cast<char>(c);
    }
    out[n] = '\0';
    return Line::ok;
}

namespace {

// The magic and version lines are compared without bit 7, as they always
// were; texts keep every byte as written.
void clear_bit7(char* line) {
    for (; *line != '\0'; ++line) *line = static_cast<char>(*line & 0x7F);
}

}  // namespace

Header rd_header(DbIn& in, bool& release1) {
    char line[9];
    switch (rd_line(in, line, 8)) {
        case Line::eof: return Header::eof;
        case Line::overlong: return Header::notdb;
        case Line::ok: break;
    }
    clear_bit7(line);
    if (std::strcmp(line, MAGIC) != 0) return Header::notdb;
    char version[7];
    if (rd_line(in, version, 6) != Line::ok) return Header::eof;
    clear_bit7(version);
    release1 = version[0] == '1';
    return Header::ok;
}

bool rd_count(DbIn& in, uint16_t& value) { return rd_word(in, value) && value != 0xFFFF; }

bool rd_disk(DbIn& in, diskrec& d) {
    // The name is 11 bytes that stop early only at a line feed; a short
    // name is padded so that every disk name keeps its 11 characters.
    size_t n = 0;
    while (n < DISKNAME_LEN) {
        int c = in.getbyte();
        if (c < 0) return false;
        if (c == '\n') break;
        d.name[n++] = static_cast<char>(c);
    }
    std::memset(d.name + n, ' ', DISKNAME_LEN - n);
    d.name[DISKNAME_LEN] = '\0';
    uint8_t b[15];
    if (in.read(b, sizeof b) != sizeof b) return false;
    d.total = host::get32(b);
    d.free = host::get32(b + 4);
    d.files = host::get16(b + 8);
    d.subdirs = host::get16(b + 10);
    d.indexed = host::get16(b + 12);
    d.boot = static_cast<char>(b[14]);
    return true;
}

Line rd_subdir(DbIn& in, uint16_t& disk, char* path) {
    if (!rd_word(in, disk)) return Line::eof;
    return rd_line(in, path, MAXTEXT);
}

void wr_header(DbOut& out, uint16_t nv, uint16_t ns, uint16_t nf) {
    out.put(MAGIC, std::strlen(MAGIC));
    out.putbyte('\n');
    out.put(VERSION, std::strlen(VERSION));
    out.putbyte('\n');
    out.putword(nv);
    out.putword(ns);
    out.putword(nf);
}

void wr_disk(DbOut& out, const diskrec& d) {
    uint8_t b[DISK_BYTES];
    for (size_t i = 0; i < DISKNAME_LEN; ++i) b[i] = d.name[i] == '\n' ? ' ' : static_cast<uint8_t>(d.name[i]);
    host::put32(b + 11, d.total);
    host::put32(b + 15, d.free);
    host::put16(b + 19, d.files);
    host::put16(b + 21, d.subdirs);
    host::put16(b + 23, d.indexed);
    b[25] = static_cast<uint8_t>(d.boot);
    out.put(b, sizeof b);
}

void wr_subdir(DbOut& out, uint16_t disk, const char* path) {
    out.putword(disk);
    put_textline(out, path != nullptr ? path : "");
}

void wr_image(DbOut& out, const filerec& f) {
    uint8_t* b = out.claim(IMAGE_BYTES);
    std::memset(b, 0, 13);   // the name and extension fields
    put_field(b, f.name);
    put_field(b + 9, f.ext);
    host::put16(b + 13, f.date);
    host::put16(b + 15, f.time);
    host::put32(b + 17, f.size);
    host::put16(b + 21, f.disk);
    host::put16(b + 23, f.dir);
}

void wr_textline(DbOut& out, const char* text) {
    out.putbyte('C');
    put_textline(out, text);
}

}  // namespace dbf
