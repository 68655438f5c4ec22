// The database file's records, read and written one field at a time over a
// buffered byte stream. Both the cataloguer's load and save and the splitter
// use these, so every reader of the format applies the same bounds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/catalog.h"
#include "host/bytes.h"
#include "host/files.h"

namespace dbf {

constexpr const char* MAGIC = "DISKOMAT";
constexpr const char* VERSION = "4.05";
constexpr size_t MAXTEXT = 254;       // longest path, comment or category line
constexpr size_t IMAGE_BYTES = 25;    // stored image of a filerec
constexpr size_t DISK_BYTES = 26;     // stored image of a diskrec
constexpr size_t READBUF_BYTES = 32768;  // the file is read in large blocks

// Sequential reader over an InFile through a buffer the caller owns.
class DbIn {
public:
    DbIn(host::InFile& file, uint8_t* buffer, size_t size) : file_(file), buf_(buffer), size_(size) {}
    // Next byte, or -1 at the end of the file or on an I/O error.
    int getbyte() { return pos_ < len_ || refill() ? buf_[pos_++] : -1; }
    // Takes the next byte when it is `byte`; false (and nothing taken) when
    // it is another or there is none.
    bool skipbyte(uint8_t byte) {
        if (pos_ == len_ && !refill()) return false;
        if (buf_[pos_] != byte) return false;
        ++pos_;
        return true;
    }
    // Takes the next n bytes when they lie in the buffer and each is
    // `byte`; false (and nothing taken) otherwise.
    bool skipbytes(uint8_t byte, size_t n) {
        if (len_ - pos_ < n) return false;
        for (size_t k = 0; k < n; ++k)
            if (buf_[pos_ + k] != byte) return false;
        pos_ += n;
        return true;
    }
    // The next n bytes where they lie in the buffer, taken; null, and
    // nothing taken, when fewer than n are buffered.
    const uint8_t* take(size_t n) {
        if (len_ - pos_ < n) return nullptr;
        const uint8_t* at = buf_ + pos_;
        pos_ += n;
        return at;
    }
    // The bytes before the next `byte` when it lies in the buffer within
    // `most` bytes from here, taken with it, their count in `n`; null, and
    // nothing taken, otherwise.
    const uint8_t* take_until(uint8_t byte, size_t most, size_t& n) {
        const uint8_t* at = buf_ + pos_;
        const void* end = std::memchr(at, byte, std::min(len_ - pos_, most + 1));
        if (end == nullptr) return nullptr;
        n = static_cast<size_t>(static_cast<const uint8_t*>(end) - at);
        pos_ += n + 1;
        return at;
    }
    // Up to n bytes; the count read (short only at the end or on an error).
    size_t read(uint8_t* out, size_t n) {
        if (len_ - pos_ < n) return readacross(out, n);
        std::memcpy(out, buf_ + pos_, n);
        pos_ += n;
        return n;
    }

private:
    size_t readacross(uint8_t* out, size_t n);
    bool refill();
    host::InFile& file_;
    uint8_t* buf_;
    size_t size_;
    size_t pos_ = 0, len_ = 0;
    bool done_ = false;
};

// Bytes being written: gathered in memory and handed to the OutFile in
// large blocks. Without a file everything stays in bytes() (tests, the
// round trip of the fuzz target). The first write error sticks.
class DbOut {
public:
    explicit DbOut(host::OutFile* file = nullptr) : file_(file) {}
    // A catalogue is some 30 bytes a record in pieces of one to 26 bytes:
    // each goes into room already there.
    void put(const void* data, size_t n) { std::memcpy(claim(n), data, n); }
    void putbyte(uint8_t b) { put(&b, 1); }
    // Room for the next n bytes, taken now for the caller to fill before
    // anything else is written.
    uint8_t* claim(size_t n) {
        if (file_ != nullptr && used_ >= DRAIN_AT) drain();
        if (room_.size() - used_ < n) grow(n);
        uint8_t* at = reinterpret_cast<uint8_t*>(room_.data()) + used_;
        used_ += n;
        return at;
    }
    void putword(uint16_t v);
    // Hands what is left to the file; false when any write failed.
    bool finish();
    bool ok() const { return ok_; }
    // What was written and not handed to a file.
    std::string bytes() const { return room_.substr(0, used_); }

private:
    static constexpr size_t DRAIN_AT = 32768;
    void grow(size_t n);
    void drain();
    host::OutFile* file_;
    std::string room_;
    size_t used_ = 0;
    bool ok_ = true;
};

enum class Line { ok, eof, overlong };
// One text line of at most maxchars characters into out (maxchars + 1
// bytes), every byte as stored, the line feed dropped. A line that
// ends at the end of the file is `eof`; one longer than maxchars `overlong`.
Line rd_line(DbIn& in, char* out, size_t maxchars);

enum class Header { ok, eof, notdb };
// Magic and version lines: `eof` when either cannot be read whole, `notdb`
// when the magic line is not ours (both lines are read without bit 7). `release1` tells the old form whose file
// records carry no category.
Header rd_header(DbIn& in, bool& release1);
// A count: 16 bits; false at the end of the file, and for 65,535, which
// the format cannot tell from the end.
bool rd_count(DbIn& in, uint16_t& value);
// One disk record into d (name padded to 11 characters and terminated).
bool rd_disk(DbIn& in, diskrec& d);
// One subdirectory record: the disk index and the path line into path
// (MAXTEXT + 1 bytes).
Line rd_subdir(DbIn& in, uint16_t& disk, char* path);
// The fields of a file record from its 25 stored bytes; its texts are left
// alone.
inline void image_fields(const uint8_t* b, filerec& f) {
    std::memcpy(f.name, b, 9);
    f.name[8] = '\0';
    std::memcpy(f.ext, b + 9, 4);
    f.ext[3] = '\0';
    f.date = host::get16(b + 13);
    f.time = host::get16(b + 15);
    f.size = host::get32(b + 17);
    f.disk = host::get16(b + 21);
    f.dir = host::get16(b + 23);
}
// A record cut by the end of the buffer, or by the end of the file.
size_t rd_image_across(DbIn& in, filerec& f);
// The 25-byte image of a file record into f. Returns the bytes read:
// whatever was read is in f (the rest zero), so a record cut short can
// still be named. Inline, as rd_text: a catalogue is thousands of them,
// and most lie whole in the buffer and are taken from it in place.
inline size_t rd_image(DbIn& in, filerec& f) {
    const uint8_t* b = in.take(IMAGE_BYTES);
    if (b == nullptr) return rd_image_across(in, f);
    image_fields(b, f);
    return IMAGE_BYTES;
}
// A marker and, unless it is a blank, the text line that follows. present
// tells whether a text followed. A marker byte FFh reads as the end.
inline Line rd_text(DbIn& in, bool& present, char* text) {
    present = false;
    text[0] = '\0';
    int marker = in.getbyte();
    if (marker < 0 || marker == 0xFF) return Line::eof;
    if (marker == ' ') return Line::ok;
    present = true;
    return rd_line(in, text, MAXTEXT);
}

// Writing, in file order.
void wr_header(DbOut& out, uint16_t nv, uint16_t ns, uint16_t nf);
void wr_disk(DbOut& out, const diskrec& d);
void wr_subdir(DbOut& out, uint16_t disk, const char* path);
void wr_image(DbOut& out, const filerec& f);
// The marker and the line of a text that is not empty.
void wr_textline(DbOut& out, const char* text);
// The marker and, when the text is not empty, the line. Most entries have
// none: a blank marker alone.
inline void wr_text(DbOut& out, const char* text) {
    if (text == nullptr || text[0] == '\0') out.putbyte(' ');
    else wr_textline(out, text);
}

}  // namespace dbf
