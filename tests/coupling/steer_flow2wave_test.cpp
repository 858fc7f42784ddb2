// Flow to wave: the water level, currents and bed of the flow cells on the wave grid. Small
// hand-made weight sets for the methods and the dry rule; the grid library's weights for a
// rotated flow grid under a differently rotated wave grid.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "coupling/steer_lib.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/geom_test_grids.h"
#include "grid/grid_def.h"
#include "grid/intp_coef_lib.h"
#include "physics/q3d_def.h"
#include "sediment/sed_def.h"
#include "support/test_constants.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "wave/wave_def.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

constexpr float kF2wG = 9.81f;  // gravity of the flow model: p = g zs

class SetWave : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    diag_set_path(diag_file());
  }
  void TearDown() override {
    reset();
    diag_set_path({});
  }
  static void reset() {
    steer_def = SteerDef{};
    grid_def = GridDef{};
    hydro_def = HydroDef{};
    run_def = RunDef{};
    sed_def = SedDef{};
    wave_def = WaveDef{};
    flow_def = FlowDef{};
    q3d_def = Q3dDef{};
  }
  fs::path diag_file() const { return dir.path() / "ZOR_DIAG.txt"; }

  // Flow cells 1..ncells and ghost cells to ncellstot, every bed at zb, flow at rest.
  static void cells(int ncells, int ncellstot, float zb) {
    auto& g = grid_def;
    g.ncells = ncells;
    g.ncellstot = ncellstot;
    g.zb.resize(ncellstot, zb);
    auto& f = flow_def;
    for (auto* a : {&f.p, &f.u, &f.v, &f.us, &f.vs}) a->resize(ncellstot, 0.0f);
    f.iwet.resize(ncellstot, 1);
  }
  // Wave grid of ni x nj cells of h m at depth `depth`, origin (x0, y0), azimuth azim, with
  // the exchange storage set up as at the start of a coupled run (after the cells).
  static void wave_grid(int ni, int nj, float depth, float h = 1.0f, float x0 = 0.0f,
                        float y0 = 0.0f, float azim = 0.0f) {
    auto& w = wave_def;
    w.wvni = ni;
    w.wvnj = nj;
    w.wvdx.resize(ni, h);
    w.wvdy.resize(nj, h);
    w.wvdep.resize(ni, nj, depth);
    for (auto* a : {&w.wveta, &w.wvu, &w.wvv}) a->resize(ni, nj, 0.0f);
    w.wvx0 = x0;
    w.wvy0 = y0;
    w.wvazim = azim;
    STEER_COEF_SETUP();
  }
  // Donor cells and weights of wave point (i, j).
  static void donors(int i, int j, const std::vector<std::pair<int, float>>& list) {
    auto& s = steer_def;
    s.iflwav(i, j, 0) = static_cast<int>(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
      s.iflwav(i, j, static_cast<int>(k) + 1) = list[k].first;
      s.cflwav(i, j, static_cast<int>(k) + 1) = list[k].second;
    }
  }
  // SETWAVE with its console lines.
  static std::vector<std::string> run() {
    ConsoleCapture cap;
    SETWAVE();
    return cap.lines();
  }

  test::TempDir dir;
};

// Weights of the grid library for a Cartesian flow grid (centres in its own frame, turned by
// gamma about (xo, yo)) and the wave grid copied by the set-up; `strings` gives the cells of
// the four edges as boundary strings.
void f2w_builder_weights(const test::CartGrid& g, int ni, int nj, float xo, float yo, float gamma,
                         float dist, bool strings) {
  const WaveGridAxes w = steer_wave_axes();
  std::vector<std::vector<int>> bnd;
  if (strings) {
    std::vector<int> west, south, east, north;
    for (int j = 1; j <= nj; ++j) west.push_back(g.id(1, j)), east.push_back(g.id(ni, j));
    for (int i = 1; i <= ni; ++i) south.push_back(g.id(i, 1)), north.push_back(g.id(i, nj));
    bnd = {west, south, east, north};
  }
  ConsoleCapture quiet;
  INTP_COEF_MESH2PTS(g.ncells, g.ncellstot, 4, xo, yo, gamma, g.x, g.y, g.dx, g.dy, g.cell2cell,
                     g.idirface, g.ncface, w, dist, bnd, steer_def.iflwav, steer_def.cflwav);
}

double f2w_weight_sum(int i, int j) {
  double sum = 0.0;
  for (int k = 1; k <= steer_def.iflwav(i, j, 0); ++k) sum += steer_def.cflwav(i, j, k);
  return sum;
}

// The weighted sum of the donors' values; nothing at a point without donors, whatever its
// first slot holds.
TEST_F(SetWave, InterpolationIsTheWeightedSumOfTheDonors) {
  cells(4, 4, -5.0f);
  wave_grid(3, 1, 5.0f);
  donors(1, 1, {{2, 0.2f}, {3, 0.3f}, {4, 0.5f}});
  donors(2, 1, {{1, 1.0f}});
  steer_def.iflwav(2, 1, 0) = 0;
  donors(3, 1, {{1, 1.0f}});
  steer_def.iflwav(3, 1, 0) = -1;
  Array1<float> f(4);
  f(1) = 100.0f, f(2) = 10.0f, f(3) = 20.0f, f(4) = 40.0f;
  Array2<float> g(3, 1, -9.0f);
  INTPOLATE_FLWAV(f, g);
  EXPECT_NEAR(g(1, 1), 2.0 + 6.0 + 20.0, 1e-5);
  EXPECT_EQ(g(2, 1), 0.0f);
  EXPECT_EQ(g(3, 1), 0.0f);
}

// Water-level methods: 0 none, 1 the flow's level, 2 the tide at the wave time, 3 the flow's
// level plus the tide change since the flow time; any other method acts as 3. Each writes its
// lines on the console and in the diagnostic file.
TEST_F(SetWave, WaterLevelMethodsAndTheirLines) {
  const std::string flow = "   wse(wave_time,wave_grid)=wse(flow_time,flow_grid)";
  const std::vector<std::string> tide3 = {flow, "            +tide(wave_time)-tide(flow_time)",
                                          "   tide(flow_time)= 0.1 tide(wave_time)= 0.3"};
  const std::string vel = "   vel(wave_time,wave_grid)=vel(flow_time,flow_grid)";
  // Levels 0.4 and 1.0 m weighted 0.25 and 0.75: 0.85 m; tide 0.1 m then, 0.3 m at the wave time.
  const struct {
    int method;
    double eta;
    std::vector<std::string> lines;
  } cases[] = {
      {0, 0.0, {"   wse(wave_time,wave_grid)=0.0"}},
      {1, 0.85, {flow}},
      {2, 0.3, {}},
      {3, 0.85 + 0.3 - 0.1, tide3},
      {7, 0.85 + 0.3 - 0.1, tide3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "water-level method " << c.method);
    reset();
    fs::remove(diag_file());
    cells(2, 2, -3.0f);
    flow_def.p(1) = 0.4f * kF2wG;
    flow_def.p(2) = 1.0f * kF2wG;
    wave_grid(1, 1, 5.0f);
    donors(1, 1, {{1, 0.25f}, {2, 0.75f}});
    steer_def.tideflow = 0.1f;
    steer_def.tidewave = 0.3f;
    run_def.iwavwse = c.method;
    const auto lines = run();
    std::vector<std::string> want = {"", " Starting flow-to-wave interpolation"};
    want.insert(want.end(), c.lines.begin(), c.lines.end());
    want.insert(want.end(), {vel, " Flow-to-wave interpolation complete", ""});
    EXPECT_EQ(lines, want);
    std::vector<std::string> diag = c.lines;
    diag.push_back(vel);
    EXPECT_EQ(test::lines_of(test::read_file(diag_file())), diag);
    EXPECT_NEAR(wave_def.wveta(1, 1), c.eta, 1e-6);
    // The bed of the wet cells (3 m deep) becomes the wave depth; the total depth adds the level.
    EXPECT_EQ(wave_def.wvdep(1, 1), 3.0f);
    EXPECT_NEAR(steer_def.wgh(1, 1), 3.0 + c.eta, 1e-6);
  }
}

// A point whose still depth plus level equals the drying depth is wet; one a hair shallower is
// dry: level 0, no bed update, its own depth. Levels of -1 m by each method (0: level 0); a
// point dried by a negative level still gets the current, as its depth alone is deep enough.
TEST_F(SetWave, DepthPlusLevelAtTheDryingDepthIsWet) {
  const struct {
    int method;
    float p, tidewave, tideflow, eta;
  } cases[] = {
      {0, 0.0f, 0.0f, 0.0f, 0.0f},
      {1, -kF2wG, 0.0f, 0.0f, -1.0f},
      {2, 0.0f, -1.0f, 0.0f, -1.0f},
      {3, -0.5f * kF2wG, 0.25f, 0.75f, -1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "water-level method " << c.method);
    reset();
    hydro_def.hmin = 0.25f;
    cells(1, 1, -3.0f);
    flow_def.p(1) = c.p;
    flow_def.u(1) = 0.2f;
    flow_def.v(1) = 0.1f;
    wave_grid(1, 2, 5.0f);
    donors(1, 1, {{1, 1.0f}});
    donors(1, 2, {{1, 1.0f}});
    const float at_hmin = 0.25f - c.eta;  // 0.25 or 1.25 m, exact in binary
    const float below = std::nextafter(at_hmin, 0.0f);
    wave_def.wvdep(1, 1) = at_hmin;
    wave_def.wvdep(1, 2) = below;
    steer_def.tidewave = c.tidewave;
    steer_def.tideflow = c.tideflow;
    run_def.iwavwse = c.method;
    run();
    const auto& w = wave_def;
    const auto& s = steer_def;
    // Wet: the level, the flow's bed as depth, the current.
    EXPECT_EQ(w.wveta(1, 1), c.eta);
    EXPECT_EQ(w.wvdep(1, 1), 3.0f);
    EXPECT_EQ(s.wgh(1, 1), 3.0f + c.eta);
    EXPECT_EQ(w.wvu(1, 1), 0.2f);
    EXPECT_EQ(w.wvv(1, 1), 0.1f);
    // Dry: level 0 and the wave model's own depth, in wvdep, wgdep and the total depth.
    EXPECT_EQ(w.wveta(1, 2), 0.0f);
    EXPECT_EQ(w.wvdep(1, 2), below);
    EXPECT_EQ(s.wgdep(1, 2), below);
    EXPECT_EQ(s.wgh(1, 2), below);
    const bool deep_alone = below >= 0.25f;
    EXPECT_EQ(w.wvu(1, 2), deep_alone ? 0.2f : 0.0f);
    EXPECT_EQ(w.wvv(1, 2), deep_alone ? 0.1f : 0.0f);
  }
}

// Current methods: 0 none (its line), 1 the flow current the quasi-3D setting chooses (MEAN
// u - us; SURFACE the surface current, 0 in dry cells; NONE and WEIGHTED none at all), any
// other method keeps the currents of the previous transfer (no line).
TEST_F(SetWave, CurrentMethods) {
  const std::string flow = "   vel(wave_time,wave_grid)=vel(flow_time,flow_grid)";
  const struct {
    int iwavvel, iq3dwavvel;
    float u, v;
    const char* line;
  } cases[] = {
      {1, 1, 0.4f, -0.25f, flow.c_str()},  // (0.5 - 0.1, -0.2 - 0.05)
      {1, 0, 0.0f, 0.0f, flow.c_str()},
      {1, 3, 0.0f, 0.0f, flow.c_str()},
      {1, 2, 0.0f, 0.0f, flow.c_str()},  // every cell dry
      {0, 1, 0.0f, 0.0f, "   vel(wave_time,wave_grid)=0.0"},
      {2, 1, 0.7f, -0.6f, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "current method " << c.iwavvel << ", quasi-3D setting " << c.iq3dwavvel);
    reset();
    cells(2, 2, -3.0f);
    for (int k = 1; k <= 2; ++k) {
      flow_def.u(k) = 0.5f, flow_def.us(k) = 0.1f;
      flow_def.v(k) = -0.2f, flow_def.vs(k) = 0.05f;
    }
    wave_grid(1, 1, 5.0f, 1.0f, 0.0f, 0.0f, 20.0f);
    grid_def.gridangle = 20.0f;
    donors(1, 1, {{1, 0.5f}, {2, 0.5f}});
    run_def.iwavwse = 0;  // one level line before the current's
    run_def.iwavvel = c.iwavvel;
    q3d_def.iq3dwavvel = c.iq3dwavvel;
    if (c.iq3dwavvel == 2) {
      // The surface current replaces whatever the cells held.
      flow_def.iwet.fill(0);
      steer_def.uflwav.fill(9.0f);
      steer_def.vflwav.fill(9.0f);
    }
    steer_def.wgu(1, 1) = 0.7f;  // currents of the previous transfer
    steer_def.wgv(1, 1) = -0.6f;
    const auto lines = run();
    EXPECT_NEAR(wave_def.wvu(1, 1), c.u, 1e-6);
    EXPECT_NEAR(wave_def.wvv(1, 1), c.v, 1e-6);
    EXPECT_EQ(test::count_lines_with(lines, "vel(wave_time"), c.line ? 1 : 0);
    if (c.line) {
      EXPECT_EQ(lines.at(3), c.line);
    }
  }
}

// Currents turn from the flow grid's frame into the wave grid's by gridangle - wvazim,
// counter-clockwise; equal angles pass them unchanged.
TEST_F(SetWave, CurrentsTurnByTheDifferenceOfTheGridAngles) {
  const float r = std::sqrt(2.0f);
  const struct {
    float gridangle, wvazim, u, v, wu, wv;
  } cases[] = {
      {37.0f, 37.0f, 0.3f, -0.4f, 0.3f, -0.4f},   {90.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f},
      {0.0f, 90.0f, 1.0f, 0.0f, 0.0f, -1.0f},     {45.0f, 0.0f, 1.0f, 1.0f, 0.0f, r},
      {-170.0f, 100.0f, 0.0f, 2.0f, -2.0f, 0.0f},  // -270 degrees: a quarter turn
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "gridangle " << c.gridangle << ", wvazim " << c.wvazim);
    reset();
    cells(1, 1, -3.0f);
    flow_def.u(1) = c.u;
    flow_def.v(1) = c.v;
    wave_grid(1, 1, 5.0f, 1.0f, 0.0f, 0.0f, c.wvazim);
    grid_def.gridangle = c.gridangle;
    donors(1, 1, {{1, 1.0f}});
    run();
    EXPECT_NEAR(wave_def.wvu(1, 1), c.wu, 1e-6);
    EXPECT_NEAR(wave_def.wvv(1, 1), c.wv, 1e-6);
  }
}

// The flow's bed becomes the wave depth only where the point is covered by more than 0.95 of
// cells wet since the last wave run; a point just beyond the flow grid with a taper weight
// above 0.95 takes the tapered bed. Bed change (with its start depth and start bed) changes
// nothing of this. Without the bed method the wave model keeps its depth.
TEST_F(SetWave, BedReachesTheWavesWhereAlmostWhollyWet) {
  // Cells 1 and 2 wet, 4 m and 2 m deep; cell 3 land 1 m high (never wet). Wave depth 6 m.
  // point: donors -> wet fraction, interpolated depth
  //   1: cell 1 (1)              -> 1,    4
  //   2: cell 1 (0.97)           -> 0.97, 3.88 (tapered beyond the edge)
  //   3: cell 1 (0.95)           -> 0.95, 3.8  (not above 0.95)
  //   4: cell 1 (0.9)            -> 0.9,  3.6
  //   5: cells 1, 3 (0.5, 0.5)   -> 0.5,  1.5
  //   6: cells 2, 1 (0.48, 0.52) -> 1,    3.04
  const float interp[] = {4.0f, 3.88f, 3.8f, 3.6f, 1.5f, 3.04f};
  const bool updated[] = {true, true, false, false, false, true};
  for (const int iwavzb : {1, 0})
    for (const bool sediment : {false, true}) {
      SCOPED_TRACE(testing::Message() << "bed method " << iwavzb << ", bed change " << sediment);
      reset();
      sed_def.sedtrans = sediment;
      cells(3, 3, -4.0f);
      grid_def.zb(2) = -2.0f;
      grid_def.zb(3) = 1.0f;
      if (sediment) sed_def.zb0.resize(3, -10.0f);  // a start bed quite unlike the present one
      wave_grid(6, 1, 6.0f);
      donors(1, 1, {{1, 1.0f}});
      donors(2, 1, {{1, 0.97f}});
      donors(3, 1, {{1, 0.95f}});
      donors(4, 1, {{1, 0.9f}});
      donors(5, 1, {{1, 0.5f}, {3, 0.5f}});
      donors(6, 1, {{2, 0.48f}, {1, 0.52f}});
      run_def.iwavwse = 0;
      run_def.iwavzb = iwavzb;
      run();
      for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(testing::Message() << "wave point " << i);
        const float wgdep = iwavzb == 1 ? interp[i - 1] : 6.0f;
        EXPECT_NEAR(steer_def.wgdep(i, 1), wgdep, 1e-5);
        EXPECT_NEAR(wave_def.wvdep(i, 1), iwavzb == 1 && updated[i - 1] ? interp[i - 1] : 6.0f,
                    1e-5);
        EXPECT_NEAR(steer_def.wgh(i, 1), wgdep, 1e-5);
      }
    }
}

// A closed basin has no boundary strings: a wave point beyond it gets no donor from the grid
// library. It takes level 0 (with method 3 only the tide change), no current and its own
// depth, with or without bed change; the point inside takes the flow's values.
TEST_F(SetWave, PointWithoutDonorsBeyondAClosedBasin) {
  const test::CartGrid g = test::make_cart(3, 4, 10.0f);
  for (const int method : {1, 3})
    for (const bool sediment : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "water-level method " << method << ", bed change " << sediment);
      reset();
      sed_def.sedtrans = sediment;
      cells(g.ncells, g.ncellstot, -2.0f);
      if (sediment) sed_def.zb0.resize(g.ncellstot, -7.0f);
      flow_def.p.fill(0.6f * kF2wG);
      flow_def.u.fill(0.4f);
      flow_def.v.fill(0.1f);
      // Points at (15, 25), the centre of cell 8, and (215, 25), 185 m east of the basin.
      wave_grid(2, 1, 5.0f, 200.0f, -85.0f, -75.0f, 0.0f);
      ASSERT_EQ(steer_def.xwave(1), 100.0f);
      f2w_builder_weights(g, 3, 4, 0.0f, 0.0f, 0.0f, 20.0f, false);
      ASSERT_EQ(steer_def.iflwav(1, 1, 0), 1);
      ASSERT_EQ(steer_def.iflwav(2, 1, 0), 0);
      steer_def.tideflow = 0.1f;
      steer_def.tidewave = 0.3f;
      run_def.iwavwse = method;
      run();
      const double dtide = method == 3 ? 0.2 : 0.0;
      const auto& w = wave_def;
      const auto& s = steer_def;
      EXPECT_NEAR(w.wveta(1, 1), 0.6 + dtide, 1e-6);
      EXPECT_NEAR(w.wvu(1, 1), 0.4, 1e-7);
      EXPECT_NEAR(w.wvv(1, 1), 0.1, 1e-7);
      EXPECT_EQ(w.wvdep(1, 1), 2.0f);
      EXPECT_NEAR(w.wveta(2, 1), dtide, 1e-6);
      EXPECT_EQ(w.wvu(2, 1), 0.0f);
      EXPECT_EQ(w.wvv(2, 1), 0.0f);
      EXPECT_EQ(w.wvdep(2, 1), 5.0f);
      EXPECT_EQ(s.wgdep(2, 1), 5.0f);
      EXPECT_NEAR(s.wgh(2, 1), 5.0 + dtide, 1e-6);
    }
}

// The grid library's weights for a flow grid of 40 x 30 cells of 10 m turned by 30 degrees
// under a wave grid of 50 x 40 cells of 7 m turned by -15 degrees that reaches beyond it.
class SetWaveBuilder : public SetWave {
 protected:
  static constexpr int kNi = 40, kNj = 30;
  static constexpr float kXo = 5000.0f, kYo = 1000.0f, kGamma = 30.0f;
  const test::CartGrid g = test::make_cart(kNi, kNj, 10.0f);

  // Global coordinates of a point given in a frame turned by theta (degrees) about (x0, y0).
  static std::pair<double, double> global(double x0, double y0, double theta, double x, double y) {
    const double c = std::cos(theta * test::kDeg), s = std::sin(theta * test::kDeg);
    return {x0 + x * c - y * s, y0 + x * s + y * c};
  }
  // The wave grid turned by azim with its centre 100 m east and 60 m north of the flow grid's.
  void grids(float azim, float depth) {
    cells(g.ncells, g.ncellstot, -depth);
    const auto [xc, yc] = global(kXo, kYo, kGamma, 200.0, 150.0);
    const auto [dx, dy] = global(0.0, 0.0, azim, 175.0, 140.0);  // half the wave grid
    wave_grid(50, 40, depth, 7.0f, static_cast<float>(xc + 100.0 - dx),
              static_cast<float>(yc + 60.0 - dy), azim);
    grid_def.gridangle = kGamma;
    f2w_builder_weights(g, kNi, kNj, kXo, kYo, kGamma, 20.0f, true);
  }
  std::pair<double, double> wave_point(int i, int j) const {
    const auto& s = steer_def;
    return global(s.wx0, s.wy0, s.wazim, s.xwave(i), s.ywave(j));
  }
};

double f2w_plane(double X, double Y) { return 3.0 + 0.02 * X - 0.05 * Y; }

// A plane f = 3 + 0.02 X - 0.05 Y given at the cell centres is met exactly at every wave point
// between the centres; no point takes a ghost cell (which hold -999 here).
TEST_F(SetWaveBuilder, PlaneFieldReachesTheWavePointsExactly) {
  grids(-15.0f, 10.0f);
  Array1<float> f(g.ncellstot);
  for (int c = 1; c <= g.ncellstot; ++c) {
    const auto [X, Y] = global(kXo, kYo, kGamma, g.x(c), g.y(c));
    f(c) = c <= g.ncells ? static_cast<float>(f2w_plane(X, Y)) : -999.0f;
  }
  Array2<float> wf(50, 40);
  INTPOLATE_FLWAV(f, wf);
  bool centre_checked = false, some_beyond = false;
  for (int i = 1; i <= 50; ++i)
    for (int j = 1; j <= 40; ++j) {
      for (int k = 1; k <= steer_def.iflwav(i, j, 0); ++k)
        EXPECT_LE(steer_def.iflwav(i, j, k), g.ncells) << "wave point " << i << "," << j;
      const auto [X, Y] = wave_point(i, j);
      // The point in the flow grid's frame: between the centres 5 .. 395 and 5 .. 295?
      const auto [xl, yl] = global(0.0, 0.0, -kGamma, X - kXo, Y - kYo);
      if (xl < 5.001 || xl > 394.999 || yl < 5.001 || yl > 294.999) {
        some_beyond = some_beyond || std::fabs(f2w_weight_sum(i, j) - 1.0) > 1e-5;
        continue;
      }
      const double want = f2w_plane(X, Y);
      EXPECT_NEAR(wf(i, j), want, 1e-5 * std::fabs(want)) << "wave point " << i << "," << j;
      if (i == 25 && j == 20) centre_checked = true;
    }
  EXPECT_TRUE(centre_checked);
  EXPECT_TRUE(some_beyond);  // the wave grid reaches beyond the flow grid
}

// Wave grid at -60 degrees, a quarter turn from the flow grid: a current heading north,
// (sin 30, cos 30) in the flow grid's frame, is (-sin 60, cos 60) in the wave grid's.
TEST_F(SetWaveBuilder, CurrentHeadingNorthKeepsItsHeading) {
  grids(-60.0f, 10.0f);
  flow_def.u.fill(0.5f);
  flow_def.v.fill(0.8660254f);
  run_def.iwavwse = 0;
  run();
  bool centre_checked = false;
  for (int i = 1; i <= 50; ++i)
    for (int j = 1; j <= 40; ++j) {
      if (std::fabs(f2w_weight_sum(i, j) - 1.0) > 1e-6) continue;
      EXPECT_NEAR(wave_def.wvu(i, j), -0.8660254, 1e-6) << "wave point " << i << "," << j;
      EXPECT_NEAR(wave_def.wvv(i, j), 0.5, 1e-6) << "wave point " << i << "," << j;
      if (i == 25 && j == 20) centre_checked = true;
    }
  EXPECT_TRUE(centre_checked);
}

}  // namespace
}  // namespace zor
