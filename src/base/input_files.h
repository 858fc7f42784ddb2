// The run's list of input files. Every reader of an input file (card file, grid, datasets,
// series, boundary-ID files, ...) registers the file it reads; every routine that deletes,
// creates or writes a file checks the list first, so that no input is ever deleted,
// truncated or overwritten.
#pragma once

#include <filesystem>
#include <string>

namespace zor {

// Adds a file read by the run. Relative names are taken from the current directory.
void register_input_file(const std::filesystem::path& file);
// True when the file (by its canonical location) is one of the run's input files.
bool is_input_file(const std::filesystem::path& file);
// Stops the run with "ERROR: " naming the file and the card (or setting) that names it when
// the file is one of the run's inputs; does nothing otherwise.
void check_not_input_file(const std::filesystem::path& file, const std::string& card);
// Takes a file off the list: a hot start continues writing its own initial-condition file
// once it has been read.
void release_input_file(const std::filesystem::path& file);
// Empties the list (start of a run; tests).
void clear_input_files();

}  // namespace zor
