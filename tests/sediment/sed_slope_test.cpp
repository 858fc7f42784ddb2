// The bed-slope term and avalanching on small grids: hand values of the term on a strip of
// three cells (harmonic mean of the rates, dry cells, small rates, open boundaries, exposed
// hard bottoms), its balance over a closed basin of uneven cells; avalanching of two equal
// cells to the repose slope, of a 45-degree bank until it rests, a flat bed, the iteration
// limit, the hard bottom, every face of a telescoping grid moved once, and the same bed at 1
// and 4 threads; on a graded bed the material that slides is what leaves the giver, from the
// top of its bed through its mixing layer and the layers below, the layers follow, and a
// mirrored bed slides the mirrored way.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "support/sed_conc_grid.h"
#include "support/sed_layer_values.h"
#include "support/test_constants.h"

namespace zor {
namespace sed_slope_test {

using test::cart_cell;

// tan 32 degrees.
const float kRepose = static_cast<float>(std::tan(32.0 * test::kDeg));

// The small-grid sediment state of the concentration tests (depth 2 m, every cell wet, ghosts
// dry walls), with a speed of 0.5 m/s, the bed-slope rates sized and a bed-load share of 1/2:
// a concentration c gives the rate 2 x 0.5 x 0.5 c = 0.5 c kg/m/s.
void slope_grid(const std::vector<double>& widths, const std::vector<double>& heights,
                int nsed = 1) {
  test::conc_grid(widths, heights, 2.0f, 1.0, nsed);
  const int nt = grid_def.ncellstot;
  flow_def.uv.resize(nt, 0.5f);
  auto& s = sed_def;
  s.bslopek.resize(nt, nsed, 0.0f);
  s.fracsusk.fill(0.5f);
  s.Ctk.fill(1.0f);
  s.repose = kRepose;
}

// The bed of the previous level and the current one (the exposed hard-bottom test reads zb),
// and the bed at the start with no change since, as the set-up keeps them (avalanching adds to
// the kept change).
void set_bed(const std::vector<float>& z) {
  for (int i = 1; i <= static_cast<int>(z.size()); ++i)
    grid_def.zb(i) = sed_def.zb1(i) = z[static_cast<std::size_t>(i - 1)];
  sed_def.zb0 = grid_def.zb;
  sed_bed_change_from_bed();
}

void hard_bottom(int cell, float z) {
  auto& s = sed_def;
  s.hardbot(cell) = z;
  s.hbcell.resize_keep(s.nhbcell + 1);
  s.hbcell(++s.nhbcell) = cell;
}

// Three 10 m cells in a row (dsxy 1, area 100 m^2), rate 0.5 kg/m/s, beds -1, -2, -2: only the
// face 1-2 has a slope, so Sb(1) = -0.1 / 100 x 0.5 x 1 = -5e-4 and Sb(2) = +5e-4. A rate of
// 1.5 in cell 2 (concentration 3) makes the face rate the harmonic mean 1 / (0.5 / 0.5 +
// 0.5 / 1.5) = 0.75. A dry cell 2, or no load in it (the rate 0 <= 1e-10), closes the face, and
// so does a gate or weir that holds the bed of cell 2.
TEST(BedSlopeTerm, ThreeCellStripByHand) {
  struct Case {
    const char* what;
    float c2;   // concentration of cell 2
    int wet2;   // wet flag of cell 2
    double sb;  // Sb(2) = -Sb(1)
    int held2 = 0;
  };
  const Case cases[] = {
      {"equal rates", 1.0f, 1, 5.0e-4},
      {"harmonic mean", 3.0f, 1, 7.5e-4},
      {"dry cell 2", 1.0f, 0, 0.0},
      {"no load in cell 2", 0.0f, 1, 0.0},
      {"a bed held in cell 2", 1.0f, 1, 0.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    slope_grid({10.0, 10.0, 10.0}, {10.0});
    set_bed({-1.0f, -2.0f, -2.0f});
    sed_def.Ctk(2, 1) = c.c2;
    flow_def.iwet(2) = c.wet2;
    sed_def.held_bed.resize(grid_def.ncellstot, 0);
    sed_def.held_bed(2) = c.held2;
    BEDSLOPE();
    const auto& Sb = sed_def.Sb;
    EXPECT_NEAR(Sb(1, 1), -c.sb, 1e-9);
    EXPECT_NEAR(Sb(2, 1), c.sb, 1e-9);
    EXPECT_EQ(Sb(3, 1), 0.0f);
    EXPECT_NEAR(sed_def.bslopek(2, 1), 0.5 * c.c2, 1e-7);
  }
}

// Each class takes its own rate: two classes, concentrations 1 and 2 everywhere, the second
// with no bed-load share in cell 1 (fracsusk 1): its term is 0.
TEST(BedSlopeTerm, EachClassItsOwnRate) {
  slope_grid({10.0, 10.0}, {10.0}, 2);
  set_bed({-1.0f, -2.0f});
  auto& s = sed_def;
  for (int i = 1; i <= 2; ++i) s.Ctk(i, 2) = 2.0f;
  s.fracsusk(1, 2) = 1.0f;
  BEDSLOPE();
  EXPECT_NEAR(s.Sb(1, 1), -5.0e-4, 1e-9);
  EXPECT_NEAR(s.Sb(2, 1), 5.0e-4, 1e-9);
  EXPECT_EQ(s.Sb(1, 2), 0.0f);
  EXPECT_EQ(s.Sb(2, 2), 0.0f);
}

// A flat bed gives no term whatever the rates.
TEST(BedSlopeTerm, FlatBedGivesNothing) {
  slope_grid({3.0, 5.0, 2.0}, {4.0, 1.0});
  for (int i = 1; i <= grid_def.ncells; ++i) sed_def.Ctk(i, 1) = 0.5f + 0.3f * i;
  BEDSLOPE();
  for (int i = 1; i <= grid_def.ncells; ++i) EXPECT_EQ(sed_def.Sb(i, 1), 0.0f) << i;
}

// A closed basin of uneven cells, an uneven bed and uneven rates: what one cell loses its
// neighbour gains, so the areas times the terms add up to 0; material moves downslope (the
// highest cell loses, the lowest gains).
TEST(BedSlopeTerm, ClosedBasinBalances) {
  slope_grid({3.0, 5.0, 2.0, 4.0}, {4.0, 1.0, 2.5});
  const int nc = grid_def.ncells;
  std::vector<float> z;
  for (int i = 1; i <= nc; ++i) {
    z.push_back(-1.0f - 0.37f * float((i * 7) % 5) - 0.11f * float(i % 3));
    sed_def.Ctk(i, 1) = 0.2f + 0.45f * float((i * 5) % 7);
  }
  set_bed(z);
  BEDSLOPE();
  double net = 0.0, gross = 0.0;
  for (int i = 1; i <= nc; ++i) {
    const double t = double(grid_def.areap(i)) * sed_def.Sb(i, 1);
    net += t;
    gross += std::fabs(t);
  }
  EXPECT_GT(gross, 1e-4);
  EXPECT_LT(std::fabs(net), 1e-6 * gross);
  const int top = int(std::max_element(z.begin(), z.end()) - z.begin()) + 1;
  const int low = int(std::min_element(z.begin(), z.end()) - z.begin()) + 1;
  EXPECT_LT(sed_def.Sb(top, 1), 0.0f);
  EXPECT_GT(sed_def.Sb(low, 1), 0.0f);
}

// An open boundary on the west face of cell 1 with a much lower (wet) ghost: nothing crosses
// it; the interior face still carries its exchange.
TEST(BedSlopeTerm, OpenBoundaryFaceCarriesNothing) {
  slope_grid({10.0, 10.0}, {10.0});
  set_bed({-1.0f, -2.0f});
  test::add_string(1, kWest);
  const int ghost = grid_def.cell2cell(1, kWest);
  sed_def.zb1(ghost) = grid_def.zb(ghost) = -10.0f;
  sed_def.Ctk(ghost, 1) = 1.0f;
  BEDSLOPE();
  EXPECT_NEAR(sed_def.Sb(1, 1), -5.0e-4, 1e-9);
  EXPECT_NEAR(sed_def.Sb(2, 1), 5.0e-4, 1e-9);
  EXPECT_EQ(flow_def.acoef(1, kWest), 0.0f);
}

// Cell 2 of the strip is an exposed hard bottom (bed at its hard bottom, -2). It gains from
// the higher mobile cell 1 (-1) and gives nothing to the lower cell 3 (-3); when cell 1 is an
// exposed hard bottom too, nothing moves between them either.
TEST(BedSlopeTerm, ExposedHardBottomOnlyGains) {
  for (const bool both : {false, true}) {
    SCOPED_TRACE(both ? "cell 1 exposed too" : "cell 1 mobile");
    slope_grid({10.0, 10.0, 10.0}, {10.0});
    set_bed({-1.0f, -2.0f, -3.0f});
    hard_bottom(2, -2.0f);
    if (both) hard_bottom(1, -1.0f);
    BEDSLOPE();
    const auto& Sb = sed_def.Sb;
    EXPECT_NEAR(Sb(1, 1), both ? 0.0 : -5.0e-4, 1e-9);
    EXPECT_NEAR(Sb(2, 1), both ? 0.0 : 5.0e-4, 1e-9);
    EXPECT_EQ(Sb(3, 1), 0.0f);
  }
}

// A 12 x 4 grid whose middle columns 4..9 are hard bottoms, exposed (bed on the hard bottom)
// in columns 4..8 and covered in column 9; the bed falls by 0.1 m per column eastwards and
// rises by 0.01 m per row northwards. With every face open, closing the exposed faces on 1 and
// 4 threads shuts, on both sides, each face between two exposed cells and each face from an
// exposed cell down to a lower one, and nothing else: the faces from the mobile column 3 down
// onto column 4, from column 9 (covered) onto column 8, and between rows of mobile cells stay.
TEST(BedSlopeTerm, ExposedHardBottomBlockOnOneAndFourThreads) {
  const int nx = 12, ny = 4;
  auto col = [nx](int i) { return (i - 1) % nx + 1; };
  auto exposed = [&col](int i) { return i <= nx * ny && col(i) >= 4 && col(i) <= 8; };
  const int saved = omp_get_max_threads();
  for (const int nthreads : {1, 4}) {
    SCOPED_TRACE(nthreads);
    omp_set_num_threads(nthreads);
    slope_grid(std::vector<double>(nx, 10.0), std::vector<double>(ny, 10.0));
    const auto& g = grid_def;
    std::vector<float> z;
    for (int i = 1; i <= g.ncells; ++i)
      z.push_back(-1.0f - 0.1f * float(col(i)) + 0.01f * float((i - 1) / nx));
    set_bed(z);
    for (int i = 1; i <= g.ncells; ++i)
      if (col(i) >= 4 && col(i) <= 9) hard_bottom(i, exposed(i) ? z[i - 1] : z[i - 1] - 0.5f);
    auto& acoef = flow_def.acoef;
    acoef.fill(1.0f);
    sed_close_exposed_hard_bottom_faces();
    for (int i = 1; i <= g.ncells; ++i)
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int n = g.cell2cell(i, k);
        if (n > g.ncells) continue;
        // By hand: the exposed cell of the face gives nothing, so the face shuts unless its
        // other cell is mobile and higher.
        const bool shut = (exposed(i) && (exposed(n) || z[i - 1] > z[n - 1])) ||
                          (exposed(n) && (exposed(i) || z[n - 1] > z[i - 1]));
        EXPECT_EQ(acoef(i, k), shut ? 0.0f : 1.0f) << "cell " << i << " face " << k;
      }
    // Column 4 (exposed) below column 3 (mobile): open; column 5 below column 4: shut.
    EXPECT_EQ(acoef(test::cart_cell(4, 2), kWest), 1.0f);
    EXPECT_EQ(acoef(test::cart_cell(5, 2), kWest), 0.0f);
  }
  omp_set_num_threads(saved);
}

// ---- Avalanching ----

// Sum of zb areap over the active cells.
double bed_volume() {
  double v = 0.0;
  for (int i = 1; i <= grid_def.ncells; ++i) v += double(grid_def.zb(i)) * grid_def.areap(i);
  return v;
}

// Largest |slope| over the faces between active cells.
double steepest_face() {
  const auto& g = grid_def;
  double m = 0.0;
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      if (n <= g.ncells) m = std::max(m, std::fabs(double(g.zb(i) - g.zb(n)) / g.dcc(i, k)));
    }
  return m;
}

void avalanching(float relax, int maxiter) {
  auto& s = sed_def;
  s.avalrelax = relax;
  s.avalmaxiter = maxiter;
  sed_avalanche_alloc();
}

// Two 2 m cells (centre distance 2 m), beds 0 and -3: relaxation 1 sets the face at the repose
// slope in one iteration (each side moves by (3 - 2 x 0.6249) / 2), and the second iteration
// finds nothing to do, so no line. Relaxation 0.5 with one iteration allowed removes half the
// excess 3 - 1.2498: the difference is 1.2498 + 0.8751 = 2.1249, and the limit line follows.
TEST(Avalanche, TwoEqualCells) {
  struct Case {
    float relax;
    int maxiter;
    double diff;
    const char* line;
  };
  const double excess = 3.0 - 2.0 * kRepose;
  const Case cases[] = {
      {1.0f, 200, 2.0 * kRepose, nullptr},
      {0.5f, 1, 2.0 * kRepose + 0.5 * excess, " Aval iter 1  Aval # 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relax);
    slope_grid({2.0, 2.0}, {2.0});
    avalanching(c.relax, c.maxiter);
    set_bed({0.0f, -3.0f});
    ConsoleCapture cap;
    // One iteration moves the face, a second finds it at rest; the limit stops at 1.
    EXPECT_EQ(sed_avalanche(), c.line ? 1 : 2);
    const auto& zb = grid_def.zb;
    EXPECT_NEAR(zb(1) - zb(2), c.diff, 2e-6);
    EXPECT_NEAR(zb(1) + zb(2), -3.0, 1e-6);
    if (c.line)
      EXPECT_EQ(cap.lines(), std::vector<std::string>{c.line});
    else
      EXPECT_TRUE(cap.lines().empty());
  }
  // The face of the first case rests at the repose slope.
  slope_grid({2.0, 2.0}, {2.0});
  avalanching(1.0f, 200);
  set_bed({0.0f, -3.0f});
  AVALANCHE();
  EXPECT_NEAR((grid_def.zb(1) - grid_def.zb(2)) / 2.0, 0.6249, 1e-4);
  // Nothing slides onto or off a bed that a gate or weir holds, nor the sand between the rocks
  // of a rubble mound: the beds stay as they are, and the first iteration finds nothing to do.
  for (const bool mound : {false, true}) {
    SCOPED_TRACE(mound ? "rubble mound" : "held bed");
    slope_grid({2.0, 2.0}, {2.0});
    avalanching(1.0f, 200);
    set_bed({0.0f, -3.0f});
    auto& s = sed_def;
    s.held_bed.resize(grid_def.ncellstot, 0);
    s.pore_share.resize(grid_def.ncellstot, 1.0f);
    if (mound)
      s.pore_share(2) = 0.4f;
    else
      s.held_bed(1) = 1;
    EXPECT_EQ(sed_avalanche(), 1);
    EXPECT_EQ(grid_def.zb(1), 0.0f);
    EXPECT_EQ(grid_def.zb(2), -3.0f);
  }
}

// A 45-degree bank across a strip of 20 cells of 1 m (flat at 0 for 6 cells, down 1 m per cell
// to -6, then flat): with relaxation 0.5 it slides until no face is steeper than the repose slope
// + 1e-5, within the 1000 iterations (no line), and no material is lost or made.
TEST(Avalanche, BankRelaxesToTheReposeSlope) {
  std::vector<double> w(20, 1.0);
  slope_grid(w, {1.0});
  avalanching(0.5f, 1000);
  std::vector<float> z;
  for (int i = 1; i <= 20; ++i) z.push_back(-float(std::clamp(i - 6, 0, 6)));
  set_bed(z);
  const double before = bed_volume();
  ASSERT_NEAR(steepest_face(), 1.0, 1e-6);
  ConsoleCapture cap;
  AVALANCHE();
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_LE(steepest_face(), kRepose + 1e-5 + 1e-6);
  EXPECT_GT(steepest_face(), kRepose - 0.05);
  EXPECT_NEAR(bed_volume(), before, 1e-6 * std::fabs(before));
  EXPECT_EQ(grid_def.zb(1), 0.0f);    // far from the bank
  EXPECT_LT(grid_def.zb(6), 0.0f);    // the top edge has slid back
  EXPECT_GT(grid_def.zb(13), -6.0f);  // the foot has gained
  EXPECT_EQ(grid_def.zb(20), -6.0f);
}

// A flat bed leaves after the first iteration: nothing moves and, even with one iteration
// allowed, no line. With no iteration allowed nothing happens to a steep bed either.
TEST(Avalanche, FlatBedAndNoIterations) {
  slope_grid({1.0, 1.0, 1.0}, {1.0, 1.0});
  avalanching(0.5f, 1);
  set_bed({-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f});
  {
    ConsoleCapture cap;
    EXPECT_EQ(sed_avalanche(), 1);
    EXPECT_TRUE(cap.lines().empty());
  }
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(grid_def.zb(i), -1.0f) << i;
  avalanching(0.5f, 0);
  set_bed({0.0f, -5.0f, -1.0f, -1.0f, -1.0f, -1.0f});
  ConsoleCapture cap;
  EXPECT_EQ(sed_avalanche(), 0);
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_EQ(grid_def.zb(1), 0.0f);
  EXPECT_EQ(grid_def.zb(2), -5.0f);
}

// The centre of a 3 x 3 grid of 1 m cells stands at 2 m over neighbours at 0, its hard bottom
// at 1.9 m. Relaxation 1 would take 0.5 (2 - 0.6249) = 0.68755 through each of its four faces;
// it gives only the 0.1 above its hard bottom, 0.025 to each neighbour, and ends on the hard
// bottom. A cell at its hard bottom gives nothing, however steep: the corner cell 1 at 3 m,
// on its hard bottom, keeps its bed beside neighbours 3 m lower.
TEST(Avalanche, NoCellGivesMoreThanLiesAboveItsHardBottom) {
  slope_grid({1.0, 1.0, 1.0}, {1.0, 1.0, 1.0});
  avalanching(1.0f, 1);
  const int c = cart_cell(2, 2);
  std::vector<float> z(9, 0.0f);
  z[static_cast<std::size_t>(c - 1)] = 2.0f;
  z[0] = 3.0f;
  set_bed(z);
  hard_bottom(1, 3.0f);
  hard_bottom(c, 1.9f);
  const double before = bed_volume();
  ConsoleCapture cap;
  AVALANCHE();
  const auto& zb = grid_def.zb;
  EXPECT_EQ(zb(1), 3.0f);
  EXPECT_NEAR(zb(c), 1.9, 1e-6);
  EXPECT_GE(zb(c), 1.9f);
  for (const int n : {cart_cell(2, 1), cart_cell(1, 2), cart_cell(3, 2), cart_cell(2, 3)})
    EXPECT_NEAR(zb(n), 0.025, 1e-6) << n;
  for (const int n : {cart_cell(3, 1), cart_cell(1, 3), cart_cell(3, 3)})
    EXPECT_EQ(zb(n), 0.0f) << n;
  EXPECT_NEAR(bed_volume(), before, 1e-6);

  // Many iterations: no cell ever ends below its hard bottom, and the volume stays.
  avalanching(0.7f, 500);
  AVALANCHE();
  for (int i = 1; i <= 9; ++i) EXPECT_GE(zb(i), sed_def.hardbot(i)) << i;
  EXPECT_NEAR(bed_volume(), before, 1e-5);
  // Every bed, on the hard bottom or above it, is the image of the bed change kept.
  const auto& s = sed_def;
  for (int i = 1; i <= 9; ++i)
    EXPECT_EQ(zb(i), static_cast<float>(s.zb0(i) + s.bed_change_since_start(i))) << i;
}

// On the telescoping grid (2 m cells beside 1 m cells), each cell raised in turn 3 m above a
// flat bed: after one iteration every neighbour across a face has gained exactly one
// exchange, the lengths form between two regular cells, the areas form otherwise, and the
// raised cell has lost what they gained.
TEST(Avalanche, TelescopingGridMovesEveryFaceOnce) {
  const float relax = 0.2f;
  for (int c = 1;; ++c) {
    test::make_telescoping();
    const auto& g = grid_def;
    if (c > g.ncells) break;
    SCOPED_TRACE("raised cell " + std::to_string(c));
    test::conc_state(2.0f, 1.0);
    sed_def.repose = kRepose;
    avalanching(relax, 1);
    std::vector<bool> regular(g.ncells + 1, false);
    for (int m = 1; m <= g.ncellsreg; ++m) regular[g.idreg(m)] = true;
    std::vector<float> z(g.ncells, 0.0f);
    z[static_cast<std::size_t>(c - 1)] = 3.0f;
    set_bed(z);
    ConsoleCapture cap;
    AVALANCHE();
    std::vector<double> want(g.ncells + 1, 0.0);
    for (int k = 1; k <= g.ncface(c); ++k) {
      const int n = g.cell2cell(c, k);
      if (n > g.ncells) continue;
      const double d = g.dcc(c, k);
      const double excess = 3.0 / d - kRepose;
      double gain;
      if (regular[c] && regular[n]) {
        const bool along_x = g.idirface(c, k) == kEast || g.idirface(c, k) == kWest;
        gain = (along_x ? g.dx(c) : g.dy(c)) * 0.5 * relax * excess;
      } else {
        gain = g.areap(c) * d * relax * excess / (g.areap(c) + g.areap(n));
      }
      want[n] += gain;
      want[c] -= gain * g.areap(n) / g.areap(c);
    }
    for (int i = 1; i <= g.ncells; ++i)
      EXPECT_NEAR(g.zb(i), (i == c ? 3.0 : 0.0) + want[i], 2e-6) << "cell " << i;
  }
}

// On a mesh of triangles (all cells exchange by areas) a raised cell slides until every face
// rests at or below the repose slope + 1e-5, and the volume stays.
TEST(Avalanche, MeshRelaxesAndKeepsTheVolume) {
  test::make_perturbed_triangles();
  test::conc_state(2.0f, 1.0);
  sed_def.repose = kRepose;
  avalanching(0.5f, 1000);
  std::vector<float> z(static_cast<std::size_t>(grid_def.ncells), 0.0f);
  z[7] = 2.0f;
  set_bed(z);
  const double before = bed_volume();
  ConsoleCapture cap;
  AVALANCHE();
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_LE(steepest_face(), kRepose + 1e-5 + 1e-6);
  EXPECT_LT(grid_def.zb(8), 2.0f);
  EXPECT_NEAR(bed_volume(), before, 1e-6 * grid_def.areap(8) * 2.0);
}

// A rough bed on the telescoping grid relaxes to the same bed, bit for bit, on 1 and 4
// threads.
TEST(Avalanche, SameBedOnOneAndFourThreads) {
  std::vector<std::vector<float>> result;
  const int saved = omp_get_max_threads();
  for (const int nthreads : {1, 4}) {
    omp_set_num_threads(nthreads);
    test::make_telescoping();
    test::conc_state(2.0f, 1.0);
    sed_def.repose = kRepose;
    avalanching(0.3f, 50);
    std::vector<float> z;
    for (int i = 1; i <= grid_def.ncells; ++i) z.push_back(2.5f * float((i * 7) % 5) - 4.0f);
    set_bed(z);
    hard_bottom(3, z[2] - 0.05f);
    ConsoleCapture cap;
    AVALANCHE();
    result.emplace_back(grid_def.zb.data() + 0, grid_def.zb.data() + grid_def.ncells);
  }
  omp_set_num_threads(saved);
  EXPECT_EQ(result[0], result[1]);
}

// ---- Avalanching on a graded bed ----

// Two classes in five layers of thicknesses `thick` (largest thickness `dbmax`), layer l of
// cell i with the fraction frac(i, l) of class 1, now and at the previous level; no exchange
// with the water in this step (dzb, dzbk 0).
template <class Frac>
void graded_layers(const std::array<float, 5>& thick, float dbmax, Frac frac) {
  auto& s = sed_def;
  const int nt = grid_def.ncellstot, nl = 5;
  s.singlesize = false;
  s.nlay = nl;
  s.dbmin = 0.01f;
  s.dbmax = dbmax;
  s.db.resize(nt, nl, 0.0f);
  s.pbk.resize(nt, 2, nl, 0.0f);
  s.pbk1.resize(nt, 2, 0.0f);
  s.pbkwork.resize(nt, 2, 0.0);
  s.dzbk.resize(nt, 2, 0.0f);
  for (int i = 1; i <= nt; ++i) {
    for (int l = 1; l <= nl; ++l) {
      const float f = frac(i, l);
      s.db(i, l) = thick[static_cast<std::size_t>(l - 1)];
      s.pbk(i, 1, l) = f;
      s.pbk(i, 2, l) = 1.0f - f;
    }
    s.pbk1(i, 1) = frac(i, 1);
    s.pbk1(i, 2) = 1.0f - frac(i, 1);
  }
  s.db1 = s.db;
  test::sed_layers_from_test_values();
  // The set-up sizes the avalanching's work arrays after the bed (a graded bed's class changes).
  sed_avalanche_alloc();
}

// 0.05 m over 1 m over three of 0.25 m (largest thickness 2 m, so that layer 2 takes up the
// slides without merging or splitting), every layer of cell i with the fraction p[i - 1] of
// class 1.
void graded_bed(const std::vector<float>& p) {
  graded_layers({0.05f, 1.0f, 0.25f, 0.25f, 0.25f}, 2.0f, [&p](int i, int) {
    return i <= grid_def.ncells ? p[static_cast<std::size_t>(i - 1)] : 0.5f;
  });
}

// Thickness of the layers of cell i, and the bed of class k they hold per unit area.
double stack_of(int i) {
  double t = 0.0;
  for (int l = 1; l <= sed_def.nlay; ++l) t += sed_def.layer_thickness(i, l);
  return t;
}
double class_bed_of(int i, int k) {
  double v = 0.0;
  for (int l = 1; l <= sed_def.nlay; ++l)
    v += sed_def.layer_thickness(i, l) * sed_layer_fraction(i, k, l);
  return v;
}

// Three 2 m cells stepping down 2 m each (0, -2, -4), 25, 50 and 87.5 % of class 1, three
// iterations at a relaxation of 0.02 (each moves about 7.5 mm across each face; the limit line
// follows): the top cell only gives to the middle one and the bottom cell only takes from it, so
// what the top cell lost (dz1 < 0) crossed the upper face with its composition, and what the
// bottom cell gained (dz3 > 0) crossed the lower face with the middle cell's composition as it
// was before the slide (not mixed with what the middle cell took in):
//   dz_k(1) = dz1 p_k(1),   dz_k(3) = dz3 p_k(2),   dz_k(2) = -dz1 p_k(1) - dz3 p_k(2).
// The layers then follow: each cell's layers change by its bed change, and each class's bed by
// its class change; the single-precision images are the double state's.
TEST(Avalanche, GradedBedSlidesWithTheGiversComposition) {
  slope_grid({2.0, 2.0, 2.0}, {2.0}, 2);
  avalanching(0.02f, 3);
  set_bed({0.0f, -2.0f, -4.0f});
  const std::vector<float> p = {0.25f, 0.5f, 0.875f};
  graded_bed(p);
  std::vector<double> stack0, bed0;
  for (int i = 1; i <= 3; ++i) {
    stack0.push_back(stack_of(i));
    for (int k = 1; k <= 2; ++k) bed0.push_back(class_bed_of(i, k));
  }
  ConsoleCapture cap;
  AVALANCHE();
  EXPECT_EQ(cap.lines(), std::vector<std::string>{" Aval iter 3  Aval # 2"});
  const auto& s = sed_def;
  auto dz = [&](int i) { return s.bed_change_since_start(i); };
  auto frac = [&](int i, int k) {
    const double f = p[static_cast<std::size_t>(i - 1)];
    return k == 1 ? f : 1.0 - f;
  };
  ASSERT_LT(dz(1), -0.02);
  ASSERT_GT(dz(3), 0.02);
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE("class " + std::to_string(k));
    EXPECT_NEAR(s.dzbkaval(1, k), dz(1) * frac(1, k), 1e-12);
    EXPECT_NEAR(s.dzbkaval(3, k), dz(3) * frac(2, k), 1e-12);
    EXPECT_NEAR(s.dzbkaval(2, k), -dz(1) * frac(1, k) - dz(3) * frac(2, k), 1e-12);
  }

  sed_layers_follow_avalanche();
  sed_bed_images(BedImages::current);
  auto fr = [](int i, int k, int l) -> double& { return sed_layer_fraction(i, k, l); };
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE("cell " + std::to_string(i));
    EXPECT_NEAR(stack_of(i) - stack0[static_cast<std::size_t>(i - 1)], dz(i), 1e-12);
    for (int k = 1; k <= 2; ++k)
      EXPECT_NEAR(class_bed_of(i, k) - bed0[static_cast<std::size_t>(2 * (i - 1) + k - 1)],
                  s.dzbkaval(i, k), 1e-12)
          << "class " << k;
    for (int l = 1; l <= s.nlay; ++l) {
      EXPECT_NEAR(fr(i, 1, l) + fr(i, 2, l), 1.0, 1e-12) << "layer " << l;
      EXPECT_EQ(s.db(i, l), static_cast<float>(s.layer_thickness(i, l))) << "layer " << l;
      for (int k = 1; k <= 2; ++k)
        EXPECT_EQ(s.pbk(i, k, l), static_cast<float>(fr(i, k, l)))
            << "layer " << l << ", class " << k;
    }
  }
  // The middle cell's mixing layer: its own material with the top cell's mixed in.
  EXPECT_LT(fr(2, 1, 1), 0.5);
  EXPECT_GT(fr(2, 1, 1), 0.25);
}

// Two 2 m cells, beds 0 and -3 (as in TwoEqualCells), on two classes in five layers: the upper
// cell has a mixing layer of 0.05 m with 80 % of class 1 over a layer 2 of 1.5 m with 30 %, the
// lower one 50 % in both; the layers below are 0.25 m thick (largest thickness 3 m, so that
// layer 2 takes what comes without splitting). The slide takes D = (3 - 2 tan 32 deg) / 2 =
// 0.87513 m off the upper cell, through its mixing layer and 0.82513 m of layer 2, so that
//   class 1: 0.05 x 0.8 + (D - 0.05) x 0.3 = 0.28754 m,   class 2: 0.05 x 0.2 + (D - 0.05) x 0.7
// cross the face (not 0.8 D = 0.70 m of class 1, as the mixing layer's composition would have
// it). With relaxation 1 it slides in one iteration; with 0.5 in many, each slice taken deeper
// in the upper cell, and the classes add up to the same for the depth D it slid. The layers
// then follow: the upper cell's mixing layer is layer 2's sand (30 %), layer 2 is D thinner; the
// lower cell's mixing layer is the top 0.05 m of the sand that came (0.28754 / D = 32.857 %),
// and its layer 2 the rest of it over its old mixing layer and layer 2:
//   2.3751 m, (0.82513 x 0.32857 + 0.05 x 0.5 + 1.5 x 0.5) / 2.3751 = 44.045 % of class 1.
TEST(Avalanche, SlideThroughTwoLayersByHand) {
  struct Case {
    float relax;
    bool one_iteration;
  };
  const double d_hand = (3.0 - 2.0 * std::tan(32.0 * test::kDeg)) / 2.0;
  for (const Case c : {Case{1.0f, true}, Case{0.5f, false}}) {
    SCOPED_TRACE(c.relax);
    slope_grid({2.0, 2.0}, {2.0}, 2);
    avalanching(c.relax, 200);
    set_bed({0.0f, -3.0f});
    graded_layers({0.05f, 1.5f, 0.25f, 0.25f, 0.25f}, 3.0f, [](int i, int l) {
      return i != 1 ? 0.5f : l == 1 ? 0.8f : 0.3f;
    });
    auto& s = sed_def;
    std::vector<double> stack0, bed0;
    for (int i = 1; i <= 2; ++i) {
      stack0.push_back(stack_of(i));
      for (int k = 1; k <= 2; ++k) bed0.push_back(class_bed_of(i, k));
    }
    const int iterations = sed_avalanche();
    const double D = -s.bed_change_since_start(1);
    if (c.one_iteration) {
      EXPECT_EQ(iterations, 2);
      EXPECT_NEAR(D, d_hand, 1e-6);
    } else {
      EXPECT_GT(iterations, 5);
      EXPECT_NEAR(D, d_hand, 1e-4);
    }
    const double moved[2] = {0.05 * 0.8 + (D - 0.05) * 0.3, 0.05 * 0.2 + (D - 0.05) * 0.7};
    for (int k = 1; k <= 2; ++k) {
      EXPECT_NEAR(s.dzbkaval(1, k), -moved[k - 1], 1e-6) << "class " << k;
      EXPECT_NEAR(s.dzbkaval(2, k), moved[k - 1], 1e-6) << "class " << k;
    }

    sed_layers_follow_avalanche();
    auto fr = [](int i, int k, int l) { return sed_layer_fraction(i, k, l); };
    for (int i = 1; i <= 2; ++i) {
      SCOPED_TRACE("cell " + std::to_string(i));
      EXPECT_NEAR(stack_of(i) - stack0[static_cast<std::size_t>(i - 1)],
                  s.bed_change_since_start(i), 1e-12);
      for (int k = 1; k <= 2; ++k)
        EXPECT_NEAR(class_bed_of(i, k) - bed0[static_cast<std::size_t>(2 * (i - 1) + k - 1)],
                    s.dzbkaval(i, k), 1e-12)
            << "class " << k;
    }
    const double came = moved[0] / D;
    EXPECT_NEAR(fr(1, 1, 1), 0.3, 1e-6);
    EXPECT_NEAR(s.layer_thickness(1, 2), 1.5 - D, 1e-6);
    EXPECT_NEAR(fr(1, 1, 2), 0.3, 1e-6);
    EXPECT_NEAR(fr(2, 1, 1), came, 1e-6);
    EXPECT_NEAR(s.layer_thickness(2, 2), 1.5 + D, 1e-6);
    EXPECT_NEAR(fr(2, 1, 2), ((D - 0.05) * came + 0.05 * 0.5 + 1.5 * 0.5) / (1.5 + D), 1e-6);
    if (c.one_iteration) {
      EXPECT_NEAR(came, 0.32857, 1e-5);
      EXPECT_NEAR(fr(2, 1, 2), 0.44045, 1e-5);
    }
  }
}

// A rough graded bed of 4 x 3 cells of 1 m, each cell of its own composition, slides; the bed
// mirrored east to west slides the mirrored way: the bed and every class's change of a cell
// equal those of its mirror cell to round-off, although the cells and their faces are visited
// in the other order.
TEST(Avalanche, MirroredGradedBedSlidesTheMirroredWay) {
  const int ni = 4, nj = 3;
  struct Result {
    std::vector<double> z, dz1, dz2;
  };
  auto slide = [&](bool mirrored) {
    slope_grid(std::vector<double>(ni, 1.0), std::vector<double>(nj, 1.0), 2);
    avalanching(0.3f, 200);
    std::vector<float> z, p;
    for (int j = 1; j <= nj; ++j)
      for (int c = 1; c <= ni; ++c) {
        const int m = (mirrored ? ni - c : c - 1) + ni * (j - 1);
        z.push_back(1.5f * float((m * 7) % 5) - 3.0f);
        p.push_back(0.125f * float(1 + (m * 3) % 7));
      }
    set_bed(z);
    graded_bed(p);
    ConsoleCapture cap;
    AVALANCHE();
    EXPECT_TRUE(cap.lines().empty());
    Result r;
    for (int j = 1; j <= nj; ++j)
      for (int c = 1; c <= ni; ++c) {
        const int i = cart_cell(mirrored ? ni + 1 - c : c, j);
        r.z.push_back(sed_def.bed_change_since_start(i));
        r.dz1.push_back(sed_def.dzbkaval(i, 1));
        r.dz2.push_back(sed_def.dzbkaval(i, 2));
      }
    return r;
  };
  const Result a = slide(false), b = slide(true);
  double moved = 0.0;
  for (std::size_t m = 0; m < a.z.size(); ++m) {
    SCOPED_TRACE("cell " + std::to_string(m + 1));
    EXPECT_NEAR(a.z[m], b.z[m], 1e-6);
    EXPECT_NEAR(a.dz1[m], b.dz1[m], 1e-6);
    EXPECT_NEAR(a.dz2[m], b.dz2[m], 1e-6);
    moved = std::max(moved, std::fabs(a.z[m]));
  }
  EXPECT_GT(moved, 0.1);
}

}  // namespace sed_slope_test
}  // namespace zor
