// Output files shared by the output routines.
#pragma once

#include <string>
#include <vector>

namespace zor {

// Who names the statistics file, for the messages on an old file that cannot be replaced.
inline constexpr const char* kStatFileOrigin = "the flow card file's name (statistics file)";

// Whether an earlier run's output file found under an output's name may be replaced: empty when
// it may, else the sentence that says why not. It may when it is an empty file, a PLOV file
// that no other program holds open, or an HDF5 file whose own superblock shows it cut short
// and whose bytes there show a PLOV root (`cut_short` is then set), as a run killed while it
// created the file leaves it. It may not when it is no PLOV file (no HDF5 file, an HDF5 file of
// another kind, a folder), cannot be read, is an HDF5 file this HDF5 library cannot open that
// does not show itself a PLOV file cut short (a newer HDF5's file, a damaged one, another
// program's file cut short), or a PLOV file another program holds open. The file is
// looked at without HDF5's file lock, so a file held open is judged by what it holds.
std::string old_output_refusal(const std::string& file, bool& cut_short);
// The warning that a file cut short is replaced, naming it and the card that names it.
void warn_cut_short_output(const std::string& file, const std::string& card);

// Removes an earlier run's output file at a cold start, when old_output_refusal lets it go (a
// cut-short file with warn_cut_short_output); an input file of the run, and any other file of
// that name, stop the run with an "ERROR: " naming the file, the reason and the card, and stay
// untouched. A missing file is no error.
void delete_old_output(const std::string& file, const std::string& card);

// The observation-cell series files the run writes (one per variable of each group that is on),
// known from the cards before the series are set up.
std::vector<std::string> series_output_files();

// The save-point files of a run that writes save points: the index file and one file per
// variable of every group (a run from 0 h replaces them all), known from the cards.
std::vector<std::string> savept_output_files();

}  // namespace zor
