#include "base/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zor {

namespace {

std::string sync_path(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return std::strerror(errno);
  int err = 0;
  while (::fsync(fd) != 0) {
    if (errno == EINTR) continue;
    // The file system keeps nothing to flush (it cannot sync at all).
    if (errno != EINVAL && errno != ENOTSUP) err = errno;
    break;
  }
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  return err == 0 ? std::string() : std::string(std::strerror(err));
}

}  // namespace

std::string sync_file(const std::filesystem::path& path) { return sync_path(path, 0); }

std::string sync_folder(const std::filesystem::path& path) {
  return sync_path(path.empty() ? std::filesystem::path(".") : path, O_DIRECTORY);
}

}  // namespace zor
