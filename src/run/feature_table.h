// The feature table: every call the flow initialisation and the time loop make into the
// feature modules, in the order they make them. A subsystem plugs in by providing the routines
// named here (replacing its placeholders); the driver itself never changes.
//
// Each entry carries the routine's name, so the order can be listed and checked, and an
// optional gate: the routine is called only when the gate returns true (for example
// SED_INIT only with sediment transport on).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

struct FeatureCall {
  std::string_view name;
  std::function<void()> run;
  bool (*when)() = nullptr;  // none: always called
};

struct CardReaderEntry {
  std::string_view name;
  std::function<void(const std::string&, bool&)> read;
};

struct FeatureTable {
  // ---- Flow initialisation ----
  std::vector<FeatureCall> defaults;          // before any card is read
  std::vector<CardReaderEntry> card_readers;  // offered each card until one claims it
  FeatureCall grid_read[3];                   // by grid type: Cartesian, telescoping, mesh
  FeatureCall grid_geometry_cart, grid_geometry_2dm;
  std::vector<FeatureCall> module_init;  // after the grid exists
  std::vector<FeatureCall> summaries;
  std::vector<FeatureCall> start_state;       // hot start read and made consistent
  FeatureCall flow_wetdry;                    // wet and dry cells of the start state
  std::vector<FeatureCall> state_completion;  // steering start, bed slopes, gradients,
                                              // friction, fluxes, restart group, start stamp
  std::vector<FeatureCall> start_files;       // files written whatever the start time
  std::vector<FeatureCall> start_output;      // output of the start time (after a hot start
                                              // only when the time is past the stored one)
  FeatureCall stored_time_output;             // at a hot start, the outputs of the stored last
                                              // output time that are missing (start or step)
  std::vector<FeatureCall> statistics;        // the statistics samples, after the outputs of
                                              // the start time and of every step
  // ---- Time loop ----
  FeatureCall initialise;                // the flow initialisation itself
  FeatureCall flow_imp;                  // the flow step
  std::vector<FeatureCall> step_models;  // sediment, salinity, hot-start writing
  std::vector<FeatureCall> step_output;  // outputs of a step past the hot-start time
  FeatureCall flow_dealloc;              // after the last step
};

// The table of the model as built.
const FeatureTable& flow_feature_table();

// The statistics sample a time past the hot-start time, and every time from the start on when
// the hot start brought back their state.
bool statistics_due();

// The flow initialisation and the time loop driven by a given table (tests pass their own).
void flow_init(const FeatureTable& t);
// The first part of flow_init: the input version, every module's defaults and the card loop
// over the card file run_def.flowfile.
void flow_cards(const FeatureTable& t);
void flow_time_loop(const FeatureTable& t);

// Calls one entry when its gate allows.
inline void feature_call(const FeatureCall& c) {
  if (c.run && (c.when == nullptr || c.when())) c.run();
}

}  // namespace zor
