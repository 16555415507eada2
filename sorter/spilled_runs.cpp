// The scratch file of spilled runs.
#include "sorter/spilled_runs.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/failure.h"
#include "platform/unnamed_file.h"
#include "platform/write_all.h"

namespace recipesort {
namespace {

// The run's directory, which its outputs are written in too.
constexpr std::string_view kScratchDirectory = ".";

}  // namespace

std::unique_ptr<RunFile> RunFile::Create(ChannelTable& files) {
  const int fd = CreateUnnamedFile(kScratchDirectory);
  if (fd < 0) return nullptr;
  return std::unique_ptr<RunFile>(new RunFile(files, fd));
}

RunFile::~RunFile() {
  close(fd_);
}

void RunFile::Fail(int error_number) {
  files_.Stop(FailureFromErrno(error_number),
              FailureCause{error_number, std::string(kScratchDirectory)});
}

void RunFile::Append(std::string_view bytes) {
  if (const int error_number = WriteAll(fd_, bytes)) Fail(error_number);
  // Reached only when the whole write succeeded, since Fail does not return. The next run takes
  // end_ as its offset, so it has to match the bytes in the file.
  end_ += static_cast<off_t>(bytes.size());
}

void RunFile::ReadAt(char* bytes, std::size_t size, off_t offset) {
  while (size > 0) {
    // Reading at an explicit offset leaves the descriptor's own position alone, so a merge can
    // append a longer run between reads.
    const ssize_t got = pread(fd_, bytes, size, offset);
    if (got < 0 && errno == EINTR) continue;
    // A result of 0 is the end of the file and sets no errno, so EIO is reported for it.
    if (got <= 0) Fail(got < 0 ? errno : EIO);
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
}

}  // namespace recipesort
