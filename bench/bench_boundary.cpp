// Cost of the open-boundary terms of one outer iteration and of the per-step boundary values:
//   - BOUND_UV + BOUND_PP on a 200 x 5000 grid (10^6 cells, every tenth cell dry) whose four
//     sides are open boundaries of four kinds (10 400 faces, about 1 % of the cells), on 1, 2
//     and 4 threads: the fastest of 20 pairs, and the heap allocations during the pairs;
//   - BND_UPDATE for 10 tidal strings of 200 cells with 37 constituents each: the fastest of
//     200 calls, and the largest difference of the levels from the same sums in double
//     precision;
//   - the set-up of the levels along 10 adjusted strings of 200 cells and the current and level
//     of one cross-shore string of 100 cells in the first outer iteration of a step (29
//     sweeps), with waves, wind and air pressure acting: the fastest of 200 iterations, against
//     the BOUND_UV + BOUND_PP pair on one thread.
// Usage: bench_boundary
#include <fmt/format.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "alloc_count.h"
#include "boundary/feature.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace {

using namespace zor;

// A Cartesian grid of ni x nj cells of 10 m, one ghost behind every side on the edge (faces
// 1 north, 2 east, 3 south, 4 west), with the face geometry the boundary terms read.
void make_grid(int ni, int nj) {
  auto& g = grid_def;
  g = GridDef{};
  GRID_DEFAULTS();
  const int nc = ni * nj, nt = nc + 2 * (ni + nj);
  g.ncells = g.ncellsfull = nc;
  g.ncellstot = nt;
  g.nmaxfaces = 4;
  g.ncface.resize(nt, 4);
  for (auto* a : {&g.cell2cell, &g.idirface, &g.llec2llec}) a->resize(nt, 4, 0);
  for (auto* a : {&g.ds, &g.dsxy, &g.fnx, &g.fny, &g.rx, &g.ry}) a->resize(nt, 4, 0.0f);
  for (auto* a : {&g.x, &g.y, &g.dx, &g.dy, &g.areap}) a->resize(nt, 0.0f);
  const float d = 10.0f;
  int ghost = nc;
  for (int r = 1; r <= nj; ++r)
    for (int c = 1; c <= ni; ++c) {
      const int i = (r - 1) * ni + c;
      g.x(i) = d * (static_cast<float>(c) - 0.5f);
      g.y(i) = d * (static_cast<float>(r) - 0.5f);
      g.dx(i) = g.dy(i) = d;
      g.areap(i) = d * d;
      const int nb[5] = {0, r < nj ? i + ni : 0, c < ni ? i + 1 : 0, r > 1 ? i - ni : 0,
                         c > 1 ? i - 1 : 0};
      for (int k = 1; k <= 4; ++k) {
        int n = nb[k];
        if (n == 0) {
          n = ++ghost;
          g.cell2cell(n, g.idiropp(k)) = i;
        }
        g.cell2cell(i, k) = n;
        g.idirface(i, k) = k;
        g.llec2llec(i, k) = g.idiropp(k);
        g.ds(i, k) = d;
        g.dsxy(i, k) = 1.0f;
        g.fnx(i, k) = k == kEast ? 1.0f : k == kWest ? -1.0f : 0.0f;
        g.fny(i, k) = k == kNorth ? 1.0f : k == kSouth ? -1.0f : 0.0f;
        g.rx(i, k) = 0.5f * d * g.fnx(i, k);
        g.ry(i, k) = 0.5f * d * g.fny(i, k);
      }
    }
}

template <class R>
R& add_string(Array1<R>& recs, int& n, const std::vector<int>& cells, int face) {
  bnd_grow(recs, n);
  R& r = recs(n);
  r.ncells = static_cast<int>(cells.size());
  r.cells.resize(r.ncells);
  r.faces.resize(r.ncells, face);
  for (int k = 1; k <= r.ncells; ++k) r.cells(k) = cells[static_cast<std::size_t>(k - 1)];
  return r;
}

// Waves (force, mass flux, bottom-layer streaming), Eulerian wind fields and an air-pressure
// field on every cell, as the along-string forcing reads them; QUAD wave-current friction.
void set_forcing_fields() {
  const int nt = grid_def.ncellstot;
  run_def.runmode = 3;
  auto& f = flow_def;
  f.us.resize(nt, 0.01f);
  f.vs.resize(nt, -0.01f);
  if (f.vis.size() == 0) f.vis.resize(nt, 0.1f);
  auto& st = steer_def;
  st = SteerDef{};
  const std::pair<Array1<float>*, float> waves[] = {
      {&st.wavestrx, 1.0e-3f}, {&st.wavestry, -5.0e-4f}, {&st.Worb, 0.3f},
      {&st.Worbrep, 0.25f},    {&st.Wper, 8.0f},         {&st.Wlen, 50.0f},
      {&st.Wang, 0.6f},        {&st.wunitx, 0.8f},       {&st.wunity, 0.6f}};
  for (const auto& [a, value] : waves) a->resize(nt, value);
  auto& w = wind_def;
  w = WindDef{};
  w.wndfldon = w.presfldon = true;
  const std::pair<Array1<float>*, float> wind[] = {
      {&w.wndx, 8.0f},     {&w.wndy, -3.0f},     {&w.tauwindx, 1.0e-4f}, {&w.tauwindy, -4.0e-5f},
      {&w.wdragimp, 0.0f}, {&w.dpatmx, 1.0e-6f}, {&w.dpatmy, 2.0e-6f}};
  for (const auto& [a, value] : wind) a->resize(nt, value);
  hydro_def.wavemassflux = true;
  auto& fr = fric_def;
  fr.bblstream = true;
  fr.iwavcur = 1;
  fr.cfrict.resize(nt, 0.003f);
  fr.bfricimp.resize(nt, 0.3f);
  if (fr.zrough.size() == 0) fr.zrough.resize(nt, 1.0e-3f);
}

// The flow state the terms read: 10 % of the cells dry, either as a beach along the east side
// (the last tenth of every row) or scattered (every tenth cell, so that a fifth of the wet
// cells have a dry neighbour: the worst case for the wall friction); walls dry, boundaries
// with flow.
void set_up_pair_case(int ni, int nj, bool scattered) {
  make_grid(ni, nj);
  const auto& g = grid_def;
  const int nt = g.ncellstot;
  auto& f = flow_def;
  f = FlowDef{};
  for (auto* a : {&f.u, &f.v, &f.su, &f.sv, &f.sp, &f.spu, &f.spv, &f.p, &f.pp})
    a->resize(nt, 0.0f);
  f.h.resize(nt, 2.0f);
  f.iwet.resize(nt, 1);
  for (auto* a : {&f.hk, &f.visk, &f.acoef, &f.flux}) a->resize(nt, 4, 0.0f);
  f.hk.fill(2.0f);
  f.visk.fill(0.1f);
  f.acoef.fill(1.0f);
  for (int i = 1; i <= g.ncells; ++i) {
    f.u(i) = 0.3f;
    f.v(i) = -0.1f;
    f.p(i) = 1.0f;
    f.sp(i) = -0.5f;
    const int col = (i - 1) % ni + 1;
    if (scattered ? i % 10 == 0 : col > ni - ni / 10) f.iwet(i) = 0;
  }
  for (int i = g.ncells + 1; i <= nt; ++i) f.iwet(i) = 0;
  fric_def = FricDef{};
  fric_def.zrough.resize(nt, 1.0e-3f);
  fric_def.coefman.resize(nt, 0.02f);
  hydro_def = HydroDef{};
  set_forcing_fields();

  auto& b = bnd_def;
  b = BndDef{};
  std::vector<int> west, east, south, north;
  for (int r = 1; r <= nj; ++r) {
    west.push_back((r - 1) * ni + 1);
    east.push_back(r * ni);
  }
  for (int c = 1; c <= ni; ++c) {
    south.push_back(c);
    north.push_back((nj - 1) * ni + c);
  }
  auto& tb = add_string(b.tidebnd, b.ntidebnd, west, kWest);
  tb.adjust = false;
  tb.wsebc.resize(tb.ncells, 0.2f);
  auto& wb = add_string(b.wsebnd, b.nwsebnd, east, kEast);
  wb.adjust = true;
  wb.wsebc.resize(wb.ncells, 0.1f);
  wb.wseadj.resize(wb.ncells, 0.0f);
  auto& fb = add_string(b.fluxbnd, b.nfluxbnd, south, kSouth);
  fb.inflowdir = 90.0f;
  fb.fluxcur = 50.0f;
  auto& mb = add_string(b.mwsevelbnd, b.nmwsevelbnd, north, kNorth);
  mb.wsebc.resize(mb.ncells, 0.1f);
  mb.ubc.resize(mb.ncells, 0.1f);
  mb.vbc.resize(mb.ncells, -0.2f);
  for (int k = 1; k <= mb.ncells; ++k)
    f.flux(mb.cells(k), kNorth) = k % 2 == 0 ? -1.0f : 1.0f;  // inflow and outflow faces
  for (int k = 1; k <= tb.ncells; ++k) {
    f.iwet(tb.cells(k)) = 1;
    f.flux(tb.cells(k), kWest) = -2.0f;
  }
  FLUX_DISTRIBUTE();
}

// Gives the fastest pair on one thread (s).
double bench_pair(bool scattered) {
  const int ni = 200, nj = 5000;
  set_up_pair_case(ni, nj, scattered);
  const int nface = bnd_def.tidebnd(1).ncells + bnd_def.wsebnd(1).ncells +
                    bnd_def.fluxbnd(1).ncells + bnd_def.mwsevelbnd(1).ncells;
  fmt::print("BOUND_UV + BOUND_PP, {} x {} cells, {} open faces, 10% dry ({})\n", ni, nj, nface,
             scattered ? "every tenth cell" : "a beach along the east side");
  fmt::print("  threads   ms per pair   BOUND_UV   BOUND_PP   speed-up   allocations\n");
  double t1 = 0.0;
  for (int nth : {1, 2, 4}) {
    omp_set_num_threads(nth);
    BOUND_UV();
    BOUND_PP();
    double best = std::numeric_limits<double>::max();
    double best_uv = best, best_pp = best;
    g_allocs = 0;
    g_counting = true;
    for (int rep = 0; rep < 20; ++rep) {
      const double t0 = omp_get_wtime();
      BOUND_UV();
      const double tm = omp_get_wtime();
      BOUND_PP();
      const double te = omp_get_wtime();
      best = std::min(best, te - t0);
      best_uv = std::min(best_uv, tm - t0);
      best_pp = std::min(best_pp, te - tm);
    }
    g_counting = false;
    if (nth == 1) t1 = best;
    fmt::print("  {:7d}   {:11.3f}   {:8.3f}   {:8.3f}   {:8.2f}   {:11d}\n", nth, best * 1e3,
               best_uv * 1e3, best_pp * 1e3, t1 / best, g_allocs.load());
  }
  return t1;
}

// 10 adjusted strings of 200 cells (rows 1..10 of a 200 x 100 grid) and a cross-shore string
// of 100 cells (the west column) in the first outer iteration of a step.
void bench_setup(double pair) {
  const int ni = 200, nj = 100, nstr = 10;
  make_grid(ni, nj);
  const int nt = grid_def.ncellstot;
  auto& f = flow_def;
  f = FlowDef{};
  for (auto* a : {&f.u, &f.v, &f.p, &f.vis}) a->resize(nt, 0.1f);
  f.h.resize(nt, 3.0f);
  f.iwet.resize(nt, 1);
  f.iterout = 1;
  fric_def = FricDef{};
  hydro_def = HydroDef{};
  set_forcing_fields();
  auto& b = bnd_def;
  b = BndDef{};
  for (int s = 1; s <= nstr; ++s) {
    std::vector<int> cells;
    for (int c = 1; c <= ni; ++c) cells.push_back((s - 1) * ni + c);
    auto& t = add_string(b.tidebnd, b.ntidebnd, cells, kSouth);
    t.wsebc.resize(ni, 0.1f);
    t.wseadj.resize(ni, 0.0f);
  }
  std::vector<int> column;
  for (int r = 1; r <= nj; ++r) column.push_back((r - 1) * ni + 1);
  auto& xs = add_string(b.xshorebnd, b.nxshorebnd, column, kWest);
  BND_XSHORE_SETUP(xs);
  bnd_work_reserve(ni);
  omp_set_num_threads(1);
  auto iteration = [&] {
    for (int s = 1; s <= nstr; ++s) {
      auto& t = b.tidebnd(s);
      BND_WSE_INTEGRATE(t.ncells, t.cells, t.faces, t.wsebc, t.wseadj);
    }
    BND_WAVE_VELOCITY();
    BND_XSHORE_WSE();
  };
  iteration();
  double best = std::numeric_limits<double>::max();
  g_allocs = 0;
  g_counting = true;
  for (int rep = 0; rep < 200; ++rep) {
    xs.xsu.fill(0.0f);
    const double t0 = omp_get_wtime();
    iteration();
    best = std::min(best, omp_get_wtime() - t0);
  }
  g_counting = false;
  fmt::print(
      "Level set-up of {} strings x {} cells and a cross-shore string of {} cells, first outer "
      "iteration (29 sweeps)\n",
      nstr, ni, nj);
  fmt::print(
      "  ms per iteration {:.3f}   {:.1f}% of the BOUND_UV + BOUND_PP pair   allocations {}\n",
      best * 1e3, 100.0 * best / pair, g_allocs.load());
}

// 10 tidal strings of 200 cells, 37 constituents: levels from BND_UPDATE against the same
// sums in double precision.
void bench_update() {
  const int nstr = 10, ncell = 200, ncons = 37;
  make_grid(nstr * ncell, 1);
  auto& b = bnd_def;
  b = BndDef{};
  run_def = RunDef{};
  run_def.timehrs = 1234.5678;
  run_def.tstartyrhrs = 3000.25;
  run_def.ramp = 1.0f;
  for (int s = 1; s <= nstr; ++s) {
    std::vector<int> cells;
    for (int k = 1; k <= ncell; ++k) cells.push_back((s - 1) * ncell + k);
    auto& t = add_string(b.tidebnd, b.ntidebnd, cells, kSouth);
    t.tidal = true;
    t.ncons = ncons;
    t.offset = 0.05 * s;
    t.incdir = 0.5;  // rad: the lag of each cell counts
    t.amp.resize(ncons);
    t.speed.resize(ncons);
    t.phase.resize(ncons);
    t.nodalf.resize(ncons);
    t.eqarg.resize(ncons);
    t.conname.resize(ncons);
    t.lag.resize(ncell, ncons);
    for (int k = 1; k <= ncons; ++k) {
      t.amp(k) = 0.5f / static_cast<float>(k);
      t.speed(k) = 0.2 + 0.013 * k + 0.001 * s;  // rad/h
      t.phase(k) = 0.1 * k;
      t.nodalf(k) = 1.0f + 0.01f * static_cast<float>(k % 5);
      t.eqarg(k) = 0.3 * k;
      for (int j = 1; j <= ncell; ++j) t.lag(j, k) = 1.0e-4 * j * k;
    }
    for (auto* a : {&t.eta0, &t.wsebc, &t.gradterm}) a->resize(ncell, 0.0f);
  }
  BND_UPDATE();
  double best = std::numeric_limits<double>::max();
  g_allocs = 0;
  g_counting = true;
  for (int rep = 0; rep < 200; ++rep) {
    const double t0 = omp_get_wtime();
    BND_UPDATE();
    best = std::min(best, omp_get_wtime() - t0);
  }
  g_counting = false;
  const double t = run_def.timehrs + run_def.tstartyrhrs;
  double maxdiff = 0.0;
  for (int s = 1; s <= nstr; ++s) {
    const auto& r = b.tidebnd(s);
    for (int j = 1; j <= ncell; ++j) {
      double sum = r.offset;
      for (int k = 1; k <= ncons; ++k)
        sum += static_cast<double>(r.amp(k)) * r.nodalf(k) *
               std::cos(r.speed(k) * t + r.eqarg(k) - r.phase(k) + r.lag(j, k));
      maxdiff = std::max(maxdiff, std::fabs(sum - r.wsebc(j)));
    }
  }
  fmt::print("BND_UPDATE, {} tidal strings x {} cells x {} constituents\n", nstr, ncell, ncons);
  fmt::print(
      "  ms per call {:.3f}   largest difference from the double sum {:.2e} m   "
      "allocations {}\n",
      best * 1e3, maxdiff, g_allocs.load());
}

}  // namespace

int main() {
  const double pair = bench_pair(false);
  bench_pair(true);
  fric_def.wallfric = false;
  omp_set_num_threads(1);
  double best = 1e30;
  for (int rep = 0; rep < 20; ++rep) {
    const double t0 = omp_get_wtime();
    BOUND_UV();
    best = std::min(best, omp_get_wtime() - t0);
  }
  fmt::print("  BOUND_UV without wall friction, 1 thread: {:.3f} ms\n", best * 1e3);
  // The open-boundary faces alone (the four strings' momentum terms).
  const auto& b = bnd_def;
  best = 1e30;
  for (int rep = 0; rep < 20; ++rep) {
    const double t0 = omp_get_wtime();
    BND_UV_WSE(b.tidebnd(1).ncells, b.tidebnd(1).cells, b.tidebnd(1).faces);
    BND_UV_WSE(b.wsebnd(1).ncells, b.wsebnd(1).cells, b.wsebnd(1).faces);
    BND_UV_FLUX(b.fluxbnd(1).ncells, b.fluxbnd(1).cells, b.fluxbnd(1).faces);
    BND_UV_WSEVEL(b.mwsevelbnd(1).ncells, b.mwsevelbnd(1).cells, b.mwsevelbnd(1).faces,
                  b.mwsevelbnd(1).ubc, b.mwsevelbnd(1).vbc);
    best = std::min(best, omp_get_wtime() - t0);
  }
  fmt::print("  of which the momentum terms of the 10400 open faces: {:.3f} ms\n", best * 1e3);
  bench_update();
  bench_setup(pair);
  return 0;
}
