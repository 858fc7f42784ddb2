// Run-control data shared by every subsystem: version, run mode, control-file names, steering
// settings, model time and the time-step controller, clock stamps of the run.
#pragma once

#include <cstdint>
#include <string>

#include "base/array.h"

namespace zor {

struct RunDef {
  // ---- Version data, stored by the program entry ----
  float version = 4.1f;
  int revision = 27;
  bool release = true;
  std::string verdate = "06/17/2013";

  // ---- Run mode and control files ----
  // 1 wave model alone, 2 flow model alone, 3 steering (wave model inside the flow run),
  // 4 wave fields read from datasets, 5 constant waves (set by the sediment initialisation).
  int runmode = 3;
  bool flowflag = false;  // a flow input file was given
  bool cardflag = false;  // the flow input is a card file ("zrcards")
  bool waveflag = false;  // a wave sim file or wave datasets are coupled
  // Directories keep their trailing separator; names have no length limit.
  std::string flowpath, flowname, flowfile;
  std::string wavpath, wavsimname, wavsimfile;
  std::string mpfile;       // model-parameter file: flowpath + flowname + "_mp.h5"
  int idiag = 9;            // unit number of the diagnostic file (kept for messages)
  std::string diagfile;     // full name of the diagnostic file
  float inpversion = 0.0f;  // card ZOR_VERSION, 0 when absent

  // ---- Steering (wave-flow coupling) settings ----
  float dtsteer = -1.0f;  // steering interval (s); -1 not given
  int iwavwse = 3;        // flow-to-wave water-level method 0..3
  int iwavvel = 1;        // flow-to-wave current method 0..1
  int iwavzb = 1;         // flow-to-wave bed-elevation method 0..1
  // File and dataset of the wave fields read record by record (run mode 4).
  std::string wavdsethgt, wavdsetper, wavdsetdir, wavdsetdiss, wavdsetstr;
  // Their file words as written (the datasets are read from the grid file; another name gives
  // a warning at the start).
  std::string wavfilehgt, wavfileper, wavfiledir, wavfilediss, wavfilestr;

  // ---- Model time and time-step control ----
  // Times are double: in single precision a long run's clock drifts by hours and, past about
  // 194 days, a step below one second no longer advances it.
  double timesec = 0.0;      // model time (s)
  double timehrs = 0.0;      // model time (h) = timesec / 3600
  double timestart = 0.0;    // start time of the run (s); a hot start changes it
  double timeend = 0.0;      // end time (s) = 3600 * durationhrs
  double durationhrs = 0.0;  // simulation duration (h)
  double dtime = 0.0;        // current time step (s)
  double dtime0 = 0.0;       // base time step (s), card HYDRO_TIMESTEP
  double dtime1 = 0.0;       // time step of the previous step (s)
  // Hours the current step spans, from its start to timehrs: 0 for a step that holds the time
  // (spin-up). What a step passes over its span is the mean of a rate over it.
  double stephrs = 0.0;
  // Model time since timestart counted in 1/256 of the base step: every step is a whole
  // number of these units, so the time is one product (never a long sum) and a run ends
  // exactly at its end time.
  std::int64_t tunits = 0;
  std::int64_t ntime = 0;                   // step counter (64-bit: no run outlasts it)
  int nspinup = 0;                          // spin-up steps
  int ndtred = 0;                           // halvings of the base step in force
  int recalc_halvings = 0;                  // those of them made by recalculated steps
  std::int64_t ndtsame = 0;                 // steps since the last change of the step (64-bit)
  int ntlev = 1;                            // time levels of the step's water storage: 1 or 2
  int convstat = 1;                         // outcome of the last step's outer iterations; 3 slow
  Array1<float> rmsres = Array1<float>(5);  // rms residuals per equation (1 pressure corr.)
  float ramp = 0.0f;                        // ramp factor 0..1
  double rampdur = 0.0;                     // ramp duration (h)
  float wtsch = -1.0f;     // three-level weight; <= 1e-4 means the two-level scheme
  bool debugmode = false;  // card DEBUG_MODE

  // ---- Flow-step settings: schemes, outer iterations, residual limits, threads ----
  bool predcor = false;    // predictor-corrector scheme
  int isolscheme = 0;      // solution scheme, 0 implicit (the only one)
  int iriemann = 1;        // Riemann solver 1 ROE, 2 HLL, 3 HLLC (no computation reads it)
  int exporder = 2;        // order of the explicit scheme (no computation reads it)
  int maxit = 0;           // outer iterations per step; 0 none
  int maxitset = 0;        // maxit given on a card; 0 none
  int iterprint = 10;      // interval of the console residual line (outer iterations)
  float relaxpvfc = 0.8f;  // relaxation of the pressure-velocity face coupling
  float respmax = 1.0e-3f, resptarget = 1.0e-4f, respmin = 1.0e-8f;  // pressure correction
  float resvmax = 1.0e-2f, resvtarget = 1.0e-3f, resvmin = 1.0e-7f;  // velocity
  float respnorm = 0.5f, resvnorm = 1.0f;        // limits of the normalised residuals
  float respstag = 1.0e-8f, resvstag = 1.0e-7f;  // residual drops counted as no progress
  float velmax = 10.0f;                          // velocity above which a step diverges (m/s)
  float wsemax = 196.2f;                         // level above which a step diverges, 9.81 x metres
  int nthreads = 1;                              // threads of the parallel loops
  int maxthreads = 0;    // threads the parallel run time offers (set by the flow defaults)
  int threadsasked = 0;  // thread count of the card NUM_THREADS (0: no card)
  int makeflow1d = 0;    // one-dimensional averaging card value
  // Outer-iteration control: reference residuals of the step, residuals at the last accepted
  // point of the stagnation test, normalised residuals and residual drops.
  Array1<float> rmsresfirst = Array1<float>(5, 1.0e10f);
  Array1<float> rmsresprev = Array1<float>(3);
  float rmsnormp = 0.0f, rmsnormuv = 0.0f, rmsdropp = 0.0f, rmsdropuv = 0.0f;
  // Stagnation at round-off: the smallest pressure-correction residual of the step's iterations
  // before the last one, and that of the last one.
  float rmsminp = 1.0e10f, rmslastp = 1.0e10f;
  // Extremes of the current iterate over the wet cells: signed value and cell.
  float pextr = 0.0f, uextr = 0.0f, vextr = 0.0f;
  int ipextr = 1, iuextr = 1, ivextr = 1;
  // The highest level of the current iterate over the wet cells (9.81 x metres) and its cell:
  // the water-level limit is a limit on the rise.
  float pmax = 0.0f;
  int ipmax = 1;

  // ---- Start date of the run (card STARTING_DATE_TIME) ----
  int iyrstart = 0, imostart = 0, idaystart = 0, ihrstart = 0, iminstart = 0, isecstart = 0;
  int doystart = 0;          // day of the year of the start, 0 on 1 January
  double jdaystart = 0.0;    // day number with fraction (day 0 = 30 Dec 1899)
  double jhrsstart = 0.0;    // 24 * jdaystart
  double tstartyrhrs = 0.0;  // hours from 1 January 00:00 of the start year

  // ---- Clock and CPU stamps of the run ----
  double cputime0 = 0.0, cputime1 = 0.0;  // process CPU time (s)
  double clock0 = 0.0, clock1 = 0.0;      // wall clock (h from the day-number origin)
  double steady0 = 0.0;  // monotonic clock at the start stamp (h), for the elapsed time
};
inline RunDef run_def;

// Wave fields on the flow grid: coupled waves (a wave model run inside the flow run, or wave
// datasets) or the constant waves of the sediment cards (run mode 5). The output writes the
// wave fields of either.
inline bool flow_grid_waves() { return run_def.waveflag || run_def.runmode == 5; }

}  // namespace zor
