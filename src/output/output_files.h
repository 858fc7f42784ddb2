// Output files shared by the output routines.
#pragma once

#include <string>

namespace zor {

// Removes an earlier run's output file at a cold start. Only a PLOV file that is none of the
// run's inputs is removed; any other file of that name stops the run with an "ERROR: " naming
// the file and the card, and stays untouched. A missing file is no error.
void delete_old_output(const std::string& file, const std::string& card);

}  // namespace zor
