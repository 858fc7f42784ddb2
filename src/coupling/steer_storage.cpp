// The exchange storage of the wave-flow coupling: the wave fields on the flow grid and the
// arrays on the wave grid, allocated once at the start of a coupled run and kept to its end.
#include <algorithm>

#include "coupling/feature.h"
#include "coupling/steer_lib.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "util/run_def.h"
#include "wave/wave_def.h"

namespace zor {

void STEER_ALLOC_FLOWGRID() {
  auto& s = steer_def;
  const auto& g = grid_def;
  const int n = g.ncellstot;
  for (const auto& f : steer_set_fields(s))
    for (auto* a : {f.now, f.prev, f.next}) a->resize(n, f.initial);
  for (auto* a : {&s.Wang, &s.Worb, &s.Worbrep, &s.Eroller, &s.uflwav, &s.vflwav})
    a->resize(n, 0.0f);
  s.droppedset.resize(n, 0.0f);
  s.Wlen.resize(n, 1.0f);
  // A cell counts as wet for the waves when its still-water depth exceeds the drying depth.
  s.wetsteer.resize(n, 0.0f);
  const float hmin = hydro_def.hmin;
  for (int i = 1; i <= std::min(g.ncells, n); ++i)
    if (-g.zb(i) > hmin) s.wetsteer(i) = 1.0f;
  s.iwavfl.resize(n, 2, 0);
  s.cwavfl.resize(n, 4, 0.0f);
}

void STEER_ALLOC_WAVEGRID() {
  auto& s = steer_def;
  s.xwave.resize(s.wni, 0.0f);
  s.dxwave.resize(s.wni, 0.0f);
  s.ywave.resize(s.wnj, 0.0f);
  s.dywave.resize(s.wnj, 0.0f);
  // The wave-grid field of each exchanged field, and the transfers' scratch.
  for (const auto& f : steer_set_fields(s)) f.wave->resize(s.wni, s.wnj, 0.0f);
  for (auto* a : {&s.wetwav, &s.smooth1, &s.smooth2}) a->resize(s.wni, s.wnj, 0.0f);
}

void STEER_ALLOC_FLWAV() {
  auto& s = steer_def;
  for (auto* a : {&s.wgdep, &s.wgeta, &s.wgh, &s.wgu, &s.wgv}) a->resize(s.wni, s.wnj, 0.0f);
  const int nmax = std::max(grid_def.nmaxcellnode, 1);
  s.cflwav.resize(s.wni, s.wnj, nmax, 0.0f);
  s.iflwav.resize_bounds(1, s.wni, 1, s.wnj, 0, nmax, 0);
}

void STEER_COEF_SETUP() {
  auto& s = steer_def;
  const auto& w = wave_def;
  s.wavflfile = run_def.wavpath + "Intpcoef_wavfl.bin";
  s.flwavfile = run_def.flowpath + "Intpcoef_flwav.bin";
  STEER_ALLOC_FLOWGRID();
  s.wni = w.wvni;
  s.wnj = w.wvnj;
  s.wnij = s.wni * s.wnj;
  STEER_ALLOC_WAVEGRID();
  STEER_ALLOC_FLWAV();
  // Until the first flow-to-wave transfer (before the start's wave run) the depths on the wave
  // grid are the wave model's own.
  for (int i = 1; i <= s.wni; ++i)
    for (int j = 1; j <= s.wnj; ++j) {
      s.wgdep(i, j) = w.wvdep(i, j);
      s.wgh(i, j) = w.wvdep(i, j) + w.wveta(i, j);
    }
  // With bed change the depth at the start is kept: the bed updates are changes from it.
  if (sed_def.sedtrans) {
    if (run_def.iwavzb < 0) run_def.iwavzb = 1;
    s.wgdep0 = s.wgdep;
  }
  for (int i = 1; i <= s.wni; ++i) s.dxwave(i) = w.wvdx(i);
  for (int j = 1; j <= s.wnj; ++j) s.dywave(j) = w.wvdy(j);
  // Cell centres along each axis from the widths.
  if (s.wni >= 1) s.xwave(1) = 0.5f * s.dxwave(1);
  for (int i = 1; i < s.wni; ++i)
    s.xwave(i + 1) = s.xwave(i) + 0.5f * (s.dxwave(i) + s.dxwave(i + 1));
  if (s.wnj >= 1) s.ywave(1) = 0.5f * s.dywave(1);
  for (int j = 1; j < s.wnj; ++j)
    s.ywave(j + 1) = s.ywave(j) + 0.5f * (s.dywave(j) + s.dywave(j + 1));
  s.wazim = w.wvazim;
  s.wx0 = w.wvx0;
  s.wy0 = w.wvy0;
}

WaveGridAxes steer_wave_axes() {
  const auto& s = steer_def;
  WaveGridAxes w;
  w.ni = s.wni;
  w.nj = s.wnj;
  w.x0w = s.wx0;
  w.y0w = s.wy0;
  w.thetaw = s.wazim;
  w.xw = s.xwave;
  w.yw = s.ywave;
  w.dxw = s.dxwave;
  w.dyw = s.dywave;
  return w;
}

void STEER_FREE_TEMP() {
  auto& s = steer_def;
  for (auto* a : {&s.xwave, &s.ywave, &s.dxwave, &s.dywave}) *a = Array1<float>{};
}

}  // namespace zor
