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

// Create the file empty (an existing file is replaced).
void diag_create();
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
