// The zip library (libarchive), loaded when an export starts instead of when the program does:
// linked, it and the 15 libraries it needs are loaded by every run, --version included. Its
// functions come from dlsym, each typed from libarchive's own header.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <string_view>

namespace recipesort {

inline constexpr const char* kZipLibraryFile = "libarchive.so.13";
inline constexpr std::string_view kZipLibraryPackage = "libarchive13";

// The functions of libarchive the export calls.
struct ZipLibrary {
  decltype(&archive_write_new) write_new = nullptr;
  decltype(&archive_write_set_format_zip) write_set_format_zip = nullptr;
  decltype(&archive_write_set_options) write_set_options = nullptr;
  decltype(&archive_write_set_bytes_per_block) write_set_bytes_per_block = nullptr;
  decltype(&archive_write_open_fd) write_open_fd = nullptr;
  decltype(&archive_write_header) write_header = nullptr;
  decltype(&archive_write_data) write_data = nullptr;
  decltype(&archive_write_close) write_close = nullptr;
  decltype(&archive_write_free) write_free = nullptr;
  decltype(&archive_errno) error_number = nullptr;
  decltype(&archive_entry_new) entry_new = nullptr;
  decltype(&archive_entry_free) entry_free = nullptr;
  decltype(&archive_entry_set_pathname_utf8) entry_set_pathname_utf8 = nullptr;
  decltype(&archive_entry_set_size) entry_set_size = nullptr;
  decltype(&archive_entry_set_filetype) entry_set_filetype = nullptr;
  decltype(&archive_entry_set_perm) entry_set_perm = nullptr;
  decltype(&archive_entry_set_mtime) entry_set_mtime = nullptr;
};

// libarchive.so.13, loaded by the first call and kept for the rest of the process. Null when it
// cannot be loaded, with dlerror's reason in `error` (each call gives the first call's answer).
const ZipLibrary* LoadZipLibrary(std::string& error);

// Loads `file` (a name as dlopen looks it up) and binds every function of ZipLibrary in it; false
// at the first that fails, with dlerror's reason in `error`. The library stays loaded.
bool BindZipLibrary(const char* file, ZipLibrary& library, std::string& error);

// "recipesort: --json needs libarchive.so.13 (the package libarchive13): reason", ended by LF.
std::string ZipLibraryMissingText(std::string_view reason);

}  // namespace recipesort
