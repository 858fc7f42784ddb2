#include "run/program.h"

#include <pmmintrin.h>
#include <xmmintrin.h>

#include <cfenv>
#include <exception>
#include <iostream>
#include <string>

#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "base/run_lock.h"
#include "coupling/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "run/feature.h"
#include "util/run_def.h"
#include "wave/feature.h"

namespace zor {

namespace {

// Denormal values are flushed to zero: they carry no useful information in the model's
// fields and slow the arithmetic down by orders of magnitude.
void flush_denormals() {
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
}

// The wave model alone: the whole wave computation is timed from the start stamp. The wave
// model writes into the diagnostic file, which is held open around the call.
void wave_only_run() {
  SIM_START_PRINT();
  run_def.dtsteer = 3.0f;
  run_def.timesec = 0.0;
  hot_def.coldstart = true;
  const DiagHold diag_open;
  WAVE_MODEL();
}

}  // namespace

int zor_main(int argc, const char* const* argv) {
  // The holds on the output files the run takes at its set-up go when it ends, however.
  const OutputLocksRelease output_locks;
  try {
    flush_denormals();
    run_def = RunDef{};  // version data and defaults
    clear_input_files();
    RUN_MODE_SETUP(argc, argv);
    // A run of the same case still going on keeps its files: this one stops before it writes
    // anything, its diagnostic file included.
    const std::string control =
        run_def.runmode == 1 ? run_def.wavpath + run_def.wavsimfile : run_def.flowfile;
    const RunLock lock(control);
    if (!lock.held())
      fatal_stop({"ERROR: Another run of " + control + " is going on",
                  "  It writes the output files this run would replace or cut: this run stops "
                  "and leaves them as they are. Run it again when the other has ended."},
                 ToDiag::no);
    BANNER_PRINT();
    if (run_def.runmode == 1)
      wave_only_run();
    else
      FLOW_TIME_LOOP();
    SIM_END_PRINT();
    return 0;
  } catch (const FatalStop&) {
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "ERROR: " << e.what() << '\n';
    diag_append({std::string("ERROR: ") + e.what()});
    return 1;
  }
}

}  // namespace zor
