// The diagnostic file "ZOR_DIAG.txt": created by the banner, then every writer opens it in
// append mode, writes one block and closes it, so the file is complete whenever the run stops.
// The wave model is the exception: its caller holds the file open around the call
// (`DiagHold`), and the blocks written meanwhile go into the open file, flushed block by block.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zor {

inline constexpr const char* kDiagFileName = "ZOR_DIAG.txt";

// Where the diagnostic file lives. Empty until the run control sets it: blocks written before
// then (for example by unit tests of a card reader) go to the console only.
void diag_set_path(const std::filesystem::path& path);
const std::filesystem::path& diag_path();

// Create the file (an existing file is replaced), beginning with the blocks kept so far.
void diag_create();

// Blocks written before the run knows where its diagnostic file lives (while the control files
// are examined) are kept in memory from `diag_keep_start` on, which also forgets the path; the
// keeping ends at `diag_keep_end`, and `diag_create` writes the kept blocks first. So a run
// stopped before its file exists can still leave one holding its messages.
void diag_keep_start();
void diag_keep_end();
// Append one block of lines and close the file again.
void diag_append(const std::vector<std::string>& lines);

// Holds the diagnostic file open for appending while the object lives; `diag_append` then
// writes into the open file. Nested holds share the one open file.
class DiagHold {
 public:
  DiagHold();
  ~DiagHold();
  DiagHold(const DiagHold&) = delete;
  DiagHold& operator=(const DiagHold&) = delete;
};

// Print a block on the console and then, with the same lines, in the diagnostic file.
void report(const std::vector<std::string>& lines);

}  // namespace zor
