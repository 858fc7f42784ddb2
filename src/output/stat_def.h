// Statistics windows: the global record and the records of the flow, sediment, salinity and
// wave statistics. Times are held in seconds.
#pragma once

#include <string>

namespace zor {

struct stat_window_type {
  bool on = false;          // the statistics of this kind are gathered
  int nsample = 0;          // samples taken so far
  double tstart = -1.0;     // start of the window (s)
  double tend = -1.0;       // end of the window (s); negative: no end given
  double tinterval = -1.0;  // sampling interval (s)
};

// The statistics settings. The `on` flags of the flow, sediment and salinity records are the
// switches the time loop tests before calling their sampling routines (statflow, statsed,
// statsal).
struct StatDef {
  stat_window_type global, flow, sed, sal, wave;
  std::string statfile;  // flowpath + flowname + "_stat.h5"
};
inline StatDef stat_def;

}  // namespace zor
