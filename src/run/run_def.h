// Run-control data shared by every subsystem: run mode, control-file names, model time and the
// time-step controller.
#pragma once

#include <string>

namespace zor {

struct RunDef {
  int runmode =
      2;  // 1 wave alone, 2 flow alone, 3 steering, 4 waves from datasets, 5 constant waves
  bool waveflag = false;
  bool flowflag = false;
  bool cardflag = false;
  // Control files. Directories keep their trailing separator.
  std::string flowpath, flowname, flowfile;
  std::string wavpath, wavname, wavsimfile;
  std::string mpfile;
  std::string diagfile;
  int inpversion = 0;
  // Model time and time-step control (double: a long run's clock must not drift).
  double timesec = 0.0;  // s
  double timehrs = 0.0;  // h
  double dtime = 0.0;    // s
  double dtime0 = 0.0, dtime1 = 0.0;
  double timeend = 0.0;  // s
  double ramp = 1.0;
  int ntime = 0;
  int nspinup = 0;
  int ndtred = 0;
  int ndtsame = 0;
  int ntlev = 0;
  float pptarget = 0.0f;
  bool debug = false;
  double dtsteer = 0.0;  // steering interval, s
};
inline RunDef run_def;

}  // namespace zor
