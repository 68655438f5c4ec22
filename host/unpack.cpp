#include "host/unpack.h"

#include <locale.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include "host/cp437.h"
#include "host/libarchive.h"

namespace host {

namespace {

// What stays in memory; more goes to a temporary file. A floppy or a
// zipped floppy's files are far below it.
constexpr uint64_t kInMemory = 32ull << 20;
// Entries of one archive: far more than a catalogue can hold.
constexpr size_t kMaxEntries = 1u << 20;

// libarchive itself, which unpack() has found before anything here runs.
const LibArchive& loaded() { return *libarchive(); }

// libarchive reads the source through these, in large pieces.
struct SourceReader {
    ByteSource& src;
    uint64_t pos = 0;
    std::vector<char> buffer = std::vector<char>(1u << 16);
};

la_ssize_t read_piece(struct archive* a, void* data, const void** out) {
    auto* r = static_cast<SourceReader*>(data);
    const uint64_t left = r->src.size() - r->pos;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, r->buffer.size()));
    if (n == 0) return 0;
    if (!r->src.read(r->pos, r->buffer.data(), n)) {
        loaded().archive_set_error(a, EIO, "read error");
        return -1;
    }
    r->pos += n;
    *out = r->buffer.data();
    return static_cast<la_ssize_t>(n);
}

la_int64_t seek_to(struct archive*, void* data, la_int64_t offset, int whence) {
    auto* r = static_cast<SourceReader*>(data);
    const int64_t size = static_cast<int64_t>(r->src.size());
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(r->pos) : size;
    int64_t to = base + offset;
    if (to < 0) return ARCHIVE_FATAL;
    r->pos = static_cast<uint64_t>(std::min(to, size));
    return static_cast<la_int64_t>(r->pos);
}

la_int64_t skip_over(struct archive*, void* data, la_int64_t request) {
    auto* r = static_cast<SourceReader*>(data);
    if (request <= 0) return 0;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(request), r->src.size() - r->pos);
    r->pos += n;
    return static_cast<la_int64_t>(n);
}

struct ArchiveFree {
    void operator()(struct archive* a) const { loaded().archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveFree>;

// A reader of the kinds named, each decoded by libarchive's own code or the
// libraries it links: none of them may hand the bytes to another program.
// With `raw_only`, what the filters give is taken as one file.
ArchivePtr new_reader(bool raw_only) {
    const LibArchive& lib = loaded();
    ArchivePtr a(lib.archive_read_new());
    if (!a) return a;
    for (auto filter : {lib.archive_read_support_filter_gzip, lib.archive_read_support_filter_bzip2,
                        lib.archive_read_support_filter_xz, lib.archive_read_support_filter_zstd,
                        lib.archive_read_support_filter_compress})
        if (filter(a.get()) != ARCHIVE_OK) return nullptr;
    if (raw_only) return lib.archive_read_support_format_raw(a.get()) == ARCHIVE_OK ? std::move(a) : nullptr;
    for (auto format : {lib.archive_read_support_format_zip, lib.archive_read_support_format_7zip,
                        lib.archive_read_support_format_rar, lib.archive_read_support_format_rar5,
                        lib.archive_read_support_format_tar, lib.archive_read_support_format_raw})
        if (format(a.get()) != ARCHIVE_OK) return nullptr;
    return a;
}

// libarchive hands names over in the thread's locale, and in the C locale
// a name that is not ASCII does not come at all: while an archive is read
// the thread's locale is a UTF-8 one, in which a name comes as UTF-8 (or,
// when the archive does not say what it is, as stored).
class Utf8Names {
public:
    Utf8Names() : before_(utf8() != nullptr ? uselocale(utf8()) : nullptr) {}
    ~Utf8Names() {
        if (before_ != nullptr) uselocale(before_);
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    // Made once, and kept: every archive read needs it again.
    static locale_t utf8() {
        static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        return locale;
    }
    locale_t before_;
};

// The path of an entry below the archive's root, in UTF-8 as a host
// directory's names are; empty when it has none or would climb out of it.
// A name stored without a word on its charset that is no UTF-8 was made on
// DOS (a ZIP without its UTF-8 flag, from a DOS or Windows tool), in code
// page 437; one made on Linux is UTF-8 as it stands.
std::vector<std::string> path_parts(const char* stored) {
    std::vector<std::string> parts;
    if (stored == nullptr) return parts;
    std::string path;
    if (is_utf8(stored)) path = stored;
    else append_utf8(path, stored);
    std::string part;
    for (const char* p = path.c_str();; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            if (part == "..") return {};
            if (!part.empty() && part != ".") parts.push_back(part);
            part.clear();
            if (*p == '\0') break;
        } else {
            part.push_back(*p);
        }
    }
    return parts;
}

std::string too_big(uint64_t limit) {
    return "unpacks to more than " + std::to_string(limit >> 20) + " MiB (the limit DKMUNPACK_LIMIT sets)";
}

}  // namespace

uint64_t unpack_limit() {
    constexpr uint64_t kDefault = 4ull << 30;
    const char* value = std::getenv("DKMUNPACK_LIMIT");
    if (value == nullptr || *value < '0' || *value > '9') return kDefault;
    char* end = nullptr;
    errno = 0;
    unsigned long long n = std::strtoull(value, &end, 10);
    if (errno != 0) return kDefault;
    int shift = 0;
    switch (*end) {
        case 'k': case 'K': shift = 10; ++end; break;
        case 'm': case 'M': shift = 20; ++end; break;
        case 'g': case 'G': shift = 30; ++end; break;
        default: break;
    }
    if (*end != '\0' || n == 0 || n > (UINT64_MAX >> shift)) return kDefault;
    return static_cast<uint64_t>(n) << shift;
}

bool looks_packed(ByteSource& src) {
    static const struct {
        uint64_t offset;
        const char* magic;
        size_t n;
    } kinds[] = {
        {0, "\x1f\x8b", 2},                      // gzip
        {0, "\xfd" "7zXZ\0", 6},                 // xz
        {0, "BZh", 3},                           // bzip2
        {0, "\x28\xb5\x2f\xfd", 4},              // zstd
        {0, "\x1f\x9d", 2},                      // compress (.Z)
        {0, "PK\x03\x04", 4},                    // ZIP
        {0, "PK\x05\x06", 4},                    // an empty ZIP
        {0, "7z\xbc\xaf\x27\x1c", 6},            // 7z
        {0, "Rar!\x1a\x07", 6},                  // RAR
        {257, "ustar", 5},                       // tar
    };
    // One read of the first bytes, which hold every kind's mark.
    char head[262];
    const size_t have = static_cast<size_t>(std::min<uint64_t>(src.size(), sizeof head));
    if (have == 0 || !src.read(0, head, have)) return false;
    for (const auto& k : kinds)
        if (k.offset + k.n <= have && std::memcmp(head + k.offset, k.magic, k.n) == 0) return true;
    return false;
}

namespace {

Unpacked unpack_as(ByteSource& src, bool raw_only) {
    const LibArchive& lib = loaded();
    Unpacked out;
    const uint64_t limit = unpack_limit();
    auto fail = [&out](std::string why) {
        out.store.reset();
        out.entries.clear();
        out.why = std::move(why);
        return out;
    };
    ArchivePtr a = new_reader(raw_only);
    if (!a) return fail("cannot be unpacked here (no decoder)");
    SourceReader reader{src};
    lib.archive_read_set_read_callback(a.get(), read_piece);
    lib.archive_read_set_seek_callback(a.get(), seek_to);
    lib.archive_read_set_skip_callback(a.get(), skip_over);
    lib.archive_read_set_callback_data(a.get(), &reader);
    if (lib.archive_read_open1(a.get()) != ARCHIVE_OK) return fail("a damaged archive or compressed file");
    auto store = std::make_shared<SpillStore>(kInMemory);
    std::vector<char> buffer(1u << 16);
    std::map<std::vector<std::string>, size_t> files;   // path -> entry, for hard links
    for (;;) {
        struct archive_entry* e = nullptr;
        int rc = lib.archive_read_next_header(a.get(), &e);
        if (rc == ARCHIVE_EOF) break;
        if (rc < ARCHIVE_WARN) return fail("a damaged archive");
        if (out.entries.size() >= kMaxEntries) return fail("an archive of too many entries");
        // A file of no known kind packed by nothing is not ours to read.
        if (lib.archive_format(a.get()) == ARCHIVE_FORMAT_RAW) {
            if (lib.archive_filter_count(a.get()) < 2) return fail("not an archive or a compressed file");
            out.stream = true;
        }
        PackedEntry entry;
        entry.parts = path_parts(lib.archive_entry_pathname(e));
        entry.mtime = lib.archive_entry_mtime_is_set(e) ? lib.archive_entry_mtime(e) : 0;
        const mode_t type = lib.archive_entry_filetype(e);
        const bool regular = out.stream || type == AE_IFREG;
        entry.kind = type == AE_IFDIR ? PackedEntry::Kind::directory
                     : regular        ? PackedEntry::Kind::file
                                      : PackedEntry::Kind::other;
        if (entry.parts.empty() && !out.stream) continue;
        const char* linked = out.stream ? nullptr : lib.archive_entry_hardlink(e);
        if (linked != nullptr && entry.kind == PackedEntry::Kind::file) {
            // A tar's second name for a file met before: that file's bytes.
            auto earlier = files.find(path_parts(linked));
            if (earlier == files.end()) {
                entry.kind = PackedEntry::Kind::other;
            } else {
                const PackedEntry& file = out.entries[earlier->second];
                entry.offset = file.offset;
                entry.size = file.size;
                entry.readable = file.readable;
            }
        } else if (entry.kind == PackedEntry::Kind::file) {
            entry.offset = store->size();
            if (lib.archive_entry_is_encrypted(e)) {
                entry.readable = false;
                const la_int64_t claimed = lib.archive_entry_size_is_set(e) ? lib.archive_entry_size(e) : 0;
                entry.size = claimed > 0 ? static_cast<uint64_t>(claimed) : 0;
            } else {
                for (;;) {
                    la_ssize_t got = lib.archive_read_data(a.get(), buffer.data(), buffer.size());
                    if (got == 0) break;
                    if (got < 0) return fail(out.stream ? "a damaged or cut-off compressed file" : "a damaged archive");
                    if (store->size() + static_cast<uint64_t>(got) > limit) return fail(too_big(limit));
                    if (!store->append(buffer.data(), static_cast<size_t>(got)))
                        return fail("no room in TMPDIR to unpack it");
                }
                entry.size = store->size() - entry.offset;
            }
        }
        if (entry.kind == PackedEntry::Kind::file) files.emplace(entry.parts, out.entries.size());
        out.entries.push_back(std::move(entry));
        if (out.stream) break;
    }
    // Zeros read as the end of an empty tar: a compressed file that holds
    // nothing an archive would is one file.
    if (out.entries.empty() && !raw_only && lib.archive_filter_count(a.get()) >= 2) return unpack_as(src, true);
    out.store = std::move(store);
    return out;
}

}  // namespace

Unpacked unpack(ByteSource& src) {
    if (libarchive() == nullptr) {
        Unpacked none;
        none.why = "cannot be unpacked here: libarchive (libarchive.so.13) is not installed";
        return none;
    }
    const Utf8Names names;
    return unpack_as(src, false);
}

}  // namespace host
