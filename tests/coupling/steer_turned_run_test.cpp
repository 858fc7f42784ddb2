// A coupled run whose wave case is computed on the wave grid turned by a quarter turn gives the
// flow the same wave forces as the same run with a wave grid that needs no turn.
//
// The case: a closed basin of 8 x 30 cells of 10 m over a plane beach rising along +y (1:50
// from 6 m to 0.1 m at the last row), waves of about 0.8 m and a light wind, both travelling
// toward the beach 30 degrees off the shore normal, the wave mass flux on, a wave run at the
// start and at 0.1 h. Two wave grids cover the basin cell for cell:
//   A  azimuth 90, origin (80, 0): its i axis is the flow grid's +y, so the waves enter through
//      its column 1 at -30 degrees and the wind blows along i; the wave model keeps its corner
//      (imod 0);
//   B  azimuth 0, origin (0, 0): its i axis runs along the shore, so the waves (60 degrees) and
//      the wind (90 degrees) come through its row 1; with the option iprp 2 the wave model
//      turns the grid a quarter turn (imod 1) and marches from that row.
// Both passes are the same grid of the same waves, so the flow cells must get the same wave
// forces (the wave model's force and the mass-flux term), pointing toward the shore (+y). The
// roller is left out: its sweep leaves the first and last columns of the wave grid alone, which
// are other edges of the basin in the two grids.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>

#include "base/console.h"
#include "base/input_files.h"
#include "coupling/roller_def.h"
#include "grid/grid_make.h"
#include "support/plov_records.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

// Three records of five frequencies 0.10 .. 0.30 Hz and five direction bins (-60 .. 60 by 30
// degrees), the energy in one bin only; the wind of 1 m/s blowing toward wind_dir.
std::string sttr_spectra(int bin, double wind_dir) {
  std::string spc = "5 5\n0.10 0.15 0.20 0.25 0.30\n";
  const auto out = std::back_inserter(spc);
  for (int n = 1; n <= 3; ++n) {
    fmt::format_to(out, "{} 1.0 {:.1f} 0.2 0.0\n", n, wind_dir);
    for (int f = 0; f < 5; ++f) {
      for (int k = 1; k <= 5; ++k) fmt::format_to(out, "{} ", k == bin ? "0.3" : "0.0");
      spc += "\n";
    }
  }
  return spc;
}

class SteerTurnedRun : public test::WaveProgramRun {
 protected:
  void SetUp() override {
    WaveProgramRun::SetUp();
    omp_set_num_threads(2);
  }

  // The case in folder d with wave grid A (turned false) or B (turned true).
  void write_case(const std::filesystem::path& d, bool turned) {
    std::filesystem::create_directories(d);
    {
      ConsoleCapture quiet;
      ASSERT_EQ(grid_make_main({"--out", (d / "beach_grid.h5").string(), "--ni", "8", "--nj", "30",
                                "--dx", "10", "--dy", "10", "--depth", "6", "--slope-y", "-0.02"}),
                0);
    }
    test::write_file(d / "beach.sim",
                     std::string(turned ? "ZOR       0.0 0.0 0.0\n" : "ZOR       80.0 0.0 90.0\n") +
                         "OPTS  beach.opt\nDEP   beach.dep\nSPEC  beach.spc\n");
    test::write_file(d / "beach.opt",
                     "2       !iprp\n0       !icur\n1       !ibre\n1       !irs\n0       !kout\n"
                     "1       !iplov\n1       !iproc\n2       !iwvb\n");
    // Depth 6.1 - 0.2 n at the n-th point from the sea.
    const int ni = turned ? 8 : 30, nj = turned ? 30 : 8;
    std::string dep = fmt::format("{} {} 10\n", ni, nj);
    for (int j = 1; j <= nj; ++j) {
      for (int i = 1; i <= ni; ++i) dep += fmt::format("{:.1f} ", 6.1 - 0.2 * (turned ? j : i));
      dep += "\n";
    }
    test::write_file(d / "beach.dep", dep);
    test::write_file(d / "beach.spc", turned ? sttr_spectra(5, 90.0) : sttr_spectra(2, 0.0));
  }

  int run(const std::filesystem::path& d) {
    fresh_process();
    std::filesystem::current_path(d);
    const std::string card = (d / "beach.zrcards").string();
    test::write_file(card,
                     "GRID_FILE beach_grid.h5\n"
                     "BATHYMETRY_DATASET beach_grid.h5 \"Grid/Datasets/Depth\"\n"
                     "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
                     "STARTING_DATE_TIME 2024-06-01 00:00:00\n"
                     "DURATION_RUN 0.1 hrs\n"
                     "DURATION_RAMP 0.05 hrs\n"
                     "HYDRO_TIMESTEP 60.0 sec\n"
                     "MANNINGS_N_CONSTANT 0.025\n"
                     "WAVE_SIM_FILE beach.sim\n"
                     "STEERING_INTERVAL 0.1 hrs\n"
                     "WAVE_MASS_FLUX ON\n"
                     "TIME_LIST_1 1 0.1 0.1 0.1\n"
                     "WAVE_OUT_TIMES_LIST 1\n"
                     "WAVE_RAD_OUTPUT ON\n"
                     "END_PARAMETERS\n");
    return test::run_program(card, console);
  }

  std::string console;
};

TEST_F(SteerTurnedRun, QuarterTurnedCaseGivesTheSameShorewardForces) {
  const std::filesystem::path a = dir.path() / "a", b = dir.path() / "b";
  write_case(a, false);
  write_case(b, true);
  ASSERT_EQ(run(a), 0) << console;
  EXPECT_NE(console.find("  imod=  0"), std::string::npos) << console;
  ASSERT_EQ(run(b), 0) << console;
  EXPECT_NE(console.find("  imod=  1"), std::string::npos) << console;
  EXPECT_EQ(console.find("imod=  0"), std::string::npos) << console;

  const char* path = "Simulation/Wave_Rad_Str";
  const auto fa = test::read_records((a / "beach_sol.h5").string(), path);
  const auto fb = test::read_records((b / "beach_sol.h5").string(), path);
  ASSERT_TRUE(fa.error.empty()) << fa.error;
  ASSERT_TRUE(fb.error.empty()) << fb.error;
  ASSERT_EQ(fa.values.size(), fb.values.size());
  ASSERT_FALSE(fa.values.empty());
  // The record at 0.1 h (full ramp): (x, y) of every cell.
  const std::size_t n = fa.values.size() / fa.times.size();
  const std::size_t first = fa.values.size() - n;
  double big = 0.0, shoreward = 0.0;
  for (std::size_t q = first; q < fa.values.size(); q += 2) {
    big = std::max(big, std::hypot(double{fa.values[q]}, double{fa.values[q + 1]}));
    shoreward += fa.values[q + 1];
  }
  EXPECT_GT(big, 1e-3);
  EXPECT_GT(shoreward, 0.0);
  // The two passes build their rows from their own copies of the grid and solve them to the
  // row solver's tolerance, a relative change of 1e-3 in a sweep, and the sweeps of the two
  // passes stop after different counts: the forces agree to that share of the largest.
  double worst = 0.0;
  for (std::size_t q = first; q < fa.values.size(); ++q)
    worst = std::max(worst, std::fabs(double{fb.values[q]} - double{fa.values[q]}));
  EXPECT_LE(worst, 1e-3 * big) << "largest force " << big;
}

}  // namespace
}  // namespace zor
