// Cost of the five transport-capacity routines (Lund-TEVO, van Rijn, Watanabe, Soulsby, Wu) on
// 10^6 cells and 5 size classes, for a current alone (run mode 2) and with waves (run mode 5,
// wave-induced transport on), at 1 thread and at all threads:
//   - nanoseconds per (cell, class) of one call;
//   - whether every output array is the same bit for bit with 1 thread and with all;
//   - heap allocations of one call (none expected).
// Then the set-up of the suspended-load profile tables of the total-load correction.
// The cells span depths of 0.2 to 6 m, speeds of 0 to 1.5 m/s in every direction, waves of up to
// 0.78 h and every fifth cell dry; the classes are 0.1 to 1.6 mm. Each figure is the fastest of
// several repetitions (the machine may be shared).
// Usage: bench_sed_capacity [reps [cells]]
#include <fmt/format.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "alloc_count.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/fric_def.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "sediment/sedform_lib.h"
#include "util/math_const.h"
#include "util/run_def.h"

using namespace zor;

namespace {

constexpr int kClasses = 5;

// A reproducible value in [0, 1) for cell i and stream j.
float hash01(int i, int j) {
  unsigned x = static_cast<unsigned>(i) * 2654435761u + static_cast<unsigned>(j) * 40503u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  return static_cast<float>(x & 0xFFFFFFu) / 16777216.0f;
}

void build(int n) {
  const int nt = n + 2;
  run_def = RunDef{};
  grid_def = GridDef{};
  grid_def.ncells = n;
  grid_def.ncellstot = nt;
  hydro_def = HydroDef{};
  hydro_def.rhow = 1025.0f;
  hydro_def.viscos = 1.1812e-6f;
  auto& f = flow_def;
  f = FlowDef{};
  for (auto* a : {&f.h, &f.u, &f.v, &f.uv}) a->resize(nt, 0.0f);
  f.iwet.resize(nt, 1);
  fric_def = FricDef{};
  fric_def.taub.resize(nt, 0.0f);
  fric_def.coefman.resize(nt, 0.02f);
  auto& w = steer_def;
  w = SteerDef{};
  for (auto* a : {&w.Worb, &w.Worbrep, &w.Wper, &w.Wang, &w.Wdiss, &w.Whgt, &w.Whgt2, &w.Wlen,
                  &w.wunitx, &w.wunity})
    a->resize(nt, 0.0f);

  auto& s = sed_def;
  s = SedDef{};
  s.nsed = kClasses;
  s.gred = (s.rhosed / hydro_def.rhow - 1.0f) * 9.81f;
  s.dstarfac = std::cbrt(s.gred) / std::pow(hydro_def.viscos, 2.0f / 3.0f);
  s.awatrg = s.awatanabe / (hydro_def.rhow * 9.81f);
  s.scalesusroll = s.scalebedasym = s.scalesusund = s.scalebedund = 1.0f;
  for (auto* a : {&s.diam, &s.dstar, &s.wsfall, &s.taucr, &s.thetacr}) a->resize(kClasses, 0.0f);
  for (int k = 1; k <= kClasses; ++k) {
    s.diam(k) = 1.0e-4f * std::pow(2.0f, static_cast<float>(k - 1));
    s.dstar(k) = s.diam(k) * s.dstarfac;
    s.wsfall(k) = FALLVEL_SOULSBY(hydro_def.viscos, s.diam(k), s.dstar(k), 0.0f);
    s.thetacr(k) = CRITSHIELDS_SOULSBY(s.dstar(k));
    s.taucr(k) = s.thetacr(k) * 9.81f * (s.rhosed - hydro_def.rhow) * s.diam(k);
  }
  for (auto* a : {&s.d50, &s.d90}) a->resize(nt, 0.0f);
  s.varsigma.resize(nt, kClasses, 1.0f);
  for (auto* a : {&s.CtstarP, &s.fracsusk, &s.crefk, &s.epsk, &s.Qws, &s.wavsedk})
    a->resize(nt, kClasses, 0.0f);

  for (int i = 1; i <= n; ++i) {
    f.h(i) = 0.2f + 5.8f * hash01(i, 1);
    const float speed = 1.5f * hash01(i, 2), dir = kTwoPi * hash01(i, 3);
    f.u(i) = speed * std::cos(dir);
    f.v(i) = speed * std::sin(dir);
    f.uv(i) = speed;
    f.iwet(i) = hash01(i, 4) < 0.2f ? 0 : 1;
    fric_def.taub(i) = 1025.0f * 0.003f * speed * speed;
    s.d50(i) = 2.0e-4f * (1.0f + hash01(i, 5));
    s.d90(i) = 2.0f * s.d50(i);
    w.Whgt(i) = 0.78f * f.h(i) * hash01(i, 6);
    w.Whgt2(i) = w.Whgt(i) * (0.9f + 0.2f * hash01(i, 7));
    w.Wper(i) = 4.0f + 8.0f * hash01(i, 8);
    w.Wlen(i) = w.Wper(i) * std::sqrt(9.81f * f.h(i));
    w.Worb(i) = w.Worbrep(i) = 0.5f * w.Whgt(i) * std::sqrt(9.81f / f.h(i));
    w.Wang(i) = kTwoPi * hash01(i, 9) - kPi;
    w.wunitx(i) = std::cos(w.Wang(i));
    w.wunity(i) = std::sin(w.Wang(i));
    w.Wdiss(i) = 50.0f * hash01(i, 10);
    for (int k = 1; k <= kClasses; ++k) s.varsigma(i, k) = 0.8f + 0.4f * hash01(i, 10 + k);
  }
}

double seconds(const std::function<void()>& fn, int reps) {
  double best = 1e30;
  for (int r = 0; r < reps; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

// Every array a capacity routine writes, one after the other.
std::vector<float> outputs() {
  const auto& s = sed_def;
  std::vector<float> out;
  for (const auto* a : {&s.CtstarP, &s.fracsusk, &s.crefk, &s.epsk, &s.wavsedk})
    for (int k = 1; k <= a->size(2); ++k) {
      const auto& c = a->column(k);
      out.insert(out.end(), c.data(), c.data() + c.size());
    }
  return out;
}

struct Routine {
  const char* name;
  void (*run)();
};

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int n = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000000;
  const int all = omp_get_num_procs();
  build(n);
  const Routine routines[] = {{"LUND-TEVO", SEDCAPAC_LUNDTEVO},
                              {"VAN_RIJN", SEDCAPAC_VANRIJN},
                              {"WATANABE", SEDCAPAC_WATANABE},
                              {"SOULSBY", SEDCAPAC_SOULSBY},
                              {"WU", SEDCAPAC_WU}};
  const double per = static_cast<double>(n) * kClasses;
  fmt::print("{} cells x {} classes, best of {}\n", n, kClasses, reps);
  fmt::print("{:>10} {:>8} {:>7} {:>10} {:>12} {:>8} {:>7} {:>7}\n", "routine", "waves", "threads",
             "ms", "ns/(cell,k)", "speedup", "same", "allocs");
  for (const int runmode : {2, 5}) {
    run_def.runmode = runmode;
    sed_def.wavesedtrans = runmode >= 3;
    for (const auto& r : routines) {
      double t1 = 0.0;
      std::vector<float> ref;
      for (const int threads : {1, all}) {
        omp_set_num_threads(threads);
        for (auto* a :
             {&sed_def.CtstarP, &sed_def.fracsusk, &sed_def.crefk, &sed_def.epsk, &sed_def.wavsedk})
          a->fill(0.0f);
        const double t = seconds(r.run, reps);
        g_allocs = 0;
        g_counting = true;
        r.run();
        g_counting = false;
        bool same = true;
        if (threads == 1) {
          t1 = t;
          ref = outputs();
        } else {
          same = outputs() == ref;
        }
        fmt::print("{:>10} {:>8} {:>7} {:>10.2f} {:>12.2f} {:>8.2f} {:>7} {:>7}\n", r.name,
                   runmode >= 3 ? "yes" : "no", threads, 1e3 * t, 1e9 * t / per, t1 / t,
                   same ? "yes" : "NO", g_allocs.load());
        if (all == 1) break;
      }
    }
  }

  // The profile tables are set up once per run.
  auto& s = sed_def;
  s.itlcorr = 1;
  const double tt = seconds(SUSPROF_TABLE_INIT, 1);
  fmt::print("SUSPROF_TABLE_INIT: {:.3f} s\n", tt);
  return 0;
}
