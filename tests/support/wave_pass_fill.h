// One pass of the wave model set up without input files: the grid, its depth, the options and
// the incident spectrum are put into the wave storage as the readers would leave them, and the
// pass is then prepared by the model's own routines (the case grid, cell flags, node depths,
// bin directions, the incident spectrum of the pass), so that WAVE_INIT_SPECTRA and
// WAVE_PROPAGATE run as in a case. Cell currents, when given, are put into the pass after its
// fields are read and carried to the nodes as the model does. Used by the march's physics
// tests and the march's benchmark.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor::test {

struct WavePassCase {
  int ni = 10, nj = 4;  // cells along the march and across it
  float dx = 10.0f;     // square cells (m)
  // still depth of cell (i, j), i along the march (m, positive down)
  std::function<float(int i, int j)> depth = [](int, int) { return 10.0f; };
  std::vector<float> freq;  // frequencies of the spectrum (Hz)
  int nd = 35;              // direction bins over the half plane, bin (nd + 1) / 2 along i
  // spectral density of frequency k and bin m (m^2 / (Hz rad))
  std::function<float(int k, int m)> density = [](int, int) { return 0.0f; };
  float fp = 0.1f;                 // peak frequency of the case record (Hz)
  float wind = 0.0f, wdir = 0.0f;  // wind speed (m/s) and direction (degrees from i)
  // cell current of cell (i, j) along i and j (m/s); none when not set
  std::function<void(int i, int j, float& u, float& v)> current;
};

// The options of a plain propagation case: point Gauss-Seidel rows, breaking of option 2,
// diffraction factor 1, no outputs beyond the heights. A test changes what it needs after.
inline void wave_plain_options() {
  auto& o = wave_opts;
  o = WaveOpts{};
  o.iprp = 0;
  o.ibk = 1;
  o.akap = 1.0f;
  o.ark = 0.5f;
  o.arkr = 0.3f;
  o.iwvbk = 2;
  o.isolv = 0;
  o.iproc = 1;
}

// Fills the wave storage with case c (the options as wave_opts holds them) and prepares its
// pass; returns the first row of the march's diffraction (as the driver passes it to
// WAVE_PROPAGATE). False when the model finds the pass calm and does not march it.
inline bool wave_fill_pass(const WavePassCase& c, int& irowdeep) {
  auto& w = wave_def;
  w = WaveDef{};
  wave_setup_start();
  w.wvsimname = "none";
  // the depth file
  w.wvni = c.ni;
  w.wvnj = c.nj;
  w.wvdx0 = c.dx;
  wave_alloc_depth();
  w.wvdx.fill(c.dx);
  w.wvdy.fill(c.dx);
  w.wvdmax = 0.0f;
  w.wvdmin = 10000.0f;
  w.wvdbmax = 0.0f;
  w.wvdbmin = 10000.0f;
  for (int i = 1; i <= c.ni; ++i)
    for (int j = 1; j <= c.nj; ++j) {
      const float d = c.depth(i, j);
      w.wvdepw(i, j) = d;
      w.wvdmax = std::max(w.wvdmax, d);
      w.wvdmin = std::min(w.wvdmin, d);
      if (i == 1) {
        w.wvdbmax = std::max(w.wvdbmax, d);
        w.wvdbmin = std::min(w.wvdbmin, d);
      }
    }
  w.wvhsmin = w.wvdmax > 3.0f ? 0.05f : 0.001f;
  w.wvhsmax = 0.78f * w.wvdbmax;
  wave_alloc_fields();
  for (int i = 1; i <= c.ni; ++i)
    for (int j = 1; j <= c.nj; ++j) w.wvdep(i, j) = w.wvdepw(i, j);
  w.wvxlen = c.dx * static_cast<float>(c.ni);
  w.wvylen = c.dx * static_cast<float>(c.nj);
  // the spectrum file's header and the march's storage
  const int nf = static_cast<int>(c.freq.size());
  w.wvnf0 = nf;
  w.wvnd0 = c.nd;
  wave_alloc_spectra();
  for (int k = 1; k <= nf; ++k) w.wvfreq0(k) = c.freq[static_cast<std::size_t>(k - 1)];
  wave_alloc_march();
  // the case: its record and then the pass's set-up as the driver makes it
  w.imod = 0;
  w.itms = 1;
  w.ipass = 0;
  w.wvnspec = 1;
  w.wvindex = 1;
  if (!wave_pass_start()) return false;
  w.wvws = c.wind;
  w.wvwd = c.wdir;
  w.wvfp = c.fp;
  w.wvtide = 0.0f;
  for (int k = 1; k <= nf; ++k)
    for (int m = 1; m <= c.nd; ++m) w.bspec(k, m) = c.density(k, m);
  wave_spectrum_setup();
  if (!wave_case_grid()) return false;
  wave_depth_cleanup();
  // The pass's fields without a current file: the case's currents are put in below.
  const int icur = wave_opts.icur;
  wave_opts.icur = 0;
  wave_case_fields();
  wave_opts.icur = icur;
  if (c.current) {
    for (int i = 1; i <= w.ni; ++i)
      for (int j = 1; j <= w.nj; ++j) c.current(i, j, w.wvcu(i, j), w.wvcv(i, j));
  }
  wave_case_structures();
  irowdeep = wave_deep_rows();
  wave_reflection_lists();
  if (wave_opts.icur >= 1) wave_node_currents();
  wave_prepare_spectrum();
  return wave_final_setup();
}

}  // namespace zor::test
