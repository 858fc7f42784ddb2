// Where diffraction acts, through whole runs over a submerged shoal: the rows from the second on
// carry none up to the first row holding a dry cell inside the grid, all rows from the second
// carry it when an offshore-edge cell is 1 m deep or less, and a run whose grid has neither
// says that diffraction (akap) is off.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/wave_case_files.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"

namespace zor {
namespace {

namespace diffraction_rows {

constexpr int kNi = 30, kNj = 21;
constexpr char kOff[] = "Diffraction (akap) is off";

// A round shoal 4 m under the surface in 10 m of water, 100 m across, centred on row 8 of a grid
// of 10 m cells.
double shoal_depth(int i, int j) {
  const double r = std::hypot((i - 8) * 10.0, (j - 11) * 10.0);
  return r < 50.0 ? 10.0 - 6.0 * (1.0 - (r / 50.0) * (r / 50.0)) : 10.0;
}

class DiffractionRows : public test::WaveProgramRun {
 protected:
  // Runs a swell of 8 s straight on over the shoal with the given akap, the cells that `extra`
  // gives a depth (NaN elsewhere) changed; the heights along the middle line j = 11 into h, the
  // console into console.
  void run(const std::string& akap, const std::function<double(int, int)>& extra,
           std::vector<double>& h, std::string& console) {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    std::vector<std::vector<double>> bins(3, std::vector<double>(test::kWaveCaseBins, 0.0));
    bins[1][17] = 0.5 * 0.5 / 16.0;
    const test::WaveCaseFiles files{kNi,
                                    kNj,
                                    10.0,
                                    [&](int i, int j) {
                                      const double e = extra(i, j);
                                      return std::isnan(e) ? shoal_depth(i, j) : e;
                                    },
                                    {0.1, 0.125, 0.15},
                                    bins,
                                    akap + "     !akap\n"};
    files.write(dir.path());
    ASSERT_EQ(test::run_program((dir / "run.sim").string(), console), 0) << console;
    h.assign(kNi + 1, 0.0);
    for (int i = 1; i <= kNi; ++i) h[i] = wave_def.wvhgt(i, 11);
  }
};

// The focus behind the shoal with akap 0 and 1: the same heights to the last bit where no row
// holds a dry cell, or where the first dry cell lies beyond the focus (row 25); lower with akap 1
// once a dry cell lies inside the grid before it (row 3, in 10 m of water, away from the shoal),
// or one offshore-edge cell is 1 m deep; not so for 1.01 m. The line that diffraction is off
// comes only with akap above 0 and only where no row carries diffraction.
TEST_F(DiffractionRows, DiffractionActsAfterTheFirstDryRow) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::function<double(int, int)> extra;
    bool acts;  // akap 1 changes the focus
    bool said;  // the run says that diffraction is off (with akap 1)
  };
  const Case cases[] = {
      {"no dry cell", [=](int, int) { return nan; }, false, true},
      {"a dry cell on row 3", [=](int i, int j) { return i == 3 && j == 19 ? -1.0 : nan; }, true,
       false},
      {"a dry cell on row 25", [=](int i, int j) { return i == 25 && j == 19 ? -1.0 : nan; }, false,
       false},
      {"an offshore-edge cell 1 m deep", [=](int i, int j) { return i == 1 && j == 1 ? 1.0 : nan; },
       true, false},
      {"an offshore-edge cell 1.01 m deep",
       [=](int i, int j) { return i == 1 && j == 1 ? 1.01 : nan; }, false, true},
  };
  for (const Case& c : cases) {
    std::vector<double> off, on;
    std::string console_off, console_on;
    run("0.0", c.extra, off, console_off);
    run("1.0", c.extra, on, console_on);
    if (HasFatalFailure()) return;
    double focus_off = 0.0, focus_on = 0.0;
    for (int i = 9; i <= 20; ++i) {
      focus_off = std::max(focus_off, off[i]);
      focus_on = std::max(focus_on, on[i]);
    }
    EXPECT_GT(focus_off, 0.6) << c.name << ": the shoal focuses the swell of 0.5 m";
    if (c.acts) {
      EXPECT_LT(focus_on, focus_off - 0.01) << c.name;
    } else {
      for (int i = 1; i <= 20; ++i) EXPECT_EQ(on[i], off[i]) << c.name << ", row " << i;
    }
    EXPECT_EQ(console_off.find(kOff), std::string::npos) << c.name;
    EXPECT_EQ(console_on.find(kOff) != std::string::npos, c.said) << c.name;
  }
}

}  // namespace diffraction_rows

}  // namespace
}  // namespace zor
