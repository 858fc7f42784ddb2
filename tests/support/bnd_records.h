// Open-boundary records made by hand for the tests of the boundary update and of the code that
// reads the boundaries' levels: a string of n cells and a tidal or harmonic record.
#pragma once

#include "boundary/bnd_def.h"

namespace zor::test {

// Gives a record a string of n cells (cell and open face 1 each) with start and present levels 0.
template <class R>
void bnd_string_cells(R& r, int n) {
  r.ncells = n;
  r.cells.resize(n, 1);
  r.faces.resize(n, 1);
  r.eta0.resize(n, 0.0f);
  r.wsebc.resize(n, 0.0f);
}

// Appends a tidal (is_tidal) or harmonic record of n cells and one constituent: amplitude amp
// (m), speed (rad/h) and phase (rad); nodal factor 1, equilibrium argument 0, no lag, no
// gradient term.
inline tidal_bnd_type& add_tidal_record(int n, bool is_tidal, float amp, double speed,
                                        double phase) {
  bnd_grow(bnd_def.tidebnd, bnd_def.ntidebnd);
  auto& r = bnd_def.tidebnd(bnd_def.ntidebnd);
  bnd_string_cells(r, n);
  r.gradterm.resize(n, 0.0f);
  r.tidal = is_tidal;
  r.ncons = 1;
  r.amp.resize(1, amp);
  r.speed.resize(1, speed);
  r.phase.resize(1, phase);
  r.nodalf.resize(1, 1.0f);
  r.eqarg.resize(1, 0.0);
  r.lag.resize(n, 1, 0.0);
  return r;
}

}  // namespace zor::test
