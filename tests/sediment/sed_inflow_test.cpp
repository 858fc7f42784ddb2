// Sediment inflow at the open boundaries, on a 2 x 2 Cartesian grid with a prescribed flow:
// the ghost capacities of the inflow conditions (CAPACITY, CLEAR_WATER, INFLOW_RATE in kg/m/s),
// and an inflow series on the west string (faces of 10 m and 30 m): its value at the model
// time (inside, before and after its times), ramp and loading factor, the share of each face
// and class, dry and outflow cells, the two report lines, and the warning of a string that
// brings in less than its rate.
//
//        +-----+-----+
//   g3 | |  3  |  4  |    row 2: 30 m high
//   30 m +-----+-----+
//   g1 | |  1  |  2  |    row 1: 10 m high
//   10 m +-----+-----+
//          5 m   5 m       west faces (face 4) of cells 1 and 3 form the string
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "boundary/bnd_def.h"
#include "discretisation/grid_fixtures.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr int kInflowFace = 4;  // the west face of a Cartesian cell

class SedInflowTest : public ::testing::Test {
 protected:
  // Grid, still-water state h 2 m, U 0.5 m/s everywhere, inflow through both west faces,
  // sediment of nsed classes (single size for one class) with every capacity 0, the west
  // string as an open boundary and no series.
  void SetUp() override { setup(1); }

  void setup(int nsed) {
    test::make_cartesian({5.0, 5.0}, {10.0, 30.0});
    const int nt = grid_def.ncellstot;
    test::size_flow_state();
    auto& f = flow_def;
    f.h.resize(nt, 2.0f);
    f.uv.resize(nt, 0.5f);
    for (int i : {1, 3}) f.flux(i, kInflowFace) = -1.0f;

    run_def = RunDef{};
    run_def.ramp = 1.0f;
    run_def.timehrs = 0.0;

    sed_def = SedDef{};
    auto& s = sed_def;
    s.sedtrans = true;
    s.nsed = nsed;
    s.singlesize = nsed == 1;
    s.CtstarP.resize(nt, nsed, 0.0f);
    s.Ctkstar.resize(nt, nsed, 0.0f);
    // One bed layer of equal fractions, now and at the previous level, as the set-up makes it.
    s.mixing_fraction.resize(nt, nsed, 1.0 / nsed);
    sed_layers_start();

    bnd_def = BndDef{};
    bnd_def.nbndstr = 1;
    bnd_def.bndstr.resize(1);
    auto& str = bnd_def.bndstr(1);
    str.code = kBndFlux;
    str.rec = 1;
    str.ncells = 2;
    str.cells = cells();
    str.faces = Array1<int>(2, kInflowFace);
  }

  static Array1<int> cells() {
    Array1<int> c(2);
    c(1) = 1;
    c(2) = 3;
    return c;
  }
  static int ghost(int i) { return grid_def.cell2cell(i, kInflowFace); }

  // One inflow series on the west string: form 1 (total rate) or 2 (one column per class);
  // rates[m] holds the columns of time m.
  void add_series(int imode, const std::vector<double>& times,
                  const std::vector<std::vector<float>>& rates) {
    auto& s = sed_def;
    sed_bnd_type r;
    r.ncells = 2;
    r.cells = cells();
    r.faces = Array1<int>(2, kInflowFace);
    r.ntimes = static_cast<int>(times.size());
    r.imode = imode;
    r.times.resize(r.ntimes);
    r.rates = Array2<float>(r.ntimes, s.nsed, 0.0f);
    for (int m = 1; m <= r.ntimes; ++m) {
      r.times(m) = times[m - 1];
      for (int k = 1; k <= static_cast<int>(rates[m - 1].size()); ++k)
        r.rates(m, k) = rates[m - 1][k - 1];
    }
    s.nsedbnd = s.nsedrec = 1;
    s.sedbnd = Array1<sed_bnd_type>(1);
    s.sedbnd(1) = std::move(r);
    s.sedbndrate = Array2<float>(1, s.nsed, 0.0f);
  }

  // Runs the inflow at model time t (h) and returns its console lines.
  static std::vector<std::string> run(double t = 0.0) {
    run_def.timehrs = t;
    ConsoleCapture cap;
    SED_INFLOW();
    return cap.lines();
  }

  // Rate the west faces bring in with their ghost concentrations: sum of -F Ctkstar over the
  // faces where water enters (kg/s).
  static double carried(int ks = 1) {
    double q = 0.0;
    for (int i : {1, 3}) {
      const float F = flow_def.flux(i, kInflowFace);
      if (F < 0.0f) q += -F * sed_def.Ctkstar(ghost(i), ks);
    }
    return q;
  }
};

std::vector<std::string> inflow_totals(const std::string& specified,
                                       const std::string& calculated) {
  return {" Specified Total Inflow Sediment Transport Rate: " + specified + " kg/sec",
          " Calculated Total Inflow Sediment Transport Rate: " + calculated + " kg/sec"};
}

// ---- Stage 1: inflow conditions, no series ----

TEST_F(SedInflowTest, InflowConditionsSetTheCapacityOfInflowGhostsOnly) {
  // Cell 1 has inflow; cell 3 outflow (flux > 0), so its ghost keeps its value.
  flow_def.flux(3, kInflowFace) = 2.0f;
  struct Case {
    const char* name;
    int isedinflow;
    float loadfac;
    float q;         // SEDIMENT_INFLOW_TRANSPORT_RATE (kg/m/s)
    float expected;  // CtstarP of the inflow ghost (kg/m^3)
  };
  // Boundary cell capacity 0.8 kg/m^3. INFLOW_RATE: q over the string's 40 m, all of it in the
  // 1 m^3/s entering through the 10 m face: 40 q kg/m^3.
  const Case cases[] = {
      {"CAPACITY", 1, 1.0f, 0.0f, 0.8f},
      {"CAPACITY, half load", 1, 0.5f, 0.0f, 0.4f},
      {"CLEAR_WATER", 1, 0.0f, 0.0f, 0.0f},
      {"INFLOW_RATE 0.01 kg/m/s", 2, 1.0f, 0.01f, 0.4f},
      {"INFLOW_RATE ignores the loading factor", 2, 0.5f, 0.03f, 1.2f},
      {"unknown condition", 3, 1.0f, 0.01f, -7.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& s = sed_def;
    s.isedinflow = c.isedinflow;
    s.sedloadfac = c.loadfac;
    s.qsedinflow = c.q;
    s.CtstarP.fill(-7.0f);
    for (int i = 1; i <= 4; ++i) s.CtstarP(i, 1) = 0.8f;
    EXPECT_TRUE(run().empty());
    EXPECT_NEAR(s.CtstarP(ghost(1), 1), c.expected, 1e-6f);
    EXPECT_EQ(s.CtstarP(ghost(3), 1), -7.0f);  // outflow ghost untouched
  }
}

// INFLOW_RATE: the card's rate per width over the string's length, 0.01 x (10 + 30) =
// 0.4 kg/s, carried by the water entering through the string's faces, C = 0.4 / W for W
// m^3/s entering, so the string brings in 0.4 kg/s whatever the cells' own current and depth,
// wet or dry, and however many of its faces take water:
//  - 1 m^3/s through each face: 0.2 kg/m^3 at both, though h U is 2 x 0.5 = 1;
//  - 2 and 6 m^3/s, the second into deeper, faster water (h 4, U 2): 0.05 at both;
//  - the 10 m face still, the dry cell behind the 30 m face taking 0.5 m^3/s: 0.8 there, so
//    that one face brings what the card gives for both.
TEST_F(SedInflowTest, InflowRateOfTheStringIsCarriedByTheWaterEnteringThroughItsFaces) {
  struct Case {
    const char* what;
    float F1, F3, h3, U3;
    int wet3;
    float C;  // kg/m^3 behind every face where water enters
  };
  const Case cases[] = {
      {"1 m^3/s through each face", -1.0f, -1.0f, 2.0f, 0.5f, 1, 0.2f},
      {"2 and 6 m^3/s, h 4 and U 2 behind the second", -2.0f, -6.0f, 4.0f, 2.0f, 1, 0.05f},
      {"one dry cell taking 0.5 m^3/s", 0.0f, -0.5f, 0.0f, 0.0f, 0, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setup(2);
    auto& s = sed_def;
    s.isedinflow = 2;
    s.qsedinflow = 0.01f;
    s.CtstarP.fill(-7.0f);
    auto& f = flow_def;
    f.flux(1, kInflowFace) = c.F1;
    f.flux(3, kInflowFace) = c.F3;
    f.h(3) = c.h3;
    f.uv(3) = c.U3;
    f.iwet(3) = c.wet3;
    EXPECT_TRUE(run().empty());
    double brought = 0.0;
    for (int i : {1, 3}) {
      const float F = f.flux(i, kInflowFace);
      for (int ks = 1; ks <= 2; ++ks) {
        if (F < 0.0f) {
          EXPECT_FLOAT_EQ(s.CtstarP(ghost(i), ks), c.C) << "cell " << i << ", class " << ks;
          brought += -F * s.pbk(i, ks, 1) * s.CtstarP(ghost(i), ks);
        } else {
          EXPECT_EQ(s.CtstarP(ghost(i), ks), -7.0f) << "cell " << i << ", class " << ks;
        }
      }
    }
    EXPECT_NEAR(brought, 0.4, 1e-6);
  }
}

// A string that brings in less than its rate is warned of once, with the two rates and why:
//  - still water at the faces (1e-9 m^3/s each): 0.4 kg/s would take 2e8 kg/m^3; the ghosts
//    hold 200 kg/m^3, the concentration limit, and bring in 200 x 2e-9 = 4e-7 kg/s;
//  - water leaving through both faces: none enters.
TEST_F(SedInflowTest, InflowRateShortfallIsWarnedOnceWithItsSizeAndTheString) {
  struct Case {
    const char* what;
    float F;
    float C;  // kg/m^3 behind the faces (-1: untouched)
    std::vector<std::string> lines;
  };
  const std::string head =
      " WARNING: Sediment inflow at boundary 7 (string 2) fell short of "
      "SEDIMENT_INFLOW_TRANSPORT_RATE at 1.5000 h";
  const std::string last = "  Later shortfalls of this boundary are not warned";
  const Case cases[] = {
      {"still water",
       1.0e-9f,
       200.0f,
       {head, "  4e-07 of 0.4 kg/sec entered (0.3999996 kg/sec short)",
        "  The 2e-09 m^3/s of water entering would carry it at 2e+08 kg/m^3, above the limit of "
        "200 kg/m^3",
        last}},
      {"outflow",
       -2.0f,
       -1.0f,
       {head, "  0 of 0.4 kg/sec entered (0.4 kg/sec short)",
        "  No water entered the grid through its faces", last}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setup(1);
    bnd_def.nfluxbnd = 1;
    bnd_def.fluxbnd.resize(1);
    bnd_def.fluxbnd(1).id = 2;
    bnd_def.fluxbnd(1).name = "7";
    auto& s = sed_def;
    s.isedinflow = 2;
    s.qsedinflow = 0.01f;
    s.CtstarP.fill(-1.0f);
    for (int i : {1, 3}) flow_def.flux(i, kInflowFace) = -c.F;
    EXPECT_EQ(run(1.5), c.lines);
    for (int i : {1, 3}) EXPECT_FLOAT_EQ(s.CtstarP(ghost(i), 1), c.C);
    EXPECT_TRUE(run(1.6).empty());
  }
}

// ---- Stage 2: inflow series ----

TEST_F(SedInflowTest, ConstantSeriesPrintsItsRateScaledByRampAndLoadingFactor) {
  struct Case {
    float ramp, loadfac;
    const char* total;
    float C;  // ghost concentration: total / (2 x 1 m^3/s entering)
  };
  const Case cases[] = {{1.0f, 1.0f, "10", 5.0f},
                        {0.5f, 1.0f, "5", 2.5f},
                        {1.0f, 0.5f, "5", 2.5f},
                        {1.0f, 0.0f, "0", 0.0f}};  // CLEAR_WATER: no sediment in the series
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    add_series(2, {0.0, 10.0}, {{10.0f}, {10.0f}});
    run_def.ramp = c.ramp;
    sed_def.sedloadfac = c.loadfac;
    EXPECT_EQ(run(2.0), inflow_totals(c.total, c.total));
    for (int i : {1, 3}) EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(i), 1), c.C);
  }
}

TEST_F(SedInflowTest, FacesShareTheRateByTheWaterEachTakes) {
  // 1 m^3/s enters through each face (10 m and 30 m): C = 10 / 2 = 5 kg/m^3 at both, so each
  // brings in 5 kg/s, whatever its length.
  add_series(2, {0.0, 10.0}, {{10.0f}, {10.0f}});
  EXPECT_EQ(run(1.0), inflow_totals("10", "10"));
  const auto& C = sed_def.Ctkstar;
  for (int i : {1, 3}) EXPECT_FLOAT_EQ(C(ghost(i), 1), 5.0f);
  EXPECT_FLOAT_EQ(sed_def.CtstarP(ghost(1), 1), 5.0f);  // single size: fraction 1
  EXPECT_FLOAT_EQ(sed_def.sedbndrate(1, 1), 10.0f);

  // 1 and 3 m^3/s, under other depths and currents, which do not matter: C = 10 / 4 = 2.5, the
  // faces bring in 2.5 and 7.5 kg/s.
  flow_def.flux(3, kInflowFace) = -3.0f;
  flow_def.h(3) = 1.0f;
  flow_def.uv(3) = 2.0f;
  flow_def.h(1) = 4.0f;
  EXPECT_EQ(run(2.0), inflow_totals("10", "10"));
  EXPECT_NEAR(1.0 * C(ghost(1), 1), 2.5, 1e-6);
  EXPECT_NEAR(3.0 * C(ghost(3), 1), 7.5, 1e-6);
}

TEST_F(SedInflowTest, SeriesHoldsItsEndValuesAndInterpolatesBetweenItsTimes) {
  // Times 1, 3, 5 h with rates 2, 6, 4 kg/s. At a time alone (no step) the rate there; over a
  // step the rate's mean over it, the area under the broken line over the step's span.
  add_series(2, {1.0, 3.0, 5.0}, {{2.0f}, {6.0f}, {4.0f}});
  struct Case {
    double t;
    float rate;
    double span = 0.0;
  };
  const Case cases[] = {
      {0.0, 2.0f},        // before the first time: the first value
      {1.0, 2.0f},        // at the first time
      {2.0, 4.0f},        // half-way from 2 to 6
      {3.0, 6.0f},        // at an inner time: the next interval starts there
      {4.5, 4.5f},        // three quarters from 6 to 4
      {5.0, 4.0f},        // at the last time
      {9.0, 4.0f},        // past the end: the last value
      {99.0, 4.0f},       //
      {2.0, 2.5f, 2.0},   // 0-1 h held at 2, 1-2 h from 2 to 4 (mean 3)
      {4.5, 5.15f, 2.5},  // 2-3 h mean 5, 3-4.5 h from 6 to 4.5 (mean 5.25)
      {9.0, 4.1f, 5.0},   // 4-5 h mean 4.5, 5-9 h held at 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    run_def.stephrs = c.span;
    run(c.t);
    EXPECT_FLOAT_EQ(sed_def.sedbndrate(1, 1), c.rate);
    EXPECT_NEAR(carried(), c.rate, 1e-5 * c.rate);
  }
}

TEST_F(SedInflowTest, SeriesOfOneEntryIsConstant) {
  add_series(2, {2.0}, {{3.0f}});
  for (double t : {0.0, 2.0, 7.0}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(run(t), inflow_totals("3", "3"));
  }
}

TEST_F(SedInflowTest, DryCellsTakeTheirShareOfTheSeries) {
  // Every cell dry, 1 m^3/s entering each: the ghosts bring in C = 10 / 2 = 5 kg/m^3, which the
  // dry cells lay on their bed, whatever the inflow condition gave them (0.01 kg/m/s).
  add_series(2, {0.0, 10.0}, {{10.0f}, {10.0f}});
  for (int i = 1; i <= 4; ++i) flow_def.iwet(i) = 0;
  sed_def.isedinflow = 2;
  sed_def.qsedinflow = 0.01f;
  EXPECT_EQ(run(1.0), inflow_totals("10", "10"));
  for (int i : {1, 3}) {
    EXPECT_EQ(sed_def.CtstarP(ghost(i), 1), 5.0f);
    EXPECT_EQ(sed_def.Ctkstar(ghost(i), 1), 5.0f);
  }

  // Cell 1 dry, cell 3 wet: the same.
  flow_def.iwet(3) = 1;
  EXPECT_EQ(run(2.0), inflow_totals("10", "10"));
  for (int i : {1, 3}) EXPECT_EQ(sed_def.Ctkstar(ghost(i), 1), 5.0f);
}

TEST_F(SedInflowTest, OutflowFacesLeaveTheRateToTheFacesWhereWaterEnters) {
  // Cell 1 wet with outflow: its ghost copies the cell, the rate goes through cell 3's face,
  // C = 10 / 1 kg/m^3.
  add_series(2, {0.0, 10.0}, {{10.0f}, {10.0f}});
  flow_def.flux(1, kInflowFace) = 0.5f;
  sed_def.Ctkstar(1, 1) = 0.6f;
  sed_def.CtstarP(1, 1) = 0.7f;
  EXPECT_EQ(run(2.0), inflow_totals("10", "10"));
  EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(1), 1), 0.6f);
  EXPECT_FLOAT_EQ(sed_def.CtstarP(ghost(1), 1), 0.7f);
  EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(3), 1), 10.0f);
}

// A series the faces cannot bring in: the calculated line says what they brought, and the
// first such step is warned of, with the string's name (the card string's file and path).
TEST_F(SedInflowTest, SeriesShortfallIsWarnedOnce) {
  add_series(2, {0.0, 10.0}, {{10.0f}, {10.0f}});
  sed_def.sedbnd(1).label = "river.h5, path River";
  for (int i : {1, 3}) flow_def.flux(i, kInflowFace) = 1.0f;
  std::vector<std::string> expected = inflow_totals("10", "0");
  for (const char* line :
       {" WARNING: Sediment inflow at boundary river.h5, path River fell short of its series at "
        "1.0000 h",
        "  0 of 10 kg/sec entered (10 kg/sec short)",
        "  No water entered the grid through its faces",
        "  Later shortfalls of this boundary are not warned"})
    expected.push_back(line);
  EXPECT_EQ(run(1.0), expected);
  // Water that enters at 0.01 m^3/s through each face would carry 500 kg/m^3: the limit of 200
  // brings in 4 kg/s; warned no more.
  for (int i : {1, 3}) flow_def.flux(i, kInflowFace) = -0.01f;
  EXPECT_EQ(run(2.0), inflow_totals("10", "4"));
  EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(1), 1), 200.0f);
}

TEST_F(SedInflowTest, RatePerClassGoesToEachClass) {
  // Two classes, 4 and 6 kg/s; boundary cells with top-layer fractions 0.25 and 0.75. Each
  // class: C = Q / 2 m^3/s, the potential capacity C / fraction.
  setup(2);
  for (int i = 1; i <= grid_def.ncellstot; ++i) {
    sed_def.pbk(i, 1, 1) = 0.25f;
    sed_def.pbk(i, 2, 1) = 0.75f;
  }
  add_series(2, {0.0, 10.0}, {{4.0f, 6.0f}, {4.0f, 6.0f}});
  EXPECT_EQ(run(1.0), inflow_totals("10", "10"));
  const float C[] = {2.0f, 3.0f}, p[] = {0.25f, 0.75f};
  for (int ks = 1; ks <= 2; ++ks) {
    SCOPED_TRACE(ks);
    for (int i : {1, 3}) {
      EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(i), ks), C[ks - 1]);
      EXPECT_FLOAT_EQ(sed_def.CtstarP(ghost(i), ks), C[ks - 1] / p[ks - 1]);
    }
  }

  // A class absent from a boundary cell's top layer: its potential capacity there is 0, not
  // the concentration scaled up without bound, so that face brings none of it (3 kg/s), and
  // the calculated line says so.
  sed_def.pbk(1, 2, 1) = 0.0f;
  sed_def.pbk(1, 1, 1) = 1.0f;
  const auto lines = run(2.0);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), inflow_totals("10", "7"));
  EXPECT_EQ(
      lines[4],
      "  A size class of the rate is absent from the top layer of the cells the water enters");
  EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(1), 2), 3.0f);
  EXPECT_EQ(sed_def.CtstarP(ghost(1), 2), 0.0f);
}

TEST_F(SedInflowTest, TotalRateIsSharedByTheStringsMeanComposition) {
  // Two classes, a total of 8 kg/s. Previous top layers: cell 1 (0.5, 0.5), cell 3 (0.25,
  // 0.75) -> mean (0.375, 0.625), rates 3 and 5 kg/s; cell 3 dry still counts in the mean.
  setup(2);
  auto& p1 = sed_def.mixing_fraction_prev;
  p1(1, 1) = p1(1, 2) = 0.5;
  p1(3, 1) = 0.25;
  p1(3, 2) = 0.75;
  sed_bed_images(BedImages::previous);
  flow_def.iwet(3) = 0;
  add_series(1, {0.0, 10.0}, {{8.0f}, {8.0f}});
  EXPECT_EQ(run(1.0), inflow_totals("8", "8"));
  EXPECT_FLOAT_EQ(sed_def.sedbndrate(1, 1), 3.0f);
  EXPECT_FLOAT_EQ(sed_def.sedbndrate(1, 2), 5.0f);
  // Each ghost takes its own cell's previous composition (in the layers' state, whose image
  // follows at the end of the step).
  EXPECT_EQ(sed_def.mixing_fraction(ghost(1), 1), 0.5);
  EXPECT_EQ(sed_def.mixing_fraction(ghost(3), 2), 0.75);
  sed_bed_images(BedImages::current);
  EXPECT_EQ(sed_def.pbk(ghost(3), 2, 1), 0.75f);
  // Through both faces, 1 m^3/s each, the dry cell's too: C = 3 / 2 and 5 / 2 kg/m^3.
  for (int i : {1, 3}) {
    EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(i), 1), 1.5f);
    EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(i), 2), 2.5f);
  }
}

TEST_F(SedInflowTest, TotalRateOnASingleSizeBedTakesTheWholeRate) {
  add_series(1, {0.0, 4.0}, {{2.0f}, {6.0f}});
  EXPECT_EQ(run(3.0), inflow_totals("5", "5"));
  EXPECT_FLOAT_EQ(sed_def.sedbndrate(1, 1), 5.0f);
  EXPECT_NEAR(carried(), 5.0, 1e-5);
}

TEST_F(SedInflowTest, CalculatedTotalGoesToTheDiagnosticFile) {
  test::TempDir dir;
  diag_set_path(dir / "ZOR_DIAG.txt");
  add_series(2, {0.0, 10.0}, {{10.0f}, {10.0f}});
  run(1.0);
  diag_set_path({});
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"),
            " Calculated Total Inflow Sediment Transport Rate: 10 kg/sec\n");
}

}  // namespace
}  // namespace zor
