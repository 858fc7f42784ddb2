// Dataset readers onto the cells: a small PLOV file made by the test with scalar and vector
// datasets of three records, read onto a 3 x 2 Cartesian grid with an inactive cell and onto
// a two-cell mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "plov/plov_binding.h"
#include "plov/source/plov_private.h"
#include "support/test_support.h"
#include "support/two_cell_mesh.h"

namespace {

using zor::Array1;
using zor::Array2;
using zor::ConsoleCapture;
using zor::FatalStop;
using zor::grid_def;
using zor::hid_t;
using zor::test::read_file;
using zor::test::TempDir;

constexpr float kUnset = 77.0f;  // what the output arrays hold before a read
const double kTimes[3] = {0.0, 1.5, 3.25};

// Value of full-grid entry n in record r: 10 r + n, except entry 5 of record 1, which holds
// the null value.
float scal_value(int r, int n) { return r == 1 && n == 5 ? -999.0f : 10.0f * r + n; }

class DsetRead : public ::testing::Test {
 protected:
  void SetUp() override {
    zor::GRID_DEFAULTS();
    zor::diag_set_path(dir / "ZOR_DIAG.txt");
    int st = 0;
    zor::PV_INITIALIZE(st);
    open_ids_ = plov::pvpCountOpenIdentifiers();
    cartesian();
    file = (dir / "fields.h5").string();
    write_fixture(6);
  }
  void TearDown() override {
    zor::diag_set_path({});
    EXPECT_EQ(plov::pvpCountOpenIdentifiers(), open_ids_) << "HDF5 identifiers left open";
  }

  // The 3 x 2 grid of the grid_def drawing: full-grid cell 2 inactive, five active cells and
  // three ghost entries beyond them.
  static void cartesian() {
    auto& g = grid_def;
    g.igridtype = 0;
    g.ncellsfull = 6;
    g.ncells = 5;
    g.ncellstot = 8;
    g.ncellspoly = 0;
    g.idactive.resize_bounds(0, 6, 0);
    const int act[7] = {0, 1, 0, 2, 3, 4, 5};
    for (int n = 0; n <= 6; ++n) g.idactive(n) = act[n];
  }

  // Datasets/Depth (scalar) and Datasets/Current (vector), three records of nfull entries;
  // Datasets/Single, one record; Datasets/Short, 4 entries.
  void write_fixture(int nfull) {
    std::filesystem::remove(file);
    hid_t f = -1, hs = 0, folder = -1;
    int st = 0;
    zor::PV_CREATE_FILE(file, 1, f, hs);
    ASSERT_GT(hs, 0);
    zor::PV_CREATE_GENERIC_GROUP(f, "Datasets", folder, hs);
    ASSERT_GT(hs, 0);
    auto scalar = [&](const char* path, int nrec, int n) {
      hid_t d = -1;
      zor::PV_CREATE_SCALAR_DATASET(folder, path, "m", "hours", -1, d, hs);
      ASSERT_GT(hs, 0);
      for (int r = 1; r <= nrec; ++r) {
        std::vector<float> v(n);
        for (int k = 1; k <= n; ++k) v[k - 1] = scal_value(r, k);
        zor::PV_WRITE_SCALAR_TIMESTEP(d, kTimes[r - 1], n, v, st);
        ASSERT_GE(st, 0);
      }
      zor::PV_CLOSE_GROUP(d, st);
    };
    scalar("Depth", 3, nfull);
    scalar("Single", 1, nfull);
    scalar("Short", 2, 4);
    hid_t d = -1;
    zor::PV_CREATE_VECTOR_DATASET(folder, "Current", "m/s", "hours", -1, d, hs);
    ASSERT_GT(hs, 0);
    for (int r = 1; r <= 3; ++r) {
      std::vector<float> v(2 * nfull);
      for (int k = 1; k <= nfull; ++k) {
        v[2 * (k - 1)] = 10.0f * r + k;
        v[2 * (k - 1) + 1] = -(10.0f * r + k) / 2;
      }
      zor::PV_WRITE_VECTOR_TIMESTEP(d, kTimes[r - 1], nfull, 2, v, st);
      ASSERT_GE(st, 0);
    }
    zor::PV_CLOSE_GROUP(d, st);
    zor::PV_CLOSE_GROUP(folder, st);
    zor::PV_CLOSE_FILE(f, st);
  }

  TempDir dir;
  std::string file;
  int64_t open_ids_ = 0;
};

// Active cell i of the fixture grid lies in full-grid cell idfull(i).
const int kFull[6] = {0, 1, 3, 4, 5, 6};

TEST_F(DsetRead, ScalarRecordsOntoActiveCells) {
  struct Case {
    const char* what;
    int kind;  // 0 first record, 1 by index, 2 last record
    int index;
    int record;  // record expected
    int ntimes;
    const char* path;
  };
  const std::vector<Case> cases = {
      {"first record", 0, 0, 1, 0, "Datasets/Depth"},
      {"index 2", 1, 2, 2, 0, "Datasets/Depth"},
      {"index 3", 1, 3, 3, 0, "Datasets/Depth"},
      {"last of three", 2, 0, 3, 3, "Datasets/Depth"},
      {"last of one", 2, 0, 1, 1, "Datasets/Single"},
  };
  for (const auto& c : cases) {
    Array1<float> val(8, kUnset);
    double time = -1;
    int status = -99, ntimes = -1;
    const std::string path = std::string(c.path) + "     ";  // trailing blanks do not count
    if (c.kind == 0) zor::DATASET_READ_SCAL(file, path, val, status);
    if (c.kind == 1) zor::DATASET_READ_SCAL_WAVE(file, path, c.index, time, val, status);
    if (c.kind == 2) zor::DATASET_READ_SCAL_HOT(file, path, ntimes, val, time, status);
    ASSERT_GE(status, 0) << c.what;
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(val(i), scal_value(c.record, kFull[i])) << c.what;
    // Ghost entries keep their contents.
    for (int i = 6; i <= 8; ++i) EXPECT_EQ(val(i), kUnset) << c.what;
    if (c.kind != 0) {
      EXPECT_EQ(time, kTimes[c.record - 1]) << c.what;
    }
    if (c.kind == 2) {
      EXPECT_EQ(ntimes, c.ntimes) << c.what;
    }
  }
}

TEST_F(DsetRead, StoredNullValueReachesTheCellsUnchanged) {
  Array1<float> val(8, kUnset);
  int status = -1;
  zor::DATASET_READ_SCAL(file, "Datasets/Depth", val, status);
  ASSERT_GE(status, 0);
  EXPECT_EQ(val(4), -999.0f);  // active cell 4 is full-grid cell 5
}

TEST_F(DsetRead, VectorRecordsOntoActiveCells) {
  struct Case {
    int kind, index, record;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 1}, {1, 2, 2}, {2, 0, 3}}) {
    Array1<float> u(8, kUnset), v(8, kUnset);
    double time = -1;
    int status = -99, ntimes = -1;
    if (c.kind == 0) zor::DATASET_READ_VEC(file, "Datasets/Current", u, v, status);
    if (c.kind == 1)
      zor::DATASET_READ_VEC_WAVE(file, "Datasets/Current", c.index, time, u, v, status);
    if (c.kind == 2)
      zor::DATASET_READ_VEC_HOT(file, "Datasets/Current", ntimes, u, v, time, status);
    ASSERT_GE(status, 0) << "kind " << c.kind;
    for (int i = 1; i <= 5; ++i) {
      const float x = 10.0f * c.record + kFull[i];
      EXPECT_EQ(u(i), x) << "kind " << c.kind << " cell " << i;
      EXPECT_EQ(v(i), -x / 2) << "kind " << c.kind << " cell " << i;
    }
    for (int i = 6; i <= 8; ++i) {
      EXPECT_EQ(u(i), kUnset);
      EXPECT_EQ(v(i), kUnset);
    }
    if (c.kind != 0) {
      EXPECT_EQ(time, kTimes[c.record - 1]);
    }
    if (c.kind == 2) {
      EXPECT_EQ(ntimes, 3);
    }
  }
}

TEST_F(DsetRead, FailuresReturnNegativeStatusAndLeaveOutputsUntouched) {
  struct Case {
    const char* what;
    std::string file, path;
    bool vector;
    int kind, index;
  };
  const std::string missing = (dir / "missing.h5").string();
  const std::vector<Case> cases = {
      {"missing path", file, "Datasets/Salinity", false, 0, 0},
      {"missing path, last record", file, "Datasets/Salinity", false, 2, 0},
      {"missing path, vector", file, "Datasets/Wind", true, 1, 1},
      {"missing file", missing, "Datasets/Depth", false, 1, 1},
      {"record beyond the dataset", file, "Datasets/Depth", false, 1, 4},
      {"record 0", file, "Datasets/Depth", false, 1, 0},
      {"vector read as scalar", file, "Datasets/Current", false, 2, 0},
      {"scalar read as vector", file, "Datasets/Depth", true, 0, 0},
      {"group that is no dataset", file, "Datasets", false, 0, 0},
  };
  for (const auto& c : cases) {
    Array1<float> u(8, kUnset), v(8, kUnset);
    double time = -5;
    int status = 0, ntimes = -5;
    if (!c.vector) {
      if (c.kind == 0) zor::DATASET_READ_SCAL(c.file, c.path, u, status);
      if (c.kind == 1) zor::DATASET_READ_SCAL_WAVE(c.file, c.path, c.index, time, u, status);
      if (c.kind == 2) zor::DATASET_READ_SCAL_HOT(c.file, c.path, ntimes, u, time, status);
    } else {
      if (c.kind == 0) zor::DATASET_READ_VEC(c.file, c.path, u, v, status);
      if (c.kind == 1) zor::DATASET_READ_VEC_WAVE(c.file, c.path, c.index, time, u, v, status);
      if (c.kind == 2) zor::DATASET_READ_VEC_HOT(c.file, c.path, ntimes, u, v, time, status);
    }
    EXPECT_LT(status, 0) << c.what;
    for (int i = 1; i <= 8; ++i) {
      EXPECT_EQ(u(i), kUnset) << c.what;
      EXPECT_EQ(v(i), kUnset) << c.what;
    }
    EXPECT_EQ(time, -5) << c.what;
  }
}

TEST_F(DsetRead, DatasetOfAnotherGridStopsNamingFileAndPath) {
  Array1<float> val(8, kUnset);
  int status = 0;
  ConsoleCapture cap("\n");
  EXPECT_THROW(zor::DATASET_READ_SCAL(file, "Datasets/Short", val, status), FatalStop);
  const std::string out = cap.output();
  EXPECT_NE(out.find("ERROR: Dataset does not match the grid"), std::string::npos) << out;
  EXPECT_NE(out.find("File: " + file), std::string::npos) << out;
  EXPECT_NE(out.find("Dataset: Datasets/Short"), std::string::npos) << out;
  EXPECT_NE(out.find("Dataset entries: 4, grid entries: 6"), std::string::npos) << out;
  EXPECT_NE(read_file(dir / "ZOR_DIAG.txt").find("Dataset: Datasets/Short"), std::string::npos);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(val(i), kUnset);
}

// Writes Datasets/Bad into the fixture file: records of 6 entries of ncomp values each, entry
// n of every record (and component) 1.0 + n, except the values `set` changes.
struct BadValue {
  int record, entry, comp;
  float value;
};
void write_bad(const std::string& file, int ncomp, int nrec, const std::vector<BadValue>& set) {
  hid_t f = -1, hs = 0, d = -1;
  int st = 0;
  zor::PV_OPEN_FILE(file, 0, f, hs);
  ASSERT_GE(hs, 0);
  if (ncomp == 1) {
    zor::PV_CREATE_SCALAR_DATASET(f, "Datasets/Bad", "m", "hours", -1, d, hs);
  } else {
    zor::PV_CREATE_VECTOR_DATASET(f, "Datasets/Bad", "m/s", "hours", -1, d, hs);
  }
  ASSERT_GT(hs, 0);
  for (int r = 1; r <= nrec; ++r) {
    std::vector<float> v(6 * ncomp);
    for (int k = 0; k < 6 * ncomp; ++k) v[k] = 1.0f + static_cast<float>(k / ncomp + 1);
    for (const auto& b : set)
      if (b.record == r) v[(b.entry - 1) * ncomp + b.comp - 1] = b.value;
    if (ncomp == 1) {
      zor::PV_WRITE_SCALAR_TIMESTEP(d, kTimes[r - 1], 6, v, st);
    } else {
      zor::PV_WRITE_VECTOR_TIMESTEP(d, kTimes[r - 1], 6, 2, v, st);
    }
    ASSERT_GE(st, 0);
  }
  zor::PV_CLOSE_GROUP(d, st);
  zor::PV_CLOSE_FILE(f, st);
}

// A value that no field can have, in an entry that reaches a cell, stops the read where it is
// read, whichever reader reads it: the value, the entry (and its component), the dataset, the
// record and the file are named, on the console and in the diagnostic file.
TEST_F(DsetRead, ValuesNoFieldCanHaveStopWhereTheyAreRead) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    int ncomp, nrec;
    BadValue bad;
    std::vector<std::string> lines;  // after the first, before the file's
  };
  const Case cases[] = {
      {1,
       1,
       {1, 4, 1, inf},
       {"ERROR: Value inf is not a finite number",
        "  Entry 4 of dataset Datasets/Bad, time step 1"}},
      {1,
       2,
       {2, 6, 1, std::nanf("")},
       {"ERROR: Value nan is not a finite number",
        "  Entry 6 of dataset Datasets/Bad, time step 2"}},
      {2,
       1,
       {1, 3, 2, -inf},
       {"ERROR: Value -inf is not a finite number",
        "  Entry 3 (component 2 of 2) of dataset Datasets/Bad, time step 1"}},
      {1,
       1,
       {1, 1, 1, 1.0e30f},
       {"ERROR: Value 1e+30 is out of range", "  Entry 1 of dataset Datasets/Bad, time step 1"}},
      {2,
       2,
       {2, 5, 1, -2.0e9f},
       {"ERROR: Value -2e+09 is out of range",
        "  Entry 5 (component 1 of 2) of dataset Datasets/Bad, time step 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0] + " " + c.lines[1]);
    write_fixture(6);
    write_bad(file, c.ncomp, c.nrec, {c.bad});
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    Array1<float> u(8, kUnset), v(8, kUnset);
    double time = 0.0;
    int ntimes = 0, status = 0;
    ConsoleCapture cap("\n");
    // The last record goes to the _HOT readers, the first to the plain ones.
    if (c.ncomp == 1) {
      EXPECT_THROW(c.nrec == 1
                       ? zor::DATASET_READ_SCAL(file, "Datasets/Bad", u, status)
                       : zor::DATASET_READ_SCAL_HOT(file, "Datasets/Bad", ntimes, u, time, status),
                   FatalStop);
    } else {
      EXPECT_THROW(c.nrec == 1
                       ? zor::DATASET_READ_VEC(file, "Datasets/Bad", u, v, status)
                       : zor::DATASET_READ_VEC_WAVE(file, "Datasets/Bad", 2, time, u, v, status),
                   FatalStop);
    }
    std::string block;
    for (const auto& l : c.lines) block += l + "\n";
    block += "  File: " + file + "\n";
    EXPECT_NE(cap.output().find(block), std::string::npos) << cap.output();
    EXPECT_NE(read_file(dir / "ZOR_DIAG.txt").find(block), std::string::npos);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(u(i), kUnset) << i;
  }
  {
    SCOPED_TRACE("rule of a value out of range");
    write_fixture(6);
    write_bad(file, 1, 1, {{1, 3, 1, 1.5e9f}});
    Array1<float> u(8, kUnset);
    int status = 0;
    ConsoleCapture cap("\n");
    EXPECT_THROW(zor::DATASET_READ_SCAL(file, "Datasets/Bad", u, status), FatalStop);
    EXPECT_NE(
        cap.output().find("  A value of an input dataset must lie between -1e+09 and 1e+09\n"),
        std::string::npos)
        << cap.output();
  }
}

// Values at the edge of the range, the null value, and a value no field can have in the
// inactive full-grid cell 2 (which reaches no cell) are read as they are.
TEST_F(DsetRead, ValuesWithinTheRangeAndInInactiveCellsAreRead) {
  write_bad(file, 2, 1,
            {{1, 1, 1, 1.0e9f},
             {1, 1, 2, -1.0e9f},
             {1, 3, 1, -999.0f},
             {1, 2, 1, std::numeric_limits<float>::infinity()},
             {1, 2, 2, std::nanf("")}});
  Array1<float> u(8, kUnset), v(8, kUnset);
  int status = -1;
  zor::DATASET_READ_VEC(file, "Datasets/Bad", u, v, status);
  ASSERT_GE(status, 0);
  // Active cells 1..5 lie in full-grid cells 1, 3, 4, 5, 6; entry n holds 1 + n elsewhere.
  EXPECT_EQ(u(1), 1.0e9f);
  EXPECT_EQ(v(1), -1.0e9f);
  EXPECT_EQ(u(2), -999.0f);
  EXPECT_EQ(v(2), 4.0f);
  EXPECT_EQ(u(5), 7.0f);
}

// A mesh of five nodes and two cells: triangle 1 on nodes (1, 2, 3), quadrilateral 2 on nodes
// (2, 4, 5, 3). Datasets hold one entry per node.
TEST_F(DsetRead, MeshCellsTakeTheMeanOfTheirNodes) {
  zor::test::two_cell_mesh(grid_def);
  write_fixture(5);

  // Record 2 of Depth: node n holds 20 + n. Triangle (21+22+23)/3 = 22; quad
  // (22+24+25+23)/4 = 23.5.
  Array1<float> val(4, kUnset);
  double time = 0;
  int status = -1;
  zor::DATASET_READ_SCAL_WAVE(file, "Datasets/Depth", 2, time, val, status);
  ASSERT_GE(status, 0);
  EXPECT_FLOAT_EQ(val(1), 22.0f);
  EXPECT_FLOAT_EQ(val(2), 23.5f);
  EXPECT_EQ(val(3), kUnset);
  EXPECT_EQ(val(4), kUnset);
  EXPECT_EQ(time, 1.5);

  // Record 3 of Current: node n holds (30 + n, -(30 + n)/2).
  Array1<float> u(4, kUnset), v(4, kUnset);
  int ntimes = 0;
  zor::DATASET_READ_VEC_HOT(file, "Datasets/Current", ntimes, u, v, time, status);
  ASSERT_GE(status, 0);
  EXPECT_EQ(ntimes, 3);
  EXPECT_FLOAT_EQ(u(1), 32.0f);
  EXPECT_FLOAT_EQ(v(1), -16.0f);
  EXPECT_FLOAT_EQ(u(2), 33.5f);
  EXPECT_FLOAT_EQ(v(2), -16.75f);
  EXPECT_EQ(u(3), kUnset);
  EXPECT_EQ(time, 3.25);
}

}  // namespace
