// A run's hold on its control file (the flow card file, or the wave sim file of a wave run)
// and on every output file it writes, for as long as the run lasts. A second run started while
// the first still runs would replace, cut or delete the files the first one writes (and its
// diagnostic file): the second run of the same control file, or a run of another card file
// that names the same outputs (a shared hot-start file, an output card naming another case's
// file). The holds let the second run see the first and stop before it touches them. Each hold
// is an advisory lock of the operating system (flock), which goes with the process, so a run
// killed leaves none taken.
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

// The hold on an output file is the lock of a small file beside it, the output's name with
// ".lock" added: the output itself is replaced by renames during the run (a lock on it would
// stay on the file it replaced), and HDF5 takes its own lock on the files it opens. The lock
// file holds kOutputLockMark; a run removes the lock files it holds when it ends, and takes
// over one left by a run that was killed (its lock went with it).
inline constexpr const char* kOutputLockMark = "lock of an output file of a running model run\n";

// The lock file of output `output`.
std::filesystem::path output_lock_file(const std::filesystem::path& output);

// Takes the hold on output `output` without waiting, for the rest of the run: false when
// another process holds it (a run writing the file is going on). A hold this process has
// taken already is kept. Where no lock file can be made (a read-only folder, a name taken by
// a link or a folder), the output counts as held: the run stops on the file itself at its own
// place.
bool take_output_lock(const std::filesystem::path& output);

// Gives back every output hold of this process; the lock files that carry the lock mark go.
void release_output_locks();

// Gives back the output holds at the end of its scope (the end of a run, also a stopped one).
class OutputLocksRelease {
 public:
  OutputLocksRelease() = default;
  ~OutputLocksRelease() { release_output_locks(); }
  OutputLocksRelease(const OutputLocksRelease&) = delete;
  OutputLocksRelease& operator=(const OutputLocksRelease&) = delete;
};

}  // namespace zor
