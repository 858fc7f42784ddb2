// The wave-related transport term of the bed change on small Cartesian grids with every ghost a
// dry wall unless a test opens a boundary: a uniform rate along a straight channel (x and y),
// a lone exporting cell and its neighbours, the closed-basin balance on uneven cells with
// varied wave directions, dry cells, exposed hard bottoms, an open boundary, the report of a
// large term; and the cell dump with and without waves.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "boundary/bnd_def.h"
#include "coupling/steer_def.h"
#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "support/test_constants.h"
#include "util/run_def.h"

namespace zor {
namespace wave_term_test {

using test::cart_cell;

// A Cartesian grid of the given column widths and row heights, every computational cell wet
// and every ghost a dry wall, flat bed at -2 m; nsed classes, each the whole top layer, no
// wave-related rate yet, Sb 0, no hard bottom, no boundary strings; waves along x everywhere.
void wave_grid(const std::vector<double>& widths, const std::vector<double>& heights,
               int nsed = 1) {
  test::make_cartesian(widths, heights);
  INTP_SETUP();
  auto& g = grid_def;
  const int nt = g.ncellstot;
  g.zb.fill(-2.0f);
  g.idfull.resize(nt, 0);
  for (int i = 1; i <= g.ncells; ++i) g.idfull(i) = 100 + i;
  run_def = RunDef{};
  run_def.runmode = 5;
  auto& f = flow_def;
  for (int i = g.ncells + 1; i <= nt; ++i) f.iwet(i) = 0;
  steer_def = SteerDef{};
  steer_def.wunitx.resize(nt, 1.0f);
  steer_def.wunity.resize(nt, 0.0f);
  sed_def = SedDef{};
  auto& s = sed_def;
  s.nsed = nsed;
  s.nlay = 1;
  for (auto* a : {&s.Qws, &s.wavsedk, &s.Sb, &s.Ctk, &s.Ctkstar}) a->resize(nt, nsed, 0.0f);
  s.mixing_fraction.resize(nt, nsed, 1.0);
  sed_layers_start();
  s.hardbot.resize(nt, -999.0f);
  s.nhbcell = 0;
  s.hbcell.clear();
  bnd_def = BndDef{};
}

void uniform_rate(float q) {
  for (int i = 1; i <= grid_def.ncells; ++i)
    for (int ks = 1; ks <= sed_def.nsed; ++ks) sed_def.wavsedk(i, ks) = q;
}

void waves_towards(double deg) {
  const double a = deg * test::kDeg;
  steer_def.wunitx.fill(static_cast<float>(std::cos(a)));
  steer_def.wunity.fill(static_cast<float>(std::sin(a)));
}

// Sum of areap Sb of class ks over the active cells, and the sum of the magnitudes, in double.
struct Balance {
  double net = 0.0, gross = 0.0;
};
Balance balance(int ks) {
  Balance b;
  for (int i = 1; i <= grid_def.ncells; ++i) {
    const double t = double(grid_def.areap(i)) * sed_def.Sb(i, ks);
    b.net += t;
    b.gross += std::fabs(t);
  }
  return b;
}

// A channel of five 10 m x 10 m cells (area 100 m^2), waves along it, 0.2 kg/m/s everywhere:
// each interior cell passes on what it receives, so its Sb keeps its start value (0.3). The
// first cell exports through its downstream face only: Sb = 0.3 - 10 x 0.2 / 100 = 0.28; the
// last one receives and cannot export through the wall: 0.3 + 0.02 = 0.32. The same along y,
// and with waves at 30 degrees to the channel (only the component along it crosses a face:
// 10 cos 30 x 0.2 / 100 = 0.017321).
TEST(WaveTransportTerm, UniformRateAlongAStraightChannel) {
  struct Case {
    const char* what;
    bool along_y;
    double deg;
    double end;
  };
  const Case cases[] = {
      {"along x", false, 0.0, 0.02},
      {"along y", true, 90.0, 0.02},
      {"30 degrees to x", false, 30.0, 0.0173205},
      {"against x", false, 180.0, -0.02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> five(5, 10.0), one(1, 10.0);
    wave_grid(c.along_y ? one : five, c.along_y ? five : one);
    waves_towards(c.deg);
    uniform_rate(0.2f);
    sed_def.Sb.fill(0.3f);
    SED_WAVE_TRANSPORT();
    const auto& Sb = sed_def.Sb;
    for (int i = 2; i <= 4; ++i) EXPECT_NEAR(Sb(i, 1), 0.3, 1e-6) << "cell " << i;
    EXPECT_NEAR(Sb(1, 1), 0.3 - c.end, 1e-6);
    EXPECT_NEAR(Sb(5, 1), 0.3 + c.end, 1e-6);
    EXPECT_FLOAT_EQ(sed_def.Qws(3, 1), 0.2f);
  }
}

// The same channel along x with a gate or weir across its middle cell 3, whose bed the structure
// holds: no transport crosses the faces of that cell. Cell 2 receives 0.02 from cell 1 and can
// pass nothing on (0.32), cell 4 receives nothing and exports 0.02 to cell 5 (0.28), the held
// cell keeps its start value (0.3), the ends as before; the areas times the terms add up to 0.
TEST(WaveTransportTerm, NothingCrossesTheFacesOfAHeldBed) {
  const std::vector<double> five(5, 10.0), one(1, 10.0);
  wave_grid(five, one);
  uniform_rate(0.2f);
  sed_def.Sb.fill(0.3f);
  sed_def.held_bed.resize(grid_def.ncellstot, 0);
  sed_def.held_bed(3) = 1;
  SED_WAVE_TRANSPORT();
  const double want[6] = {0, 0.28, 0.32, 0.3, 0.28, 0.32};
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(sed_def.Sb(i, 1), want[i], 1e-6) << "cell " << i;
  EXPECT_NEAR(balance(1).net - 1.5 * 100.0, 0.0, 1e-4);
}

// A 3 x 3 grid of 10 m cells, waves at 30 degrees, a rate only in the centre cell 5 (0.4 kg/m/s,
// half of the class in the top layer: Qws 0.2). It exports through its east face
// (10 cos 30 = 8.6603 m) and its north face (10 sin 30 = 5 m): Sb(5) = -13.6603 x 0.2 / 100 =
// -0.027321; the east neighbour 6 gains 8.6603 x 0.2 / 100 = 0.017321, the north neighbour 8
// 0.01; the rest nothing; the areas times the terms add up to 0. A dry east neighbour closes
// that face both ways: the centre then loses only the 0.01 that goes north, and the dry cell's
// term is left as it was.
TEST(WaveTransportTerm, LoneExportingCellLosesWhatItsNeighboursGain) {
  for (const bool dry_east : {false, true}) {
    SCOPED_TRACE(dry_east ? "east neighbour dry" : "all wet");
    wave_grid({10.0, 10.0, 10.0}, {10.0, 10.0, 10.0});
    waves_towards(30.0);
    const int c = cart_cell(2, 2), east = cart_cell(3, 2), north = cart_cell(2, 3);
    sed_def.wavsedk(c, 1) = 0.4f;
    sed_def.pbk(c, 1, 1) = 0.5f;
    if (dry_east) flow_def.iwet(east) = 0;
    SED_WAVE_TRANSPORT();
    const auto& Sb = sed_def.Sb;
    EXPECT_FLOAT_EQ(sed_def.Qws(c, 1), 0.2f);
    EXPECT_NEAR(Sb(c, 1), dry_east ? -0.01 : -0.0273205, 1e-7);
    EXPECT_NEAR(Sb(east, 1), dry_east ? 0.0 : 0.0173205, 1e-7);
    EXPECT_NEAR(Sb(north, 1), 0.01, 1e-7);
    for (int i = 1; i <= grid_def.ncells; ++i)
      if (i != c && i != east && i != north) {
        EXPECT_EQ(Sb(i, 1), 0.0f) << "cell " << i;
      }
    EXPECT_NEAR(balance(1).net, 0.0, 1e-6);
  }
}

// A closed basin of uneven cells (columns 10, 20, 15, 5 m, rows 8, 12, 6 m), a wave direction
// and a rate that vary from cell to cell, two classes with uneven top-layer shares, one cell
// dry: the term only moves sediment, so the areas times the terms add up to 0 in each class
// (to rounding of the sum); a class absent from the top layer moves nothing. The same arrays
// come out at 1 and 4 threads.
TEST(WaveTransportTerm, ClosedBasinKeepsItsSediment) {
  wave_grid({10.0, 20.0, 15.0, 5.0}, {8.0, 12.0, 6.0}, 3);
  auto& s = sed_def;
  auto& w = steer_def;
  const int n = grid_def.ncells;
  for (int i = 1; i <= n; ++i) {
    const double a = 0.7 * i;
    w.wunitx(i) = static_cast<float>(std::cos(a));
    w.wunity(i) = static_cast<float>(std::sin(a));
    s.wavsedk(i, 1) = 0.05f * static_cast<float>(1 + i % 5);
    s.wavsedk(i, 2) = 0.03f * static_cast<float>(1 + (i * 7) % 4);
    s.wavsedk(i, 3) = 0.1f;
    s.pbk(i, 1, 1) = 0.6f;
    s.pbk(i, 2, 1) = 0.4f * static_cast<float>(i % 3) / 2.0f;
    s.pbk(i, 3, 1) = 0.0f;
  }
  flow_def.iwet(cart_cell(2, 2)) = 0;
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  SED_WAVE_TRANSPORT();
  const auto sb1 = s.Sb;
  s.Sb.fill(0.0f);
  omp_set_num_threads(4);
  SED_WAVE_TRANSPORT();
  omp_set_num_threads(threads);
  for (int ks = 1; ks <= 3; ++ks) {
    SCOPED_TRACE(testing::Message() << "class " << ks);
    const Balance b = balance(ks);
    if (ks < 3) {
      EXPECT_GT(b.gross, 0.1) << "the rates move something";
      EXPECT_LT(std::fabs(b.net), 1e-6 * b.gross) << "net " << b.net << " of " << b.gross;
    } else {
      EXPECT_EQ(b.gross, 0.0);
    }
    EXPECT_EQ(s.Sb(cart_cell(2, 2), ks), 0.0f) << "dry cell";
    for (int i = 1; i <= n; ++i) ASSERT_EQ(s.Sb(i, ks), sb1(i, ks)) << "cell " << i;
  }
}

// Three 10 m cells along x, bed -1, -2, -3 m, waves along x, 0.2 kg/m/s. Cell 2 has its hard
// bottom at its bed (exposed): its face to the lower cell 3 closes both ways, the face to the
// higher cell 1 stays open. Cell 1 exports 0.02 into cell 2, which keeps it; cell 3 neither
// receives nor exports. A hard bottom below the bed (-2.5 m) closes nothing: cell 2 passes on
// what it gets and cell 3 collects 0.02 against the wall. Two exposed hard bottoms side by side
// close their common face whatever the beds.
TEST(WaveTransportTerm, ExposedHardBottomClosesItsFaces) {
  struct Case {
    const char* what;
    float hb2, hb3, zb3;
    double sb1, sb2, sb3;
  };
  const Case cases[] = {
      {"exposed, lower neighbour", -2.0f, -999.0f, -3.0f, -0.02, 0.02, 0.0},
      {"covered", -2.5f, -999.0f, -3.0f, -0.02, 0.0, 0.02},
      {"exposed next to exposed", -2.0f, -1.5f, -1.5f, -0.02, 0.02, 0.0},
      {"exposed, higher neighbour", -2.0f, -999.0f, -1.5f, -0.02, 0.0, 0.02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    wave_grid({10.0, 10.0, 10.0}, {10.0});
    auto& g = grid_def;
    auto& s = sed_def;
    g.zb(1) = -1.0f;
    g.zb(2) = -2.0f;
    g.zb(3) = c.zb3;
    s.hardbot(2) = c.hb2;
    s.hardbot(3) = c.hb3;
    s.nhbcell = c.hb3 > -999.0f ? 2 : 1;
    s.hbcell.resize(s.nhbcell);
    s.hbcell(1) = 2;
    if (s.nhbcell == 2) s.hbcell(2) = 3;
    uniform_rate(0.2f);
    SED_WAVE_TRANSPORT();
    EXPECT_NEAR(s.Sb(1, 1), c.sb1, 1e-7);
    EXPECT_NEAR(s.Sb(2, 1), c.sb2, 1e-7);
    EXPECT_NEAR(s.Sb(3, 1), c.sb3, 1e-7);
    const bool closed = c.sb3 == 0.0;
    EXPECT_EQ(flow_def.acoef(2, 2) == 0.0f, closed) << flow_def.acoef(2, 2);
    EXPECT_EQ(flow_def.acoef(3, 4) == 0.0f, closed) << flow_def.acoef(3, 4);
  }
}

// Three 10 m cells along x with an open boundary behind the east face of cell 3 (its ghost
// wet): the ghost takes the cell's rate, so the boundary passes the waves' transport through
// as if the channel went on. Waves towards the boundary: cell 3 receives 0.02 and exports
// 0.02; waves from it: cell 3 receives the ghost's 0.02 and passes it on. Only the cell at the
// wall changes.
TEST(WaveTransportTerm, OpenBoundaryPassesTheTransportThrough) {
  for (const double deg : {0.0, 180.0}) {
    SCOPED_TRACE(testing::Message() << "waves towards " << deg << " degrees");
    wave_grid({10.0, 10.0, 10.0}, {10.0});
    waves_towards(deg);
    auto& b = bnd_def;
    b.nbndstr = 1;
    b.bndstr.resize(1);
    b.bndstr(1).code = 3;
    b.bndstr(1).ncells = 1;
    b.bndstr(1).cells.resize(1, 3);
    b.bndstr(1).faces.resize(1, 2);
    const int gh = grid_def.cell2cell(3, 2);
    flow_def.iwet(gh) = 1;
    uniform_rate(0.2f);
    SED_WAVE_TRANSPORT();
    EXPECT_FLOAT_EQ(sed_def.Qws(gh, 1), 0.2f);
    EXPECT_NEAR(sed_def.Sb(3, 1), 0.0, 1e-7);
    EXPECT_NEAR(sed_def.Sb(2, 1), 0.0, 1e-7);
    EXPECT_NEAR(sed_def.Sb(1, 1), deg == 0.0 ? -0.02 : 0.02, 1e-7);
  }
}

// A 10 m x 10 m cell feeding a 1 m wide one (area 10 m^2) through their 10 m face at
// 100 kg/m/s: the narrow cell's term is 10 x 100 / 10 = 100 > 50, and five lines report it (its
// face coefficients -10 and the walls' 0, its top-layer share, rate, concentration and capacity);
// the term keeps its value. The exporting cell (-10) is not reported.
TEST(WaveTransportTerm, LargeTermIsReported) {
  wave_grid({10.0, 1.0}, {10.0});
  auto& s = sed_def;
  s.wavsedk(1, 1) = 100.0f;
  s.Ctk(2, 1) = 1.5f;
  s.Ctkstar(2, 1) = 2.5f;
  ConsoleCapture cap;
  SED_WAVE_TRANSPORT();
  const std::vector<std::string> want = {" acoef(i,k)  0 0 0 -10", " pbk(i,ks,1) 1", " Qws(i,ks) 0",
                                         " Ctk(i,ks) 1.5", " Ctkstar(i,ks) 2.5"};
  EXPECT_EQ(cap.lines(), want);
  EXPECT_NEAR(s.Sb(2, 1), 100.0, 1e-4);
  EXPECT_NEAR(s.Sb(1, 1), -10.0, 1e-5);
}

// The dump of cell 2 (full-grid id 102), class 1: an empty line, the id line and fourteen
// labelled values; runs with waves add the wave height, orbital velocity and period.
TEST(SedCellDump, SixteenLinesWithoutWavesNineteenWith) {
  wave_grid({10.0, 10.0}, {10.0});
  auto& s = sed_def;
  auto& f = flow_def;
  auto& w = steer_def;
  const int nt = grid_def.ncellstot;
  for (auto* a : {&s.Ctk1, &s.CtstarP}) a->resize(nt, 1, 0.0f);
  for (auto* a : {&s.alphat, &s.dzb}) a->resize(nt, 0.0f);
  for (auto* a : {&f.su, &f.sp, &f.h, &f.eta, &f.uv}) a->resize(nt, 0.0f);
  for (auto* a : {&w.Whgt, &w.Worb, &w.Wper}) a->resize(nt, 0.0f);
  s.Ctk1(2, 1) = 0.5f;
  s.Ctk(2, 1) = 0.75f;
  s.Ctkstar(2, 1) = 1.25f;
  s.CtstarP(2, 1) = 1.5f;
  s.mixing_fraction(2, 1) = 0.25;
  s.Sb(2, 1) = -0.125f;
  s.alphat(2) = 0.375f;
  f.su(2) = 12.5f;
  f.sp(2) = -3.0f;
  f.h(2) = 1.75f;
  f.eta(2) = 0.25f;
  grid_def.zb(2) = -1.5f;
  s.dzb(2) = 0.0625f;
  f.uv(2) = 0.625f;
  w.Whgt(2) = 0.8125f;
  w.Worb(2) = 0.4375f;
  w.Wper(2) = 6.0f;
  const std::vector<std::string> without = {"",
                                            " id= 102 ks= 1",
                                            " Ctk1(i,ks)  0.5",
                                            " Ctk(i,ks)  0.75",
                                            " Ctkstar(i,ks)  1.25",
                                            " CtstarP(i,ks)  1.5",
                                            " pbk(i,ks,1)  0.25",
                                            " Sb(i,ks)  -0.125",
                                            " alphat(i) 0.375",
                                            " su(i)  12.5",
                                            " sp(i)  -3",
                                            " h(i)  1.75",
                                            " eta(i)  0.25",
                                            " zb(i)  -1.5",
                                            " dzb(i)  0.0625",
                                            " uv(i)  0.625"};
  std::vector<std::string> with = without;
  for (const char* l : {" Whgt(i)  0.8125", " Worb(i)  0.4375", " Wper(i)  6"}) with.push_back(l);
  for (const int runmode : {1, 2, 3, 5}) {
    SCOPED_TRACE(testing::Message() << "run mode " << runmode);
    run_def.runmode = runmode;
    ConsoleCapture cap;
    SED_CELL_DUMP(2, 1);
    const auto lines = cap.lines();
    EXPECT_EQ(lines.size(), runmode >= 3 ? 19u : 16u);
    EXPECT_EQ(lines, runmode >= 3 ? with : without);
  }
}

}  // namespace wave_term_test
}  // namespace zor
