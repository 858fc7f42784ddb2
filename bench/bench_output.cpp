// Cost of the solution-dataset output: one output time of the water level (scalar), the current
// (vector) and the current magnitude (scalar) at 10^5 and 10^6 cells, compression off and on,
// reported as MB/s of values written; and the cost of a dataset's 1st against its 1000th append
// (10^5 cells, uncompressed), which must not grow with the length of the dataset.
// Files go to a fresh directory under the system temporary directory, removed at the end.
// Usage: bench_output [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/out_def.h"

namespace {

using namespace zor;

std::filesystem::path bench_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("zor_bench_output_" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// A Cartesian grid of n active cells, all wet, with a smooth water level and current.
void set_up(int n) {
  auto& g = grid_def;
  g = GridDef{};
  g.ncellsfull = g.ncells = g.ncellstot = n;
  g.ncellspoly = 0;
  g.idactive.resize_bounds(0, n, 0);
  for (int i = 1; i <= n; ++i) g.idactive(i) = i;
  auto& f = flow_def;
  f.iwet.resize(n, 1);
  for (auto* a : {&f.eta, &f.u, &f.v, &f.uv}) a->resize(n, 0.0f);
  for (int i = 1; i <= n; ++i) {
    const float s = std::sin(0.001f * static_cast<float>(i));
    const float c = std::cos(0.0007f * static_cast<float>(i));
    f.eta(i) = 0.5f * s;
    f.u(i) = 1.2f * c;
    f.v(i) = 0.8f * s * c;
    f.uv(i) = std::sqrt(f.u(i) * f.u(i) + f.v(i) * f.v(i));
  }
}

// The datasets of the water-level and current groups at one output time.
void write_flow_groups(const std::string& file, double t) {
  const auto& f = flow_def;
  PLOV_DSET_SCAL_WRITE(file, "Simulation/", "Water_Elevation", f.eta, "m", t, 0);
  PLOV_DSET_VEC_WRITE(file, "Simulation/", "Current_Velocity", f.u, f.v, "m/s", t, 0);
  PLOV_DSET_SCAL_WRITE(file, "Simulation/", "Current_Magnitude", f.uv, "m/s", t, 0);
}

void BM_FlowGroups(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int comp = static_cast<int>(state.range(1));
  set_up(n);
  out_def = OutDef{};
  out_def.plovcomp = comp;
  const std::string file =
      (bench_dir() / ("groups_" + std::to_string(n) + "_" + std::to_string(comp) + ".h5")).string();
  std::filesystem::remove(file);
  double t = 0.0;
  write_flow_groups(file, t);  // creates the file and the datasets outside the timing
  for (auto _ : state) {
    t += 0.5;
    write_flow_groups(file, t);
  }
  const double bytes = 4.0 * 4.0 * n;  // four values a cell: level, two components, magnitude
  state.SetBytesProcessed(static_cast<int64_t>(bytes * static_cast<double>(state.iterations())));
  state.counters["MB/s"] = benchmark::Counter(bytes * static_cast<double>(state.iterations()) / 1e6,
                                              benchmark::Counter::kIsRate);
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
  state.SetLabel(comp ? "compression on" : "compression off");
  std::filesystem::remove(file);
}
BENCHMARK(BM_FlowGroups)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 1000 appends to one scalar dataset; the median of appends 1-10 (the first creates the
// dataset) against that of appends 991-1000.
void BM_AppendGrowth(benchmark::State& state) {
  const int n = 100000;
  set_up(n);
  out_def = OutDef{};
  const std::string file = (bench_dir() / "append.h5").string();
  std::vector<double> ms(1001, 0.0);
  for (auto _ : state) {
    std::filesystem::remove(file);
    for (int k = 1; k <= 1000; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      PLOV_DSET_SCAL_WRITE(file, "Simulation/", "Water_Elevation", flow_def.eta, "m", 0.1 * k, 0);
      ms[static_cast<std::size_t>(k)] =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
  }
  const auto median10 = [&](std::size_t from) {
    std::vector<double> v(ms.begin() + static_cast<std::ptrdiff_t>(from),
                          ms.begin() + static_cast<std::ptrdiff_t>(from + 10));
    std::sort(v.begin(), v.end());
    return 0.5 * (v[4] + v[5]);
  };
  const double first = median10(1), last = median10(991);
  state.counters["first_ms"] = first;
  state.counters["last_ms"] = last;
  state.counters["last/first"] = last / first;
  std::filesystem::remove(file);
}
BENCHMARK(BM_AppendGrowth)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(bench_dir(), ec);
  return 0;
}
