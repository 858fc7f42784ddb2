// The diagnostic file "ZOR_DIAG.txt": created by the banner, then every writer opens it in
// append mode, writes one block and closes it, so the file is complete whenever the run stops.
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

// Print a block on the console and then, with the same lines, in the diagnostic file.
void report(const std::vector<std::string>& lines);

}  // namespace zor
