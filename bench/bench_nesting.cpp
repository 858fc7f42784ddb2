// Cost of reading one parent record for nested boundaries:
//   - a PLOV parent water-level dataset of 10^5 cells and 2000 records (gzip level 1): record 1
//     and record 2000, the fastest of 20 reads each (taken in turn), with the parent's times
//     read once before;
//   - one fort.63 record of 10^5 nodes: the fastest of 20 parses of the record from an open
//     stream past its two header lines, and the heap allocations of one parse.
// Usage: bench_nesting
#include <fmt/format.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "forcing/nest.h"
#include "plov/plov_binding.h"

namespace {

using namespace zor;
namespace fs = std::filesystem;

constexpr int kCells = 100000;
constexpr int kRecords = 2000;

void write_plov(const std::string& file) {
  hid_t fid = -1, hs = 0, d = -1;
  int st = 0;
  PV_INITIALIZE(st);
  PV_CREATE_FILE(file, 1, fid, hs);
  PV_CREATE_SCALAR_DATASET(fid, "Simulation/Water_Elevation", "m", "hours", 1, d, hs);
  std::vector<float> v(kCells);
  for (int r = 1; r <= kRecords; ++r) {
    for (int k = 0; k < kCells; ++k) v[k] = 0.5f * std::sin(0.01f * k + 0.1f * r);
    PV_WRITE_SCALAR_TIMESTEP(d, 0.25 * (r - 1), kCells, v, st);
  }
  PV_CLOSE_GROUP(d, st);
  PV_CLOSE_FILE(fid, st);
}

// The fastest of 20 reads of each of the records recs, taken in turn.
std::vector<double> best_plov_reads(const std::string& file, const std::vector<int>& recs,
                                    Array1<double>& filetimes, Array1<float>& values) {
  std::vector<double> best(recs.size(), 1e30);
  double t = 0.0;
  int status = 0;
  for (int rep = 0; rep < 20; ++rep) {
    for (std::size_t m = 0; m < recs.size(); ++m) {
      const double t0 = omp_get_wtime();
      PARENT_WSE_DSET_READ(file, "Simulation/Water_Elevation", kCells, recs[m], filetimes, t,
                           values, status);
      best[m] = std::min(best[m], omp_get_wtime() - t0);
    }
  }
  return best;
}

void write_fort63(const std::string& file) {
  std::ofstream out(file);
  out << "bench parent\n1 " << kCells << " 3600.0 3600 1 FID 1\n";
  out << fmt::format("{:>22.10E}{:>12d}\n", 3600.0, 3600);
  for (int k = 1; k <= kCells; ++k)
    out << fmt::format("{:>8d}{:>24.10E}\n", k, 0.3 * std::sin(0.001 * k));
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / fmt::format("zor_bench_nesting_{}", getpid());
  fs::create_directories(dir);

  const std::string h5 = (dir / "parent.h5").string();
  double t0 = omp_get_wtime();
  write_plov(h5);
  fmt::print("PLOV parent: {} cells x {} records written in {:.1f} s ({:.0f} MB)\n", kCells,
             kRecords, omp_get_wtime() - t0, fs::file_size(h5) / 1.0e6);
  Array1<double> filetimes;
  Array1<float> values(kCells);
  double t = 0.0;
  int status = 0;
  t0 = omp_get_wtime();
  PARENT_WSE_DSET_READ(h5, "Simulation/Water_Elevation", kCells, 1, filetimes, t, values, status);
  const double first = omp_get_wtime() - t0;
  const std::vector<int> recs = {1, 2, 1000, kRecords - 1, kRecords};
  const auto bestrec = best_plov_reads(h5, recs, filetimes, values);
  fmt::print("  first read (with the {} times): {:.3f} ms\n", filetimes.size(), first * 1e3);
  for (std::size_t m = 0; m < recs.size(); ++m)
    fmt::print("  record {:>4}: {:.3f} ms\n", recs[m], bestrec[m] * 1e3);
  fmt::print("  record {} / record 1: {:.2f}\n", kRecords, bestrec.back() / bestrec.front());
  fmt::print("  check: last cell of record {} {:.6f}, expected {:.6f}\n", kRecords, values(kCells),
             0.5f * std::sin(0.01f * (kCells - 1) + 0.1f * kRecords));

  const std::string f63 = (dir / "fort.63").string();
  write_fort63(f63);
  double best = 1e30;
  long allocs = 0;
  for (int rep = 0; rep < 20; ++rep) {
    adcirc_stream s;
    open_parent_stream(s, f63, "fort63");
    g_allocs = 0;
    g_counting = true;
    const double a = omp_get_wtime();
    FORT63_READ(s, kCells, t, values, status);
    best = std::min(best, omp_get_wtime() - a);
    g_counting = false;
    allocs = g_allocs.load();
  }
  fmt::print(
      "fort.63 record of {} nodes: {:.2f} ms (time {} s, node {} level {:.6f}, "
      "expected {:.6f}), {} heap allocations per record\n",
      kCells, best * 1e3, t, kCells, values(kCells), 0.3 * std::sin(0.001 * kCells), allocs);
  fs::remove_all(dir);
  return 0;
}
