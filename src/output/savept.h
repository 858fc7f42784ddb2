// Save points: the header of one variable file and the clock of its creation date.
#pragma once

#include <ctime>
#include <functional>
#include <iosfwd>

namespace zor {

// Writes the header of variable j of save-point group g (npts points) to out.
void SAVEPT_HEADER(std::ostream& out, int npts, int g, int j);

// Local date and time written as the creation date of the save-point files; the system clock
// unless replaced (an empty function restores it).
void savept_set_clock(std::function<std::tm()> clock);

}  // namespace zor
