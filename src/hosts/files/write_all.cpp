/*
 * Sends bytes through a replaceable write call until none remain, reporting failure as an errno
 * value.
 */
#include "hosts/files/write_all.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tesorivo {

long hostWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

int writeAll(int fd, std::string_view bytes, WriteCall write) {
  while (!bytes.empty()) {
    const long written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // Waits at most 100 milliseconds, then tries again whatever poll answered, so the next
        // write decides.
        pollfd out{fd, POLLOUT, 0};
        ::poll(&out, 1, 100);
        continue;
      }
      return errno;
    }
    if (written == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace tesorivo
