// Cold or hot start, the initial-condition file to read, and the hot-start output settings.
#pragma once

#include <limits>
#include <string>

#include "base/array.h"

namespace zor {

// Model times are double: the hot-start output tests compare them with a tolerance of 1e-10 h,
// far below the spacing of a single-precision clock.
struct HotDef {
  bool coldstart = true;                          // false: initfile is read at start-up
  std::string initfile = "Initial_Cond_File.h5";  // hot-start or initial-condition file
  std::string initpath = "Datasets/";             // group of the datasets in initfile
  double inittime = -999.0;                       // model time (h) to start at; negative: not given
  bool concequil = false;  // no initial concentrations read: start from equilibrium
  // The restart group brought back the sediment state of the written step with its capacities:
  // the start's concentrations and capacities are the written step's
  bool capacrestored = false;
  bool hotout = false;       // the run writes hot-start files
  bool hotonce = false;      // one hot-start file at hotouttime
  double hotouttime = 0.0;   // h
  bool hotrecur = false;     // a hot-start file every hotinterval
  double hotinterval = 0.0;  // h
  // Last output time (h) up to the start that the output of an earlier run holds (records of
  // later times, written by that run after its hot-start file, are cut at the start); outputs
  // are written only for later model times. -1 at a cold start.
  double hottime = -1.0;
  std::string hotfile = "Hot_Start.h5";  // hot-start file to write
  std::string hotpath = "Datasets/";     // group of the datasets in hotfile
  double hotstarttime = 0.0;             // model time (h) at which a hot-started run begins
  // The time (h) of the datasets the hot-start file's start time was read from; NaN when no
  // dataset gave one.
  double filetime = std::numeric_limits<double>::quiet_NaN();
  // A start from a file that begins the run at 0 h: nothing of an earlier run is continued, and
  // the output files are made anew as at a cold start.
  bool freshstart = false;
  // Why the step the file saved (its restart group and steering state) does not continue this
  // run although the file is of this grid's layout: the file was written on another bed, or the
  // run starts at another time than the file's. Empty when it continues; set by the reading.
  std::string stepunused;
  // The file was written on another bed: the run keeps its own bed and lays the file's water
  // levels on it.
  bool otherbed = false;
  // The grid's bed as the reading found it, before a file's bed replaced it: the bed this run
  // computes on, which the restart group it writes keeps. Empty at a cold start.
  Array1<float> gridbed;
  // Work array of the hot-start writer's depth dataset and sediment columns (ncellstot),
  // sized by size_output_scratch.
  Array1<float> work;
};
inline HotDef hot_def;

// True when the run continues the output files of an earlier run: a hot start at a time after
// 0 h. A cold start and a start at 0 h from an initial-condition file replace them.
inline bool output_continues() { return !hot_def.coldstart && !hot_def.freshstart; }

}  // namespace zor
