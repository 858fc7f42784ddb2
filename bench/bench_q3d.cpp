// Cost of the quasi-3D dispersion coefficients: Q3D_PROFILE_COEF over 10^6 wet cells, in ns per
// cell and call, for the streamwise LOG and POWER profiles (flow alone, with wind and the
// transverse profile) and the surf-zone QUAD and LINVIS profiles (waves coupled, breaking and
// roller in every cell), on 1 and 8 threads, with the heap allocations per call.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cmath>
#include <random>
#include <string>

#include "alloc_count.h"
#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/feature.h"
#include "physics/q3d_def.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace {

using namespace zor;

constexpr int kCells = 1000000;
bool built = false;

// 10^6 independent wet cells with currents, gradients, friction, wind and waves that vary from
// cell to cell (every profile branch does its full work).
void build() {
  if (built) return;
  built = true;
  const int n = kCells;
  grid_def = GridDef{};
  grid_def.ncells = grid_def.ncellstot = n;
  grid_def.areap.resize(n, 100.0f);
  hydro_def = HydroDef{};
  auto& f = flow_def;
  for (auto* a : {&f.u, &f.v, &f.us, &f.vs, &f.uv, &f.fc, &f.dux, &f.duy, &f.dvx, &f.dvy, &f.h})
    a->resize(n, 0.0f);
  f.iwet.resize(n, 1);
  auto& fr = fric_def;
  for (auto* a : {&fr.taub, &fr.ustar, &fr.uelwc, &fr.cfrict, &fr.zrough}) a->resize(n, 0.0f);
  auto& st = steer_def;
  for (auto* a :
       {&st.Whgt, &st.Wper, &st.Wlen, &st.Worbrep, &st.Wdiss, &st.Eroller, &st.wunitx, &st.wunity})
    a->resize(n, 0.0f);
  auto& w = wind_def;
  for (auto* a : {&w.wndx, &w.wndy, &w.tauwindx, &w.tauwindy, &w.wdragimp}) a->resize(n, 0.0f);
  w.wndfldon = true;
  auto& q = q3d_def;
  for (auto* a : {&q.f3dxx, &q.f3dxy, &q.f3dyy, &q.udsx, &q.udsy}) a->resize(n, 0.0f);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> uni(0.0f, 1.0f);
  for (int i = 1; i <= n; ++i) {
    f.h(i) = 0.5f + 5.0f * uni(rng);
    f.u(i) = 1.5f * uni(rng) - 0.5f;
    f.v(i) = uni(rng) - 0.5f;
    f.uv(i) = std::hypot(f.u(i), f.v(i));
    f.fc(i) = 1.0e-4f;
    f.dux(i) = 1.0e-3f * (uni(rng) - 0.5f);
    f.duy(i) = 1.0e-3f * (uni(rng) - 0.5f);
    f.dvx(i) = 1.0e-3f * (uni(rng) - 0.5f);
    f.dvy(i) = -f.dux(i);
    fr.cfrict(i) = 0.002f + 0.002f * uni(rng);
    fr.taub(i) = 1025.0f * fr.cfrict(i) * f.uv(i) * f.uv(i);
    fr.ustar(i) = std::sqrt(fr.taub(i) / 1025.0f);
    fr.uelwc(i) = f.uv(i);
    fr.zrough(i) = 0.001f;
    w.wndx(i) = 5.0f + 10.0f * uni(rng);
    w.wndy(i) = 5.0f * (uni(rng) - 0.5f);
    w.tauwindx(i) = 1.0e-4f;
    st.Whgt(i) = 0.2f + uni(rng);
    st.Wper(i) = 8.0f;
    st.Wlen(i) = 60.0f;
    st.Wdiss(i) = 50.0f * uni(rng);
    st.Eroller(i) = 100.0f * uni(rng);
    const float a = kTwoPi * uni(rng);
    st.wunitx(i) = std::cos(a);
    st.wunity(i) = std::sin(a);
  }
}

// Profile: 0 LOG, 1 POWER (flow alone), 2 QUAD, 3 LINVIS (waves coupled).
void BM_ProfileCoef(benchmark::State& state) {
  const int profile = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  build();
  auto& q = q3d_def;
  q.q3dmode = true;
  q.iq3dtrans = 1;
  q.iq3dstream = profile == 1 ? 2 : 1;
  q.iq3dsurf = profile == 2 ? 1 : 2;
  run_def.runmode = profile >= 2 ? 3 : 2;
  omp_set_num_threads(threads);
  Q3D_PROFILE_COEF();
  g_allocs = 0;
  g_counting = true;
  for (auto _ : state) {
    Q3D_PROFILE_COEF();
    benchmark::DoNotOptimize(q.f3dxx.data());
  }
  g_counting = false;
  state.counters["allocs_per_call"] =
      static_cast<double>(g_allocs.load()) / static_cast<double>(state.iterations());
  state.counters["ns_per_cell"] = benchmark::Counter(
      static_cast<double>(kCells) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
  static const char* names[4] = {"LOG", "POWER", "QUAD", "LINVIS"};
  state.SetLabel(std::string(names[profile]) + ", " + std::to_string(threads) + " threads");
}

}  // namespace

BENCHMARK(BM_ProfileCoef)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
