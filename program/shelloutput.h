// What the shell options write to standard output: a catalogue's entries
// or disks one a line, as plain text, as RFC 4180 records with a header
// row (--csv) or as one JSON object a line (--json). Names, paths and
// comments are code page 437 and go out as UTF-8, so no byte of a disk
// reaches the terminal as a control character.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

enum class Form { text, csv, json };

class ShellOutput {
public:
    // `many`: more than one catalogue is read, so each line says which.
    ShellOutput(Form form, bool many);
    ~ShellOutput();
    ShellOutput(const ShellOutput&) = delete;
    ShellOutput& operator=(const ShellOutput&) = delete;

    // The catalogue now in the tables, shown as `shown`: its directories'
    // paths, its disks' names and the starts of its lines are made into
    // text once, here.
    void catalogue(const std::string& shown);
    // Entry `index` of it.
    void entry(uint16_t index);
    // Disk `d` of it, with the comment of entry `note` (-1 for none).
    void disk(uint16_t d, int32_t note);
    // Everything written out; false, and said on standard error, when
    // standard output refused some.
    bool finish();

private:
    // Room for `n` more bytes at the end of the buffer.
    char* room(size_t n) { return size_ - used_ >= n ? buffer_.get() + used_ : roomafterflush(n); }
    char* roomafterflush(size_t n);
    void done(char* end);
    void line(const std::string& text, const char* end);
    void flush();
    using Record = std::vector<std::pair<const char*, std::string>>;
    void record(const Record& r, std::initializer_list<const char*> numbers);

    Form form_;
    bool many_;
    bool headed_ = false;
    std::string shown_;
    std::vector<std::string> paths_, disks_;
    // The start of a plain line: for each disk's root, for each directory.
    std::vector<std::string> rootstarts_, dirstarts_;
    // Not cleared when made: a search that finds a line or two touches
    // only the memory those take.
    std::unique_ptr<char[]> buffer_;
    size_t size_;
    size_t used_ = 0;
    int refused_ = 0;   // errno of the write standard output refused
};
