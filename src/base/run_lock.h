// A run's hold on its control file (the flow card file, or the wave sim file of a wave run)
// for as long as the run lasts. A second run of the same case started while the first still
// runs would replace, cut or delete the files the first one writes under it (and its
// diagnostic file); the hold lets the second run see the first and stop before it touches
// anything. The hold is an advisory lock of the operating system (flock), which goes with the
// process, so a run killed leaves none behind.
#pragma once

#include <filesystem>

namespace zor {

class RunLock {
 public:
  // Takes the exclusive lock on `file` without waiting. A file that cannot be opened (it is
  // missing: the run stops on that at its own place) counts as held.
  explicit RunLock(const std::filesystem::path& file);
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  // False when another process holds the lock: a run of the same case is going on.
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = true;
};

}  // namespace zor
