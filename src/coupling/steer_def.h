// Wave-flow coupling state ("steering"): the settings of the coupling cards, the wave fields on
// the flow grid with their sets at the previous and the next wave time, the exchange and work
// arrays on the wave grid, the copies of the wave-grid geometry and the interpolation weights
// between the two grids.
//
// Flow-grid fields have one value per cell including ghost cells (1..ncellstot). Wave-grid
// fields are indexed (i, j), i = 1..wni the wave grid's columns, j = 1..wnj its rows, in the
// wave grid's own orientation (the wave model turns them for its passes itself); j runs fastest.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/array.h"

namespace zor {

struct SteerDef {
  // ---- Settings of the coupling cards (the run mode, sim file, steering interval and the
  // three transfer methods live in run_def)
  int nsteer = 0;           // steering cycle counter
  int nsmstr = 1;           // smoothing passes of the wave forces on the wave grid (0..10)
  int nsmbrk = 3;           // of the breaking indicator
  int nsmdiss = 0;          // of the dissipation
  int nsmper = 4;           // of the wave period
  int iextrapflow = 2;      // 1: flow-to-wave extrapolation distance given on a card, 2: derived
  float extrapflow = 0.0f;  // flow-to-wave extrapolation distance (m)
  int iextrapwave = 2;      // the same for the wave-to-flow weights
  float extrapwave = 0.0f;  // wave-to-flow extrapolation distance (m)

  // ---- Wave fields on the flow grid. The eight fields interpolated in time have the current
  // set (read by the flow, sediment and output code), the set at the previous wave time
  // tsteer1 (suffix 1) and the set at the next wave time tsteer2 (suffix 2); steer_set_fields
  // below lists them for the routines that size or copy whole sets.
  Array1<float> Whgt, Whgt1, Whgt2;              // wave height (m)
  Array1<float> Wper, Wper1, Wper2;              // wave period (s)
  Array1<float> Wdiss, Wdiss1, Wdiss2;           // wave-breaking dissipation (W/m^2)
  Array1<float> Wbrk, Wbrk1, Wbrk2;              // breaking indicator
  Array1<float> wavestrx, wavestrx1, wavestrx2;  // x wave force per unit area
  Array1<float> wavestry, wavestry1, wavestry2;  // y wave force per unit area
  Array1<float> wunitx, wunitx1, wunitx2;        // unit vector of the mean wave direction
  Array1<float> wunity, wunity1, wunity2;
  Array1<float> Wang;            // mean wave direction (rad, grid frame, as atan2(v, u))
  Array1<float> Wlen;            // wave length (m)
  Array1<float> Worb, Worbrep;   // near-bed orbital velocities (m/s)
  Array1<float> Eroller;         // roller energy at the flow cells
  Array1<float> wetsteer;        // 1 where the cell has been wet since the last wave run
  Array1<float> uflwav, vflwav;  // flow velocity handed to the waves (m/s)
  Array2<int> iwavfl;            // (ncellstot, 2): wave column and row of the cell's box
  Array2<float> cwavfl;          // (ncellstot, 4): weights of (i,j), (i+1,j), (i+1,j+1), (i,j+1)

  // ---- Copies of the wave-grid geometry and the names of the weight caches
  int wni = 0, wnj = 0, wnij = 0;  // wave-grid columns, rows, points
  float wx0 = 0.0f, wy0 = 0.0f;    // wave-grid origin (m)
  float wazim = 0.0f;              // wave-grid azimuth (degrees)
  std::string wavflfile;           // wave-to-flow weights, beside the wave sim file
  std::string flwavfile;           // flow-to-wave weights, beside the flow card file
  Array1<float> xwave, ywave;      // cell centres along the wave grid's axes (m); set-up only
  Array1<float> dxwave, dywave;    // column widths and row heights (m); set-up only

  // ---- Wave-grid arrays (wni x wnj)
  Array2<float> wgstrx, wgstry;               // wave force, as prepared for the flow
  Array2<float> wghgt, wgper, wgbrk, wgdiss;  // height, period, breaking field, dissipation
  Array2<float> wgunitx, wgunity;             // unit vector of the wave direction
  Array2<float> wgdep;                        // still-water depth handed to the wave model (m)
  Array2<float> wgdep0;    // wave-grid depth at the start (with sediment transport)
  Array2<float> wgeta;     // water level on the wave grid (m)
  Array2<float> wgh;       // total depth, wgdep + wgeta (m)
  Array2<float> wgu, wgv;  // currents in the wave grid's frame (m/s)
  Array3<float> cflwav;    // (wni, wnj, 1..nmaxcellnode) flow-to-wave weights
  Array3<int> iflwav;      // (wni, wnj, 0..nmaxcellnode): donor count, then cells

  // ---- Times and tides of the steering
  double tsteer1 = 0.0, tsteer2 = 0.0;     // previous and next wave time (s)
  float tideflow = 0.0f, tidewave = 0.0f;  // tide level at the flow time and the next wave time
  int wavidx = 0;                          // index of the last wave case
  // The wave runs that nsteer counts: the wave time of the first (the start of the count), and
  // the shortest and longest steering interval between two of them (s). A continued run may
  // change the interval; these bound the wave times and the counter a run can reach.
  // They are unknown (false) after a hot start from a file that did not keep them.
  double tsteer0 = 0.0, dtsteermin = 0.0, dtsteermax = 0.0;
  bool wavespan = false;
  // Spectrum records the wave model passed over at the start of this run (a hot start): with
  // nsteer it gives the records the spectrum file has given so far.
  int nspecskip = 0;
  // The run continues the steering of the run that wrote its hot-start file, on the same wave
  // grid: the start takes that run's wave fields and runs no wave case of its own.
  bool hotcontinue = false;
  // The wave fields of the start are made (the steering start is complete).
  bool started = false;
  // Set by the steering before the wave model is set up at a hot start: the spectrum records the
  // run that wrote the hot-start file had read, and the wave grid (columns, rows) it ran on; -1
  // when the file holds no steering state this run can continue. The wave model passes over
  // hotspectra records when its grid is that one.
  int hotspectra = -1;
  int hotwavecols = 0, hotwaverows = 0;
  // The lengths of the wave model's text outputs when the hot-start file was written
  // (wave_text_output_lengths), which the continued run cuts its files back to; empty when the
  // file holds none (written before they were kept) or once the files are cut.
  std::vector<std::int64_t> hottextlen;

  // ---- Scratch of the transfers, sized with the wave-grid arrays
  Array2<float> wetwav;            // wet fraction of each wave point
  Array2<float> smooth1, smooth2;  // the smoothers' copies of the field before a pass
  // Where a part of the wave datasets that belongs to no field of the list would be read
  // (ncellstot, sized with the flow-grid arrays).
  Array1<float> droppedset;
};
inline SteerDef steer_def;

// Where the wave datasets of run mode 4 put a field of the sets: the scalar datasets of height,
// period and dissipation as they stand, the two components of the wave-force dataset, and the
// unit vector (cos a, sin a) of the direction dataset's angle a in the flow grid's frame.
enum class SteerDataset {
  none,  // no dataset gives the field: its sets keep their initial value
  height,
  period,
  dissipation,
  force_x,
  force_y,
  direction_x,
  direction_y
};

// One wave field of the flow cells that comes in three sets. Every place that handles the sets
// walks the list below: the storage, the wave-to-flow transfer (which fills the next set from
// the field's wave-grid field), the wave datasets of run mode 4, the window moving on, the
// interpolation in time and the hot-start file (whose arrays carry the names given here).
struct SteerSetField {
  const char* name;       // name of the current field
  const char* prev_name;  // name of the set at the previous wave time, the current name + "1"
  const char* next_name;  // name of the set at the next wave time, the current name + "2"
  Array1<float>* now;     // current set
  Array1<float>* prev;    // set at the previous wave time (suffix 1)
  Array1<float>* next;    // set at the next wave time (suffix 2)
  Array2<float>* wave;    // the field on the wave grid after a wave run, as handed to the flow
  float initial;          // value before the first wave results: a period of 1 s, else 0
  SteerDataset dataset;   // what the wave datasets of run mode 4 give it
};
inline constexpr int kSteerSetFields = 8;

// The eight fields of s with their sets: height, period, dissipation, breaking indicator, x and
// y wave force, x and y of the direction's unit vector. The wave datasets have no breaking
// field: its sets keep their initial 0 in run mode 4, also when the one record of the datasets
// fills both sets.
inline std::array<SteerSetField, kSteerSetFields> steer_set_fields(SteerDef& s = steer_def) {
  using D = SteerDataset;
  return {{
      {"Whgt", "Whgt1", "Whgt2", &s.Whgt, &s.Whgt1, &s.Whgt2, &s.wghgt, 0.0f, D::height},
      {"Wper", "Wper1", "Wper2", &s.Wper, &s.Wper1, &s.Wper2, &s.wgper, 1.0f, D::period},
      {"Wdiss", "Wdiss1", "Wdiss2", &s.Wdiss, &s.Wdiss1, &s.Wdiss2, &s.wgdiss, 0.0f,
       D::dissipation},
      {"Wbrk", "Wbrk1", "Wbrk2", &s.Wbrk, &s.Wbrk1, &s.Wbrk2, &s.wgbrk, 0.0f, D::none},
      {"wavestrx", "wavestrx1", "wavestrx2", &s.wavestrx, &s.wavestrx1, &s.wavestrx2, &s.wgstrx,
       0.0f, D::force_x},
      {"wavestry", "wavestry1", "wavestry2", &s.wavestry, &s.wavestry1, &s.wavestry2, &s.wgstry,
       0.0f, D::force_y},
      {"wunitx", "wunitx1", "wunitx2", &s.wunitx, &s.wunitx1, &s.wunitx2, &s.wgunitx, 0.0f,
       D::direction_x},
      {"wunity", "wunity1", "wunity2", &s.wunity, &s.wunity1, &s.wunity2, &s.wgunity, 0.0f,
       D::direction_y},
  }};
}

}  // namespace zor
