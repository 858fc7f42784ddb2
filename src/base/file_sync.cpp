/*
 * Flushes files and folders to disk and copies files, returning an empty string on success or the
 * text of the first error. The copy is not synced: a caller that needs it durable calls sync_file
 * on it, then sync_folder for its directory entry.
 */
#include "base/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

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
  // An interrupted close is not retried, as Linux has already released the descriptor.
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  return err == 0 ? std::string() : std::string(std::strerror(err));
}

}  // namespace

std::string sync_file(const std::filesystem::path& path) { return sync_path(path, 0); }

std::string copy_to_new_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return std::strerror(errno);
  // O_EXCL makes an existing target an error, so it is never overwritten.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    return std::strerror(err);
  }
  std::vector<char> buf(1 << 20);
  int err = 0;
  while (err == 0) {
    const ssize_t got = ::read(in, buf.data(), buf.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) err = errno;
    if (got <= 0) break;
    // A write may take fewer bytes than asked: with got 100 and put 60, the next pass sends 40
    // from offset 60.
    for (ssize_t done = 0; done < got && err == 0;) {
      const ssize_t put = ::write(out, buf.data() + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0)
        err = errno;
      else
        done += put;
    }
  }
  ::close(in);
  if (::close(out) != 0 && err == 0 && errno != EINTR) err = errno;
  return err == 0 ? std::string() : std::string(std::strerror(err));
}

std::string sync_folder(const std::filesystem::path& path) {
  // An empty path, as a bare file name's parent_path() gives, means the current folder.
  return sync_path(path.empty() ? std::filesystem::path(".") : path, O_DIRECTORY);
}

}  // namespace zor
