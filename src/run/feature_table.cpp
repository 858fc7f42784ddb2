#include "run/feature_table.h"

#include "boundary/feature.h"
#include "coupling/feature.h"
#include "discretisation/feature.h"
#include "flow/feature.h"
#include "grid/feature.h"
#include "output/feature.h"
#include "output/stat_def.h"
#include "physics/feature.h"
#include "run/feature.h"
#include "salinity/feature.h"
#include "sediment/feature.h"
#include "solvers/feature.h"
#include "structures/feature.h"
#include "util/run_def.h"
#include "wind/feature.h"

namespace zor {

namespace {

#define ZOR_CALL(f) \
  FeatureCall { #f, f, nullptr }
#define ZOR_CALL_IF(f, gate) \
  FeatureCall { #f, f, gate }
#define ZOR_READER(f) \
  CardReaderEntry { #f, f }

// Gates of the calls that depend on a switch.
bool hot() { return !hot_def.coldstart; }
bool sediment() { return sed_def.sedtrans; }
bool hot_sediment() { return hot() && sediment(); }
bool continued() { return output_continues(); }
bool salinity_cards() { return run_def.cardflag && sal_def.saltrans; }
bool salinity() { return sal_def.saltrans; }
bool vegetation() { return veg_def.vegon; }
bool quasi3d() { return q3d_def.q3dmode; }
bool series() { return out_def.tseries; }
bool save_points() { return out_def.savepts; }
bool hotstart_output() { return hot_def.hotout; }
bool superfiles() { return out_def.superfiles; }
bool tecplot() { return out_def.tecfiles; }
bool cell_areas() { return out_def.outcellarea; }
bool flow_stats() { return stat_def.flow.on; }
bool sed_stats() { return stat_def.sed.on; }
bool sal_stats() { return stat_def.sal.on; }
bool wave_stats() { return stat_def.wave.on; }
bool cell_areas_ascii() { return out_def.outcellarea && out_def.superfiles; }
bool tecplot_even_step() { return out_def.tecfiles && run_def.ntime % 2 == 0; }
bool tecplot_twelfth_step() { return out_def.tecfiles && run_def.ntime % 12 == 0; }

// Time series and save points: the last outputs of the start time and of every step past the
// hot-start time.
std::vector<FeatureCall> series_and_save_points() {
  return {ZOR_CALL_IF(TIMESERIES_WRITE, series), ZOR_CALL_IF(SAVEPT_WRITE, save_points)};
}

void append(std::vector<FeatureCall>& to, const std::vector<FeatureCall>& calls) {
  to.insert(to.end(), calls.begin(), calls.end());
}

FeatureTable make_table() {
  FeatureTable t;
  t.initialise = ZOR_CALL(FLOW_INIT);
  t.defaults = {
      ZOR_CALL(GRID_DEFAULTS),     ZOR_CALL(HYDRO_DEFAULTS), ZOR_CALL(SOLVER_DEFAULTS),
      ZOR_CALL(FRIC_DEFAULTS),     ZOR_CALL(BND_DEFAULTS),   ZOR_CALL(STRUCT_DEFAULTS),
      ZOR_CALL(HOTSTART_DEFAULTS), ZOR_CALL(SED_DEFAULTS),   ZOR_CALL(SAL_DEFAULTS),
      ZOR_CALL(WIND_DEFAULTS),     ZOR_CALL(VEG_DEFAULTS),   ZOR_CALL(ROLLER_DEFAULTS),
      ZOR_CALL(OUTPUT_DEFAULTS),   ZOR_CALL(STAT_DEFAULTS),  ZOR_CALL(Q3D_DEFAULTS),
      ZOR_CALL(DERIV_DEFAULTS),
  };
  t.card_readers = {
      ZOR_READER(STEER_CARD_KNOWN), ZOR_READER(GRID_CARDS),   ZOR_READER(HYDRO_CARDS),
      ZOR_READER(BND_CARDS),        ZOR_READER(STRUCT_CARDS), ZOR_READER(FRIC_CARDS),
      ZOR_READER(HOTSTART_CARDS),   ZOR_READER(SED_CARDS),    ZOR_READER(SAL_CARDS),
      ZOR_READER(WIND_CARDS),       ZOR_READER(VEG_CARDS),    ZOR_READER(ROLLER_CARDS),
      ZOR_READER(OUTPUT_CARDS),     ZOR_READER(Q3D_CARDS),    ZOR_READER(DERIV_CARDS),
      ZOR_READER(STAT_CARDS),
  };
  t.grid_read[0] = ZOR_CALL(GRID_READ_CART);
  t.grid_read[1] = ZOR_CALL(GRID_READ_TEL);
  t.grid_read[2] = FeatureCall{"GRID_READ_2DM", [] {
                                 const auto& o = out_def;
                                 GRID_READ_2DM({.node2cell = o.outnode2cell,
                                                .cell2node = o.outcell2node,
                                                .cell2cell = o.outcell2cell});
                               }};
  t.grid_geometry_cart = ZOR_CALL(GRID_GEOMETRY_CART);
  t.grid_geometry_2dm = FeatureCall{"GRID_GEOMETRY_2DM", [] { GRID_GEOMETRY_2DM(out_def.outgeo); }};
  t.module_init = {
      ZOR_CALL(BND_INIT),
      ZOR_CALL(STRUCT_CHECK),
      ZOR_CALL(SOLVER_ALLOC),
      ZOR_CALL(HYDRO_INIT),
      ZOR_CALL(INTP_SETUP),
      ZOR_CALL(DERIV_INIT),
      ZOR_CALL(FRIC_INIT),
      ZOR_CALL(WIND_INIT),
      ZOR_CALL_IF(SED_INIT, sediment),
      ZOR_CALL_IF(SAL_INIT, salinity_cards),
      ZOR_CALL_IF(VEG_INIT, vegetation),
      ZOR_CALL(OUTPUT_INIT),
      ZOR_CALL_IF(TIMESERIES_INIT, series),
      ZOR_CALL_IF(SAVEPT_INIT, save_points),
      ZOR_CALL(STAT_INIT),
      ZOR_CALL(Q3D_CHECK),
      ZOR_CALL_IF(Q3D_INIT, quasi3d),
  };
  t.summaries = {
      ZOR_CALL(STEERING_PRINT), ZOR_CALL(GRID_PRINT),     ZOR_CALL(HYDRO_PRINT),
      ZOR_CALL(BND_PRINT),      ZOR_CALL(STRUCT_PRINT),   ZOR_CALL(FRIC_PRINT),
      ZOR_CALL(WIND_PRINT),     ZOR_CALL(SED_PRINT),      ZOR_CALL(SAL_PRINT),
      ZOR_CALL(OUTPUT_PRINT),   ZOR_CALL(STAT_PRINT),     ZOR_CALL_IF(Q3D_PRINT, quasi3d),
      ZOR_CALL(ROLLER_PRINT),   ZOR_CALL(HOTSTART_PRINT),
  };
  t.start_state = {
      ZOR_CALL_IF(HOTSTART_READ, hot),
      // A continued run's output files lose the records after its start (those the run it
      // continues wrote after its hot-start file), before the statistics are read back.
      ZOR_CALL_IF(cut_continued_outputs_at_start, hot),
      ZOR_CALL(output_lists_in_run_check),
      ZOR_CALL_IF(INITCOND_FINISH, hot),
  };
  t.flow_wetdry = ZOR_CALL(FLOW_WETDRY);
  t.state_completion = {
      // A continued run's wind and pressure of its start time (the initialisation evaluated
      // them at 0 h), which the start's wave run and outputs read.
      ZOR_CALL_IF(wind_start_at_hot_start, continued),
      // The coupling starts on the start state with its wet and dry cells (run modes 3, 4): the
      // wave fields of the start come before the friction and mixing that read them, or, at a
      // start that a restart group continues, once the group has put the state back.
      ZOR_CALL(STEERING_START),
      // Bed slopes of the bed elevation, then the bed elevations at the faces.
      FeatureCall{"GRADXY",
                  [] {
                    auto& g = grid_def;
                    GRADXY(flow_def.iwet, g.zb, 0, deriv_def.ideriv, 0, g.dzbx, g.dzby);
                  }},
      FeatureCall{"INTP_CELL2FACE",
                  [] {
                    auto& g = grid_def;
                    INTP_CELL2FACE(flow_def.iwet, flow_def.skewcor, g.zb, 0, g.zbk, g.dzbx, g.dzby);
                  }},
      ZOR_CALL(FLOW_GRAD_INTERP),
      ZOR_CALL(FRIC_EVAL),
      ZOR_CALL(FLOW_EDDYVIS),
      ZOR_CALL(FLOW_CONVFLUX),
      ZOR_CALL_IF(Q3D_PROFILE_COEF, quasi3d),
      // The total-load correction of the started state, as its previous level too.
      ZOR_CALL_IF(sed_start_correction_levels, hot_sediment),
      // A hot start from a file with a restart group of this grid continues exactly.
      ZOR_CALL_IF(restart_group_restore, hot),
      ZOR_CALL_IF(steer_start_restored, hot),
      // The clock of the run starts after the set-up and the first wave run.
      ZOR_CALL(SIM_START_PRINT),
      // The capacities of the completed start state (its bed shear stress and waves) and the
      // totals the start's outputs write, and concentrations at capacity where the start file
      // held none.
      ZOR_CALL_IF(start_concentrations_and_capacities, hot),
  };
  // Files named after the card file's directory and base name.
  t.start_files = {
      FeatureCall{"SUPERFILE_CREATE", [] { SUPERFILE_CREATE(run_def.flowpath + run_def.flowname); },
                  superfiles},
      FeatureCall{"XYFILE_WRITE",
                  [] { XYFILE_WRITE(run_def.flowpath + run_def.flowname, run_def.flowname); },
                  superfiles},
      // The Tecplot history file is opened whatever the start time, so that the zones the
      // time loop appends after a hot start have their file.
      ZOR_CALL_IF(tecplot_history_open, tecplot),
  };
  // The Tecplot history gains a zone at the start when a step with the start's step count
  // adds one: always at step 0 (a cold start, or a start from a file without a restart
  // group); at a start from a restart group, when the run it continues added one then.
  t.start_output = {
      ZOR_CALL_IF(TECPLOT_WRITE, tecplot),
      ZOR_CALL_IF(TECPLOT_APPEND, tecplot_twelfth_step),
      ZOR_CALL(GLOBAL_OUTPUT_WRITE),
      FeatureCall{"ASCII_DSET_SCAL_WRITE",
                  [] {
                    ASCII_DSET_SCAL_WRITE(run_def.flowpath + run_def.flowname, "area", "area",
                                          grid_def.areap);
                  },
                  cell_areas_ascii},
      FeatureCall{"PLOV_DSET_SCAL_WRITE",
                  [] {
                    PLOV_DSET_SCAL_WRITE(out_def.solfile, out_def.simlabel + "/", "Cell_Area",
                                         grid_def.areap, "m^2", run_def.timehrs, 1);
                  },
                  cell_areas},
  };
  append(t.start_output, series_and_save_points());
  t.stored_time_output = ZOR_CALL_IF(GLOBAL_OUTPUT_COMPLETE, hot);
  t.flow_imp = ZOR_CALL(FLOW_IMP);
  t.step_models = {
      ZOR_CALL_IF(SED_IMP, sediment),
      ZOR_CALL_IF(SAL_IMP, salinity),
      ZOR_CALL_IF(HOTSTART_WRITE, hotstart_output),
  };
  t.step_output = {
      ZOR_CALL_IF(TECPLOT_WRITE, tecplot_even_step),
      ZOR_CALL_IF(TECPLOT_APPEND, tecplot_twelfth_step),
      ZOR_CALL(GLOBAL_OUTPUT_WRITE),
  };
  append(t.step_output, series_and_save_points());
  t.statistics = {
      ZOR_CALL_IF(FLOW_STAT, flow_stats),
      ZOR_CALL_IF(SED_STAT, sed_stats),
      ZOR_CALL_IF(SAL_STAT, sal_stats),
      ZOR_CALL_IF(WAVE_STAT, wave_stats),
  };
  t.flow_dealloc = ZOR_CALL(HYDRO_DEALLOC);
  return t;
}

}  // namespace

bool statistics_due() { return run_def.timehrs > hot_def.hottime || stat_def.resumed; }

const FeatureTable& flow_feature_table() {
  static const FeatureTable table = make_table();
  return table;
}

}  // namespace zor
