#include "base/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/input_files.h"

namespace zor {

RunLock::RunLock(const std::filesystem::path& file) {
  fd_ = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return;
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) held_ = false;
}

RunLock::~RunLock() {
  if (fd_ >= 0) close(fd_);
}

namespace {

// A lock file this process holds; `ours` when it carries the lock mark (made by a run), so that
// it may go when the hold ends.
struct HeldOutputLock {
  std::string file;
  int fd = -1;
  bool ours = false;
  pid_t owner = -1;  // the process that took it (a forked child inherits the list)
};

std::vector<HeldOutputLock>& held_output_locks() {
  static std::vector<HeldOutputLock> held;
  return held;
}

// Whether the open lock file holds the lock mark and nothing else.
bool carries_lock_mark(int fd) {
  const std::size_t n = std::strlen(kOutputLockMark);
  std::string text(n + 1, '\0');
  const ssize_t got = pread(fd, text.data(), text.size(), 0);
  return got == static_cast<ssize_t>(n) && text.compare(0, n, kOutputLockMark) == 0;
}

// Whether the open file is the one under `file` now: a run that ended between this one's open
// and its lock has removed the name, and a third run may have made a new file under it.
bool still_named(int fd, const std::string& file) {
  struct stat open_file {};
  struct stat named {};
  return fstat(fd, &open_file) == 0 && stat(file.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace

std::filesystem::path output_lock_file(const std::filesystem::path& output) {
  std::filesystem::path lock = output;
  lock += ".lock";
  return lock;
}

bool take_output_lock(const std::filesystem::path& output) {
  const std::string file = output_lock_file(output).string();
  auto& held = held_output_locks();
  // The same lock file under another spelling of its name is the same hold.
  struct stat named {};
  const bool there = stat(file.c_str(), &named) == 0;
  for (const HeldOutputLock& h : held) {
    struct stat open_file {};
    if (h.file == file || (there && fstat(h.fd, &open_file) == 0 &&
                           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino))
      return true;
  }
  if (is_input_file(file)) return true;
  // A few tries: each one lost to another run's removal of the name starts again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    bool made = true;
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
      made = false;
      fd = open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0 && errno == ENOENT) continue;
    }
    if (fd < 0) return true;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool busy = errno == EWOULDBLOCK;
      close(fd);
      return !busy;
    }
    if (!still_named(fd, file)) {
      close(fd);
      continue;
    }
    const std::size_t n = std::strlen(kOutputLockMark);
    if (made && write(fd, kOutputLockMark, n) != static_cast<ssize_t>(n)) {
      // A lock file that cannot hold its mark (a full disk) still holds the lock; it goes.
      held.push_back({file, fd, true, getpid()});
      return true;
    }
    held.push_back({file, fd, made || carries_lock_mark(fd), getpid()});
    return true;
  }
  return true;
}

void release_output_locks() {
  auto& held = held_output_locks();
  // The name goes while the lock is still held: a run that opened the file meanwhile finds it
  // unnamed once it has the lock, and starts again on a new one.
  for (const HeldOutputLock& h : held) {
    if (h.ours && h.owner == getpid()) unlink(h.file.c_str());
    close(h.fd);
  }
  held.clear();
}

}  // namespace zor
