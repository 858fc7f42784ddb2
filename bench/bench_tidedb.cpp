// Cost of reading the tidal databases for one boundary:
//   - a constants file (".tdb") of 10^5 nodes and 8 constituents (about 60 MB) whose wanted
//     nodes are its last ten: every other node group is skipped unparsed;
//   - one constituent file of a 1/8 degree global grid (2881 x 1441 points), read whole and
//     interpolated to 50 boundary cells, with its two scatter files written.
// Each is the fastest of 5 reads. Usage: bench_tidedb
#include <fmt/format.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/console.h"
#include "forcing/tidedb.h"
#include "util/run_def.h"

namespace {

using namespace zor;
namespace fs = std::filesystem;

constexpr int kNodes = 100000;
constexpr int kCons = 8;
constexpr int kNlon = 2881, kNlat = 1441;

void write_tdb(const fs::path& file) {
  std::ofstream out(file);
  std::string s = fmt::format("{}\n", kCons);
  for (int k = 1; k <= kCons; ++k)
    s += fmt::format("{:.10e} 1.0 0.0 C{}\n", 1.0e-4 + 1.0e-5 * k, k);
  s += fmt::format("{}\n", kNodes);
  out << s;
  for (int n = 1; n <= kNodes; ++n) {
    s.clear();
    s += fmt::format("{}", n);
    for (int line = 0; line < 3; ++line) {
      for (int k = 1; k <= kCons; ++k)
        s +=
            fmt::format(" {:.6e} {:.6e}", 0.1 * k + 1e-6 * n, std::fmod(7.0 * k + 1e-3 * n, 360.0));
      s += '\n';
    }
    out << s;
  }
}

void write_grid(const fs::path& file) {
  std::ofstream out(file);
  out << "0.0 360.0\n-90.0 90.0\n0.125 0.125\n" << kNlon << ' ' << kNlat << "\n999.0 999.0\n";
  std::string s;
  for (int j = 1; j <= kNlat; ++j) {
    s.clear();
    for (int b = 0; b < (kNlon + 28) / 30; ++b)
      for (int what = 0; what < 2; ++what)
        for (int k = 1; k <= 30; ++k) {
          const int i = 30 * b + k;
          const double v = what == 0 ? 50.0 + 0.001 * i : std::fmod(0.1 * i + 0.2 * j, 360.0);
          s += fmt::format("{:8.3f}{}", v, k % 10 == 0 ? "\n" : "");
        }
    out << s;
  }
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / fmt::format("zor_bench_tidedb_{}", getpid());
  fs::create_directories(dir);
  run_def.flowpath = dir.string() + "/";

  const fs::path tdb = dir / "bench.tdb";
  double t0 = omp_get_wtime();
  write_tdb(tdb);
  std::printf("constants file: %.1f MB written in %.2f s\n",
              static_cast<double>(fs::file_size(tdb)) / 1.0e6, omp_get_wtime() - t0);
  Array1<int> nodemap(10);
  for (int k = 1; k <= 10; ++k) nodemap(k) = kNodes - 10 + k;
  double best = 1e30;
  for (int rep = 0; rep < 5; ++rep) {
    int ncons = 0;
    Array1<std::string> tcnames, names;
    Array1<double> speeds;
    Array2<float> a, g, ua, ug, va, vg;
    ConsoleCapture quiet;
    t0 = omp_get_wtime();
    TIDEDB_TDB_READ(tdb.string(), 10, nodemap, 0, tcnames, ncons, names, speeds, a, g, &ua, &ug,
                    &va, &vg);
    best = std::min(best, omp_get_wtime() - t0);
    if (rep == 0)
      std::printf("  node %d, %s: %.6f m (0.2 written)\n", kNodes, names(1).c_str(), a(10, 1));
  }
  std::printf("constants file, last 10 of %d nodes with currents: %.3f s\n", kNodes, best);

  const fs::path grid = dir / "M2.legi";
  t0 = omp_get_wtime();
  write_grid(grid);
  std::printf("grid file: %.1f MB written in %.2f s\n",
              static_cast<double>(fs::file_size(grid)) / 1.0e6, omp_get_wtime() - t0);
  Array1<float> x(50), y(50);
  for (int n = 1; n <= 50; ++n) {
    x(n) = -75.0f + 0.01f * n;  // west of Greenwich on a grid that starts at 0
    y(n) = 40.5f;
  }
  Array1<std::string> con(1);
  con(1) = "M2";
  best = 1e30;
  for (int rep = 0; rep < 5; ++rep) {
    Array2<float> a(50, 1);
    Array2<double> g(50, 1);
    ConsoleCapture quiet;
    t0 = omp_get_wtime();
    TIDEDB_GLOBAL_READ(dir.string(), "LEPROVOST", 50, x, y, 1, con, a, g);
    best = std::min(best, omp_get_wtime() - t0);
    if (rep == 0) std::printf("  cell 1 at 285.01 E: %.5f m\n", a(1, 1));
  }
  std::printf("one constituent of a %d x %d grid: %.3f s\n", kNlon, kNlat, best);

  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
