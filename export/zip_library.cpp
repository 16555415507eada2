// The zip library's functions, looked up by name in libarchive.so.13 when an export starts.
#include "export/zip_library.h"

#include <dlfcn.h>

namespace recipesort {
namespace {

// Opens a shared library at run time and fills a table of function pointers by symbol name,
// through which libarchive is then called. LoadZipLibrary runs BindZipLibrary once per process and
// gives each caller the kept table or the kept reason, which ZipLibraryMissingText can word as a
// message. The reason is copied right after a failure, because a later dl call may overwrite
// dlerror's text. The handle is never closed, so bound pointers stay valid.
std::string LastDlError() {
  const char* const reason = ::dlerror();
  return reason != nullptr ? reason : "unknown error";
}

// Sets `slot` to the function `name` of `handle`, of the type libarchive's header gives it.
template <typename Function>
bool Bind(void* handle, const char* name, Function& slot, std::string& error) {
  void* const symbol = ::dlsym(handle, name);
  // A symbol may exist with a null address, which cannot be called either; dlerror then has no
  // text and the fallback wording is used.
  if (symbol == nullptr) {
    error = LastDlError();
    return false;
  }
  // POSIX makes a function's address from dlsym callable through its own type.
  slot = reinterpret_cast<Function>(symbol);
  return true;
}

}  // namespace

bool BindZipLibrary(const char* file, ZipLibrary& library, std::string& error) {
  // RTLD_NOW makes unresolved functions fail here, with a reason, instead of at their first call.
  void* const handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = LastDlError();
    return false;
  }
  // The chain stops at the first failure, leaving later slots as they were, so the table is usable
  // only when this gives true.
  return Bind(handle, "archive_write_new", library.write_new, error) &&
         Bind(handle, "archive_write_set_format_zip", library.write_set_format_zip, error) &&
         Bind(handle, "archive_write_set_options", library.write_set_options, error) &&
         Bind(handle, "archive_write_set_bytes_per_block", library.write_set_bytes_per_block,
              error) &&
         Bind(handle, "archive_write_open_fd", library.write_open_fd, error) &&
         Bind(handle, "archive_write_header", library.write_header, error) &&
         Bind(handle, "archive_write_data", library.write_data, error) &&
         Bind(handle, "archive_write_close", library.write_close, error) &&
         Bind(handle, "archive_write_free", library.write_free, error) &&
         Bind(handle, "archive_errno", library.error_number, error) &&
         Bind(handle, "archive_entry_new", library.entry_new, error) &&
         Bind(handle, "archive_entry_free", library.entry_free, error) &&
         Bind(handle, "archive_entry_set_pathname_utf8", library.entry_set_pathname_utf8, error) &&
         Bind(handle, "archive_entry_set_size", library.entry_set_size, error) &&
         Bind(handle, "archive_entry_set_filetype", library.entry_set_filetype, error) &&
         Bind(handle, "archive_entry_set_perm", library.entry_set_perm, error) &&
         Bind(handle, "archive_entry_set_mtime", library.entry_set_mtime, error);
}

const ZipLibrary* LoadZipLibrary(std::string& error) {
  struct Loaded {
    ZipLibrary library;
    std::string error;
    bool bound = false;
  };
  // The language runs this initializer once, even when threads race to it. A failure is kept too:
  // later calls do not try again.
  static const Loaded loaded = [] {
    Loaded attempt;
    attempt.bound = BindZipLibrary(kZipLibraryFile, attempt.library, attempt.error);
    return attempt;
  }();
  // On success `error` is left untouched, so callers must test the pointer.
  if (loaded.bound) return &loaded.library;
  error = loaded.error;
  return nullptr;
}

std::string ZipLibraryMissingText(std::string_view reason) {
  return "recipesort: --json needs " + std::string(kZipLibraryFile) + " (the package " +
         std::string(kZipLibraryPackage) + "): " + std::string(reason) + "\n";
}

}  // namespace recipesort
