// The wave model's case driver. A stand-alone run (run mode 1) is one call that reads every input,
// runs a case for every record of the incident spectrum file and returns at its end; a coupled
// run reads the inputs once (WAVE_MODEL_SETUP, at the steering start) and then calls it once per
// steering cycle, each call running one case.
//
// A case runs one pass, or two with the full plane (`iview` >= 1): the second pass on the grid
// turned by 180 degrees. A pass reads its spectrum record, sets up the spectrum, the grid and
// the fields of the pass, prepares the boundary spectrum, marches the waves across the grid and
// writes its outputs. Each step is one routine of wave_lib.h, called here in its order.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "coupling/steer_def.h"
#include "util/run_def.h"
#include "wave/feature.h"
#include "wave/wave_cycles.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_outputs.h"

namespace zor {

namespace {

// The model's name on the console at the start of a stand-alone run.
void wave_banner() {
  const std::string stars(52, '*');
  con_lines({" ZOR-Wave, spectral wave model, Version" + fmt_F(run_def.version, 5, 2), stars,
             " Point of contact:", "   ZOR Coastal Modelling Group",
             "   https://zor-model.example.org", stars, " "});
}

}  // namespace

void wave_read_case_inputs() {
  wave_read_structures();
  wave_read_field_files();
}

void wave_case_fields() {
  wave_pass_friction_mud();
  wave_pass_currents_wind();
}

// The structure cells of the pass come before the row flags; the blocked cells are read twice,
// once into the depths of the nodes and once into the cell flags.
void wave_case_structures() {
  wave_place_mounds();
  wave_row_flags();
  wave_node_depths();
  wave_block_cells_depth();
  wave_cell_flags();
  wave_block_cells_flags();
}

namespace {

// The set-up of a run: constants, the sim file and its file names (a steering copy is told by
// its name), the options, the grid and its depth, the case inputs, the output files, the second
// spectrum file and the nesting input with the records of earlier steering cycles passed over,
// the spectrum file's header and, at a hot start of a coupled run, the records before the start
// time.
void wave_setup() {
  wave_setup_start();
  std::string name;
  if (run_def.runmode == 3) {
    WAVE_SIMNAME_FLOW(name);
  } else {
    wave_banner();
    WAVE_SIMNAME_ARG(name);
  }
  WAVE_READ_SIM(name);
  wave_steer_copy();
  wave_open_inputs();
  wave_open_structures();
  wave_find_wind();
  wave_wind_cycle();
  wave_read_options();
  wave_read_depth();
  // A continued coupled run opens its outputs after its first case: known once the grid is.
  wave_hot_continue();
  wave_probe_run_outputs();
  wave_open_selected_outputs();
  wave_read_case_inputs();
  wave_open_nest_output();
  wave_open_outputs();
  // The second spectrum file is looked for before the option rules: a run without wind input
  // keeps its second pass only when it has a second spectrum file.
  wave_open_spec2();
  wave_option_rules();
  wave_wind_rules();
  wave_spec2_cycle();
  wave_nest_input();
  wave_read_spectrum_header();
  wave_alloc_march();
  wave_write_spectrum_header();
  wave_skip_hotstart();
  wave_open_nesting_outputs();
}

// Where the set-up of a pass leads.
enum class PassRoute { propagate, outputs_only, spectra_ended };

// A pass that stops before its spectrum is prepared goes to the outputs with the wind
// direction in radians, as the preparation leaves it (the nesting records turn it back to
// degrees, and a second pass takes the first pass's direction in radians).
PassRoute not_prepared() {
  wave_def.wvwd *= wave_def.deg2rad;
  return PassRoute::outputs_only;
}

// One pass up to the propagation: its resets, its spectrum record, the spectrum set-up, the
// grid, depth, fields and structures of the pass, the node currents, the boundary spectrum and
// the final set-up. The calm shortcuts go straight to the outputs; the end of the spectrum file
// ends the case loop.
PassRoute wave_pass_setup(int& irowdeep) {
  auto& w = wave_def;
  if (!wave_pass_start()) return not_prepared();
  // The second pass reads only from the second spectrum file; without one its spectrum is
  // empty. The reader reports a record cut short by the end of the file.
  if ((w.ipass < 2 || w.spec2found == 1) && wave_read_spectrum_record() != WaveRecord::read)
    return PassRoute::spectra_ended;
  wave_spectrum_setup();
  if (!wave_case_grid()) return not_prepared();
  wave_depth_cleanup();
  wave_case_fields();
  wave_case_structures();
  irowdeep = wave_deep_rows();
  wave_reflection_lists();
  // The node currents are the cell currents averaged to the corners: from the current file
  // (icur 1 or more) or, in a coupled run, from the flow's currents, whatever icur says.
  if (wave_has_currents()) wave_node_currents();
  wave_prepare_spectrum();
  return wave_final_setup() ? PassRoute::propagate : PassRoute::outputs_only;
}

// Diffraction acts on the rows after irowdeep (wave_deep_rows): rows from the second on whose
// inner cells are all normal cells or at least 5 m deep carry none, up to the first row that
// holds a dry cell inside the grid (or a wall or structure cell shallower than 5 m); with an
// offshore-edge cell 1 m deep or less every row from the second carries it. A pass whose grid
// has none of these has no diffraction whatever akap says: the run says so once.
void say_no_diffraction(int irowdeep) {
  auto& w = wave_def;
  if (!(wave_opts.akap > 0.0f) || irowdeep < w.ni || w.wvnodiffsaid) return;
  w.wvnodiffsaid = true;
  report(
      {"Diffraction (akap) is off: the wave grid has no dry cell inside it and no "
       "offshore-edge cell 1 m deep or less",
       "  Diffraction acts on the rows after the first row holding a dry cell (said once a "
       "run)"});
}

// One case: the option echo, the case counter, then one pass or two, each ending with its text
// output; the PLOV output after the last pass. False when the spectra ended (the case is not
// computed) or a steering copy run with nested input has run its one case.
bool wave_case() {
  auto& w = wave_def;
  const auto& o = wave_opts;
  // The stand-alone run ends with the last record of the spectrum file: no case is announced
  // after it.
  if (run_def.runmode != 3 && w.wvspecin.at_end()) return false;
  wave_option_echo();
  w.imod = 0;
  ++w.itms;
  if (w.nestfound && w.itms == 2) {
    con_lines({" ", "inside time loop, itms = " + std::to_string(w.itms), " "});
    if (w.isteer == 1) return false;
  }

  const int npass = o.iview >= 1 ? 2 : 1;
  for (int pass = 1; pass <= npass; ++pass) {
    w.ipass = o.iview >= 1 ? pass : 0;
    w.wvnspec = w.ipass == 2 ? w.wvspec2np : w.wvnestnp;
    int irowdeep = 1;
    const PassRoute route = wave_pass_setup(irowdeep);
    if (route == PassRoute::spectra_ended) return false;
    if (route == PassRoute::propagate) {
      say_no_diffraction(irowdeep);
      WAVE_INIT_SPECTRA();
      WAVE_PROPAGATE(irowdeep);
      if (o.irs >= 1) WAVE_RADSTRESS_SETUP();
    }
    WAVE_TEXT_OUTPUT();
    // The second pass runs on the grid turned by 180 degrees: the partition fields and the
    // energy fluxes kept from the first pass are turned with it.
    if (w.ipass == 1 && (o.iwet == -1 || o.iwet == -3)) wave_turn_partitions();
    if (w.ipass == 1 && o.ibk == 2) wave_turn_energy_flux();
  }
  if (o.iplov >= 1) WAVE_OUT_PLOV();
  return true;
}

// The orientation and the breaking formula kept from one case to the next.
void wave_case_end() {
  auto& w = wave_def;
  w.imod = 0;
  w.ni = w.wvni;
  w.nj = w.wvnj;
  wave_opts.iwvbk = wave_breaking_formula(wave_opts.iwvbk);
}

}  // namespace

int wave_breaking_formula(int iwvbk) { return iwvbk == 2 || iwvbk == 4 ? iwvbk : 2; }

// Node (i, j) is the corner shared by the cells (i - 1, j - 1), (i, j - 1), (i - 1, j) and
// (i, j); it takes the mean of those that lie in the grid of the pass:
//
//      j+1 +-------+-------+
//          |(i-1,j)| (i,j) |          interior node: 4 cells, edge node: 2, corner: 1
//        j +-------o-------+
//          |(i-1,  | (i,   |
//          |  j-1) |  j-1) |
//      j-1 +-------+-------+
//         i-1      i      i+1
void wave_node_currents() {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  const auto& cu = w.wvcu;
  const auto& cv = w.wvcv;
  auto& un = w.wvcun;
  auto& vn = w.wvcvn;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ni + 1; ++i) {
    const int i0 = std::max(i - 1, 1), i1 = std::min(i, ni);
    for (int j = 1; j <= nj + 1; ++j) {
      const int j0 = std::max(j - 1, 1), j1 = std::min(j, nj);
      float su = 0.0f, sv = 0.0f;
      for (int a = i0; a <= i1; ++a)
        for (int b = j0; b <= j1; ++b) {
          su += cu(a, b);
          sv += cv(a, b);
        }
      const float share = 1.0f / static_cast<float>((i1 - i0 + 1) * (j1 - j0 + 1));
      un(i, j) = share * su;
      vn(i, j) = share * sv;
    }
  }
}

int wave_current_limiter() {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  auto& cu = w.wvcu;
  const auto& cv = w.wvcv;
  const float c = w.wvfp * w.wvfp * w.wvhs0;
  int replaced = 0;
  for (int i = 1; i <= ni - 1; ++i)
    for (int j = 1; j <= nj; ++j) {
      const float s = std::max((w.wvdcase(i, j) - w.wvdcase(i + 1, j)) / w.wvdxc(i), 0.02f);
      if (c / (s * s) < 20.0f && std::fabs(cu(i, j)) < std::fabs(cv(i, j))) {
        cu(i, j) = -std::fabs(cv(i, j));
        ++replaced;
      }
    }
  return replaced;
}

int wave_peak_bin(const Array1<float>& freq, int nf, float fp) {
  int ipeak = 1;
  float best = 1.0f;
  for (int i = 1; i <= nf; ++i) {
    const float d = std::fabs(freq(i) - fp);
    if (d < best) {
      best = d;
      ipeak = i;
    }
  }
  return ipeak;
}

bool wave_final_setup() {
  auto& w = wave_def;
  const auto& o = wave_opts;
  const int ni = w.ni, nj = w.nj;

  w.wvhfac = 4.0f;
  w.wvbhs.fill(w.wvhs0);
  // The wind limit of every cell of the march starts from the boundary row's height (the march
  // then follows it along the depths).
  for (int j = 1; j <= std::min(w.wcapq.size(), w.wvbhs.size()); ++j) w.wcapq(j) = w.wvbhs(j);
  con_line(" ");
  if (w.ipass < 2 || w.spec2found == 1) con_lines({"*** Completion of Reading Spectrum ***", " "});
  w.wvetaw.fill(0.0f);

  // Peak period and the deep-water length of the significant period TS = TP / 1.05:
  // L0 = g TS^2 / (2 pi) = 1.56 TS^2.
  w.wvtp = 1.0f / w.wvfp;
  const float ts = w.wvtp / 1.05f;
  con_lines({"TS(=TP/1.05)" + fmt_F(ts, 10, 4), " "});
  w.wvl0 = 1.56f * ts * ts;

  // A calm second pass (no waves, wind calm or blowing back along the first pass) is not
  // propagated.
  if (w.ipass == 2 && w.wvhs0 < 0.001f && (std::fabs(w.wvwd) >= 2.1f || w.wvws < 0.1f)) {
    w.wvhgt1.fill(0.0f);
    w.wvper.fill(0.0f);
    w.wvdir.fill(0.0f);
    return false;
  }

  // Current limiter. On a smooth bed (every friction coefficient of the pass below 0.005),
  // where the slope s of the bed along the march is gentle against the wave steepness
  // (c / s^2 < 20 with c = fp^2 Hs), a current along the march weaker than the current across
  // it is replaced by the cross current turned against the waves. The node currents are then
  // rebuilt from the changed cells by the same mean, so that cells and nodes carry one current
  // field.
  if (w.wvhs0 >= 0.001f && w.imod == 0 && o.icur >= 1 && w.fricmax < 0.005f) {
    const int replaced = wave_current_limiter();
    if (replaced > 0) {
      wave_node_currents();
      warn(
          {"WARNING: The current limiter replaced the current along the march by the current "
           "across it, turned against the waves, in " +
           std::to_string(replaced) + " cells"});
    }
  }

  w.ipeak = wave_peak_bin(w.wvfreq, w.wvnf, w.wvfp);
  w.npropi = ni;
  w.npropj = nj;
  w.ifrefl = o.iark >= 1 ? 1 : 0;
  w.ibrefl = o.iarkr >= 1 ? 1 : 0;
  for (int j = 1; j <= nj; ++j) w.wvrowdir(j) = w.wvpdir;
  return true;
}

void wave_turn_partitions() {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  auto& tmp = w.wvturn1;
  for (auto* f : {&w.wvhswell, &w.wvhsea, &w.wvtswell, &w.wvtsea, &w.wvdswell, &w.wvdsea}) {
    auto& a = *f;
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) tmp(i, j) = a(i, j);
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) a(i, j) = tmp(ni + 1 - i, nj + 1 - j);
  }
}

bool wave_has_currents() { return wave_opts.icur >= 1 || run_def.runmode == 3; }

void WAVE_MODEL_SETUP() {
  wave_setup();
  wave_def.itms = 0;
  // A run that continues the steering of an earlier run runs no case at its start: the earlier
  // run's text files are continued from here.
  if (run_def.runmode == 3 && steer_def.hotcontinue) wave_open_continued_outputs();
}

void WAVE_MODEL() {
  auto& w = wave_def;
  auto& o = wave_opts;
  const bool coupled = run_def.runmode == 3;
  // A stand-alone run reads its inputs here; a coupled run has read them once, before its first
  // case, and every call goes straight to the next case.
  if (!coupled) WAVE_MODEL_SETUP();
  w.imod = 0;
  w.ni = w.wvni;
  w.nj = w.wvnj;
  o.iwvbk = wave_breaking_formula(o.iwvbk);
  if (coupled && o.irs == 0) o.irs = 1;  // the flow model needs the wave forces

  while (wave_case()) {
    // One case per call; the files stay open for the next call. The caller reads the results
    // in the layout of the case's corner `imod`, which therefore stays set; wvni, wvnj hold
    // the grid as read.
    if (coupled) {
      wave_open_continued_outputs();
      return;
    }
    wave_case_end();
  }
  // The spectra have ended: the second spectrum file is done with (the spectrum file stays
  // open in a coupled run, whose later calls find it at its end).
  w.wvspec2in.close();
  if (coupled) wave_open_continued_outputs();
  if (!coupled) wave_close_outputs();
}

}  // namespace zor
