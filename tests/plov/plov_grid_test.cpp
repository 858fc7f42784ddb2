// PLOV structured grids: the grid's attributes and their ranges, coordinates along I, J, K,
// the extrusion into layers and its value count, and the grid property groups. Layouts are
// checked with h5dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plov/plov_test_util.h"

using namespace plov;
using zor::test::contains;
using zor::test::dump_dataset;
using zor::test::PlovFileGroupTest;
using zor::test::PropertyGroupCase;
using zor::test::run_tool;

namespace {

// Runs the grid calls of the PLOV library against a real HDF5 file. SetUp makes grid.h5 with one
// group, Grid, and the tests set attributes and write tables on it, or add further groups beside
// it. Results are read back through the API first; where the stored layout matters, the test then
// closes its handles and searches the text that h5dump prints. Order counts within a test:
// dimension count, extrusion type, NumI and NumJ must be stored before the writes that depend on
// them, and extrusion values, real attributes and coordinates along K can be written only once.
class PlovGridTest : public PlovFileGroupTest {
 protected:
  void SetUp() override {
    PlovFileGroupTest::SetUp();
    // A fatal failure inside create_file returns only from that function, so the macro is needed
    // to stop SetUp here as well, before f_ is used to create the grid.
    ASSERT_NO_FATAL_FAILURE(create_file("grid.h5"));
    ASSERT_GT(pvCreateGridGroup(f_, "Grid", &grid_), 0);
  }
  std::string dump(const std::string& path) { return dump_dataset(name_, path); }
  // The status of the query is dropped and exists starts as false, so a query that fails without
  // storing an answer counts as an absent dataset.
  bool has_dataset(const char* name) {
    bool exists = false;
    pvDoesPropertyExist(grid_, name, &exists);
    return exists;
  }

  // A reference, not a copy: the handle that SetUp stores through grid_ lands in g_ itself. Making
  // it a separate member would leave g_ unset.
  hid_t& grid_ = g_;
};

// Works in two passes. The getters and readers first return what was set, then h5dump shows the
// types and shapes in the file, which a matching pair of writer and reader could both get wrong
// without the first pass noticing.
TEST_F(PlovGridTest, AttributesRoundTripWithTheirStoredTypes) {
  ASSERT_GE(pvSetGridType(grid_, 2), 0);
  // Must come before pvWriteCoordsK below, which looks up the stored dimension count and refuses a
  // grid of two dimensions.
  ASSERT_GE(pvSetNumberOfDimensions(grid_, 3), 0);
  ASSERT_GE(pvSetExtrusionType(grid_, 0), 0);
  ASSERT_GE(pvSetOrigin(grid_, 1000.5, 2000.25, -3.0), 0);
  ASSERT_GE(pvSetOrientation(grid_, 1), 0);
  ASSERT_GE(pvSetBearing(grid_, 30.0), 0);
  ASSERT_GE(pvSetDip(grid_, 0.5), 0);
  ASSERT_GE(pvSetRoll(grid_, -0.25), 0);
  ASSERT_GE(pvSetComputationalOrigin(grid_, 4), 0);
  ASSERT_GE(pvSetDirection(grid_, 2), 0);
  ASSERT_GE(pvSetNumI(grid_, 3), 0);
  ASSERT_GE(pvSetNumJ(grid_, 2), 0);
  ASSERT_GE(pvSetNumK(grid_, 4), 0);
  const double ci[4] = {0.0, 10.0, 25.0, 45.0};
  const double cj[3] = {0.0, 5.0, 10.0};
  const double ck[5] = {0.0, -1.0, -2.0, -4.0, -8.0};
  ASSERT_GE(pvWriteCoordsI(grid_, 4, ci), 0);
  ASSERT_GE(pvWriteCoordsJ(grid_, 3, cj), 0);
  ASSERT_GE(pvWriteCoordsK(grid_, 5, ck), 0);

  struct IntCase {
    const char* name;
    int (*get)(hid_t, int*);
    int expected;
  };
  const std::vector<IntCase> ints = {
      {"Gridtype", pvGetGridType, 2},
      {"Numdimensions", pvGetNumberOfDimensions, 3},
      {"Extrudetype", pvGetExtrusionType, 0},
      {"Orientation", pvGetOrientation, 1},
      {"CompOrigin", pvGetComputationalOrigin, 4},
      {"Direction", pvGetDirection, 2},
      {"NumI", pvGetNumI, 3},
      {"NumJ", pvGetNumJ, 2},
      {"NumK", pvGetNumK, 4},
  };
  for (const auto& c : ints) {
    // No case expects -1, so a getter that reports success without storing a value still fails the
    // comparison.
    int v = -1;
    EXPECT_GE(c.get(grid_, &v), 0) << c.name;
    EXPECT_EQ(v, c.expected) << c.name;
  }
  struct DoubleCase {
    const char* name;
    int (*get)(hid_t, double*);
    double expected;
  };
  const std::vector<DoubleCase> doubles = {
      {"Bearing", pvGetBearing, 30.0}, {"Dip", pvGetDip, 0.5}, {"Roll", pvGetRoll, -0.25}};
  for (const auto& c : doubles) {
    double v = 0.0;
    EXPECT_GE(c.get(grid_, &v), 0) << c.name;
    // Exact comparison is right here, since 30.0, 0.5 and -0.25 have exact binary forms and pass
    // through the file as 64-bit reals.
    EXPECT_EQ(v, c.expected) << c.name;
  }
  double x = 0, y = 0, z = 0;
  EXPECT_GE(pvGetOrigin(grid_, &x, &y, &z), 0);
  EXPECT_EQ(x, 1000.5);
  EXPECT_EQ(y, 2000.25);
  EXPECT_EQ(z, -3.0);
  double ri[4] = {}, rj[3] = {}, rk[5] = {};
  EXPECT_GE(pvReadCoordsI(grid_, 4, ri), 0);
  EXPECT_GE(pvReadCoordsJ(grid_, 3, rj), 0);
  EXPECT_GE(pvReadCoordsK(grid_, 5, rk), 0);
  EXPECT_EQ(std::vector<double>(ri, ri + 4), std::vector<double>(ci, ci + 4));
  EXPECT_EQ(std::vector<double>(rj, rj + 3), std::vector<double>(cj, cj + 3));
  EXPECT_EQ(std::vector<double>(rk, rk + 5), std::vector<double>(ck, ck + 5));
  // A coordinate list is read only with its own length.
  double too_many[5] = {};
  // Four values are stored and five are asked for. The buffer does hold five, so the refusal comes
  // from the length check and a wrongly accepted read would still stay in bounds.
  EXPECT_EQ(pvReadCoordsI(grid_, 5, too_many), PV_ERROR_DATASET);
  // h5dump is a separate program that opens the file by name, while HDF5 may still hold written
  // data in memory. The handles therefore have to be closed before the first dump.
  close_all();

  for (const char* name : {"Gridtype", "Numdimensions", "Orientation", "NumI", "Direction"}) {
    std::string a = dump_attr(std::string("/Grid/") + name);
    EXPECT_TRUE(contains(a, "H5T_STD_I32LE")) << a;
    // A single integer is stored as a one-element array. h5dump would print SCALAR for a scalar
    // dataspace, so a change of the dataspace kind fails here even if the getters still work.
    EXPECT_TRUE(contains(a, "SIMPLE { ( 1 ) / ( 1 ) }")) << a;
  }
  std::string origin = dump_attr("/Grid/Origin");
  EXPECT_TRUE(contains(origin, "H5T_IEEE_F64LE")) << origin;
  EXPECT_TRUE(contains(origin, "SIMPLE { ( 3 ) / ( 3 ) }")) << origin;
  // h5dump drops trailing zeros, so the stored -3.0 is printed as -3 and 30.0 below as 30.
  EXPECT_TRUE(contains(origin, "(0): 1000.5, 2000.25, -3")) << origin;
  std::string bearing = dump_attr("/Grid/Bearing");
  EXPECT_TRUE(contains(bearing, "H5T_IEEE_F64LE")) << bearing;
  EXPECT_TRUE(contains(bearing, "(0): 30")) << bearing;
  std::string coords = dump("/Grid/CoordsI");
  EXPECT_TRUE(contains(coords, "H5T_IEEE_F64LE")) << coords;
  EXPECT_TRUE(contains(coords, "SIMPLE { ( 4 ) / ( 4 ) }")) << coords;
  EXPECT_TRUE(contains(coords, "CONTIGUOUS")) << coords;
  // The line break and indent are part of the match, which ties NONE to the FILTERS block instead
  // of accepting the word anywhere in the dump.
  EXPECT_TRUE(contains(coords, "FILTERS {\n      NONE")) << coords;
  EXPECT_TRUE(contains(coords, "(0): 0, 10, 25, 45")) << coords;
  EXPECT_TRUE(contains(dump_attr("/Grid/Grouptype"), "\"GRID\""));
}

// Relies on a fresh grid: as no attribute has been stored yet, a getter can succeed only if the
// refused setter wrote something. The accepted values must therefore come after the loop.
TEST_F(PlovGridTest, CodesOutsideTheirRangesAreRefusedAndNothingIsWritten) {
  // Pairs a setter with the getter of the same attribute, so that one loop can check both the
  // error code and that the attribute is still absent.
  struct Case {
    const char* what;
    int (*set)(hid_t, int);
    int (*get)(hid_t, int*);
    int value, expected;
  };
  const std::vector<Case> cases = {
      {"grid type 4", pvSetGridType, pvGetGridType, 4, PV_ERROR_GRID_ENUM},
      {"grid type -1", pvSetGridType, pvGetGridType, -1, PV_ERROR_GRID_ENUM},
      {"dimensions 1", pvSetNumberOfDimensions, pvGetNumberOfDimensions, 1, PV_ERROR_GRID_DIMS},
      {"dimensions 4", pvSetNumberOfDimensions, pvGetNumberOfDimensions, 4, PV_ERROR_GRID_DIMS},
      {"extrusion 4", pvSetExtrusionType, pvGetExtrusionType, 4, PV_ERROR_GRID_ENUM},
      {"orientation 2", pvSetOrientation, pvGetOrientation, 2, PV_ERROR_GRID_ENUM},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.set(grid_, c.value), c.expected) << c.what;
    int v = 99;
    EXPECT_LT(c.get(grid_, &v), 0) << c.what << ": written although refused";
  }
  // The edges of the ranges are accepted.
  EXPECT_GE(pvSetGridType(grid_, 3), 0);
  // Integer attributes can be replaced, so 0 takes the place of the 3 just stored and both ends of
  // the range are tried on one grid.
  EXPECT_GE(pvSetGridType(grid_, 0), 0);
  EXPECT_GE(pvSetNumberOfDimensions(grid_, 2), 0);
  EXPECT_GE(pvSetExtrusionType(grid_, 3), 0);
  EXPECT_GE(pvSetOrientation(grid_, 0), 0);
}

// Contrasts the two kinds of attribute: a second write of an integer replaces the value, while a
// second write of the origin or the bearing fails and leaves the first value in place.
TEST_F(PlovGridTest, IntegersAreReplacedRealAttributesAreWrittenOnce) {
  // Neither 0 nor 1, so the first probe has to store its answer to pass.
  unsigned char e = 9;
  struct Probe {
    const char* name;
    int (*exists)(hid_t, unsigned char*);
  };
  const std::vector<Probe> probes = {{"Origin", pvOriginExists},
                                     {"Bearing", pvBearingExists},
                                     {"Dip", pvDipExists},
                                     {"Roll", pvRollExists},
                                     {"CompOrigin", pvCompOriginExists},
                                     {"Direction", pvDirectionExists}};
  for (const auto& p : probes) {
    // The return value says only that the check was made and is 1 for absent and present
    // attributes alike; the answer itself is in e.
    EXPECT_EQ(p.exists(grid_, &e), 1) << p.name;
    EXPECT_EQ(e, 0) << p.name;
  }
  EXPECT_TRUE(zor::test::plov_messages().empty()) << "existence probes leave no messages";

  ASSERT_GE(pvSetOrigin(grid_, 1.0, 2.0, 3.0), 0);
  ASSERT_GE(pvSetBearing(grid_, 45.0), 0);
  ASSERT_GE(pvSetDip(grid_, 1.0), 0);
  ASSERT_GE(pvSetRoll(grid_, 2.0), 0);
  ASSERT_GE(pvSetComputationalOrigin(grid_, 1), 0);
  ASSERT_GE(pvSetDirection(grid_, 1), 0);
  // The same probes run again after the writes. e is still 0 from the first round, so the first
  // probe must now change it to 1.
  for (const auto& p : probes) {
    EXPECT_EQ(p.exists(grid_, &e), 1) << p.name;
    EXPECT_EQ(e, 1) << p.name;
  }

  // The new values differ from the stored 1.0, 2.0 and 3.0, so a partial or full overwrite would
  // show in the x and z read back below.
  EXPECT_LT(pvSetOrigin(grid_, 7.0, 8.0, 9.0), 0);
  EXPECT_LT(pvSetBearing(grid_, 90.0), 0);
  double x = 0, y = 0, z = 0, b = 0;
  EXPECT_GE(pvGetOrigin(grid_, &x, &y, &z), 0);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(z, 3.0);
  EXPECT_GE(pvGetBearing(grid_, &b), 0);
  EXPECT_EQ(b, 45.0);

  ASSERT_GE(pvSetNumI(grid_, 10), 0);
  // Only the second value may remain: 10 is stored first, then 12, and the getter must return 12.
  EXPECT_GE(pvSetNumI(grid_, 12), 0);
  int n = 0;
  EXPECT_GE(pvGetNumI(grid_, &n), 0);
  EXPECT_EQ(n, 12);
}

// Walks one grid through three states: no dimension count, two dimensions and three. Only the last
// lets the coordinates be written.
TEST_F(PlovGridTest, CoordinatesAlongKOnlyOnAThreeDimensionalGrid) {
  const double ck[2] = {0.0, -1.0};
  // Without Numdimensions the read's failure comes back, not the dimension code.
  int st = pvWriteCoordsK(grid_, 2, ck);
  EXPECT_LT(st, 0);
  EXPECT_NE(st, PV_ERROR_GRID_DIMS);
  ASSERT_GE(pvSetNumberOfDimensions(grid_, 2), 0);
  EXPECT_EQ(pvWriteCoordsK(grid_, 2, ck), PV_ERROR_GRID_DIMS);
  // Confirms that the check comes before the dataset is created. A leftover CoordsK would also
  // make the later write fail, as it can be written only once.
  EXPECT_FALSE(has_dataset("CoordsK"));
  // Raises the stored count from 2 to 3 on the same grid, which works because integer attributes
  // are replaced.
  ASSERT_GE(pvSetNumberOfDimensions(grid_, 3), 0);
  EXPECT_GE(pvWriteCoordsK(grid_, 2, ck), 0);
  // Written once.
  EXPECT_LT(pvWriteCoordsK(grid_, 2, ck), 0);
}

// An extruded grid of NumI 3 x NumJ 2 cells in 5 layers needs one value per layer for
// extrusion type 0, (3 + 1) x (2 + 1) x 5 = 60 (per node column) for type 2 and
// 3 x 2 x 5 = 30 (per cell column) for type 3; type 1 takes no values.
TEST_F(PlovGridTest, ExtrusionTakesExactlyTheValuesTheGridNeeds) {
  // An expected value of 0 marks a count that must be accepted; otherwise it is the exact error
  // code that must come back.
  struct Case {
    const char* grid;
    int type, n, expected;
  };
  // Type 2 is tried one value short and one over, 59 and 61 around 60. t3_60 offers type 3 the
  // count that type 2 needs, so mixing up node and cell columns would show.
  const std::vector<Case> cases = {
      {"t2_60", 2, 60, 0},
      {"t2_59", 2, 59, PV_ERROR_EXTRUDE_COUNT},
      {"t2_61", 2, 61, PV_ERROR_EXTRUDE_COUNT},
      {"t3_30", 3, 30, 0},
      {"t3_60", 3, 60, PV_ERROR_EXTRUDE_COUNT},
      {"t0_5", 0, 5, 0},
      {"t0_6", 0, 6, PV_ERROR_EXTRUDE_COUNT},
      {"t1_60", 1, 60, PV_ERROR_EXTRUDE_TYPE},
  };
  // Each case has a group of its own, since extrusion values are written only once and the cases
  // differ in type.
  for (const auto& c : cases) {
    hid_t g = -1;
    ASSERT_GT(pvCreateGridGroup(f_, c.grid, &g), 0);
    // The type, NumI and NumJ are stored before the values because the required count is worked
    // out from them and from the 5 layers passed with the write.
    ASSERT_GE(pvSetExtrusionType(g, c.type), 0);
    ASSERT_GE(pvSetNumI(g, 3), 0);
    ASSERT_GE(pvSetNumJ(g, 2), 0);
    std::vector<double> v(c.n);
    // Gives distinct values with exact binary forms, 0 to 29.5 for 60 values, so the read-back can
    // be compared exactly and a shifted value shows.
    for (int i = 0; i < c.n; ++i) v[i] = 0.5 * i;
    int st = pvWriteExtrudeValues(g, 5, c.n, v.data());
    if (c.expected == 0) {
      EXPECT_GE(st, 0) << c.grid;
      int layers = 0;
      EXPECT_GE(pvGetExtrudeLayers(g, &layers), 0) << c.grid;
      EXPECT_EQ(layers, 5) << c.grid;
      std::vector<double> back(c.n);
      EXPECT_GE(pvReadExtrudeValues(g, c.n, back.data()), 0) << c.grid;
      EXPECT_EQ(back, v) << c.grid;
      // Written once: a second extrusion leaves layers and values as they are.
      EXPECT_LT(pvWriteExtrudeValues(g, 5, c.n, v.data()), 0) << c.grid;
    } else {
      EXPECT_EQ(st, c.expected) << c.grid;
      // Both flags start as true, so the checks pass only if the query actually reports absence.
      // The layer count is checked too, because a refusal must not leave Extrudelayers behind
      // without its values.
      bool exists = true;
      pvDoesPropertyExist(g, "Extrudevals", &exists);
      EXPECT_FALSE(exists) << c.grid;
      bool layers = true;
      pvpDoesAttributeExist(g, "Extrudelayers", &layers);
      EXPECT_FALSE(layers) << c.grid;
    }
    pvCloseGroup(g);
  }
  // Without an extrusion type the read's failure comes back.
  double v[5] = {};
  // The grid from SetUp was never given an extrusion type. The 5 values would be the right count
  // for type 0, so a missing type must not be taken for 0.
  EXPECT_LT(pvWriteExtrudeValues(grid_, 5, 5, v), 0);
  EXPECT_FALSE(has_dataset("Extrudevals"));
  close_all();

  std::string d = dump("/t2_60/Extrudevals");
  EXPECT_TRUE(contains(d, "H5T_IEEE_F64LE")) << d;
  // The values are one flat list of 60, not a table of 5 layers by 12 node columns; the number of
  // layers is kept apart in Extrudelayers.
  EXPECT_TRUE(contains(d, "SIMPLE { ( 60 ) / ( 60 ) }")) << d;
  EXPECT_TRUE(contains(d, "CONTIGUOUS")) << d;
  std::string layers = dump_attr("/t2_60/Extrudelayers");
  EXPECT_TRUE(contains(layers, "H5T_STD_I32LE")) << layers;
  EXPECT_TRUE(contains(layers, "(0): 5")) << layers;
}

// Here the open call comes first, on a group that does not exist yet, and has to create it. The
// create call afterwards must return the existing group with its contents.
TEST_F(PlovGridTest, PropertyGroupsAreCreatedOnceAndOpenedAfterwards) {
  const std::vector<PropertyGroupCase> cases = {
      {pvOpenGridPropertyGroup, pvCreateGridPropertyGroup, "/Grid/PROPERTIES"},
      {pvOpenGridCellPropertyGroup, pvCreateGridCellPropertyGroup, "/Grid/GridCellProps"},
      {pvOpenGridNodePropertyGroup, pvCreateGridNodePropertyGroup, "/Grid/GridNodeProps"},
  };
  for (const auto& c : cases) {
    hid_t g = -1;
    ASSERT_GT(c.open(grid_, &g), 0) << c.path;
    float v = 1.5f;
    // Leaves a mark in the group, so that reading it through the second handle proves both calls
    // reached the same group. The last argument, -1, asks for no compression.
    EXPECT_GE(pvWritePropertyFloat(g, "depth", 1, &v, -1), 0) << c.path;
    pvCloseGroup(g);
    hid_t again = -1;
    ASSERT_GT(c.create(grid_, &again), 0) << c.path;
    float back = 0.0f;
    EXPECT_GE(pvReadPropertyFloat(again, "depth", 1, &back), 0) << c.path;
    EXPECT_EQ(back, 1.5f);
    pvCloseGroup(again);
  }
  expect_property_groups(cases);
}

}  // namespace
