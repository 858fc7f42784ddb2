// Forcing written files to the disc. A file written under a temporary name and renamed over
// the old one must reach the disc before the rename, and the rename itself (an entry of its
// folder) after it; otherwise a power cut or a system crash can leave an empty or a missing
// file under the final name although the run went on as if it had been saved.
#pragma once

#include <filesystem>
#include <string>

namespace zor {

// Flushes the contents of file `path` to the disc. Returns "" when done (or when the file
// system offers no flush, as some special file systems do), else the system's reason.
std::string sync_file(const std::filesystem::path& path);

// Flushes the entries of folder `path` (new, renamed and removed files) to the disc; an empty
// path is the working folder. Returns as sync_file.
std::string sync_folder(const std::filesystem::path& path);

// Copies file `from` to the new file `to` (which must not be there), byte for byte. Returns ""
// when done, else the system's reason in words ("File too large", "No space left on device"),
// whatever was copied before the failure then left for the caller to remove.
std::string copy_to_new_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace zor
