// Another process holding a file while a test runs: another program holding it open with an
// exclusive lock, as an HDF5 writer or a viewer holds it (`flock -x`), or another run of the
// program holding one of its output files (take_output_lock). A child process takes the hold
// and keeps it until the holder goes.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/run_lock.h"

namespace zor::test {

class HeldLock {
 public:
  enum class By { program, run };
  explicit HeldLock(const std::filesystem::path& file, By by = By::program) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      bool ok = false;
      if (by == By::run) {
        ok = take_output_lock(file);
      } else {
        const int fd = open(file.c_str(), O_RDONLY);
        ok = fd >= 0 && flock(fd, LOCK_EX) == 0;
      }
      const char c = ok ? 'y' : 'n';
      if (write(ready[1], &c, 1) != 1) _exit(1);
      char r;
      while (read(release[0], &r, 1) > 0) {
      }
      // A run's hold ends as its run does: the lock file goes.
      if (by == By::run) release_output_locks();
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 'n';
    held_ = pid_ > 0 && read(ready[0], &ok, 1) == 1 && ok == 'y';
    close(ready[0]);
  }
  ~HeldLock() {
    if (release_ >= 0) close(release_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

}  // namespace zor::test
