// The fixed failure messages of the program and the code location printed after each.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace recipesort {

// Every way a file or console operation can fail. Each has one message text.
enum class Failure {
  kFileNotFound,
  kPathNotFound,
  kBadFileNameOrNumber,
  kBadFileName,
  kPermissionDenied,
  kPathFileAccessError,
  kTooManyFiles,
  kFileAlreadyOpen,
  kInputPastEndOfFile,
  kDiskFull,
  kIllegalFunctionCall,
  kOutOfMemory,
};

// What was wrong with a file's content, when that says more than the failure's message does.
enum class ContentFault {
  kNone,
  kEmpty,            // the file holds nothing (or nothing before its SUB)
  kNotANumber,       // an item where a number belongs ("abc"): `item` holds its first bytes
  kIncompleteGroup,  // the numbers do not come in groups of three: `items` says how many
};

// Why an output's name was refused before anything changed.
enum class OutputFault {
  kNone,
  kNotRegular,  // it names a symbolic link, FIFO, device, directory or socket
  kSameFile,    // it is another name of `other_file`, which the run reads or writes too
};

// What a failure concerns, kept for the plain-text message printed once the screen is given back.
struct FailureCause {
  int error_number = 0;  // errno of the failed call; 0 when the program refused on its own
  std::string file;      // the file's name as given; empty when the failure concerns none
  ContentFault content = ContentFault::kNone;
  std::string item{};      // for kNotANumber
  std::int64_t items = 0;  // for kIncompleteGroup
  OutputFault output = OutputFault::kNone;
  std::string other_file{};  // for kSameFile
};

// The message text, for example "File not found".
std::string_view FailureMessage(Failure failure);

// The stable code location shown after " at address ", in hexadecimal.
std::uint16_t FailureAddress(Failure failure);

// The module name shown after "module ".
inline constexpr std::string_view kModuleName = "recipesort";

// Maps an errno value of a failed open, read, write or close to its failure.
Failure FailureFromErrno(int error_number);

// The failure of an open of `name` that failed with `error_number`: as FailureFromErrno, except
// that a missing file whose directory is missing as well is "Path not found".
Failure FailureFromOpenErrno(int error_number, std::string_view name);

}  // namespace recipesort
