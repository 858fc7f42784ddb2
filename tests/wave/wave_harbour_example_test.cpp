// The bundled wave_harbour example through the program, as "zor harbour.sim" typed at the
// console in a copy of its folder: waves of Hs 1 m and Tp 8 s arrive square to a 1:50 beach
// (10 m deep offshore, the march along +i); a floating breakwater of 2 m draft stands across
// the rows j = 8..24 of column 18; a basin dredged to 6 m along the upper rows ends at a quay
// wall that sends waves back offshore; the run also reads a friction field and an ebb current.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_fixture.h"
#include "support/test_support.h"
#include "support/wave_field_file.h"
#include "support/wave_run_fixture.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

class WaveHarbourExample : public test::WaveProgramRun {
 protected:
  // Copies the example's files into the test directory; gives the sim file there.
  std::string copy_example() {
    const fs::path example =
        fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "wave_harbour";
    for (const auto& e : fs::directory_iterator(example))
      if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename().string());
    return (dir / "harbour.sim").string();
  }
};

// The run reads every input the example names and reports it; behind the breakwater the waves
// are lower than beside it on the same row, while on the open beach outside the breakwater's
// shadow the rows j = 2 and j = 4 see alike heights. At the breakwater (6.6 m deep, 10 m
// cells, the spectrum's peak bin of 8.33 s: k = 0.1006 1/m by the dispersion relation) the
// thin-barrier transmission is (1 + X^2)^(-1/2) = 0.84 with X = sinh(kh) dx k / cosh(k (h - 2))
// = 0.65; diffraction from the ends fills the lee only slowly: right behind it the waves stay
// a tenth lower, and a few columns on still lower than beside it.
TEST_F(WaveHarbourExample, BreakwaterShadowsTheBeachBehindIt) {
  std::string console;
  ASSERT_EQ(test::run_program(copy_example(), console), 0) << console;
  for (const char* line : {"*** Floating Breakwater ***", "Total Struc 3 Cell(s)=",
                           " *** FricFile FOUND ***", "Current Index =",
                           "Total backward reflection cells =",
                           "*** Backward Reflection Calculation ***"})
    EXPECT_EQ(test::count_lines_with(console, line), 1) << line << "\n" << console;

  const auto f = test::read_wave_field(test::read_file(dir / "harbour_wavfld.dat"), 0);
  ASSERT_EQ(f.ni, 60);
  ASSERT_EQ(f.nj, 40);
  // Offshore of the breakwater the sea is as it came in, with the waves that the shore and
  // the quay send back (Kr 0.5: sqrt(1 + 0.25) = 1.12, and a little shoaling).
  EXPECT_GT(f.H(10, 16), 1.0);
  EXPECT_LT(f.H(10, 16), 1.2);
  for (int i : {20, 22, 24}) {
    EXPECT_LT(f.H(i, 16), (i == 20 ? 0.9 : 0.95) * f.H(i, 3)) << "column " << i;
    EXPECT_NEAR(f.H(i, 2), f.H(i, 4), 0.05 * f.H(i, 4)) << "column " << i;
  }
}

}  // namespace
}  // namespace zor
