// A whole run of the program on a small dam break in a closed basin: what a run prints per
// flow step on the console and in the diagnostic file.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "run/program.h"
#include "support/dambreak_case.h"
#include "support/run_fixture.h"

namespace zor {
namespace {

class FlowRun : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    diag_set_path({});
    d = dir.path().string() + "/";
  }

  // A 40 x 3 basin of 5 m cells, bed 1 m below datum; the level 1 m west of x = 100 m and
  // 0.2 m east of it; the card file with the given extra cards.
  std::string write_case(const std::string& extra) {
    const std::string cards = test::write_dambreak(d) + extra + "END_PARAMETERS\n";
    test::write_file(d + "dam.zrcards", cards);
    return d + "dam.zrcards";
  }

  int run(const std::string& card, std::string& console) {
    const char* argv[] = {"zor", card.c_str()};
    ConsoleCapture con;
    const int status = zor_main(2, argv);
    console = con.output();
    return status;
  }

  static std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  std::string d;
};

// One blank, the iteration as I8, then three residuals, each three blanks and ES12.4 (a sign or
// blank before the digit).
bool is_residual_line(const std::string& l) {
  const auto digit = [&](std::size_t i) { return l[i] >= '0' && l[i] <= '9'; };
  if (l.size() != 54 || l[0] != ' ' || !digit(8)) return false;
  for (std::size_t i = 1; i < 8; ++i)
    if (l[i] != ' ' && !digit(i)) return false;
  for (std::size_t f = 9; f < 54; f += 15) {  // "    -d.ddddE+dd"
    if (l.compare(f, 4, "    ") != 0 || (l[f + 4] != ' ' && l[f + 4] != '-')) return false;
    if (!digit(f + 5) || l[f + 6] != '.' || l[f + 11] != 'E') return false;
    if ((l[f + 12] != '+' && l[f + 12] != '-') || !digit(f + 13) || !digit(f + 14)) return false;
    for (std::size_t i = f + 7; i < f + 11; ++i)
      if (!digit(i)) return false;
  }
  return true;
}
const std::string kColumns = " Flow: iter    p_res          U_res          V_res";

TEST_F(FlowRun, DamBreakPrintsHeaderResidualAndExtremesLinesPerStep) {
  std::string out;
  ASSERT_EQ(run(write_case("DURATION_RUN 60.0 sec\nHYDRO_TIMESTEP 2.0 sec\n"), out), 0) << out;
  const std::string diag = test::read_file(d + "ZOR_DIAG.txt");

  // Step 1 on the console: header, columns, the first residual line (labelled 1), and the
  // extremes: the level is largest (1 m) in cell 1 and the fastest current runs east.
  const auto con = lines_of(out);
  const auto h = std::find(con.begin(), con.end(), "ntime=    1  dt=   2.000, time= 2.00000E+00");
  ASSERT_NE(h, con.end()) << out;
  ASSERT_LT(h + 3, con.end());
  EXPECT_EQ(*(h + 1), kColumns);
  EXPECT_TRUE(is_residual_line(*(h + 2))) << *(h + 2);
  EXPECT_EQ(h->size(), 43u);
  EXPECT_EQ((h + 2)->substr(0, 9), "        1");
  auto e = h + 3;
  while (e != con.end() && e->rfind("   WSE(", 0) != 0) {
    EXPECT_TRUE(is_residual_line(*e)) << *e;  // residual lines until the end
    ++e;
  }
  ASSERT_NE(e, con.end());
  EXPECT_EQ(e->substr(0, 24), "   WSE(     1)=   1.0000") << *e;
  // The last residual line before the extremes carries the iteration the step ended at.
  const std::string last = *(e - 1);
  EXPECT_NE(last.substr(0, 9), "        1") << last;
  EXPECT_NE(out.find("ntime=   30  dt=   2.000, time= 6.00000E+01"), std::string::npos);
  EXPECT_EQ(out.find("Recalculating"), std::string::npos);

  // The diagnostic file: per step an empty line, the header, the columns and one residual
  // line (the step's last iteration), then the extremes line.
  const auto dl = lines_of(diag);
  int steps = 0, residuals = 0;
  for (std::size_t i = 0; i < dl.size(); ++i) {
    if (dl[i].rfind("ntime=", 0) != 0) continue;
    ++steps;
    ASSERT_LT(i + 3, dl.size());
    EXPECT_EQ(dl[i - 1], "");
    EXPECT_EQ(dl[i + 1], kColumns);
    EXPECT_TRUE(is_residual_line(dl[i + 2])) << dl[i + 2];
    EXPECT_EQ(dl[i + 3].rfind("   WSE(", 0), 0u) << dl[i + 3];
  }
  for (const auto& l : dl) residuals += is_residual_line(l);
  EXPECT_EQ(steps, 30);
  EXPECT_EQ(residuals, 30);
  // The diagnostic file's residual line of step 1 is the console's last one of that step.
  const auto dh = std::find(dl.begin(), dl.end(), *h);
  ASSERT_NE(dh, dl.end());
  EXPECT_EQ(*(dh + 2), last);
}

}  // namespace
}  // namespace zor
