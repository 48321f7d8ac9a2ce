/*
 * Points descriptor 2 at /dev/null while the object lives, then restores it from a duplicate.
 */
#include "hosts/common/quiet_stderr.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace tesorivo {

QuietStandardError::QuietStandardError() {
  std::fflush(stderr);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) return;
  saved_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (saved_ >= 0) ::dup2(nowhere, 2);
  ::close(nowhere);
}

QuietStandardError::~QuietStandardError() {
  // Flushed first, so text buffered while quiet is discarded too.
  std::fflush(stderr);
  if (saved_ < 0) return;
  ::dup2(saved_, 2);
  ::close(saved_);
}

}  // namespace tesorivo
