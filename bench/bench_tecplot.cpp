// Cost of one Tecplot snapshot of the cell state at 10^6 cells (flow only: eleven columns), and
// of one history zone, reported as values formatted and written per second ("values/s").
// Files go to a fresh directory under the system temporary directory, removed at the end.
// Usage: bench_tecplot [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "physics/fric_def.h"
#include "util/run_def.h"

namespace {

using namespace zor;

constexpr int kColumns = 11;

std::filesystem::path bench_dir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() /
             ("zor_bench_tecplot_" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// n cells in rows of 1000 cells of 10 m, with a smooth water level and current, every third
// cell dry.
void set_up(int n) {
  auto& g = grid_def;
  g = GridDef{};
  g.ncells = g.ncellstot = n;
  auto& f = flow_def;
  for (auto* a : {&g.x, &g.y, &g.zb, &fric_def.taub}) a->resize(n);
  for (auto* a : {&f.u, &f.v, &f.uv, &f.h, &f.p, &f.vis}) a->resize(n);
  f.iwet.resize(n, 1);
  for (int i = 1; i <= n; ++i) {
    const float s = std::sin(0.001f * static_cast<float>(i));
    const float c = std::cos(0.0007f * static_cast<float>(i));
    g.x(i) = 5.0f + 10.0f * static_cast<float>((i - 1) % 1000);
    g.y(i) = 5.0f + 10.0f * static_cast<float>((i - 1) / 1000);
    g.zb(i) = -4.0f + 0.3f * c;
    f.p(i) = 9.81f * 0.5f * s;
    f.h(i) = 0.5f * s - g.zb(i);
    f.u(i) = 1.2f * c;
    f.v(i) = 0.8f * s * c;
    f.uv(i) = std::sqrt(f.u(i) * f.u(i) + f.v(i) * f.v(i));
    f.vis(i) = 0.01f + 0.002f * s;
    fric_def.taub(i) = 1000.0f * 0.0025f * f.uv(i) * f.uv(i);
    f.iwet(i) = i % 3 == 0 ? 0 : 1;
  }
  out_def.tecfiles = true;
  out_def.tecfiledat = (bench_dir() / "bench_tecplot.dat").string();
  out_def.tecfilehis = (bench_dir() / "bench_tecplot.his").string();
  run_def.runmode = 4;
  hot_def = HotDef{};
}

void BM_tecplot_snapshot(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  set_up(n);
  for (auto _ : state) TECPLOT_WRITE();
  state.counters["values/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n * kColumns, benchmark::Counter::kIsRate);
  state.counters["MB"] =
      static_cast<double>(std::filesystem::file_size(out_def.tecfiledat)) / 1.0e6;
}
BENCHMARK(BM_tecplot_snapshot)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_tecplot_history_zone(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  set_up(n);
  tecplot_history_open();
  for (auto _ : state) {
    TECPLOT_APPEND();
    state.PauseTiming();
    tecplot_history_open();  // begins the history anew, so the file does not grow
    state.ResumeTiming();
  }
  tecplot_history_close();
  state.counters["values/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * n * kColumns, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_tecplot_history_zone)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(bench_dir(), ec);
  return 0;
}
