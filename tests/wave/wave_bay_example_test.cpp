// The bundled wave_bay example through the program, as "zor bay_wind.sim" and "zor
// bay_full.sim" typed at the console in a copy of its folder: a flat bay 15 m deep.
//
// bay_wind: no incident waves and a wind of 12 m/s blowing toward +j (option iprp 2). The model
// turns the grid so that the waves are marched along the wind from the row j = 1; in the
// wave-field file, written in the grid's own layout, the wind sea grows downwind along every
// column and travels with the wind (90 degrees). Without wind input (iprp 1) the same record is
// a calm sea.
//
// bay_full: the full plane (iview 2) without wind, two records. Waves of Hs 1 m enter from
// i = 1 (the spectrum file) and waves of 0.5 m from the opposite side (the second spectrum
// file), in the second record at 30 degrees to the second pass's march. Over the flat bed
// neither train changes its height, and trains of unrelated phase add their energies:
// Hs = sqrt(1^2 + 0.5^2) = 1.118 m in the middle of the bay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/test_constants.h"
#include "support/test_support.h"
#include "support/wave_run_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

constexpr int kBayNi = 40;
constexpr int kBayNj = 60;

// One case of a wave-field file in the grid's own layout: height, period and direction of cell
// (i, j).
struct BayField {
  std::string stamp;
  std::vector<double> h, t, d;
  double at(const std::vector<double>& f, int i, int j) const {
    return f[static_cast<std::size_t>((j - 1) * kBayNi + i - 1)];
  }
};

// The cases of a wave-field file: a header line "NI NJ DX", then per case its stamp line and
// three blocks (height, period, direction), each of NJ records from the row j = NJ down to 1,
// each record NI values in fixed columns, 16 to a line. Values are cut by their column width
// (a direction of -100.0 fills its six columns and touches its neighbour).
std::vector<BayField> bay_read_wavfld(const fs::path& file) {
  const auto lines = test::lines_of(test::read_file(file));
  std::vector<BayField> cases;
  EXPECT_FALSE(lines.empty()) << file;
  if (lines.empty()) return cases;
  EXPECT_EQ(lines[0], "40 60 50");
  const std::size_t per_row = (kBayNi + 15) / 16;
  std::size_t at = 1;
  auto block = [&](std::vector<double>& f) {
    f.assign(static_cast<std::size_t>(kBayNi * kBayNj), 0.0);
    for (int j = kBayNj; j >= 1; --j) {
      int i = 1;
      for (std::size_t l = 0; l < per_row; ++l, ++at) {
        const std::string& s = lines.at(at);
        const int n = std::min(16, kBayNi - i + 1);
        const std::size_t w = s.size() / static_cast<std::size_t>(n);
        EXPECT_EQ(s.size(), w * static_cast<std::size_t>(n)) << "line " << at + 1 << ": " << s;
        for (int k = 0; k < n; ++k, ++i)
          f[static_cast<std::size_t>((j - 1) * kBayNi + i - 1)] =
              std::strtod(s.substr(static_cast<std::size_t>(k) * w, w).c_str(), nullptr);
      }
    }
  };
  const std::size_t record = 1 + 3 * kBayNj * per_row;
  while (at + record <= lines.size()) {
    BayField c;
    c.stamp = lines[at++];
    block(c.h);
    block(c.t);
    block(c.d);
    cases.push_back(std::move(c));
  }
  EXPECT_EQ(at, lines.size()) << "lines left after the last complete case of " << file;
  return cases;
}

// The difference of two directions (degrees), in -180 .. 180: 360 and 0 are the same
// direction.
double bay_turn(double a, double b) { return std::remainder(a - b, 360.0); }

// The values printed after `label` on the console, in order.
std::vector<double> bay_values_after(const std::string& console, const std::string& label) {
  std::vector<double> v;
  for (const auto& l : test::lines_of(console))
    if (l.rfind(label, 0) == 0) v.push_back(std::strtod(l.c_str() + label.size(), nullptr));
  return v;
}

class WaveBayExample : public test::WaveProgramRun {
 protected:
  // Copies the example's files into the test directory; gives the named sim file there.
  std::string copy_example(const std::string& sim) {
    const fs::path example =
        fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "wave_bay";
    for (const auto& e : fs::directory_iterator(example))
      if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename().string());
    return (dir / sim).string();
  }
  // Replaces the value of one tagged option of an options file.
  void set_option(const std::string& file, const std::string& tag, const std::string& value) {
    std::string out;
    for (const auto& l : test::lines_of(test::read_file(dir / file)))
      out += (l.find("!" + tag) != std::string::npos ? value + "       !" + tag : l) + "\n";
    test::write_file(dir / file, out);
  }
};

// The wind sea of bay_wind: the grid turned so that the row j = 1 is the upwind edge, heights
// growing downwind along every column away from the side edges, and the waves travelling
// with the wind.
TEST_F(WaveBayExample, WindTurnsTheGridAndTheSeaGrowsDownwind) {
  std::string console;
  ASSERT_EQ(test::run_program(copy_example("bay_wind.sim"), console), 0) << console;
  EXPECT_EQ(test::count_lines_with(console, "*** Set Local Lower-Right Corner as Origin"), 1)
      << console;
  const auto cases = bay_read_wavfld(dir / "bay_wind_wavfld.dat");
  ASSERT_EQ(cases.size(), 1u);
  const BayField& f = cases[0];
  for (int i = 2; i <= kBayNi - 1; ++i) {
    for (int j = 2; j <= kBayNj; ++j)
      EXPECT_GE(f.at(f.h, i, j), f.at(f.h, i, j - 1)) << "column " << i << ", row " << j;
    // A sea that has grown: the downwind end well above the upwind edge.
    EXPECT_GT(f.at(f.h, i, kBayNj), 2.0 * f.at(f.h, i, 2) + 0.05) << "column " << i;
    for (int j = 1; j <= kBayNj; ++j)
      EXPECT_NEAR(bay_turn(f.at(f.d, i, j), 90.0), 0.0, 20.0) << "column " << i << ", row " << j;
  }
}

// Without wind input (iprp 1) the record's wind is dropped: an empty spectrum over still water
// is a calm sea, not marched, with the calm values 0.01 m and 1 s everywhere.
TEST_F(WaveBayExample, NoWindInputMakesTheSameRecordCalm) {
  const std::string sim = copy_example("bay_wind.sim");
  set_option("bay_wind.opt", "iprp", "1");
  std::string console;
  ASSERT_EQ(test::run_program(sim, console), 0) << console;
  EXPECT_EQ(test::count_lines_with(console, "Average wave height =     0.0100"), kBayNi) << console;
  EXPECT_EQ(test::count_lines_with(console, "as Origin"), 0) << console;
  const auto cases = bay_read_wavfld(dir / "bay_wind_wavfld.dat");
  ASSERT_EQ(cases.size(), 1u);
  for (int j = 1; j <= kBayNj; ++j)
    for (int i = 1; i <= kBayNi; ++i) {
      EXPECT_EQ(cases[0].at(cases[0].h, i, j), 0.01) << i << " " << j;
      EXPECT_EQ(cases[0].at(cases[0].t, i, j), 1.0) << i << " " << j;
    }
}

// The whole bay_full run: both records computed in two passes each, the second pass driven by
// the second spectrum file on the grid turned by 180 degrees; one wave-field case per record;
// in the middle of the bay the incoherent sum of the two trains.
TEST_F(WaveBayExample, FullPlaneAddsTheWavesFromBothSides) {
  std::string console;
  ASSERT_EQ(test::run_program(copy_example("bay_full.sim"), console), 0) << console;
  EXPECT_EQ(test::count_lines_with(console, " *** 2nd Wave FILE FOUND ***"), 1) << console;
  EXPECT_EQ(test::count_lines_with(console, "*** Set Local Upper-Right Corner as Origin"), 2)
      << console;
  EXPECT_EQ(test::count_lines_with(console, "Wave Spc Input Index ="), 2) << console;
  EXPECT_EQ(test::count_lines_with(console, "end of file encountered"), 0) << console;
  // Each pass starts from the height of its own file: 1 m, then 0.5 m, for both records.
  const auto checked = bay_values_after(console, "Check 4*sqrt(E) =");
  ASSERT_EQ(checked.size(), 4u) << console;
  const double given[] = {1.0, 0.5, 1.0, 0.5};
  for (std::size_t k = 0; k < 4; ++k) EXPECT_NEAR(checked[k], given[k], 0.01 * given[k]) << k;

  // The mean direction of the two trains weights each train's direction by its energy
  // (H^2): the 1 m train travels along +i (0 degrees); the 0.5 m train along -i (180 degrees)
  // in the first record, and in the second at 30 degrees to the second pass's march, which in
  // the grid's frame is 180 + 30 = 210 degrees:
  //   atan2(0.25 sin 210, 1 + 0.25 cos 210) = atan2(-0.125, 0.7835) = -9.06 degrees.
  const double second_train[] = {180.0, 210.0};
  const auto cases = bay_read_wavfld(dir / "bay_full_wavfld.dat");
  ASSERT_EQ(cases.size(), 2u);
  const double hs = std::sqrt(1.0 + 0.25);
  for (std::size_t c = 0; c < cases.size(); ++c) {
    const double t2 = second_train[c] * test::kDeg;
    const double mean = std::atan2(0.25 * std::sin(t2), 1.0 + 0.25 * std::cos(t2)) / test::kDeg;
    EXPECT_EQ(cases[c].stamp, "       " + std::to_string(c + 1));
    for (int i = kBayNi / 2 - 2; i <= kBayNi / 2 + 3; ++i)
      for (int j = kBayNj / 2 - 2; j <= kBayNj / 2 + 3; ++j) {
        EXPECT_NEAR(cases[c].at(cases[c].h, i, j), hs, 0.03 * hs) << c << ": " << i << " " << j;
        EXPECT_NEAR(bay_turn(cases[c].at(cases[c].d, i, j), mean), 0.0, 1.0)
            << c << ": " << i << " " << j;
      }
  }
}

}  // namespace
}  // namespace zor
