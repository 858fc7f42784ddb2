// Coupled runs on a beach with a tidal open boundary: the tide level the steering hands to the
// wave model, and the water kept while the tide and the wave set-up move the shoreline.
//
// The case: a basin of 24 x 4 cells of 10 m over a plane beach (1:66.7, 3.0 m below the datum
// at the west edge, 0.075 m at the centre of column 20, the last four columns dry land up to
// 0.45 m above the datum), open on the west side to a tide of two harmonic components with the
// phase subtracted (time counted from the start of the run, hours):
//   tide(t) = 0.25 cos(360 t - 0) + 0.08 cos(720 t - 40)       (degrees per hour, degrees)
// a period of one hour so that the shoreline moves within a short run. A wave grid of the same
// cells and depths; waves of Hs 0.5 m that break on the beach; a wave run every 0.1 h.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/feature.h"
#include "flow/feature.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "run/feature.h"
#include "support/plov_records.h"
#include "support/wave_run_fixture.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr int kTideNi = 24, kTideNj = 4;
constexpr double kTideDx = 10.0;
constexpr double kTideDeg = 0.017453292519943295;

// The boundary's level at t seconds after the start, at full ramp.
double sttide_level(double t) {
  const double th = t / 3600.0;
  return 0.25 * std::cos((360.0 * th - 0.0) * kTideDeg) +
         0.08 * std::cos((720.0 * th - 40.0) * kTideDeg);
}

// Depth below the datum at the centre of column i: 3.0 - 0.015 x.
double sttide_depth(int i) { return 3.0 - 0.015 * (kTideDx * i - 0.5 * kTideDx); }

class SteerTideRun : public test::WaveProgramRun {
 protected:
  void SetUp() override {
    WaveProgramRun::SetUp();
    omp_set_num_threads(2);
  }

  // The case's files in the test's folder and its card file; returns the card file's path.
  std::string write_case() {
    const std::filesystem::path d = dir.path();
    {
      ConsoleCapture quiet;
      EXPECT_EQ(grid_make_main({"--out", (d / "tide_grid.h5").string(), "--ni", "24", "--nj", "4",
                                "--dx", "10", "--dy", "10", "--depth", "3", "--slope-x", "-0.015"}),
                0);
    }
    // The west column, cells 1, 25, 49, 73 of the full grid.
    test::write_file(d / "tide.bid", "1\n4\n1 25 49 73\n");
    test::write_file(d / "tide.sim",
                     "ZOR       0.0 0.0 0.0\nOPTS  tide.opt\nDEP   tide.dep\nSPEC  tide.spc\n");
    test::write_file(d / "tide.opt", test::kCoupledWaveOptions);
    std::string dep = "24 4 10\n";
    for (int j = 1; j <= kTideNj; ++j) {
      for (int i = 1; i <= kTideNi; ++i) dep += fmt::format("{:.4f} ", sttide_depth(i));
      dep += "\n";
    }
    test::write_file(d / "tide.dep", dep);
    // Five records of Hs 0.5 m.
    test::write_file(d / "tide.spc", test::uniform_spectra(5, 0.5));
    const std::string card = (d / "tide.zrcards").string();
    test::write_file(card,
                     "GRID_FILE tide_grid.h5\n"
                     "BATHYMETRY_DATASET tide_grid.h5 \"Grid/Datasets/Depth\"\n"
                     "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
                     "STARTING_DATE_TIME 2024-06-01 00:00:00\n"
                     "DURATION_RUN 0.225 hrs\n"
                     "DURATION_RAMP 0.05 hrs\n"
                     "HYDRO_TIMESTEP 30.0 sec\n"
                     "MANNINGS_N_CONSTANT 0.025\n"
                     "WAVE_SIM_FILE tide.sim\n"
                     "STEERING_INTERVAL 0.1 hrs\n"
                     "WAVE_WATER_LEVEL 3\n"
                     "BOUNDARY_BEGIN\n"
                     "  NAME \"Open sea\"\n"
                     "  CELLSTRING tide.bid 1\n"
                     "  HARMONIC_BEGIN\n"
                     "    HARMONIC  360.0  0.25  0.0\n"
                     "    HARMONIC  720.0  0.08  40.0\n"
                     "  HARMONIC_END\n"
                     "BOUNDARY_END\n"
                     "TIME_LIST_1 1 0.0 0.2 0.1\n"
                     "WSE_OUT_TIMES_LIST 1\n"
                     "END_PARAMETERS\n");
    return card;
  }
};

// The start's wave run reports the tide at the start, the flow time and the wave time both:
// 0 at the start's ramp 0. Every wave run of the steps (flow times 30, 390 and 750 s, the first
// steps past the wave times 0, 360 and 720 s) reports the tide at the flow time and at the next
// wave time, 360 s after the last: the two harmonics blended with the start level 0 by the ramp of the step, the cosine
// ramp 0.5 - 0.5 cos(pi t / 180 s), which is 0.0669873 at 30 s and 1 later on. The wave model's
// water level is the flow's level of the step before (written at 0, 0.1 and 0.2 h) raised by
// the difference of the two, at every wet point of the coincident wave grid.
TEST_F(SteerTideRun, WaveModelGetsTheFlowLevelShiftedByTheTideToTheWaveTime) {
  const std::string card = write_case();
  std::string console;
  ASSERT_EQ(test::run_program(card, console), 0) << console;

  const std::regex line(R"(tide\(flow_time\)= (\S+) tide\(wave_time\)= (\S+))");
  std::vector<std::pair<double, double>> reported;
  for (auto it = std::sregex_iterator(console.begin(), console.end(), line);
       it != std::sregex_iterator(); ++it)
    reported.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  std::string seen;
  for (const auto& [tf, tw] : reported) seen += fmt::format(" ({}, {})", tf, tw);
  ASSERT_EQ(reported.size(), 4u) << seen;
  EXPECT_EQ(reported[0].first, 0.0) << seen;
  EXPECT_EQ(reported[0].second, 0.0) << seen;
  const double flow_times[] = {30.0, 390.0, 750.0}, ramps[] = {0.0669873, 1.0, 1.0};
  std::vector<double> shift(3);
  for (int k = 0; k < 3; ++k) {
    const double tf = flow_times[k], tw = 360.0 * (k + 1);
    const double at_flow = ramps[k] * sttide_level(tf), at_wave = ramps[k] * sttide_level(tw);
    EXPECT_NEAR(reported[k + 1].first, at_flow, 2e-6) << "flow time " << tf;
    EXPECT_NEAR(reported[k + 1].second, at_wave, 2e-6) << "wave time " << tw;
    shift[k] = at_wave - at_flow;
  }
  // The tide falls by 0.2 m over each interval after the first.
  EXPECT_LT(shift[1], -0.15);
  EXPECT_LT(shift[2], -0.15);

  const auto wse =
      test::read_records((dir.path() / "tide_sol.h5").string(), "Simulation/Water_Elevation");
  ASSERT_TRUE(wse.error.empty()) << wse.error;
  ASSERT_EQ(wse.times.size(), 3u);
  const auto level =
      test::read_records((dir.path() / "tide_out.h5").string(), "Dataset/Water_Level");
  ASSERT_TRUE(level.error.empty()) << level.error;
  ASSERT_EQ(level.times.size(), 4u);  // the start and the three wave runs
  const std::size_t n = kTideNi * kTideNj;
  ASSERT_EQ(wse.values.size(), 3 * n);
  ASSERT_EQ(level.values.size(), 4 * n);
  for (int k = 0; k < 3; ++k) {
    int wet = 0;
    for (std::size_t c = 0; c < n; ++c) {
      const double eta = wse.values[k * n + c];
      if (eta < -900.0) continue;  // a dry cell
      ++wet;
      // A point whose depth below the datum plus the level passed is below the drying depth
      // (0.05 m) is dry for the waves and gets 0.
      const double passed = eta + shift[k];
      const double depth = sttide_depth(static_cast<int>(c % kTideNi) + 1) + passed;
      if (std::fabs(depth - 0.05) < 1e-4) continue;
      EXPECT_NEAR(level.values[(k + 1) * n + c], depth < 0.05 ? 0.0 : passed, 2e-5)
          << "wave run " << k + 1 << ", cell " << c + 1;
    }
    EXPECT_GE(wet, 19 * kTideNj) << "wave run " << k + 1;
  }
}

// The same run stepped here: the water in the basin (depth x area of every cell, a dry cell's
// water above its bed included) equals the water at the start plus what came in through the
// open faces of the tidal boundary, step after step, to a millionth, while the rising tide and
// the set-up of the breaking waves wet cells of the beach and the falling tide dries them again.
TEST_F(SteerTideRun, WaterIsKeptWhileTheShorelineMoves) {
  const std::string card = write_case();
  {
    ConsoleCapture quiet;
    test::set_up_program(card);
  }
  const auto& g = grid_def;
  const auto& f = flow_def;
  const auto volume = [&] {
    double v = 0.0;
    for (int i = 1; i <= g.ncells; ++i)
      v += std::max(0.0, double(f.p(i)) / 9.81 - g.zb(i)) * g.areap(i);
    return v;
  };
  const auto inflow = [&] {
    double q = 0.0;
    for (int s = 1; s <= bnd_def.nbndstr; ++s)
      for (int k = 1; k <= bnd_def.bndstr(s).ncells; ++k)
        q -= f.flux(bnd_def.bndstr(s).cells(k), bnd_def.bndstr(s).faces(k));
    return q;
  };
  ASSERT_EQ(bnd_def.nbndstr, 1);
  ASSERT_EQ(g.ncells, kTideNi * kTideNj);
  const double v0 = volume();
  std::vector<int> was_wet(g.ncells + 1), wetted(g.ncells + 1, 0), dried(g.ncells + 1, 0);
  for (int i = 1; i <= g.ncells; ++i) was_wet[i] = f.iwet(i);
  double inflowed = 0.0, peak = 0.0, worst = 0.0, t_worst = 0.0;
  auto& r = run_def;
  ConsoleCapture quiet;
  while (r.timeend > r.timesec) {
    FLOW_TIME_ADVANCE();
    FLOW_IMP();
    inflowed += inflow() * r.dtime;
    peak = std::max(peak, inflowed);
    const double error = std::fabs(volume() - (v0 + inflowed)) / v0;
    if (error > worst) {
      worst = error;
      t_worst = r.timesec;
    }
    for (int i = 1; i <= g.ncells; ++i) {
      if (f.iwet(i) > was_wet[i]) ++wetted[i];
      if (f.iwet(i) < was_wet[i]) ++dried[i];
      was_wet[i] = f.iwet(i);
    }
    UPDATE();
  }
  EXPECT_EQ(quiet.output().find("ERROR"), std::string::npos);
  EXPECT_LT(worst, 1e-6) << "at " << t_worst << " s; start volume " << v0 << " m^3";
  // Cells of the beach wetted by the rising tide and dried by the falling one, in every row.
  int both = 0;
  std::string moved;
  for (int i = 1; i <= g.ncells; ++i) {
    if (wetted[i] > 0 && dried[i] > 0) ++both;
    if (wetted[i] + dried[i] > 0) moved += fmt::format(" {}:+{}-{}", i, wetted[i], dried[i]);
  }
  EXPECT_GE(both, kTideNj) << moved;
  // The flood tide brings in about 0.3 m over the 2000 m^2 of the basin below the datum, the
  // ebb takes most of it out again.
  EXPECT_GT(peak, 0.1 * v0);
  EXPECT_LT(inflowed, 0.5 * peak);
}

}  // namespace
}  // namespace zor
