// The bundled tidal bay: its card file, grid, bid file and river curve read by the flow
// initialisation, then an hour and a half of flow steps. Once the ramp is over the level at the
// west side is the tide of its four constituents with the nodal factors and equilibrium
// arguments of 2024, and the river brings in its curve's discharge. The same bay with two
// harmonic components in place of the constituents follows their plain sum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/bnd_def.h"
#include "flow/feature.h"
#include "grid/grid_def.h"
#include "run/feature.h"
#include "run/program.h"
#include "support/run_fixture.h"
#include "support/test_constants.h"
#include "util/run_def.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

using test::kDeg;
using test::kPi;

class TidalBay : public test::RunTest {
 protected:
  // Copies the files of the example into the test directory; gives the card file there.
  std::string copy_example() {
    const fs::path example =
        fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "tidal_bay";
    for (const auto& e : fs::directory_iterator(example))
      fs::copy_file(e.path(), dir.path() / e.path().filename(), fs::copy_options::skip_existing);
    return (dir.path() / "tidal_bay.zrcards").string();
  }

  // Reads the card file through the flow initialisation and steps the flow for an hour and a
  // half (the ramp ends after one). After the ramp, at every step, the level of each cell of
  // the west side and of its ghost cell outside is held to level(t) within tol, t in hours from
  // the start of the run. Gives the west side's level of each step after the ramp.
  std::vector<double> run_west_side(const std::string& card,
                                    const std::function<double(double)>& level, double tol) {
    ConsoleCapture con;
    test::set_up_program(card, true);

    const auto& b = bnd_def;
    EXPECT_EQ(b.ntidebnd, 1);
    EXPECT_EQ(b.nfluxbnd, 1);
    if (b.ntidebnd != 1 || b.nfluxbnd != 1) return {};
    const auto& sea = b.tidebnd(1);
    EXPECT_EQ(sea.ncells, 20);
    EXPECT_EQ(b.fluxbnd(1).ncells, 3);
    EXPECT_EQ(b.fluxbnd(1).npts, 4);
    EXPECT_DOUBLE_EQ(run_def.rampdur, 1.0);

    auto& r = run_def;
    r.timeend = 1.5 * 3600.0;
    // Every step from 1 h to 1.5 h: 7 of 5 minutes (the harmonic case), 4 of 10 (the example).
    const int steps_after_ramp = static_cast<int>(std::lround(1800.0 / r.dtime0)) + 1;
    std::vector<double> levels;
    while (r.timeend > r.timesec) {
      FLOW_TIME_ADVANCE();
      FLOW_IMP();
      if (r.timehrs >= 1.0) {
        const double t = r.timehrs;
        const double want = level(t);
        for (int j = 1; j <= sea.ncells; ++j) {
          EXPECT_NEAR(sea.wsebc(j), want, tol) << "t " << t << " cell " << sea.cells(j);
          const int ghost = grid_def.cell2cell(sea.cells(j), sea.faces(j));
          EXPECT_NEAR(flow_def.p(ghost) / 9.81, want, tol) << "t " << t << " ghost " << ghost;
          // No incident direction: no lag along the string.
          if (j > 1) {
            EXPECT_EQ(sea.wsebc(j), sea.wsebc(1)) << "t " << t << " cell " << sea.cells(j);
          }
        }
        levels.push_back(sea.wsebc(1));
        // The river curve: 30 m^3/s to 6 h, times the ramp's mean over the step, which the
        // step ending with the ramp (1 h) still spans: the integral of the ramp
        // (1 - cos(pi s)) / 2 is s / 2 - sin(pi s) / (2 pi) up to 1 h, and s - 1/2 after.
        const auto ramp_area = [](double s) {
          return s >= 1.0 ? s - 0.5 : 0.5 * s - std::sin(test::kPi * s) / (2.0 * test::kPi);
        };
        const double span = r.stephrs;
        EXPECT_NEAR(b.fluxbnd(1).fluxcur, 30.0 * (ramp_area(t) - ramp_area(t - span)) / span, 1e-4)
            << "t " << t;
      }
      UPDATE();
    }
    EXPECT_EQ(levels.size(), static_cast<std::size_t>(steps_after_ramp));
    const std::string out = con.output();
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    return levels;
  }
};

// The tide of the example on 1 March 2024, t hours after 00:00: sum f H cos(w (t + t0) + V - g)
// with t0 = 1440 h (31 days of January and 29 of February) and the nodal factors and
// equilibrium arguments of 1 January 2024 from Schureman's formulas on Meeus's mean lunar and
// solar elements.
double bay_tide_2024(double t) {
  struct Con {
    double speed, f, v, amp, phase;  // deg/h, -, deg, m, deg
  };
  const Con cons[] = {
      {28.9841042, 0.9656, 247.51, 0.8, 0.0},    // M2
      {30.0, 1.0, 0.0, 0.3, 30.0},               // S2
      {15.041069, 1.1072, 7.40, 0.1, 120.0},     // K1
      {13.9430351, 1.1739, 241.21, 0.08, 100.0}  // O1
  };
  double s = 0.0;
  for (const Con& c : cons)
    s += c.f * c.amp * std::cos((c.speed * (t + 1440.0) + c.v - c.phase) * kDeg);
  return s;
}

TEST_F(TidalBay, WestLevelFollowsTheFourConstituentsOfTheStartYearGivenEitherWay) {
  const std::string card = copy_example();
  const std::vector<double> block = run_west_side(card, bay_tide_2024, 2e-3);
  EXPECT_DOUBLE_EQ(run_def.tstartyrhrs, 1440.0);
  // Without nodal factors and equilibrium arguments the same constituents would give levels
  // tens of centimetres away: the comparison above tells the two apart.
  double far = 0.0;
  for (std::size_t k = 0; k < block.size(); ++k) {
    const double t = 1.0 + k * 300.0 / 3600.0;
    const double plain = 0.8 * std::cos(28.9841042 * t * kDeg) +
                         0.3 * std::cos((30.0 * t - 30.0) * kDeg) +
                         0.1 * std::cos((15.041069 * t - 120.0) * kDeg) +
                         0.08 * std::cos((13.9430351 * t - 100.0) * kDeg);
    far = std::max(far, std::abs(block[k] - plain));
  }
  EXPECT_GT(far, 0.1);

  // The west side as a tidal cell string and a constituent list in place of its block gives
  // the same levels.
  std::string text = test::read_file(card);
  const auto from = text.find("BOUNDARY_BEGIN\n  NAME \"Open sea\"");
  const auto to = text.find("BOUNDARY_END\n", from);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  text.replace(from, to + 13 - from,
               "TIDAL_CELLSTRING tidal_bay.bid 1\n"
               "TIDAL_CONSTITUENTS_BEGIN\n"
               "M2  0.8   0.0\n"
               "S2  0.3   30.0\n"
               "K1  0.1   120.0\n"
               "O1  0.08  100.0\n"
               "TIDAL_CONSTITUENTS_END\n");
  const std::string older = (dir.path() / "older.zrcards").string();
  test::write_file(older, text);
  SetUp();  // every module back at its defaults for the second run
  const std::vector<double> cards = run_west_side(older, bay_tide_2024, 2e-3);
  ASSERT_EQ(cards.size(), block.size());
  for (std::size_t k = 0; k < block.size(); ++k) EXPECT_NEAR(cards[k], block[k], 1e-6) << k;
}

TEST_F(TidalBay, AStartDateAfterTheBoundaryBlockStillGivesTheFactorsOfItsYear) {
  // The constituents take their nodal factors and equilibrium arguments when the run is set
  // up, not when their block is read: a start date given after the block counts the same.
  const std::string card = copy_example();
  std::string text = test::read_file(card);
  const std::string date = "STARTING_DATE_TIME 2024-03-01 00:00:00\n";
  ASSERT_NE(text.find(date), std::string::npos);
  text.erase(text.find(date), date.size());
  text.insert(text.find("END_PARAMETERS"), date);
  test::write_file(card, text);
  ConsoleCapture con;
  test::set_up_program(card, true);
  ASSERT_EQ(bnd_def.ntidebnd, 1);
  const auto& sea = bnd_def.tidebnd(1);
  ASSERT_EQ(sea.ncons, 4);
  // 1 January 2024 (Schureman's formulas on Meeus's mean elements): M2, S2, K1, O1.
  const double f[] = {0.9656, 1.0, 1.1072, 1.1739}, v[] = {247.51, 0.0, 7.40, 241.21};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_NEAR(sea.nodalf(k), f[k - 1], 1e-3) << sea.conname(k);
    EXPECT_NEAR(std::remainder(sea.eqarg(k) / kDeg - v[k - 1], 360.0), 0.0, 0.06) << sea.conname(k);
  }
  EXPECT_DOUBLE_EQ(run_def.tstartyrhrs, 1440.0);
}

TEST_F(TidalBay, WestLevelFollowsTheTwoHarmonicsOnceRamped) {
  copy_example();
  fs::copy_file(fs::path(ZOR_TEST_DATA_DIR) / "tidal_bay_harmonic.zrcards",
                dir.path() / "harmonic.zrcards");
  const double w1 = 28.9841042 * kDeg, w2 = 30.0 * kDeg;
  run_west_side(
      (dir.path() / "harmonic.zrcards").string(),
      [&](double t) { return 0.8 * std::cos(w1 * t) + 0.3 * std::cos(w2 * t - kPi / 6.0); }, 1e-5);
}

TEST_F(TidalBay, TheExampleRunsToItsEnd) {
  // The whole example, shortened to two hours, through the program as a user runs it.
  const std::string card = copy_example();
  std::string text = test::read_file(card);
  const std::string run_card = "DURATION_RUN 25.0 hrs";
  ASSERT_NE(text.find(run_card), std::string::npos);
  text.replace(text.find(run_card), run_card.size(), "DURATION_RUN 2.0 hrs");
  // Its statistics window shortened with it.
  const std::string stat_card = "FLOW_STATISTICS 1.0 25.0 0.5";
  ASSERT_NE(text.find(stat_card), std::string::npos);
  text.replace(text.find(stat_card), stat_card.size(), "FLOW_STATISTICS 1.0 2.0 0.5");
  test::write_file(card, text);
  const char* argv[] = {"zor", card.c_str()};
  diag_set_path({});  // the program opens its own diagnostic file beside the card file
  ConsoleCapture con;
  const int status = zor_main(2, argv);
  const std::string out = con.output();
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  EXPECT_NE(out.find("\nWriting Flow Statistics at:    2.00 hrs\n"), std::string::npos) << out;
  EXPECT_TRUE(fs::exists(dir.path() / "tidal_bay_stat.h5"));

  // The summary lists the boundaries, and for the west side each constituent with its speed,
  // amplitude, phase, and the nodal factor and equilibrium argument of 1 January 2024
  // (Schureman's formulas on Meeus's mean elements), on the console and in the diagnostic file.
  const std::string diag = test::read_file(dir.path() / "ZOR_DIAG.txt");
  for (const std::string* text : {&out, &diag}) {
    std::vector<std::string> lines;
    std::istringstream in(*text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_NE(std::find(lines.begin(), lines.end(), "  Boundaries"), lines.end()) << *text;
    struct Row {
      const char* name;
      double speed, amp, phase, f, v;
    };
    const Row rows[] = {{"M2", 28.9841042, 0.8, 0.0, 0.9656, 247.51},
                        {"S2", 30.0, 0.3, 30.0, 1.0, 0.0},
                        {"K1", 15.041069, 0.1, 120.0, 1.1072, 7.40},
                        {"O1", 13.9430351, 0.08, 100.0, 1.1739, 241.21}};
    for (int k = 0; k < 4; ++k) {
      const Row& r = rows[k];
      // "id name speed amplitude phase f V"
      bool seen = false;
      for (const std::string& l : lines) {
        std::istringstream fields(l);
        int id = 0;
        std::string name;
        double speed = 0, amp = 0, phase = 0, f = 0, v = 0;
        if (!(fields >> id >> name >> speed >> amp >> phase >> f >> v) || name != r.name) continue;
        seen = true;
        EXPECT_EQ(id, k + 1) << l;
        EXPECT_NEAR(speed, r.speed, 1e-5) << l;
        EXPECT_NEAR(amp, r.amp, 1e-3) << l;
        EXPECT_NEAR(phase, r.phase, 0.01) << l;
        EXPECT_NEAR(f, r.f, 1e-3) << l;
        EXPECT_NEAR(std::remainder(v - r.v, 360.0), 0.0, 0.07) << l;
      }
      EXPECT_TRUE(seen) << r.name << "\n" << *text;
    }
  }
}

}  // namespace
}  // namespace zor
