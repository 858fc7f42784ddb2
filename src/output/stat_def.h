// Statistics over a time window: the global record and the records of the flow, sediment,
// salinity and wave statistics, the statistics file, and the per-cell accumulators.
//
// A record's window is held in seconds from the card until the window is written; the routine
// that writes it switches the record off and leaves its three times in hours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/array.h"

namespace zor {

struct stat_window_type {
  bool on = false;           // the statistics of this kind are gathered
  std::int64_t nsample = 0;  // samples taken so far (up to one a step: 64-bit, as the steps)
  double tstart = -1.0;      // start of the window (s; h once written)
  double tend = -1.0;        // end of the window (s; h once written); negative: no end given
  double tinterval = -1.0;   // sampling interval (s; h once written)
  // Model time of the last sample (s): a time is sampled once, also when the clock stands
  // still (spin-up steps at the start time)
  double tsampled = -1.0e30;
};

// Flow accumulators, one per dataset or vector component (extent ncellstot; the active cells
// are used, ghost cells stay 0).
struct FlowStatAccumulators {
  Array1<float> cur_max_x, cur_max_y;        // Current_Max: the sample of largest |u|, |v|
  Array1<float> cur_max_mag;                 // Current_Max_Mag
  Array1<float> wse_max;                     // Water_Level_Max
  Array1<float> cur_res_x, cur_res_y;        // Current_Residual: sums, then means
  Array1<float> cur_res_mag;                 // Current_Residual_Mag
  Array1<float> curvature;                   // Flow_Curvature
  Array1<float> hydroperiod;                 // Hydroperiod
  Array1<float> wse_grad_max;                // Water_Level_Grad_Max_Mag
  Array1<float> cur_grad_max;                // Cur_Grad_Max_Mag
  Array1<float> gq_courant_x, gq_courant_y;  // Grid_Qual_Courant_X, _Y
  Array1<float> gq_froude_x, gq_froude_y;    // Grid_Qual_Froude_X, _Y
  Array1<float> vx_res_avg, vy_res_avg, pres_res_avg;  // *_Norm_Res_Avg
  Array1<float> vx_res_max, vy_res_max, pres_res_max;  // *_Norm_Res_Max
  Array1<float> courant_max_x, courant_max_y;          // Courant_Max_X, _Y
  Array1<float> froude_max_x, froude_max_y;            // Froude_Max_X, _Y
  Array1<float> dudx_max, dudy_max, dvdx_max, dvdy_max;
};

// Sediment accumulators.
struct SedStatAccumulators {
  Array1<float> qmax_x, qmax_y;  // Sed_Transp_Max: the sample of largest |qtx|, |qty|
  Array1<float> qmax_mag;        // Sed_Transp_Max_Mag
  Array1<float> qnet_x, qnet_y;  // Sed_Transp_Net: sums, then means
  Array1<float> qnet_mag;        // Sed_Transp_Net_Mag
  Array1<float> qgross_mag;      // Sed_Transp_Gross_Mag: sum of |q|, then mean
  Array1<float> conc_res;        // Conc_Norm_Res
};

// Salinity accumulators.
struct SalStatAccumulators {
  Array1<float> sal_avg;  // Salinity_Avg
  Array1<float> sal_res;  // Salinity_Norm_Res
};

// Wave accumulators.
struct WaveStatAccumulators {
  Array1<float> hgt_max;     // Wave_Height_Max
  Array1<float> brk_max;     // Wave_Breaking_Max
  Array1<float> ursell_max;  // Ursell_Max
};

// Constant fields the statistics pass to the writers (stat_window.cpp), over all cells.
struct StatScratch {
  Array1<float> zeros, ones;
};

struct StatDef {
  stat_window_type global, flow, sed, sal, wave;
  std::string statfile;  // flowpath + flowname + "_stat.h5"
  std::string statpath;  // simulation label + "/": the group of every dataset
  FlowStatAccumulators flowacc;
  SedStatAccumulators sedacc;
  SalStatAccumulators salacc;
  WaveStatAccumulators waveacc;
  // A hot start brought back the statistics state of the step it starts from (restart
  // group): the statistics then sample from the start time on, whatever output times the
  // earlier run wrote.
  bool resumed = false;
  StatScratch scratch;  // sized by size_output_scratch
};
inline StatDef stat_def;

// Every accumulator by a name unique over the four kinds (for the restart group), in a fixed
// order; an accumulator not allocated has size 0.
struct NamedAccumulator {
  const char* name;
  Array1<float>* values;
  const stat_window_type* record;  // the record whose samples it gathers
};
std::vector<NamedAccumulator> stat_accumulators();

}  // namespace zor
