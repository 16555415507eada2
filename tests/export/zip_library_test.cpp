// The zip library loaded by name: every function bound is libarchive's own of that name (this
// test links libarchive, so its addresses are at hand), and a library that is missing, or that
// lacks a function, fails with dlerror's reason.
#include "export/zip_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace recipesort {
namespace {

// One row of the comparison. The two addresses are held as void* so that functions of different
// signatures fit one list, and the name serves only the failure message.
struct BoundFunction {
  const char* name;
  void* loaded;
  void* linked;
};

// Functions as plain addresses, to compare what dlsym found with what the linker did.
template <typename Function>
void* AddressOf(Function function) {
  // C++ leaves this conversion to the platform, but POSIX systems with dlsym support it, since
  // dlsym itself hands back functions as void*.
  return reinterpret_cast<void*>(function);
}

// Pairs each member of the table with the function it should hold. A member added to ZipLibrary
// needs a row here too, or the size check in the test below fails.
std::vector<BoundFunction> BoundFunctions(const ZipLibrary& library) {
  return {
      {"archive_write_new", AddressOf(library.write_new), AddressOf(&archive_write_new)},
      {"archive_write_set_format_zip", AddressOf(library.write_set_format_zip),
       AddressOf(&archive_write_set_format_zip)},
      {"archive_write_set_options", AddressOf(library.write_set_options),
       AddressOf(&archive_write_set_options)},
      {"archive_write_set_bytes_per_block", AddressOf(library.write_set_bytes_per_block),
       AddressOf(&archive_write_set_bytes_per_block)},
      {"archive_write_open_fd", AddressOf(library.write_open_fd),
       AddressOf(&archive_write_open_fd)},
      {"archive_write_header", AddressOf(library.write_header), AddressOf(&archive_write_header)},
      {"archive_write_data", AddressOf(library.write_data), AddressOf(&archive_write_data)},
      {"archive_write_close", AddressOf(library.write_close), AddressOf(&archive_write_close)},
      {"archive_write_free", AddressOf(library.write_free), AddressOf(&archive_write_free)},
      {"archive_errno", AddressOf(library.error_number), AddressOf(&archive_errno)},
      {"archive_entry_new", AddressOf(library.entry_new), AddressOf(&archive_entry_new)},
      {"archive_entry_free", AddressOf(library.entry_free), AddressOf(&archive_entry_free)},
      {"archive_entry_set_pathname_utf8", AddressOf(library.entry_set_pathname_utf8),
       AddressOf(&archive_entry_set_pathname_utf8)},
      {"archive_entry_set_size", AddressOf(library.entry_set_size),
       AddressOf(&archive_entry_set_size)},
      {"archive_entry_set_filetype", AddressOf(library.entry_set_filetype),
       AddressOf(&archive_entry_set_filetype)},
      {"archive_entry_set_perm", AddressOf(library.entry_set_perm),
       AddressOf(&archive_entry_set_perm)},
      {"archive_entry_set_mtime", AddressOf(library.entry_set_mtime),
       AddressOf(&archive_entry_set_mtime)},
  };
}

TEST(ZipLibrary, EveryFunctionIsLibarchivesOwnOfItsName) {
  std::string error;
  const ZipLibrary* const library = LoadZipLibrary(error);
  ASSERT_NE(library, nullptr) << error;
  const std::vector<BoundFunction> functions = BoundFunctions(*library);
  // This works while ZipLibrary holds nothing but function pointers, each as large as a void*.
  // With 8-byte pointers the 17 rows make 136 bytes, so an 18th member without a row would give
  // 144 and fail.
  EXPECT_EQ(functions.size() * sizeof(void*), sizeof(ZipLibrary)) << "a function is not checked";
  for (const BoundFunction& function : functions) {
    // The compiler can't catch every mix-up: archive_write_close and archive_write_free have the
    // same signature, so a swap of the two would build and show only as unequal addresses.
    EXPECT_EQ(function.loaded, function.linked) << function.name;
  }
}

TEST(ZipLibrary, ALibraryThatCannotBeBoundFailsWithTheReason) {
  struct Case {
    const char* file;
    std::string reason_names;
  };
  // The rows fail at different steps: the first file can't be opened at all, the second opens but
  // the lookup of a function in it fails.
  const Case cases[] = {
      {"libno-such-zip-library.so.0", "libno-such-zip-library.so.0"},
      {"libm.so.6", "archive_write_new"},  // loads, but holds none of the functions
  };
  for (const Case& row : cases) {
    // Made afresh for each row, so the reason left by one failure can't satisfy the check of the
    // next.
    ZipLibrary library;
    std::string error;
    EXPECT_FALSE(BindZipLibrary(row.file, library, error)) << row.file;
    // Only a part of the message is looked for, as the wording of dlerror belongs to the C
    // library.
    EXPECT_NE(error.find(row.reason_names), std::string::npos) << row.file << ": " << error;
  }
}

TEST(ZipLibrary, TheRefusalNamesTheFileAndItsPackage) {
  // The reason is passed in by hand, so the text is checked on machines that do have the library.
  EXPECT_EQ(ZipLibraryMissingText("libarchive.so.13: cannot open shared object file"),
            "recipesort: --json needs libarchive.so.13 (the package libarchive13): "
            "libarchive.so.13: cannot open shared object file\n");
}

}  // namespace
}  // namespace recipesort
