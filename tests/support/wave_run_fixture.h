// Shared set-up of the whole runs of the wave model through the program: the wave storage back
// at its defaults and the test working in its own directory (the wave model looks for
// "std.dat" in the working directory), the output files closed and the directory and the thread
// count given back when the test ends.
#pragma once

#include <omp.h>

#include <filesystem>

#include "base/input_files.h"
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
  std::filesystem::path cwd_at_start;
  int threads_at_start = 1;
};

}  // namespace zor::test
