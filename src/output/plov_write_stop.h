// The stop of the PLOV output writers when a file cannot be written.
#pragma once

#include <string>

namespace zor {

// Stops the run for a PLOV output file that could not be written: first_line (an "ERROR: "
// line naming the dataset or group), the file, and the operating system's reason when the
// library saw a write fail after it had counted failures_before (plov::pvGetWriteFailures).
// The lines go to the console as well as to the diagnostic file, which may lie on the same
// full disk; then "ERROR: See ZOR_DIAG.txt", the prompt and the stop.
[[noreturn]] void plov_write_stop(const std::string& first_line, const std::string& file,
                                  int failures_before);

}  // namespace zor
