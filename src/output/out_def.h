// Output control data: the output groups and their time lists, the observation-cell and
// save-point groups, the file names, the reference time and the output switches. Filled by
// the defaults, the output cards and the output initialisation; read by the writers.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "base/array.h"

namespace zor {

// Output groups, numbered as the cards and the schedule number them.
enum OutGroup : int {
  kGrpWse = 1,        // water level
  kGrpVel = 2,        // current velocity
  kGrpVisc = 3,       // eddy viscosity
  kGrpSed = 4,        // sediment concentration
  kGrpMorph = 5,      // morphology change
  kGrpSalt = 6,       // salinity
  kGrpWave = 7,       // waves
  kGrpWind = 8,       // wind
  kGrpTrans = 9,      // transport
  kGrpBedComp = 10,   // bed composition
  kGrpSedFrac = 11,   // sediment fractions (sediment mix)
  kGrpWaveDet = 12,   // wave details
  kGrpBedShear = 13,  // bed shear stress
};
inline constexpr int kNumOutGroups = 13;
inline constexpr int kNumTimeLists = 4;
inline constexpr int kNumObsGroups = 4;
inline constexpr int kNumSaveptGroups = 4;

// One output time list (hours from the simulation start).
struct TimeListType {
  int count = 0;
  Array1<double> times;  // 1..count
  // The card that filled the list and its place ("  Line <n> of <file>: <line>"), for the
  // check of the list against the run's end once every card is read.
  std::string card, place;
};

// One output group of solution datasets.
struct OutGroupType {
  bool on = false;  // set only by the output initialisation
  int itlist = 0;   // time list 1..4 the group follows; 0 = none
  // The card that chose the list and its place ("  Line <n> of <file>: <line>"); empty when
  // the list is the default's.
  std::string listcard, listplace;
  int inext = 1;         // index of the next output time, 1..ntimes+1 (ntimes+1: all passed)
  int ntimes = 0;        // number of output times copied from the time list
  Array1<double> times;  // the group's own copy of its times (hours), 1..ntimes
  std::string file;      // PLOV file of the group's datasets
  bool checked = false;  // the output-time test has run once in this run
  bool merged = false;   // a merge of several due times has been reported
};

// One observation-cell group (text time series).
struct ObsGroupType {
  std::string label;
  bool on = false;         // set by the group's BEGIN card
  float increment = 0.0f;  // seconds between records
  // The increment card and its place ("  Line <n> of <file>: <line>"), for the check of the
  // increment against the time step at the set-up; empty when no card gave it.
  std::string inccard, incplace;
  int nvar = 0;
  Array1<int> units;             // 1..nvar, channel number of each variable's file
  Array1<std::string> varnames;  // 1..nvar
  Array1<std::string> files;     // 1..nvar, full name of each series file
  int ncells = 0;
  Array1<int> cells;  // 1..ncells: cell numbers as on the cards, then computational cells
  Array1<int> ids;    // 1..ncells: the cell numbers as written on the cards (file headers)
  // Multiple of the increment written last in this run; the lowest number: none yet.
  std::int64_t lastmult = std::numeric_limits<std::int64_t>::min();
};

// One save-point group.
struct SaveptGroupType {
  bool on = false;
  float interval = 0.0f;  // hours
  int npts = 0;
  int nvar = 0;
  Array1<int> units;             // 1..nvar
  Array1<std::string> files;     // 1..nvar
  Array1<std::string> varunits;  // 1..nvar
  Array1<int> vartypes;          // 1..nvar: 1 scalar, 2 vector
  Array1<std::string> varnames;  // 1..nvar
  Array1<int> ids;               // 1..npts
  Array1<std::string> ptnames;   // 1..npts, enclosed in double quotes
  Array1<float> x, y;            // 1..npts
  long long lastout = -1;        // multiple of the interval last written; -1 none yet
};

// The last time appended to one PLOV dataset in this run, with the step count it belongs to.
struct DsetLastTime {
  int ntimes = 0;
  double time = 0.0;
};

// ---- Scratch of the writers: kept in the module so that a record allocates nothing once the
// sizes are set (size_output_scratch, at the output's initialisation) ----

// The global datasets' derived fields (global_output.cpp), over all cells.
struct OutputScratch {
  Array1<float> s;       // scalar
  Array1<float> vx, vy;  // vector
  Array1<float> wx, wy;  // wave-height vector, kept to the end of the wave group
  Array1<float> rx, ry;  // roller stress on the flow cells
  void size_to(int n) {
    for (auto* a : {&s, &vx, &vy, &wx, &wy, &rx, &ry})
      if (a->size() != n) a->resize(n);
  }
};

// The PLOV dataset writer's full-grid values of the current call (plov_dset_write.cpp).
struct DsetScratch {
  Array1<float> full;     // scalar: ncellsfull values
  Array2<float> fullvec;  // vector: (ncellsfull, 2), the two components of a value side by side
  Array1<int> wet;        // the record's wet flags (ncellstot)
};

// One write of the observation series (obs_series.cpp): the fields of the rate and transport
// groups, the text of one line.
struct ObsScratch {
  Array1<float> qx, qy;  // u h and v h over all cells (group 2), Csus (group 3)
  std::string line;
};

// Derived fields of the save-point groups (savept.cpp), over all cells.
struct SaveptScratch {
  Array1<float> ux, uy;  // current without the wave mass flux, global frame
  Array1<float> qx, qy;  // unit discharge, global frame
  Array1<float> conc;    // suspended concentration, 0 in dry cells
  Array1<float> tx, ty;  // total sediment transport, global frame
  Array1<float> hx, hy;  // wave-height vector, global frame
  void size_to(int n) {
    for (auto* a : {&ux, &uy, &qx, &qy, &conc, &tx, &ty, &hx, &hy})
      if (a->size() != n) a->resize(n);
  }
};

// The debug output's fields (debug_output.cpp).
struct DebugScratch {
  Array1<float> negzb;    // still-water depth, over the extent of zb
  Array1<float> a, b, c;  // derived fields over all cells
  void size_to(int nzb, int n) {
    if (negzb.size() != nzb) negzb.resize(nzb);
    for (auto* s : {&a, &b, &c})
      if (s->size() != n) s->resize(n);
  }
};

struct OutDef {
  std::array<TimeListType, kNumTimeLists + 1> timelist_;         // [1..4] used
  std::array<OutGroupType, kNumOutGroups + 1> outgrp_;           // [1..13] used
  std::array<ObsGroupType, kNumObsGroups + 1> obsgrp_;           // [1..4] used
  std::array<SaveptGroupType, kNumSaveptGroups + 1> saveptgrp_;  // [1..4] used
  TimeListType& timelist(int n) { return timelist_.at(static_cast<std::size_t>(n)); }
  OutGroupType& outgrp(int g) { return outgrp_.at(static_cast<std::size_t>(g)); }
  ObsGroupType& obsgrp(int g) { return obsgrp_.at(static_cast<std::size_t>(g)); }
  SaveptGroupType& saveptgrp(int g) { return saveptgrp_.at(static_cast<std::size_t>(g)); }
  const OutGroupType& outgrp(int g) const { return outgrp_.at(static_cast<std::size_t>(g)); }
  const ObsGroupType& obsgrp(int g) const { return obsgrp_.at(static_cast<std::size_t>(g)); }

  // Labels and files
  std::string simlabel = "Simulation";  // dataset path inside the PLOV files, not a file name
  std::string saveptlabel;              // label written into the save-point file
  std::string solfile;                  // prefix + "_sol.h5"
  std::string diagh5file;               // prefix + "_diag.h5"
  std::string tecfilehis;               // prefix + "_tecplot.his"
  std::string tecfiledat;               // prefix + "_tecplot.dat"
  double reftime = 0.0;                 // Julian day of the simulation start
  int plovcomp = 0;                     // compression of new PLOV datasets: 1 on, 0 off

  // Output kinds
  bool superfiles = false;  // ASCII super file and ASCII datasets
  bool tecfiles = false;    // Tecplot files
  bool asciiinput = false;  // stored; nothing reads it
  bool tseries = false;     // observation-cell time series (set when a cell list is read)
  bool savepts = false;     // save points (set when a point is added)

  // Grid dumps beside the card file
  bool outcellarea = false;      // "Cell_Area" into solfile at the start
  bool outcell2cell = false;     // "_cell2cell.txt"
  bool outcellfromcell = false;  // stored; nothing reads it
  bool outcell2node = false;     // "_cell2node.txt"
  bool outnode2cell = false;     // "_node2cell.txt"
  bool outgeo = false;           // "_geo.txt"

  // Optional datasets of the flow groups
  bool outvelmag = true;
  bool outtotvel = false;
  bool outtotvelmag = false;
  bool outpres = false;
  bool outpresgrad = false;
  bool outdepth = false;
  bool outpreddepth = false;
  bool outpredwse = false;
  bool outpredvel = false;
  bool outvelcurv = false;
  bool outvelgrad = false;
  bool outstreamcurv = false;
  bool outwsegrad = false;
  bool outprescor = false;
  bool outprescorgrad = false;
  bool outpresres = false;
  bool outvelres = false;
  // Sediment groups
  bool outconc = true;
  bool outcapac = true;
  bool outfracsusp = false;
  bool outmorph = true;
  // Wave group
  bool outwavedetails = false;
  bool outwavediss = false;
  bool outwaverad = false;
  bool outwavebrk = false;
  bool outwavefracbrk = false;   // set and cleared; no writer reads it
  bool outwavedisscoef = false;  // set and cleared; no writer reads it
  bool outwaveorb = false;
  bool outwavelen = false;
  bool outwavevel = false;
  bool outwavevelmag = false;
  bool outrollenergy = false;
  bool outrollstress = false;
  bool outrolldiss = false;
  // Wind group
  bool outwindmag = false;  // set and cleared; no writer reads it
  bool outwindstress = false;
  bool outwindstressmag = false;
  bool outatmpres = false;

  // ASCII dataset files written in this run (the first write of a run creates or continues
  // the file and lists it in the super file).
  std::set<std::string> asciiwritten;

  // PLOV datasets appended to in this run, by "file|path": the last time of each (an append
  // reads a dataset's times only when the count in the file differs from this one: a dataset
  // met for the first time, or changed by someone else), and those whose stale time has been
  // reported.
  std::map<std::string, DsetLastTime> dsetlast;
  std::set<std::string> dsetstale;
  // PLOV output files a continued run has cut back to the steps it does not write again, and
  // the wave time (h) up to which the wave PLOV file keeps the earlier run's steps (NaN until
  // the first cut).
  std::set<std::string> plovcut;
  double wavekept = std::numeric_limits<double>::quiet_NaN();

  // ---- Scratch of the writers, sized by size_output_scratch ----
  OutputScratch globalscratch;
  DsetScratch dsetscratch;
  ObsScratch obsscratch;
  SaveptScratch saveptscratch;
  DebugScratch debugscratch;
};
inline OutDef out_def;

}  // namespace zor
