// The write-all loop.
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

#include "platform/signals.h"

namespace recipesort {

int WriteAll(int descriptor, std::string_view bytes, KeyboardWatch* keyboard) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written == 0) return EIO;
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
    if (PendingSignal() != 0) return EINTR;
    if (errno != EINTR) WaitForOutput(descriptor, keyboard);
  }
  return 0;
}

}  // namespace recipesort
