// The wave model's text output files. The set-up opens them and writes their headers; the text
// output of every pass writes its records into them. They stay open for the whole run (in a
// coupled run across all calls).
//
// Which files the set-up opens, and how:
//   spec.out (`wvobsfile`)     kout > 0 and iplov != 2          new, spectrum header
//   selhts.out (`wvselfile`)   kout != 0 and iplov != 2         appended
//   nest.out (`wvnestfile`)    inest != 0                       new, nesting header (inest > 0)
//   wavfld (`wvfldfile`)       iplov = 0                        new, grid header
//   break (`wvbrkfile`)        iplov <= 0 and ibk >= 1          new, grid header
//   total.wav                  iplov <= 0, iwet < 0, iwet != -1 new with grid header (appended
//   swell.wav, sea.wav         iplov <= 0, iwet < 0, iwet != -2   in later steering cycles)
//   radstress (`wvradfile`)    kout >= 0, irs >= 1, iplov = 0   new, grid header
//   setup.wav (`wvsetupfile`)  as radstress and irs >= 2        new with grid header (with
//                                                               iwet = -2 appended, see below)
//   wav.spc                    inest > 0 and iview >= 1         new with nesting header
//                                                               (appended in later cycles)
//   nst.dat                    inest > 0, first steering cycle  appended; made new with the
//                              or the file exists               nesting header by cycle 1
// The grid header is "ni nj dx0"; the spectrum header the counts of frequencies and bins, then
// the frequencies five a line (E15.7); the nesting header adds `inest` and `wvazim` to the
// counts. An output never replaces an input file of the run.
#pragma once

#include <fstream>
#include <ostream>
#include <string>

namespace zor {

struct WaveOutFiles {
  std::ofstream obs;     // spectra and values at the selected cells (`wvobsfile`)
  std::ofstream sel;     // wave values at the selected cells (`wvselfile`)
  std::ofstream nest;    // spectra at the nesting output cells (`wvnestfile`)
  std::ofstream wvfld;   // wave fields of every pass (`wvfldfile`)
  std::ofstream brk;     // breaking (`wvbrkfile`)
  std::ofstream total;   // total sea of the partition output ("total.wav")
  std::ofstream swell;   // swell partition ("swell.wav")
  std::ofstream sea;     // wind-sea partition ("sea.wav")
  std::ofstream rad;     // radiation stresses (`wvradfile`)
  std::ofstream setup;   // wave set-up (`wvsetupfile`, "setup.wav")
  std::ofstream wavspc;  // nesting spectra of the full plane ("wav.spc")
  std::ofstream nst;     // nesting spectra of a steering series ("nst.dat")
  std::ofstream pts;     // wave values at the observation points ("wave.pts"), opened at the first
                         // case that writes them
};
inline WaveOutFiles wave_out_files;

// Stops the run when the records just written to an output did not reach the file (disk full,
// file removed): the case's records would be lost while the run reported success.
void wave_check_written(std::ostream& out, const std::string& file);

// A wave run alone, once its options are read: every output it will write is probed and held
// (see probe_planned_outputs) before the set-up creates any. A coupled run's flow set-up has
// probed them already.
void wave_probe_run_outputs();
// The selected-cell outputs, opened after the options.
void wave_open_selected_outputs();
// The nesting output nest.out, opened after the grid and the case inputs.
void wave_open_nest_output();
// The spectrum header of spec.out, once the spectrum file's frequencies are read.
void wave_write_spectrum_header();
// The nesting header of nest.out, and wav.spc and nst.dat, at the end of the set-up.
void wave_open_nesting_outputs();
// A coupled run continued from a hot-start file opens its text outputs at the end of its
// set-up when it continues the steering of the run that wrote the file (which runs no case at
// the start), else after its first case, the start's, whose records it does not write: a file
// of the earlier run is continued without a second header (cut back first to the length the
// steering state kept), a missing one is made with its header. Continued without the steering
// state, the files are kept as they are, with a warning.
void wave_open_continued_outputs();

}  // namespace zor
