// The PLOV solution-dataset writers on a 3 x 3 grid with one inactive and one dry cell, read
// back with h5dump: attributes, the null value where the cell mode puts it, appends, the
// compression filter, and the stops on a file or dataset that must not be written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "discretisation/grid_fixtures.h"
#include "grid/intp_face_lib.h"
#include "output/feature.h"
#include "output/out_def.h"
#include "output_test_util.h"
#include "plov/plov_binding.h"
#include "plov/source/plov_private.h"
#include "support/stopped_child.h"
#include "support/test_support.h"

namespace zor {
namespace {

using test::h5_numbers;
using test::h5_text;

class PlovWriter : public ::testing::Test {
 public:
  void SetUp() override {
    if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
    test::make_grid_3x3();
    out_def = OutDef{};
    out_def.reftime = 2456460.5;
    clear_input_files();
    diag_set_path(dir / "ZOR_DIAG.txt");
    // Computational cell k holds 10 k (x) and -k (y).
    xs.resize(8);
    ys.resize(8);
    for (int k = 1; k <= 8; ++k) {
      xs(k) = 10.0f * static_cast<float>(k);
      ys(k) = -static_cast<float>(k);
    }
  }
  void TearDown() override {
    diag_set_path({});
    clear_input_files();
  }
  std::string file(const std::string& name = "run_sol.h5") const { return (dir / name).string(); }

  test::TempDir dir;
  Array1<float> xs, ys;
};

// Full-grid values of xs, by hand: the inactive centre (full cell 5) always -999; the dry
// computational cell 3 (full cell 3) -999 unless the cell mode is 1.
const std::vector<double> kAll = {10, 20, 30, 40, -999, 50, 60, 70, 80};
const std::vector<double> kWet = {10, 20, -999, 40, -999, 50, 60, 70, 80};

TEST_F(PlovWriter, ScalarDatasetCarriesTheConventions) {
  PLOV_DSET_SCAL_WRITE(file(), "Simulation/", "Water_Elevation", xs, "m", 0.5, 0);
  const auto f = file();
  const std::string d = "/Simulation/Water_Elevation";
  EXPECT_EQ(h5_text(f, d + "/Grouptype"), "DATASET SCALAR");
  EXPECT_EQ(h5_text(f, d + "/TimeUnits"), "Hours");
  EXPECT_EQ(h5_text(f, d + "/DatasetUnits"), "m");
  EXPECT_EQ(h5_numbers(f, d + "/DatasetCompression", true), std::vector<double>{-1});
  EXPECT_EQ(h5_numbers(f, d + "/Reftime", true), std::vector<double>{2456460.5});
  EXPECT_EQ(h5_numbers(f, d + "/DatasetLocation", true), std::vector<double>{0});
  EXPECT_EQ(h5_numbers(f, d + "/PROPERTIES/nullvalue"), std::vector<double>{-999});
  EXPECT_EQ(h5_numbers(f, d + "/Times"), std::vector<double>{0.5});
  EXPECT_EQ(h5_numbers(f, d + "/Values"), kWet);
  EXPECT_EQ(h5_numbers(f, d + "/Mins"), std::vector<double>{10});
  EXPECT_EQ(h5_numbers(f, d + "/Maxs"), std::vector<double>{80});
  // No filter on the values when compression is off.
  const std::string props = test::run_command({"h5dump", "-p", "-H", "-d", d + "/Values", f});
  EXPECT_NE(props.find("FILTERS {"), std::string::npos) << props;
  EXPECT_EQ(props.find("DEFLATE"), std::string::npos) << props;
}

TEST_F(PlovWriter, CellModeDecidesWhereTheNullValueGoes) {
  struct Case {
    int mode;
    const std::vector<double>* expected;
  };
  for (const Case c : {Case{0, &kWet}, Case{1, &kAll}, Case{2, &kWet}}) {
    const std::string name = "Mode" + std::to_string(c.mode);
    PLOV_DSET_SCAL_WRITE(file(), "Simulation/", name, xs, "m", 1.0, c.mode);
    EXPECT_EQ(h5_numbers(file(), "/Simulation/" + name + "/Values"), *c.expected) << c.mode;
  }
}

TEST_F(PlovWriter, VectorDatasetKeepsPairsInTheLocalFrame) {
  PLOV_DSET_VEC_WRITE(file(), "Simulation/", "Current_Velocity", xs, ys, "m/s", 0.25, 0);
  const auto f = file();
  const std::string d = "/Simulation/Current_Velocity";
  EXPECT_EQ(h5_text(f, d + "/Grouptype"), "DATASET VECTOR");
  EXPECT_EQ(h5_numbers(f, d + "/LocalCoords", true), std::vector<double>{1});
  EXPECT_EQ(h5_numbers(f, d + "/DatasetLocationI", true), std::vector<double>{0});
  EXPECT_EQ(h5_numbers(f, d + "/DatasetLocationJ", true), std::vector<double>{0});
  EXPECT_EQ(h5_numbers(f, d + "/Reftime", true), std::vector<double>{2456460.5});
  const std::vector<double> expected = {10,   -1, 20, -2, -999, -999, 40, -4, -999,
                                        -999, 50, -5, 60, -6,   70,   -7, 80, -8};
  EXPECT_EQ(h5_numbers(f, d + "/Values"), expected);
}

TEST_F(PlovWriter, LaterStepsAppendAndDatasetsShareTheFile) {
  PLOV_DSET_SCAL_WRITE(file(), "Simulation/", "Water_Elevation", xs, "m", 0.0, 1);
  Array1<float> twice(8);
  for (int k = 1; k <= 8; ++k) twice(k) = 2.0f * xs(k);
  PLOV_DSET_SCAL_WRITE(file(), "Simulation/", "Water_Elevation", twice, "m", 0.5, 1);
  PLOV_DSET_VEC_WRITE(file(), "Simulation/", "Current_Velocity", xs, ys, "m/s", 0.5, 1);
  const std::string d = "/Simulation/Water_Elevation";
  EXPECT_EQ(h5_numbers(file(), d + "/Times"), (std::vector<double>{0.0, 0.5}));
  std::vector<double> both = kAll;
  for (double v : kAll) both.push_back(v == -999 ? v : 2 * v);
  EXPECT_EQ(h5_numbers(file(), d + "/Values"), both);
  EXPECT_EQ(h5_numbers(file(), d + "/Maxs"), (std::vector<double>{80, 160}));
  EXPECT_EQ(h5_numbers(file(), "/Simulation/Current_Velocity/Times"), std::vector<double>{0.5});
}

TEST_F(PlovWriter, TimesAreStoredInDoublePrecision) {
  PLOV_DSET_SCAL_WRITE(file(), "Simulation/", "Water_Elevation", xs, "m", 0.1, 1);
  hid_t f = -1, g = -1, st = 0;
  PV_OPEN_FILE(file(), 1, f, st);
  ASSERT_GE(st, 0);
  PV_OPEN_GROUP(f, "Simulation/Water_Elevation", g, st);
  ASSERT_GE(st, 0);
  double t[1] = {0};
  int ist = 0;
  PV_READ_DATASET_TIMES(g, 1, t, ist);
  PV_CLOSE_GROUP(g, ist);
  PV_CLOSE_FILE(f, ist);
  EXPECT_EQ(t[0], 0.1);
}

TEST_F(PlovWriter, CompressionOnInstallsDeflateLevelOne) {
  out_def.plovcomp = 1;
  PLOV_DSET_SCAL_WRITE(file(), "Simulation/", "Water_Elevation", xs, "m", 0.0, 1);
  const std::string d = "/Simulation/Water_Elevation";
  EXPECT_EQ(h5_numbers(file(), d + "/DatasetCompression", true), std::vector<double>{1});
  const std::string props = test::run_command({"h5dump", "-p", "-H", "-d", d + "/Values", file()});
  EXPECT_NE(props.find("DEFLATE { LEVEL 1 }"), std::string::npos) << props;
  EXPECT_EQ(h5_numbers(file(), d + "/Values"), kAll);
}

TEST_F(PlovWriter, ATimeNotAfterTheLastIsSkippedWithOneWarning) {
  PLOV_DSET_SCAL_WRITE(file(), "Simulation/", "Water_Elevation", xs, "m", 1.0, 1);
  ConsoleCapture cap;
  PLOV_DSET_SCAL_WRITE(file(), "Simulation/", "Water_Elevation", xs, "m", 1.0, 1);
  PLOV_DSET_SCAL_WRITE(file(), "Simulation/", "Water_Elevation", xs, "m", 0.5, 1);
  int warnings = 0;
  for (const auto& l : cap.lines()) warnings += l.rfind("WARNING: ", 0) == 0;
  EXPECT_EQ(warnings, 1) << cap.output();
  EXPECT_EQ(h5_numbers(file(), "/Simulation/Water_Elevation/Times"), std::vector<double>{1.0});
}

// Each refused write stops the run and leaves the target file byte for byte as it was.
TEST_F(PlovWriter, RefusedWritesStopAndLeaveTheFileAlone) {
  struct Case {
    const char* what;
    std::string (*prepare)(PlovWriter&);  // makes the target, returns its name
    bool vector;
    std::string diag;  // expected in the diagnostic file
  };
  const std::vector<Case> cases = {
      {"text file",
       [](PlovWriter& t) {
         test::write_file(t.file("notes.h5"), "not a model-data file\n");
         return t.file("notes.h5");
       },
       false, "ERROR: COULD NOT CREATE DATASET - Simulation/Water_Elevation"},
      {"input file",
       [](PlovWriter& t) {
         PLOV_DSET_SCAL_WRITE(t.file("in.h5"), "Simulation/", "Other", t.xs, "m", 0.0, 1);
         register_input_file(t.file("in.h5"));
         return t.file("in.h5");
       },
       false, ""},
      {"four values a step",
       [](PlovWriter& t) {
         auto& g = grid_def;
         const auto saved = g;
         g.ncellsfull = 4;
         g.idactive.resize_bounds(0, 4, 0);
         for (int n = 1; n <= 4; ++n) g.idactive(n) = n;
         PLOV_DSET_SCAL_WRITE(t.file("four.h5"), "Simulation/", "Water_Elevation", t.xs, "m", 0.0,
                              1);
         g = saved;
         return t.file("four.h5");
       },
       false, "ERROR: DATASET HOLDS 4 VALUES PER TIME, THE GRID 9 - Simulation/Water_Elevation"},
      {"vector onto scalar",
       [](PlovWriter& t) {
         PLOV_DSET_SCAL_WRITE(t.file("kind.h5"), "Simulation/", "Water_Elevation", t.xs, "m", 0.0,
                              1);
         return t.file("kind.h5");
       },
       true, "ERROR: DATASET IS NOT A VECTOR DATASET - Simulation/Water_Elevation"},
      {"missing directory", [](PlovWriter& t) { return t.file("nowhere/run_sol.h5"); }, false,
       "ERROR: COULD NOT CREATE DATASET - Simulation/Water_Elevation"},
  };
  for (const auto& c : cases) {
    const std::string target = c.prepare(*this);
    const std::string before = test::read_file(target);
    test::write_file(dir / "ZOR_DIAG.txt", "");
    ConsoleCapture cap;
    if (c.vector) {
      EXPECT_THROW(
          PLOV_DSET_VEC_WRITE(target, "Simulation/", "Water_Elevation", xs, ys, "m/s", 1.0, 1),
          FatalStop)
          << c.what;
    } else {
      EXPECT_THROW(PLOV_DSET_SCAL_WRITE(target, "Simulation/", "Water_Elevation", xs, "m", 1.0, 1),
                   FatalStop)
          << c.what;
    }
    EXPECT_EQ(test::read_file(target), before) << c.what;
    EXPECT_NE(cap.output().find("ERROR: "), std::string::npos) << c.what;
    const std::string diag = test::read_file(dir / "ZOR_DIAG.txt");
    if (!c.diag.empty()) {
      EXPECT_NE(diag.find(c.diag + "\n"), std::string::npos) << c.what << "\n" << diag;
      EXPECT_NE(diag.find(target), std::string::npos) << c.what << "\n" << diag;
      EXPECT_NE(cap.output().find("ERROR: See ZOR_DIAG.txt\n Press <RETURN> to continue..."),
                std::string::npos)
          << c.what << "\n"
          << cap.output();
    } else {
      EXPECT_NE(cap.output().find(target), std::string::npos) << c.what << "\n" << cap.output();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
}

// A full disk (the library's write budget set to nothing) stops a write of either kind with
// the file, the dataset and the system's reason on the console, before the file is changed:
// the steps already in it stay, byte for byte.
TEST_F(PlovWriter, AFullDiskStopsBeforeTheFileIsChanged) {
  for (const bool vector : {false, true}) {
    SCOPED_TRACE(vector ? "vector" : "scalar");
    const std::string target = file(vector ? "full_vec.h5" : "full_sol.h5");
    const std::string name = vector ? "Current_Velocity" : "Water_Elevation";
    auto write = [&](double time) {
      if (vector) {
        PLOV_DSET_VEC_WRITE(target, "Simulation/", name, xs, ys, "m/s", time, 1);
      } else {
        PLOV_DSET_SCAL_WRITE(target, "Simulation/", name, xs, "m", time, 1);
      }
    };
    write(0.5);
    const std::string before = test::read_file(target);
    plov::pvpSetWriteBudget(0);
    ConsoleCapture cap;
    EXPECT_THROW(write(1.0), FatalStop);
    plov::pvpSetWriteBudget(-1);
    EXPECT_NE(cap.output().find("ERROR: COULD NOT WRITE DATASET - Simulation/" + name +
                                "\n       File: " + target +
                                "\n       Reason: No space left on device\n"),
              std::string::npos)
        << cap.output();
    EXPECT_EQ(cap.output().find("removed"), std::string::npos) << cap.output();
    EXPECT_EQ(test::read_file(target), before);
    EXPECT_EQ(h5_numbers(target, "/Simulation/" + name + "/Times"), std::vector<double>{0.5});
  }
}

// On a full disk whose file system takes no space reservations the step is lost inside HDF5,
// which learns of it only when it flushes the file: the run still stops with the dataset, the
// file and the reason on the console, and the process ends with status 1, without a crash
// while HDF5 is ended (it keeps a file whose close failed in its tables).
TEST_F(PlovWriter, AStepLostInAFlushStopsAndTheProcessEndsCleanly) {
  PLOV_DSET_SCAL_WRITE(file(), "Simulation/", "Water_Elevation", xs, "m", 0.5, 1);
  const std::string text = test::console_of_stopped_child(dir / "console.txt", [&] {
    plov::pvpSetWriteBudget(0, false);
    PLOV_DSET_SCAL_WRITE(file(), "Simulation/", "Water_Elevation", xs, "m", 1.0, 1);
  });
  EXPECT_NE(text.find("ERROR: COULD NOT WRITE DATASET - Simulation/Water_Elevation\n"
                      "       File: " +
                      file() + "\n       Reason: No space left on device\n"),
            std::string::npos)
      << text;
}

// A new file on a full disk, whether it cannot be created at all or its first step does not
// fit: the run stops with the dataset, the file and the reason on the console, and the process
// ends with status 1, without a crash while HDF5 is ended. The file, which would hold no
// complete step (a half-made one may not even open), is not left behind, and the stop says so.
TEST_F(PlovWriter, ANewFileOnAFullDiskStopsAndIsNotLeftBehind) {
  const struct {
    int budget;
    const char* what;  // the first line's verb
    const char* fate;
  } cases[] = {
      {0, "CREATE", "The file could not be created: none is left behind."},
      {300, "WRITE", "The new file is incomplete and has been removed."},
      {3000, "WRITE", "The new file is incomplete and has been removed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("budget " + std::to_string(c.budget));
    const std::string target = file("new_" + std::to_string(c.budget) + ".h5");
    const std::string text = test::console_of_stopped_child(dir / "console.txt", [&] {
      plov::pvpSetWriteBudget(c.budget);
      PLOV_DSET_SCAL_WRITE(target, "Simulation/", "Water_Elevation", xs, "m", 0.5, 1);
    });
    EXPECT_NE(text.find(std::string("ERROR: COULD NOT ") + c.what +
                        " DATASET - Simulation/Water_Elevation\n       File: " + target +
                        "\n       Reason: No space left on device\n       " + c.fate + "\n"),
              std::string::npos)
        << text;
    EXPECT_FALSE(std::filesystem::exists(target)) << "left behind";
  }
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// Two triangles of a unit square, cell 1 (nodes 1 2 3) and cell 2 (nodes 1 3 4): one value per
// node. By symmetry the shared nodes 1 and 3 weigh both cells alike.
TEST(PlovWriterMesh, NodesCarryTheCellValues) {
  if (!test::have_h5dump()) GTEST_SKIP() << "h5dump is not installed";
  test::make_mesh({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 2, 3}, {1, 3, 4}});
  grid_def.ncellspoly = 2;
  INTP_SETUP();
  out_def = OutDef{};
  clear_input_files();
  Array1<float> vals(grid_def.ncellstot, 0.0f);
  vals(1) = 10.0f;
  vals(2) = 20.0f;
  flow_def.iwet.resize(grid_def.ncellstot, 1);
  flow_def.iwet(2) = 0;
  test::TempDir dir;
  const std::string f = (dir / "mesh_sol.h5").string();
  PLOV_DSET_SCAL_WRITE(f, "Simulation/", "All", vals, "m", 0.0, 1);
  PLOV_DSET_SCAL_WRITE(f, "Simulation/", "Wet", vals, "m", 0.0, 0);
  EXPECT_EQ(test::h5_numbers(f, "/Simulation/All/Values"), (std::vector<double>{15, 10, 15, 20}));
  EXPECT_EQ(test::h5_numbers(f, "/Simulation/Wet/Values"), (std::vector<double>{10, 10, 10, -999}));
}

}  // namespace
}  // namespace zor
