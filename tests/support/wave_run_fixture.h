// Shared set-up of the whole runs of the wave model through the program: the wave storage back
// at its defaults and the test working in its own directory (the wave model looks for
// "std.dat" in the working directory), the output files closed and the directory and the thread
// count given back when the test ends.
#pragma once

#include <fmt/format.h>
#include <omp.h>

#include <filesystem>
#include <string>

#include "base/input_files.h"
#include "coupling/roller_def.h"
#include "support/run_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor::test {

class WaveProgramRun : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    clear_input_files();
    cwd_at_start = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    threads_at_start = omp_get_max_threads();
  }
  void TearDown() override {
    omp_set_num_threads(threads_at_start);  // a wave-only run sets the thread count
    wave_close_outputs();
    std::filesystem::current_path(cwd_at_start);
    clear_input_files();
    RunTest::TearDown();
  }
  // Every module back at its start, as in a new process: for runs that continue an earlier one
  // (a coupled run on two threads).
  void fresh_process() {
    wave_close_outputs();
    const int threads = RunTest::threads_at_start;
    const std::filesystem::path cwd = cwd_at_start;
    RunTest::SetUp();
    RunTest::threads_at_start = threads;
    cwd_at_start = cwd;
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    roller_def = RollerDef{};
    clear_input_files();
    omp_set_num_threads(2);
  }
  std::filesystem::path cwd_at_start;
  int threads_at_start = 1;
};

// A tagged options file: the lines given (one option a line), then a line for each option they
// leave out, at its default (a file that leaves one out is told with a warning).
inline std::string tagged_options(const std::string& given) {
  static const char* const defaults[][2] = {
      {"1", "!iprp"},  {"0", "!icur"},   {"0", "!ibre"},  {"0", "!irs"},   {"0", "!kout"},
      {"0", "!inest"}, {"0", "!ibnd"},   {"0", "!iwet"},  {"0", "!ibf"},   {"0", "!iark"},
      {"0", "!iarkr"}, {"1.0", "!akap"}, {"0.0", "!bf"},  {"0.5", "!ark"}, {"0.3", "!arkr"},
      {"0", "!iwvb"},  {"0", "!nonln"},  {"0", "!igrav"}, {"0", "!irunu"}, {"0", "!imud"},
      {"0", "!iwnd"},  {"0", "!isolv"},  {"0", "!iplov"}, {"1", "!iproc"}, {"0", "!iview"},
      {"0", "!iroll"}};
  std::string text = given;
  for (const auto& [value, tag] : defaults)
    if (given.find(std::string(tag) + "\n") == std::string::npos)
      text += fmt::format("{:<8}{}\n", value, tag);
  return text;
}

// The wave options of the whole coupled runs: the grid's own corner (iprp 1), no current file,
// breaking on, wave forces, the PLOV output, one thread, breaking after the second formula.
inline const std::string kCoupledWaveOptions = tagged_options(
    "1       !iprp\n0       !icur\n1       !ibre\n1       !irs\n0       !kout\n"
    "1       !iplov\n1       !iproc\n2       !iwvb\n");

// A spectrum file of `records` records, no wind, of five frequencies 0.10 .. 0.30 Hz and three
// direction bins, each bin of one density for the significant height hs: Hs = 4 sqrt(m0) is 1 m
// for the density 0.0625 / 0.5890486 (the bins' widths summed), and the density scales with hs^2.
inline std::string uniform_spectra(int records, double hs) {
  std::string spc = "5 3\n0.10 0.15 0.20 0.25 0.30\n";
  const double c = 0.0625 / 0.5890486 * hs * hs;
  for (int n = 1; n <= records; ++n) {
    spc += fmt::format("{} 0.0 0.0 0.2 0.0\n", n);
    for (int f = 0; f < 5; ++f) spc += fmt::format("{0:f} {0:f} {0:f}\n", c);
  }
  return spc;
}

}  // namespace zor::test
