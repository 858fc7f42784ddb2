#include "base/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace zor {

RunLock::RunLock(const std::filesystem::path& file) {
  fd_ = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) held_ = false;
}

RunLock::~RunLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace zor
