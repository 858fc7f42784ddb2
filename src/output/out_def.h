// Output, statistics and hot-start switches that the run control reads to gate its calls.
#pragma once

#include <string>

namespace zor {

struct OutDef {
  // Output files and switches
  bool tseries = false;     // observation-cell time series
  bool savepts = false;     // save points
  bool superfiles = false;  // super files with ASCII datasets
  bool tecfiles = false;    // Tecplot files
  bool asciiinput = false;
  bool cellareaout = false;  // write the cell areas at the start
  // Mesh connectivity and geometry dumps beside the card file
  bool outcell2cell = false;  // "_cell2cell.txt"
  bool outcell2node = false;  // "_cell2node.txt"
  bool outnode2cell = false;  // "_node2cell.txt"
  bool outgeo = false;        // "_geo.txt"
  std::string simlabel = "Simulation";
  std::string solfile;     // PLOV solution file
  std::string tecfilehis;  // Tecplot history file
  // Statistics
  bool statflow = false, statsed = false, statsal = false;
};
inline OutDef out_def;

}  // namespace zor
