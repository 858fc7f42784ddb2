// The stop of the PLOV output writers when a file cannot be written, and the opening of an
// output file's dataset group that they share.
#pragma once

#include <string>

#include "plov/plov_binding.h"

namespace zor {

// Whether the output call that stops was to start its file: `no`, the file was there before
// (what it holds stays); `created`, the call created it (it is incomplete); `not_created`, the
// call tried to create it, and the library leaves no file behind when that fails.
enum class NewFile { no, created, not_created };

// The line of a writer's stop that says what became of a file the stopped call was to start:
// a file it created is removed, since a file whose first write failed may not even open; a file
// it could not create is not there. "" for a file that was there before.
std::string plov_new_file_fate(const std::string& file, NewFile fresh);

// Stops the run for a PLOV output file that could not be written: first_line (an "ERROR: "
// line naming the dataset or group), the file, the operating system's reason when the library
// saw a write fail after it had counted failures_before (plov::pvGetWriteFailures), and what
// became of the file: for a file the call was to start, plov_new_file_fate; for a file that
// was there, after a write that failed, that it keeps what it held. The lines go to the
// console as well as to the diagnostic file, which may lie on the same full disk; then
// "ERROR: See ZOR_DIAG.txt", the prompt and the stop.
[[noreturn]] void plov_write_stop(const std::string& first_line, const std::string& file,
                                  int failures_before, NewFile fresh = NewFile::no);

// A file written under a temporary name, to replace `replaces` once it is whole (the hot-start
// file). While the guard lives, a writer that stops for that file removes it, since it is
// incomplete and would only stand in the way, and says that `replaces` is left as it was.
class ScratchFile {
 public:
  ScratchFile(const std::string& file, const std::string& replaces);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
};

// The line of a stop that says what became of the scratch file `file` ("" when `file` is not
// the scratch file of a living guard): it is removed.
std::string plov_scratch_file_fate(const std::string& file);

// How plov_open_dataset_group ended.
enum class PlovOpen { ok, file_not_created, group_not_created };

// Opens the PLOV file `file` for writing, or creates it when it cannot be opened (an existing
// file is never replaced; the new file is made with its header under the temporary name
// file + ".partial" and renamed into place, so that a run killed meanwhile leaves no file of
// the output's name that cannot be opened; the console gets " " and "BINARY FILE CREATED:
// <file>"), then opens
// its group `group`, or creates it. A handle that could not be had is -1; the caller stops.
// fresh tells whether the file was there or this call created it (or failed to).
PlovOpen plov_open_dataset_group(const std::string& file, const std::string& group, hid_t& fid,
                                 hid_t& gid, NewFile& fresh);

// Closes the group and the file (both handles become -1), where HDF5 writes what it still
// holds: false when a close failed or the library counted a write failure after
// failures_before, that is when a value may not have reached the disk.
bool plov_close_dataset_group(hid_t& fid, hid_t& gid, int failures_before);

}  // namespace zor
