#include "platform/descriptors.h"

#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

// pipe() then fcntl() rather than Linux's pipe2(): the program starts no
// other thread, so nothing can start a program in between.
bool openPipe(int ends[2]) {
  if (pipe(ends) != 0) return false;
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);
  return true;
}

void setNonBlocking(int descriptor) { fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK); }

}  // namespace quorvel
