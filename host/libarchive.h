// libarchive, loaded when the first archive or compressed file is met
// rather than at every start: linked in, it and the libraries it needs
// (compression, XML, Unicode) take longer to load than most of the
// program's runs take to do their work.
#pragma once

#include <archive.h>
#include <archive_entry.h>

namespace host {

// The calls the drive layer makes, by the names libarchive gives them.
#define DKM_LIBARCHIVE_CALLS(X)                                                                              \
    X(archive_read_new) X(archive_read_free) X(archive_read_open1) X(archive_read_next_header)               \
    X(archive_read_data) X(archive_set_error) X(archive_format) X(archive_filter_count)                      \
    X(archive_read_set_read_callback) X(archive_read_set_seek_callback) X(archive_read_set_skip_callback)    \
    X(archive_read_set_callback_data) X(archive_read_support_filter_gzip)                                    \
    X(archive_read_support_filter_bzip2) X(archive_read_support_filter_xz)                                   \
    X(archive_read_support_filter_zstd) X(archive_read_support_filter_compress)                              \
    X(archive_read_support_format_zip)                                                                       \
    X(archive_read_support_format_7zip) X(archive_read_support_format_rar)                                   \
    X(archive_read_support_format_rar5) X(archive_read_support_format_tar) X(archive_read_support_format_raw) \
    X(archive_entry_pathname) X(archive_entry_hardlink) X(archive_entry_filetype) X(archive_entry_mtime)      \
    X(archive_entry_mtime_is_set) X(archive_entry_size) X(archive_entry_size_is_set)                         \
    X(archive_entry_is_encrypted)

struct LibArchive {
#define DKM_LIBARCHIVE_MEMBER(name) decltype(&::name) name = nullptr;
    DKM_LIBARCHIVE_CALLS(DKM_LIBARCHIVE_MEMBER)
#undef DKM_LIBARCHIVE_MEMBER
};

// The library, loaded at the first call; null when it is not installed or
// lacks one of the calls.
const LibArchive* libarchive();

}  // namespace host
