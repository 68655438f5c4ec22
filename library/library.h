// Library files (archives): the type table that picks a reader by extension,
// the five readers that hand the members of a library to a sink, and the
// helpers they share. library/ calls only the catalogue model, the console
// and the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/diskbuild.h"
#include "core/limits.h"
#include "core/settings.h"
#include "host/files.h"

// Where a reader puts what it finds in one library: the catalogue, behind
// the library's own entry, or anything else that collects members (a
// test's list). Comments handed over become the sink's.
class MemberSink {
public:
    virtual ~MemberSink() = default;
    // One member and its comment (may be null). False when the reader must
    // stop: the file limit or low memory (already reported).
    virtual bool member(const FoundEntry& m, char* comment) = 0;
    // The library's own comment, in place of any it had.
    virtual void librarycomment(char* text) = 0;
    // The comment of member `n` (0-based, in the order given); false when
    // there is no such member (the text is dropped).
    virtual bool membercomment(size_t n, char* text) = 0;
};

// The catalogue as a reader's sink: members go behind the entry `lib` of
// the disk being built.
class CatalogueMembers final : public MemberSink {
public:
    CatalogueMembers(DiskBuilder& disk, uint16_t lib) : disk_(disk), lib_(lib) {}
    bool member(const FoundEntry& m, char* comment) override;
    void librarycomment(char* text) override;
    bool membercomment(size_t n, char* text) override;

private:
    DiskBuilder& disk_;
    uint16_t lib_;
    size_t members_ = 0;
};

// A reader walks an open library; `path` is what its messages name. A
// damaged library is reported and counts as complete (the disk's scan goes
// on); cut_short when the sink stopped it.
using libreader = ScanEnd (*)(host::InFile& file, const char* path, MemberSink& sink);
ScanEnd arcscan(host::InFile& file, const char* path, MemberSink& sink);
ScanEnd zipscan(host::InFile& file, const char* path, MemberSink& sink);
ScanEnd lzhscan(host::InFile& file, const char* path, MemberSink& sink);
ScanEnd zooscan(host::InFile& file, const char* path, MemberSink& sink);
ScanEnd lbrscan(host::InFile& file, const char* path, MemberSink& sink);

// The reader of each library type, in the order of libtypenames, and what
// it says of a library that cannot be opened.
struct libtype {
    libreader reader;
    void (*noopen)(const char* path);
};
extern const libtype libtypes[NLIBTYPES];

// Row of the type table for an extension, or -1.
int libfind(const char* ext);
// Opens the library at `path` and runs the reader of type `row` over it
// through a read buffer; one that cannot be opened is said and stays a
// plain file.
ScanEnd libadd(int row, const std::string& path, MemberSink& sink);

// Removes trailing blanks; returns the remaining length.
int trimblanks(char* text);
// Cleans comment text in place.
void squeeze(char* text);

// DOS packed date of a CP/M day number (day 1 is 1 January 1978); days
// before 1 January 1980 give 1 January 1980.
uint16_t cpmdate(uint16_t day);
