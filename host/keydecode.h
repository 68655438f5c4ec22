// Turns the bytes a terminal sends for keystrokes into the program's key
// codes: a character 1-255, or a PC scan code * 256 for extended keys.
// Understands the sequences of xterm, tmux, screen, rxvt and the Linux
// console, Alt as an ESC prefix or as an 8-bit meta byte, and UTF-8 text
// (turned into code page 437).
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace host {

class KeyDecoder {
public:
    // From a terminal a line feed is Ctrl-J (Enter sends a carriage
    // return); from a file or a pipe it ends a line, and is Enter.
    void from_terminal(bool terminal) { terminal_ = terminal; }
    void feed(uint8_t byte);
    // Nothing more arrived in time: what is pending is complete as it stands
    // (a lone ESC is the ESC key).
    void timeout();
    // True while the bytes so far could still grow into a longer sequence.
    bool incomplete() const { return !pending_.empty(); }
    // Takes the next decoded key; false when there is none.
    bool next(uint16_t& key);
    bool ready() const { return !keys_.empty(); }
    uint16_t front() const { return keys_.front(); }

private:
    // Decodes from the start of pending_; false when more bytes are needed.
    bool decode_one(bool final);
    size_t escape(bool final);
    size_t csi(bool final);
    size_t utf8(bool final);
    void emit(uint16_t key) { keys_.push_back(key); }

    std::string pending_;
    std::deque<uint16_t> keys_;
    bool after_cr_ = false;
    bool terminal_ = false;
};

}  // namespace host
