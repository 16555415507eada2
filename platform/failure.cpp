// The fixed failure messages, their code locations, and the one table that turns a system error
// into the failure the user is shown.
#include "platform/failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <iterator>
#include <string>

#include "platform/names.h"

namespace recipesort {
namespace {

struct FailureText {
  Failure failure;
  std::string_view message;
  std::uint16_t address;
};

// One row per failure, in the order of the enumeration.
constexpr FailureText kFailureTexts[] = {
    {Failure::kFileNotFound, "File not found", 0x1A35},
    {Failure::kPathNotFound, "Path not found", 0x1A4C},
    {Failure::kBadFileNameOrNumber, "Bad file name or number", 0x1B07},
    {Failure::kBadFileName, "Bad file name", 0x1B2E},
    {Failure::kPermissionDenied, "Permission denied", 0x1C11},
    {Failure::kPathFileAccessError, "Path/File access error", 0x1C5A},
    {Failure::kTooManyFiles, "Too many files", 0x1D03},
    {Failure::kFileAlreadyOpen, "File already open", 0x1D48},
    {Failure::kInputPastEndOfFile, "Input past end of file", 0x1E26},
    {Failure::kDiskFull, "Disk full", 0x1E71},
    {Failure::kIllegalFunctionCall, "Illegal function call", 0x1F19},
    {Failure::kOutOfMemory, "Out of memory", 0x1F5C},
};

constexpr bool RowsFollowEnumeration() {
  for (std::size_t index = 0; index < std::size(kFailureTexts); ++index) {
    if (static_cast<std::size_t>(kFailureTexts[index].failure) != index) return false;
  }
  return true;
}
static_assert(RowsFollowEnumeration(), "kFailureTexts must list the failures in their order");

struct ErrnoFailure {
  int error_number;
  Failure failure;
};

// System errors of open, read, write, truncate and close. Anything not listed is a refusal:
// "Path/File access error".
constexpr ErrnoFailure kErrnoFailures[] = {
    {ENOENT, Failure::kFileNotFound},
    {ENOTDIR, Failure::kPathNotFound},
    {ENAMETOOLONG, Failure::kBadFileName},
    {EILSEQ, Failure::kBadFileName},
    {EINVAL, Failure::kBadFileName},
    {EAGAIN, Failure::kPermissionDenied},
    {EWOULDBLOCK, Failure::kPermissionDenied},
    {ETXTBSY, Failure::kPermissionDenied},
    {EBUSY, Failure::kPermissionDenied},
    {EACCES, Failure::kPathFileAccessError},
    {EPERM, Failure::kPathFileAccessError},
    {EROFS, Failure::kPathFileAccessError},
    {EISDIR, Failure::kPathFileAccessError},
    {EMFILE, Failure::kTooManyFiles},
    {ENFILE, Failure::kTooManyFiles},
    {ENOSPC, Failure::kDiskFull},
    {EDQUOT, Failure::kDiskFull},
    {EFBIG, Failure::kDiskFull},  // past a file-size limit (ulimit -f)
    {ENOMEM, Failure::kOutOfMemory},
};

const FailureText& TextOf(Failure failure) {
  const auto index = static_cast<std::size_t>(failure);
  return index < std::size(kFailureTexts) ? kFailureTexts[index]
                                          : kFailureTexts[std::size(kFailureTexts) - 1];
}

// True when the directory that `name` lies in exists ("." when the name has no directory part).
bool DirectoryOfNameExists(std::string_view name) {
  const std::string_view directory_part = DirectoryPart(name);
  if (directory_part.empty()) return true;
  const std::string directory(directory_part);
  struct stat info {};
  return ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string_view FailureMessage(Failure failure) {
  return TextOf(failure).message;
}

std::uint16_t FailureAddress(Failure failure) {
  return TextOf(failure).address;
}

Failure FailureFromErrno(int error_number) {
  for (const ErrnoFailure& row : kErrnoFailures) {
    if (row.error_number == error_number) return row.failure;
  }
  return Failure::kPathFileAccessError;
}

Failure FailureFromOpenErrno(int error_number, std::string_view name) {
  if (error_number == ENOENT && !DirectoryOfNameExists(name)) return Failure::kPathNotFound;
  return FailureFromErrno(error_number);
}

}  // namespace recipesort
