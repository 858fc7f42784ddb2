// Routines the sediment folder shares among its own files: the resize rules of the size-class
// and bed-layer tables, the two block readers of the card file, and the reading of a
// two-strings card (a file and a dataset path).
#pragma once

#include <string>

namespace zor {

// Bring sedclass to nsed rows (new rows get the table defaults; existing rows are kept).
void SED_SIZECLASS_RESIZE();
// Raise nlay from 0 to 1, then bring the bed-layer table to nlay rows.
void SED_BEDLAYER_RESIZE();
// SEDIMENT_SIZE_CLASS_BEGIN ... SEDIMENT_SIZE_CLASS_END: one new size class.
void SED_SIZECLASS_BLOCK();
// BED_LAYER_BEGIN ... BED_LAYER_END: one bed layer.
void SED_BEDLAYER_BLOCK();

// The file and dataset path of the current card line ("CARD file path"). The file is taken as
// given when it exists there, else, for a relative name, from the card file's directory
// (run_def.flowpath); a file found in neither place keeps the card-directory name, so that the
// reader of the file names where it was looked for. A line without both values stops the run
// naming the card file and the line.
void sed_two_strings(const std::string& card, std::string& file, std::string& path);

}  // namespace zor
