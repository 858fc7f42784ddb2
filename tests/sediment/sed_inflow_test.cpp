// Sediment inflow at the open boundaries, on a 2 x 2 Cartesian grid with a prescribed flow:
// the ghost capacities of the inflow conditions (CAPACITY, CLEAR_WATER, INFLOW_RATE in kg/m/s),
// and an inflow series on the west string (faces of 10 m and 30 m): its value at the model
// time (inside, before and after its times), ramp and loading factor, the share of each face
// and class, dry and outflow cells, and the two report lines.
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
    r.inc = 1;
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

  // Rate the west faces carry with their ghost concentrations: sum of h U ds Ctkstar (kg/s).
  static double carried(int ks = 1) {
    double q = 0.0;
    for (int i : {1, 3})
      q += flow_def.h(i) * flow_def.uv(i) * grid_def.ds(i, kInflowFace) *
           sed_def.Ctkstar(ghost(i), ks);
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
  // Boundary cell capacity 0.8 kg/m^3; 1 m^3/s enters through the 10 m face: 0.1 m^2/s.
  const Case cases[] = {
      {"CAPACITY", 1, 1.0f, 0.0f, 0.8f},
      {"CAPACITY, half load", 1, 0.5f, 0.0f, 0.4f},
      {"CLEAR_WATER", 1, 0.0f, 0.0f, 0.0f},
      {"INFLOW_RATE 0.01 kg/m/s", 2, 1.0f, 0.01f, 0.1f},
      {"INFLOW_RATE ignores the loading factor", 2, 0.5f, 0.03f, 0.3f},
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
    EXPECT_NEAR(s.CtstarP(ghost(1), 1), c.expected, 1e-7f);
    EXPECT_EQ(s.CtstarP(ghost(3), 1), -7.0f);  // outflow ghost untouched
  }
}

// INFLOW_RATE: the rate per width is carried by the water entering through the face, its
// unit discharge -F / ds, so the face brings q ds kg/s whatever the cell's own current and
// depth, wet or dry. 0.01 kg/m/s; cell 1's face is 10 m, cell 3's 30 m.
//  - 1 m^3/s through 10 m (0.1 m^2/s): 0.1 kg/m^3 in every class, though h U is 2 x 0.5 = 1;
//  - 6 m^3/s through 30 m (0.2 m^2/s) into deeper, faster water (h 4, U 2): 0.05;
//  - a dry cell (h U 0) taking 0.5 m^3/s through 30 m: 0.6;
//  - still water at the face (1e-9 m^3/s): the unit discharge is taken as at least
//    1e-5 m^2/s, 1000 kg/m^3, large but finite.
TEST_F(SedInflowTest, InflowRateIsCarriedByTheWaterEnteringThroughTheFace) {
  struct Case {
    const char* what;
    int cell;
    float flux, h, U;
    int wet;
    float C;  // kg/m^3
  };
  const Case cases[] = {
      {"1 m^3/s through 10 m", 1, -1.0f, 2.0f, 0.5f, 1, 0.1f},
      {"6 m^3/s through 30 m, h 4, U 2", 3, -6.0f, 4.0f, 2.0f, 1, 0.05f},
      {"a dry cell taking 0.5 m^3/s through 30 m", 3, -0.5f, 0.0f, 0.0f, 0, 0.6f},
      {"still water at the face", 1, -1.0e-9f, 2.0f, 0.0f, 1, 0.01f / 1e-5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setup(2);
    auto& s = sed_def;
    s.isedinflow = 2;
    s.qsedinflow = 0.01f;
    auto& f = flow_def;
    f.flux(c.cell, kInflowFace) = c.flux;
    f.h(c.cell) = c.h;
    f.uv(c.cell) = c.U;
    f.iwet(c.cell) = c.wet;
    run();
    for (int ks = 1; ks <= 2; ++ks) EXPECT_FLOAT_EQ(s.CtstarP(ghost(c.cell), ks), c.C);
    if (c.flux < -1e-3f) {
      EXPECT_FLOAT_EQ(-c.flux * s.CtstarP(ghost(c.cell), 1),
                      0.01f * grid_def.ds(c.cell, kInflowFace));
    }
  }
}

// ---- Stage 2: inflow series ----

TEST_F(SedInflowTest, ConstantSeriesPrintsItsRateScaledByRampAndLoadingFactor) {
  struct Case {
    float ramp, loadfac;
    const char* total;
    float C;  // ghost concentration: total / (40 m x 1 m^2/s)
  };
  const Case cases[] = {{1.0f, 1.0f, "10", 0.25f},
                        {0.5f, 1.0f, "5", 0.125f},
                        {1.0f, 0.5f, "5", 0.125f},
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

TEST_F(SedInflowTest, FacesShareTheRateByTheirLengths) {
  // Faces of 10 m and 30 m, same h and U: C = 10 / (40 x 2 x 0.5) = 0.25 kg/m^3 at both, so
  // they carry 2.5 and 7.5 kg/s.
  add_series(2, {0.0, 10.0}, {{10.0f}, {10.0f}});
  run(1.0);
  const auto& C = sed_def.Ctkstar;
  ASSERT_FLOAT_EQ(grid_def.ds(1, kInflowFace), 10.0f);
  ASSERT_FLOAT_EQ(grid_def.ds(3, kInflowFace), 30.0f);
  const double q1 = 2.0 * 0.5 * 10.0 * C(ghost(1), 1), q3 = 2.0 * 0.5 * 30.0 * C(ghost(3), 1);
  EXPECT_NEAR(q1, 2.5, 1e-6);
  EXPECT_NEAR(q3, 7.5, 1e-6);
  EXPECT_FLOAT_EQ(sed_def.CtstarP(ghost(1), 1), 0.25f);  // single size: fraction 1
  EXPECT_FLOAT_EQ(sed_def.sedbndrate(1, 1), 10.0f);

  // Different depths and currents: each face still takes its length's share of the rate.
  flow_def.h(3) = 1.0f;
  flow_def.uv(3) = 2.0f;
  flow_def.h(1) = 4.0f;
  EXPECT_EQ(run(2.0), inflow_totals("10", "10"));
  EXPECT_NEAR(4.0 * 0.5 * 10.0 * C(ghost(1), 1), 2.5, 1e-6);
  EXPECT_NEAR(1.0 * 2.0 * 30.0 * C(ghost(3), 1), 7.5, 1e-6);
}

TEST_F(SedInflowTest, SeriesHoldsItsEndValuesAndInterpolatesBetweenItsTimes) {
  // Times 1, 3, 5 h with rates 2, 6, 4 kg/s, visited in time order.
  add_series(2, {1.0, 3.0, 5.0}, {{2.0f}, {6.0f}, {4.0f}});
  struct Case {
    double t;
    float rate;
  };
  const Case cases[] = {
      {0.0, 2.0f},   // before the first time: the first value
      {1.0, 2.0f},   // at the first time
      {2.0, 4.0f},   // half-way from 2 to 6
      {3.0, 6.0f},   // at an inner time: the next interval starts there
      {4.5, 4.5f},   // three quarters from 6 to 4
      {5.0, 4.0f},   // at the last time
      {9.0, 4.0f},   // past the end: the last value
      {99.0, 4.0f},  //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.t);
    run(c.t);
    EXPECT_FLOAT_EQ(sed_def.sedbndrate(1, 1), c.rate);
    EXPECT_NEAR(carried(), c.rate, 1e-5 * c.rate);
    EXPECT_LE(sed_def.sedbnd(1).inc, 3);
  }
}

TEST_F(SedInflowTest, SeriesOfOneEntryIsConstant) {
  add_series(2, {2.0}, {{3.0f}});
  for (double t : {0.0, 2.0, 7.0}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(run(t), inflow_totals("3", "3"));
  }
}

TEST_F(SedInflowTest, DryStringCarriesNothing) {
  // Every cell dry: the specified rate is printed, the calculated one is 0, and the ghosts
  // behind the dry inflow faces bring nothing, not what the inflow condition gave them
  // (0.01 kg/m/s through 1 m^3/s over 10 m and 30 m would be 0.1 and 0.3 kg/m^3), which the dry
  // cells would lay on their bed beside the series.
  add_series(2, {0.0, 10.0}, {{10.0f}, {10.0f}});
  for (int i = 1; i <= 4; ++i) flow_def.iwet(i) = 0;
  sed_def.isedinflow = 2;
  sed_def.qsedinflow = 0.01f;
  sed_def.Ctkstar.fill(-3.0f);
  EXPECT_EQ(run(1.0), inflow_totals("10", "0"));
  for (int i : {1, 3}) {
    EXPECT_EQ(sed_def.CtstarP(ghost(i), 1), 0.0f);
    EXPECT_EQ(sed_def.Ctkstar(ghost(i), 1), 0.0f);
  }
}

TEST_F(SedInflowTest, DryOrOutflowFacesLeaveTheRateToTheWetInflowFaces) {
  // Cell 1 dry: the 30 m face of cell 3 takes all of it, C = 10 / (30 x 1) kg/m^3.
  add_series(2, {0.0, 10.0}, {{10.0f}, {10.0f}});
  flow_def.iwet(1) = 0;
  EXPECT_EQ(run(1.0), inflow_totals("10", "10"));
  EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(3), 1), 10.0f / 30.0f);

  // Cell 1 wet with outflow: its ghost copies the cell, the rate still goes through cell 3.
  flow_def.iwet(1) = 1;
  flow_def.flux(1, kInflowFace) = 0.5f;
  sed_def.Ctkstar(1, 1) = 0.6f;
  sed_def.CtstarP(1, 1) = 0.7f;
  EXPECT_EQ(run(2.0), inflow_totals("10", "10"));
  EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(1), 1), 0.6f);
  EXPECT_FLOAT_EQ(sed_def.CtstarP(ghost(1), 1), 0.7f);
  EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(3), 1), 10.0f / 30.0f);
}

TEST_F(SedInflowTest, RatePerClassGoesToEachClass) {
  // Two classes, 4 and 6 kg/s; boundary cells with top-layer fractions 0.25 and 0.75. Each
  // class: C = Q / (40 x 1), the potential capacity C / fraction.
  setup(2);
  for (int i = 1; i <= grid_def.ncellstot; ++i) {
    sed_def.pbk(i, 1, 1) = 0.25f;
    sed_def.pbk(i, 2, 1) = 0.75f;
  }
  add_series(2, {0.0, 10.0}, {{4.0f, 6.0f}, {4.0f, 6.0f}});
  EXPECT_EQ(run(1.0), inflow_totals("10", "10"));
  const float C[] = {0.1f, 0.15f}, p[] = {0.25f, 0.75f};
  for (int ks = 1; ks <= 2; ++ks) {
    SCOPED_TRACE(ks);
    for (int i : {1, 3}) {
      EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(i), ks), C[ks - 1]);
      EXPECT_FLOAT_EQ(sed_def.CtstarP(ghost(i), ks), C[ks - 1] / p[ks - 1]);
    }
  }

  // A class absent from a boundary cell's top layer: its potential capacity there is 0, not
  // the concentration scaled up without bound.
  sed_def.pbk(1, 2, 1) = 0.0f;
  sed_def.pbk(1, 1, 1) = 1.0f;
  run(2.0);
  EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(1), 2), 0.15f);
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
  // All through the 10 m face of cell 1: C = 3 / 10 and 5 / 10 kg/m^3.
  EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(1), 1), 0.3f);
  EXPECT_FLOAT_EQ(sed_def.Ctkstar(ghost(1), 2), 0.5f);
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
