// Cost of the surface roller on the wave grid: ROLLER_SOLVE on a 1:50 beach (half the grid wet,
// waves of 1 m at 20 degrees limited by depth, the breaking dissipation from the fall of their
// energy flux) in ns per wet point per sweep, the sweeps to converge and the heap allocations of
// a call after the first; and WAVE_FLUX_STRESS (the wave mass-flux momentum term) on the same
// beach on each thread count.
// Usage: bench_roller [--sides 100,500] [--flux 500] [--threads 1,8] [--reps 3]
//   (a small run for scripts: --sides 40 --flux 40 --threads 1,2 --reps 1)
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_count.h"
#include "base/console.h"
#include "base/diag.h"
#include "coupling/roller_def.h"
#include "coupling/steer_def.h"
#include "coupling/steer_lib.h"
#include "flow/hydro_def.h"
#include "util/math_const.h"
#include "wave/wave_def.h"

namespace {

using namespace zor;
using Clock = std::chrono::steady_clock;

std::vector<int> int_list(std::string_view s) {
  std::vector<int> out;
  while (!s.empty()) {
    const auto comma = s.find(',');
    out.push_back(std::atoi(std::string(s.substr(0, comma)).c_str()));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
  }
  return out;
}

// A beach 500 m across on n x n points: the bed falls 1 in 50 from the shoreline at mid-grid
// (x = 250 m) to 5 m at the offshore column; the shore half is dry.
void build_beach(int n) {
  steer_def = SteerDef{};
  roller_def = RollerDef{};
  hydro_def = HydroDef{};
  auto& s = steer_def;
  auto& r = roller_def;
  s.wni = s.wnj = n;
  s.wnij = n * n;
  for (Array2<float>* a : {&s.wgh, &s.wgu, &s.wgv, &s.wghgt, &s.wgper, &s.wgunitx, &s.wgunity,
                           &s.wgdiss, &s.wgstrx, &s.wgstry, &r.rollenergy, &r.rolldiss, &r.rollstrx,
                           &r.rollstry, &r.rollmxx, &r.rollmyy, &r.rollmxy})
    a->resize(n, n, 0.0f);
  const double dx = 500.0 / n, g = 9.81, th = 20.0 * kDegToRadD;
  const auto depth = [&](int i) { return std::max(0.0, (250.0 - (i - 0.5) * dx) / 50.0); };
  const auto height = [&](int i) { return std::min(1.0, 0.78 * depth(i)); };
  const auto flux = [&](int i) {
    const double h = depth(i), hh = height(i);
    return g / 8.0 * hh * hh * std::sqrt(g * h) * std::cos(th);
  };
  for (int i = 1; i <= n; ++i) {
    const double d = i < n ? std::max(0.0, (flux(i) - flux(i + 1)) / dx) : 0.0;
    for (int j = 1; j <= n; ++j) {
      s.wgh(i, j) = static_cast<float>(depth(i));
      s.wghgt(i, j) = static_cast<float>(height(i));
      s.wgper(i, j) = 8.0f;
      s.wgunitx(i, j) = static_cast<float>(std::cos(th));
      s.wgunity(i, j) = static_cast<float>(std::sin(th));
      s.wgdiss(i, j) = static_cast<float>(d);
    }
  }
  const auto spans = [&](Array1<float>& c, Array1<float>& f) {
    c.resize(n, static_cast<float>(2 * dx));
    f.resize(n, static_cast<float>(dx));
    c(1) = c(n) = static_cast<float>(dx);
  };
  spans(r.rolldxc, r.rolldxf);
  spans(r.rolldyc, r.rolldyf);
  r.iroller = true;
  roller_solve_alloc();
}

// The sweep count of the call: the counter of the last iteration line.
int sweeps_of(const std::vector<std::string>& lines) {
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->size() == 21 && (*it)[0] == ' ') return std::atoi(it->c_str());
  return 0;
}

void bench_solve(int n, int reps) {
  build_beach(n);
  long wet = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      wet += steer_def.wgh(i, j) > hydro_def.hmin && steer_def.wghgt(i, j) > 1e-6f;
  const Array2<float> diss0 = steer_def.wgdiss;
  double best = 1e30;
  int sweeps = 0;
  long allocs = 0;
  for (int k = 0; k <= reps; ++k) {
    // Each call starts from no roller and the same breaking (the copies reuse their storage).
    roller_def.rollenergy.fill(0.0f);
    steer_def.wgdiss = diss0;
    ConsoleCapture cap;
    if (k > 0) {
      g_allocs = 0;
      g_counting = true;
    }
    const auto t0 = Clock::now();
    ROLLER_SOLVE();
    const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
    g_counting = false;
    if (k > 0) allocs = std::max(allocs, g_allocs.load());
    sweeps = sweeps_of(cap.lines());
    if (k > 0) best = std::min(best, sec);
  }
  const int ns = std::min(sweeps, 1000);
  std::printf(
      "ROLLER_SOLVE %4d x %-4d  wet %7ld  sweeps %4d  %7.2f ns/wet point/sweep  "
      "%.4f s/call  allocations per later call %ld (report lines)\n",
      n, n, wet, sweeps, best / (static_cast<double>(wet) * std::max(ns, 1)) * 1e9, best, allocs);
}

void bench_flux(int n, const std::vector<int>& threads, int reps) {
  build_beach(n);
  const Array2<float> strx0 = steer_def.wgstrx, stry0 = steer_def.wgstry;
  for (int t : threads) {
    omp_set_num_threads(t);
    double best = 1e30;
    for (int k = 0; k <= reps; ++k) {
      steer_def.wgstrx = strx0;
      steer_def.wgstry = stry0;
      const auto t0 = Clock::now();
      WAVE_FLUX_STRESS();
      const double sec = std::chrono::duration<double>(Clock::now() - t0).count();
      if (k > 0 || reps == 0) best = std::min(best, sec);
    }
    std::printf("WAVE_FLUX_STRESS %4d x %-4d  threads %2d  %8.2f ns/point  %.5f s/call\n", n, n, t,
                best / (static_cast<double>(n) * n) * 1e9, best);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sides = {100, 500}, threads = {1, 8};
  int flux_side = 500, reps = 3;
  for (int a = 1; a < argc; ++a) {
    const std::string_view arg = argv[a];
    const bool more = a + 1 < argc;
    if (arg == "--sides" && more)
      sides = int_list(argv[++a]);
    else if (arg == "--flux" && more)
      flux_side = std::atoi(argv[++a]);
    else if (arg == "--threads" && more)
      threads = int_list(argv[++a]);
    else if (arg == "--reps" && more)
      reps = std::max(1, std::atoi(argv[++a]));
    else {
      std::fprintf(stderr,
                   "usage: bench_roller [--sides 100,500] [--flux 500] [--threads 1,8] "
                   "[--reps 3]\n");
      return 2;
    }
  }
  // A converged solve writes the roller datasets: into a scratch folder, removed at the end.
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("zor_bench_roller_" + std::to_string(getpid()));
  fs::create_directories(dir);
  diag_set_path(dir / kDiagFileName);
  wave_def.wvplovfile = (dir / "roller_out.h5").string();
  for (int n : sides) bench_solve(n, reps);
  bench_flux(flux_side, threads, reps);
  diag_set_path({});
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
