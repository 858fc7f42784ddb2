// The stop of the PLOV output writers when a file cannot be written, and the opening of an
// output file's dataset group that they share.
#pragma once

#include <string>

#include "plov/plov_binding.h"

namespace zor {

// Stops the run for a PLOV output file that could not be written: first_line (an "ERROR: "
// line naming the dataset or group), the file, and the operating system's reason when the
// library saw a write fail after it had counted failures_before (plov::pvGetWriteFailures).
// The lines go to the console as well as to the diagnostic file, which may lie on the same
// full disk; then "ERROR: See ZOR_DIAG.txt", the prompt and the stop.
[[noreturn]] void plov_write_stop(const std::string& first_line, const std::string& file,
                                  int failures_before);

// How plov_open_dataset_group ended.
enum class PlovOpen { ok, file_not_created, group_not_created };

// Opens the PLOV file `file` for writing, or creates it when it cannot be opened (an existing
// file is never replaced; the console gets " " and "BINARY FILE CREATED: <file>"), then opens
// its group `group`, or creates it. A handle that could not be had is -1; the caller stops.
PlovOpen plov_open_dataset_group(const std::string& file, const std::string& group, hid_t& fid,
                                 hid_t& gid);

// Closes the group and the file (both handles become -1), where HDF5 writes what it still
// holds: false when a close failed or the library counted a write failure after
// failures_before, that is when a value may not have reached the disk.
bool plov_close_dataset_group(hid_t& fid, hid_t& gid, int failures_before);

}  // namespace zor
