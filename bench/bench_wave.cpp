// Cost of the wave march (WAVE_INIT_SPECTRA + WAVE_PROPAGATE) on one pass filled directly, with
// no input files: a 1:500 beach of 1000 x 1000 cells of 10 m rising from 20 m at the offshore
// row to the shoreline at the last row, a JONSWAP spectrum (Hs 2 m, Tp 10 s, peak enhancement
// 3.3) in 30 frequencies of 0.05 to 0.34 Hz and 35 direction bins with cos^2 spreading about
// the march direction; options of a plain propagation case (point Gauss-Seidel rows, breaking
// of option 2). Two cases: still water, and a current of 0.5 m/s along j (across the march),
// which makes the dispersion relation depend on the direction.
//
// For each case:
//   - the whole pass on all threads: wall time, the mean sweeps per row solve, the heap
//     allocations inside the march, and in a build with the cost timers (-DZOR_COST_TIMERS=ON)
//     the thread time of the row solves in the dispersion relation, the assembly of the row
//     systems and their solution (summed over the threads, which solve the frequencies of a
//     row side by side) and the wall time of the heights and integration of the rows;
//   - the first `rows` rows of the pass on 1, 2, 4 and 8 threads: wall time, speed-up over
//     one thread, the largest height difference from one thread and whether every height and
//     the last row's spectrum equal one thread's bit for bit;
//   - "seconds per grid cell per frequency-direction bin": the wall time over cells x
//     frequencies x bins, the figure to hold against other spectral wave models.
// Before each table of the first rows, a check of the machine: the speed-up on the same thread
// counts of a loop of independent floating-point work, which is what the shared machine can
// give at that moment (a speed-up of the march near it is all the cores there were to use).
// At the end the peak resident memory of the program (getrusage).
// Each timed figure is the fastest of `reps` runs (the machine may be shared).
// Usage: bench_wave [--cells NIxNJ (default 1000x1000)] [--rows N (default 100)]
//                   [--reps N (default 1)] [--case still|current|both (default both)]
//                   [--threads LIST (thread counts of the first rows, default 1,2,4,8)]
//                   [--no-whole (only the first rows)]
// Bind the threads (OMP_WAIT_POLICY=passive OMP_PROC_BIND=close OMP_PLACES=cores).
#include <fmt/format.h>
#include <omp.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_count.h"
#include "alloc_stacks.h"
#include "base/cost_timer.h"
#include "fixtures/wave_pass_fill.h"
#include "util/math_const.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

using namespace zor;

namespace {

// Swallows the march's console lines ("Column ...", heights) without storing them.
class NullBuf : public std::streambuf {
 protected:
  int overflow(int c) override { return c == EOF ? 0 : c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct Options {
  int ni = 1000, nj = 1000, rows = 100, reps = 1;
  std::vector<int> threads = {1, 2, 4, 8};  // thread counts of the first rows
  bool whole = true;                        // time the whole pass too
  bool still = true, current = true;
};

constexpr int kNf = 30, kNd = 35;

// The beach case, its first `ni` rows of a grid of `full` rows.
test::WavePassCase beach_case(int ni, int nj, int full, bool current) {
  test::WavePassCase c;
  c.ni = ni;
  c.nj = nj;
  c.dx = 10.0f;
  // 20 m at row 1 falling linearly to 0 at row `full` (1:500 over 1000 rows of 10 m).
  c.depth = [full](int i, int) {
    return 20.0f * static_cast<float>(full - i) / static_cast<float>(full - 1);
  };
  c.freq.resize(kNf);
  for (int k = 0; k < kNf; ++k) c.freq[k] = 0.05f + 0.01f * static_cast<float>(k);
  c.nd = kNd;
  c.fp = 0.1f;
  // JONSWAP shape S(f) = f^-5 exp(-1.25 (fp/f)^4) 3.3^r, r = exp(-(f - fp)^2 / (2 s^2 fp^2)),
  // s = 0.07 below the peak, 0.09 above; cos^2 about bin 18 over the half plane. Scaled so that
  // 4 sqrt(m0) = 2 m with the model's own bin widths.
  const double fp = 0.1, dth = kPiD / (kNd + 1);
  std::vector<double> sf(kNf), dm(kNd);
  double sumf = 0.0, sumd = 0.0;
  for (int k = 0; k < kNf; ++k) {
    const double f = c.freq[k], s = f <= fp ? 0.07 : 0.09;
    const double r = std::exp(-(f - fp) * (f - fp) / (2.0 * s * s * fp * fp));
    sf[k] = std::pow(f, -5.0) * std::exp(-1.25 * std::pow(fp / f, 4.0)) * std::pow(3.3, r);
    sumf += sf[k] * 0.01;  // the bins are 0.01 Hz wide, the end ones too
  }
  for (int m = 0; m < kNd; ++m) {
    const double th = (m + 1) * dth - kPiD / 2.0;
    dm[m] = std::cos(th) * std::cos(th);
    sumd += dm[m] * dth;
  }
  const double hs = 2.0, m0 = hs * hs / 16.0;
  c.density = [sf, dm, sumf, sumd, m0](int k, int m) {
    return static_cast<float>(m0 * sf[k - 1] / sumf * dm[m - 1] / sumd);
  };
  if (current)
    c.current = [](int, int, float& u, float& v) {
      u = 0.0f;
      v = 0.5f;
    };
  return c;
}

struct RunResult {
  double seconds = 0.0;
  double tdisp = 0.0, tasm = 0.0, tsolve = 0.0, tinteg = 0.0;
  long long solves = 0, sweeps = 0;
  long allocs = 0;
  std::map<std::string, long> alloc_sites;  // allocations by the routines that made them
  std::vector<float> heights;               // wvhgt1 of the pass, row by row
  std::vector<float> spectrum;              // wvspec of the last row
};

// Fills the pass and times its march on `threads` threads.
RunResult run_pass(const test::WavePassCase& c, int threads) {
  RunResult r;
  omp_set_num_threads(threads);
  int irowdeep = 1;
  test::wave_plain_options();
  if (c.current) wave_opts.icur = 1;
  if (!test::wave_fill_pass(c, irowdeep)) {
    fmt::print(stderr, "bench_wave: the model found the pass calm\n");
    std::exit(1);
  }
  auto& w = wave_def;
  g_allocs = 0;
  g_nstacks = 0;
  g_alloc_hook = record_alloc_stack;
  g_counting = true;
  const double t0 = omp_get_wtime();
  WAVE_INIT_SPECTRA();
  WAVE_PROPAGATE(irowdeep);
  r.seconds = omp_get_wtime() - t0;
  g_counting = false;
  g_alloc_hook = nullptr;
  r.allocs = g_allocs.load();
  const int nstacks = std::min(g_nstacks.load(), kMaxStacks);
  for (int k = 0; k < nstacks; ++k) {
    const auto names = program_frames(g_stacks[k], reinterpret_cast<void*>(&beach_case));
    std::string where = names.empty() ? "(no named routine)" : names[0];
    if (names.size() > 1) where += " <- " + names[1];
    ++r.alloc_sites[where];
  }
  if (r.allocs > nstacks) r.alloc_sites["(not recorded)"] += r.allocs - nstacks;
  r.tdisp = w.wvcost.disp;
  r.tasm = w.wvcost.assemble;
  r.tsolve = w.wvcost.solve;
  r.tinteg = w.wvcost.integ;
  r.solves = w.wvcost.solves;
  r.sweeps = w.wvcost.sweeps;
  r.heights.reserve(static_cast<std::size_t>(w.ni) * w.nj);
  for (int i = 1; i <= w.ni; ++i)
    for (int j = 1; j <= w.nj; ++j) r.heights.push_back(w.wvhgt1(i, j));
  r.spectrum.assign(w.wvspec.data(), w.wvspec.data() + w.wvspec.size());
  return r;
}

RunResult best_of(const test::WavePassCase& c, int threads, int reps) {
  RunResult best;
  for (int n = 0; n < reps; ++n) {
    RunResult r = run_pass(c, threads);
    if (n == 0 || r.seconds < best.seconds) best = std::move(r);
  }
  return best;
}

double cell_bins(const test::WavePassCase& c) {
  return static_cast<double>(c.ni) * c.nj * kNf * kNd;
}

void print_split(const RunResult& r) {
  if (kCostTimers)
    fmt::print(
        "  thread time: dispersion {:8.2f} s  assembly {:8.2f} s  solver {:8.2f} s;"
        "  integration {:6.2f} s\n",
        r.tdisp, r.tasm, r.tsolve, r.tinteg);
  else
    fmt::print("  (the split of the time needs a build with -DZOR_COST_TIMERS=ON)\n");
  fmt::print("  row solves {}, mean sweeps per row solve {:.2f}\n", r.solves,
             r.solves > 0 ? static_cast<double>(r.sweeps) / static_cast<double>(r.solves) : 0.0);
}

// Whether two float vectors hold the same bits.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Wall time on `threads` threads of a loop of independent square roots (no memory traffic, no
// sharing), the best of three tries; about 0.07 s of work on one thread.
double machine_loop(int threads) {
  constexpr long kN = 20000000L;
  double best = 1e30, sum = 0.0;
  for (int n = 0; n < 3; ++n) {
    const double t0 = omp_get_wtime();
#pragma omp parallel for num_threads(threads) reduction(+ : sum) schedule(static)
    for (long i = 0; i < kN; ++i) sum += std::sqrt(static_cast<double>(i) + 1.0);
    best = std::min(best, omp_get_wtime() - t0);
  }
  return sum > 0.0 ? best : 0.0;
}

// What the shared machine gives at the moment: the loop's speed-up on each thread count asked.
void machine_check(const std::vector<int>& threads) {
  const double one = machine_loop(1);
  std::string line = "machine check, independent loop:";
  for (const int t : threads)
    if (t > 1) line += fmt::format(" {:.2f}x on {}", one / machine_loop(t), t);
  fmt::print("{} threads\n", line);
}

double largest_difference(const std::vector<float>& a, const std::vector<float>& b) {
  double d = 0.0;
  for (std::size_t n = 0; n < a.size() && n < b.size(); ++n)
    d = std::max(d, static_cast<double>(std::fabs(a[n] - b[n])));
  return d;
}

void run_case(const Options& opt, bool current, int all) {
  fmt::print("\n== {} ({} x {} cells, {} frequencies, {} bins)\n",
             current ? "current 0.5 m/s along j" : "still water", opt.ni, opt.nj, kNf, kNd);

  if (opt.whole) {
    const auto whole = beach_case(opt.ni, opt.nj, opt.ni, current);
    const RunResult w = best_of(whole, all, opt.reps);
    fmt::print("whole pass on {} threads: {:.2f} s, {:.3g} s per cell-bin ({:.3g} thread-s)\n", all,
               w.seconds, w.seconds / cell_bins(whole), w.seconds * all / cell_bins(whole));
    print_split(w);
    fmt::print("  heap allocations inside the march: {}\n", w.allocs);
    for (const auto& [where, n] : w.alloc_sites) fmt::print("    {:6}  {}\n", n, where);
    std::fflush(stdout);
  }

  const int rows = std::min(opt.rows, opt.ni);
  const auto part = beach_case(rows, opt.nj, opt.ni, current);
  machine_check(opt.threads);
  fmt::print("first {} rows:\n{:>8} {:>10} {:>14} {:>9} {:>12} {:>8}  {}\n", rows, "threads", "s",
             "s/cell-bin", "speed-up", "max dH (m)", "bitwise", kCostTimers ? "thread time" : "");
  RunResult one;
  for (int threads : opt.threads) {
    const RunResult r = best_of(part, threads, opt.reps);
    if (one.heights.empty()) {
      one = r;
      fmt::print("  (incident Hs of the pass {:.3f} m, peak period {:.2f} s)\n", wave_def.wvhs0,
                 wave_def.wvtp);
    }
    const bool same = same_bits(one.heights, r.heights) && same_bits(one.spectrum, r.spectrum);
    fmt::print("{:>8} {:>10.2f} {:>14.3g} {:>9.2f} {:>12.2g} {:>8}  ", threads, r.seconds,
               r.seconds / cell_bins(part), one.seconds / r.seconds,
               largest_difference(one.heights, r.heights), same ? "same" : "differs");
    if (kCostTimers)
      fmt::print("disp {:.2f} asm {:.2f} solve {:.2f} integ {:.2f} ", r.tdisp, r.tasm, r.tsolve,
                 r.tinteg);
    fmt::print("sweeps/solve {:.2f}\n",
               r.solves > 0 ? static_cast<double>(r.sweeps) / static_cast<double>(r.solves) : 0.0);
    std::fflush(stdout);
  }
}

bool parse(int argc, char** argv, Options& opt) {
  for (int a = 1; a < argc; ++a) {
    const std::string_view arg = argv[a];
    const char* val = a + 1 < argc ? argv[a + 1] : nullptr;
    if (arg == "--cells" && val) {
      if (std::sscanf(val, "%dx%d", &opt.ni, &opt.nj) != 2) return false;
    } else if (arg == "--rows" && val) {
      opt.rows = std::atoi(val);
    } else if (arg == "--threads" && val) {
      opt.threads.clear();
      for (const char* p = val; *p;) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p || n < 1) return false;
        opt.threads.push_back(static_cast<int>(n));
        p = *end == ',' ? end + 1 : end;
        if (*end != ',' && *end != '\0') return false;
      }
    } else if (arg == "--no-whole") {
      opt.whole = false;
      continue;
    } else if (arg == "--reps" && val) {
      opt.reps = std::atoi(val);
    } else if (arg == "--case" && val) {
      const std::string_view v = val;
      opt.still = v == "still" || v == "both";
      opt.current = v == "current" || v == "both";
    } else {
      return false;
    }
    ++a;
  }
  return opt.ni >= 4 && opt.nj >= 4 && opt.ni <= kWaveMaxCells && opt.nj <= kWaveMaxCells &&
         opt.rows >= 2 && opt.reps >= 1 && (opt.still || opt.current) && !opt.threads.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) {
    fmt::print(stderr,
               "usage: bench_wave [--cells NIxNJ] [--rows N] [--reps N] "
               "[--case still|current|both] [--threads 1,2,4,8]\n");
    return 2;
  }
  NullBuf null;
  std::streambuf* const console = std::cout.rdbuf(&null);
  const int all = omp_get_max_threads();
  if (opt.still) run_case(opt, false, all);
  if (opt.current) run_case(opt, true, all);
  std::cout.rdbuf(console);
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  fmt::print("\npeak resident memory: {:.0f} MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
  return 0;
}
