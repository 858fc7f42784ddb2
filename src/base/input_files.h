// The run's list of input files. Every reader of an input file (card file, grid, datasets,
// series, boundary-ID files, ...) registers the file it reads; every routine that deletes,
// creates or writes a file checks the list first, so that no input is ever deleted,
// truncated or overwritten.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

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

// The kinds of text input opened since the program started (or since clear_input_kinds): each
// a row of the manual's table "Text input files" (docs/running.md). open_text_input records
// the kind of every text file it opens; the lines of a kind read from inside another file
// (a card file's block of cell numbers) record theirs here. The list outlives a run, so that a
// test sees every kind that its runs and readers opened.
void record_input_kind(std::string_view kind);
const std::set<std::string, std::less<>>& input_kinds_opened();
void clear_input_kinds();

}  // namespace zor
