// Shared set-up of the tests of the wave model's inputs: the wave storage and the run data back
// at their defaults, the test working in a private directory (the wave model looks for
// "std.dat" in the working directory) with the diagnostic file in it, and the thread count
// given back when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <omp.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "wave/wave_def.h"

namespace zor::test {

// Sizes the wave storage for a grid of ni x nj cells (the pass as the grid) and a spectrum of
// nf frequencies and nd direction bins, every field zero.
inline void size_wave_case(int ni, int nj, int nf, int nd) {
  auto& w = wave_def;
  w.wvni = ni;
  w.wvnj = nj;
  wave_alloc_depth();
  wave_alloc_fields();
  w.ni = ni;
  w.nj = nj;
  w.wvnf0 = nf;
  w.wvnd0 = nd;
  wave_alloc_spectra();
}

// Tests that fill the wave storage directly: it starts and ends at its defaults.
class WaveStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
  }
  void TearDown() override {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
  }
};

class WaveInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.runmode = 1;
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    clear_input_files();
    cwd_at_start = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
    threads_at_start = omp_get_max_threads();
  }
  void TearDown() override {
    std::filesystem::current_path(cwd_at_start);
    omp_set_num_threads(threads_at_start);
    diag_set_path({});
    clear_input_files();
  }

  // Writes a file of the test's directory (subdirectories are made as needed).
  void put(const std::string& name, const std::string& text) {
    const auto p = dir.path() / name;
    std::filesystem::create_directories(p.parent_path());
    write_file(p, text);
  }
  std::string diag_text() const { return read_file(dir.path() / "ZOR_DIAG.txt"); }

  // Runs `f`, which must stop the run; returns what it printed.
  static std::string stop_output(const std::function<void()>& f) {
    ConsoleCapture con;
    bool stopped = false;
    try {
      f();
    } catch (const FatalStop&) {
      stopped = true;
    }
    EXPECT_TRUE(stopped) << "no stop; printed:\n" << con.output();
    return con.output();
  }
  // Runs `f` quietly; returns what it printed.
  static std::string quiet_output(const std::function<void()>& f) {
    ConsoleCapture con;
    f();
    return con.output();
  }

  TempDir dir;
  std::filesystem::path cwd_at_start;
  int threads_at_start = 1;
};

}  // namespace zor::test
