// A run split at a hot-start time and continued from its hot-start file gives the uninterrupted
// run's results bit for bit: run A goes from 0 to 2T, run B from 0 to T, run C from B's
// hot-start file to 2T in B's folder. A dam break onto a dry bed in a closed basin, started
// from an initial-condition file made by the grid maker; the sandy channel of the example
// (clear water in at the west end, sand carried and the bed scoured), started cold; and the
// graded bank of the example (three size classes in five layers sorted by clear water, a bank
// avalanching to the repose slope, the sediment budget every step), started cold. C continues
// B's files, or writes files of its own from T on, or continues the files of a B killed at T
// between its hot-start file and its output of T (C then writes the record of T at its start).
// A start from the hot-start file's datasets alone (no restart group) repeats the uninterrupted
// run within the convergence of the iterations and keeps the sediment budget.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/input_files.h"
#include "grid/grid_def.h"
#include "output/initcond_file.h"
#include "physics/fric_def.h"
#include "plov/plov_binding.h"
#include "run/feature.h"
#include "run/feature_table.h"
#include "run/program.h"
#include "sediment/feature.h"
#include "support/h5_damage.h"
#include "support/h5_layout.h"
#include "support/plov_records.h"
#include "support/run_fixture.h"
#include "util/gravity.h"

namespace zor {
namespace {

using test::read_records;
using test::Records;
using test::restart_array;

// The values of the record of time t (h) of dataset `path` in `file`.
std::vector<float> record_at(const std::string& file, const std::string& path, double t) {
  const Records r = read_records(file, path);
  EXPECT_EQ(r.error, "") << file << " " << path;
  for (std::size_t k = 0; k < r.times.size(); ++k)
    if (std::fabs(r.times[k] - t) < 1.0e-9) {
      const std::size_t per = r.values.size() / r.times.size();
      const auto first = r.values.begin() + static_cast<std::ptrdiff_t>(k * per);
      return {first, first + static_cast<std::ptrdiff_t>(per)};
    }
  ADD_FAILURE() << file << " " << path << " has no record of " << t << " h";
  return {};
}

// How run C continues run B from B's hot-start file of time T.
enum class Continue {
  own_files,    // in B's folder, after B ended at T: C adds the times after T to B's files
  new_files,    // in a folder of its own: C's files begin with the record of T, written at its
                // start
  killed_at_T,  // in B's folder, B killed at T after its hot-start file and before its output
                // of T: C writes the record of T at its start into B's files
};

struct SplitCase {
  const char* label;
  bool three_level;
  int threads;
  bool mesh = false;
  bool salinity = false;
  bool quasi3d = false;  // with the quasi-3D dispersion terms
  bool wind = false;     // under a gridded wind and pressure file, Lagrangian frame
  // Statistics cards (windows in hours); their file "dam_stat.h5" is compared too.
  const char* statistics = "";
  // The dam break with the sediment cards of the example appended.
  bool sediment = false;
  // The sediment channel of the example in place of the dam break.
  bool channel = false;
  // The graded bank of the example in place of the dam break.
  bool graded = false;
  // Sediment cards the dam break adds after its own.
  const char* more_sediment = "";
  Continue how = Continue::own_files;
  // The channel split at this time (h) of a ramp of 0.2 h, with the sea held at 0.3 m above
  // the channel's start level, so that the ramp blends the level boundary from that start
  // level (0 m) up to 0.3 m; the uninterrupted run ends at 0.4 h. Empty: the channel's split
  // at 0.1 h after a ramp of 0.05 h, the sea at the start level.
  const char* ramp_split = "";
  // Under a wind curve and an air-pressure curve that change through the run (Lagrangian
  // frame), with the wind and pressure outputs.
  bool wind_curve = false;
  // The dam break with the hydraulic structures of kStructureCards.
  bool structures = false;
};

// The sediment cards the dam break adds: one size class, van Rijn's capacity with the constant
// total-load correction, the bed changing from the start. (The channel rows take the example's
// own cards: the default capacity and the correction from the exponential profile; so do the
// graded bank's rows, with hiding after Wu, avalanching and the budget.)
const char* const kSedimentCards =
    "CALC_SEDIMENT_TRANSPORT ON\n"
    "SEDIMENT_GRAIN_SIZE 0.2 mm\n"
    "TRANSPORT_FORMULA VAN_RIJN\n"
    "TOTAL_LOAD_CORR_FACTOR_CONSTANT 0.3\n"
    "SED_OUT_TIMES_LIST 1\n"
    "MORPH_OUT_TIMES_LIST 1\n";

// Hydraulic structures in the water west of the dam, which the breaking dam draws down from the
// east: a discharge-formula tide gate across column 3 (cells 3, 23, 43; sill at the bed, 1 m
// below the datum, opening 0.5 m) that opens while the water west of it stands higher than east
// of it, shut at the start (the levels are equal) and open once the draw-down reaches it; a
// discharge-formula weir across column 7 (cells 7, 27, 47), its crest 0.4 m below the water;
// and a box culvert 0.5 m square and 60 m long from cell 41 (west of the gate) to cell 49 (west
// of the dam, east of the weir).
const char* const kStructureCards =
    "TIDE_GATE 1  3  3 23 43  1 1 1  2 0.6 0.6 0.5 -1.0 1\n"
    "TIDE_GATE_OPERATION_SCHEDULE 3 0\n"
    "WEIR 1  3  7 27 47  1 1 1  2 1 1.0 1.0 -0.4 1\n"
    "CULVERT 1  41 49 2 0 0.5 0.5 -1 -1 60 .5 .5 .5 .5 .04 .02 180 0\n";

// A graded bed under the dam break: three classes of 0.1 to 0.8 mm, 30 % fine, 50 % medium and
// 20 % coarse, in five layers of 0.1 m, with the bed-composition outputs and the budget.
const char* const kGradedDamCards =
    "SEDIMENT_SIZE_CLASS_LIMITS 4 0.1 0.2 0.4 0.8\n"
    "SEDIMENT_SIZE_CLASS_FRACTIONS 3 0.3 0.5 0.2\n"
    "BED_LAYERS_MAX_NUMBER 5\n"
    "BED_LAYERS_CONSTANT_THICKNESS 0.1\n"
    "BED_OUT_TIMES_LIST 1\n"
    "SEDMIX_OUT_TIMES_LIST 1\n"
    "GLOBAL_SEDIMENT_BUDGET ON\n";

std::filesystem::path example_dir(const char* name) {
  return (std::filesystem::path(ZOR_TEST_DATA_DIR) / "../../examples" / name).lexically_normal();
}

class SplitRun : public test::RunTest, public ::testing::WithParamInterface<SplitCase> {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    with_sediment = GetParam().sediment;
  }
  // The basin and its start in folder d: 20 x 3 cells of 10 m, the bed 1 m below the datum,
  // the water at the datum west of x = 100 m (1 m deep) and on the bed east of it (dry).
  void make_case(const std::string& d) {
    std::filesystem::create_directories(d);
    if (from_example()) {
      const std::string name = example_name();
      for (const std::string& f : {name + "_grid.h5", name + ".bid"})
        std::filesystem::copy_file(example_dir(name.c_str()) / f, d + f);
      return;
    }
    // Salinity rising from 6 ppt in the west column to 25 ppt in the east one.
    std::string sal;
    for (int j = 1; j <= 3; ++j) {
      for (int i = 1; i <= 20; ++i) sal += std::to_string(5 + i) + " ";
      sal += "\n";
    }
    test::write_file(d + "sal.txt", sal);
    ConsoleCapture con;
    ASSERT_EQ(grid_make_initcond_main({"--out",
                                       d + "dam_grid.h5",
                                       "--ni",
                                       "20",
                                       "--nj",
                                       "3",
                                       "--dx",
                                       "10",
                                       "--dy",
                                       "10",
                                       "--depth",
                                       "1",
                                       "--init-file",
                                       d + "dam_init.h5",
                                       "--level-step",
                                       "100",
                                       "0",
                                       "-1",
                                       "--dataset",
                                       "Salinity",
                                       d + "sal.txt"}),
              0)
        << con.output();
    if (GetParam().mesh) write_mesh(d);
    if (GetParam().wind) write_wind(d);
    if (GetParam().wind_curve) {
      // The wind rises from 5 to 13 m/s and veers from west to north-west over the run of
      // 0.02 h (72 s); the air pressure falls from 1010 to 1000 mbar.
      test::write_file(d + "wind.tsd",
                       "\"Wind\" \"Basin\" 3 3 \"06/17/2013 00:00:00\"\n"
                       "0.0 5.0 270.0\n36.0 9.0 290.0\n72.0 13.0 315.0\n");
      test::write_file(d + "pres.dat", "PRESSURE 0 3\n0.0 1010.0\n0.01 1006.0\n0.02 1000.0\n");
    }
  }

  // Five snapshots 0.004 h apart, on a wind grid of 3 rows (y 40, 15, -10 m) and 4 columns
  // (x -10, 65, 140, 215 m), that change from one snapshot to the next; the file ends at
  // 0.016 h, after the split.
  static void write_wind(const std::string& d) {
    std::string s;
    for (int k = 0; k < 5; ++k)
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 4; ++j)
          s += std::to_string(5.0 + k + 0.5 * j) + " " + std::to_string(-2.0 + 0.3 * i * k) + " " +
               std::to_string(1005.0 + 2.0 * j - 0.5 * k) + "\n";
    test::write_file(d + "met.dat", s);
  }

  // The same basin as a mesh: 21 x 4 nodes 10 m apart, 1 m deep, the quadrilaterals cut into
  // two triangles each; the start file holds the level at the nodes (x < 100 m at the datum,
  // the rest on the bed).
  static void write_mesh(const std::string& d) {
    std::vector<float> level;
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 21; ++i) level.push_back(10 * i < 100 ? 0.0f : -1.0f);
    const std::string m = test::triangle_mesh_2dm(21, 4, 10, "1");
    test::write_file(d + "dam.2dm", m);
    ASSERT_EQ(initcond_write_file(d + "dam_init.h5", level), "");
  }

  // The card file of a run to `hours` from `init`, a hot-start file every T = 0.01 h (ten
  // steps of 3.6 s) and every step's water level and velocity in the output.
  std::string cards(const std::string& init, const std::string& hours) const {
    if (from_example()) return example_cards(init, hours);
    const std::string grid = GetParam().mesh
                                 ? "GRID_FILE dam.2dm\n"
                                 : "GRID_FILE dam_grid.h5\n"
                                   "BATHYMETRY_DATASET dam_grid.h5 \"Grid/Datasets/Depth\"\n"
                                   "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n";
    return "ZOR_VERSION 3.8\n" + grid +
           std::string(
               "WATER_PONDING ON\n"
               "MANNINGS_N_CONSTANT 0.025\n"
               "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
               "HYDRO_TIMESTEP 3.6 sec\n"
               "TIME_LIST_1 1 0 1 0.001\n"
               "WSE_OUT_TIMES_LIST 1\n"
               "VEL_OUT_TIMES_LIST 1\n"
               "HOT_START_INTERVAL 0.01\n") +
           (GetParam().three_level ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "") +
           (GetParam().salinity ? "CALC_SALINITY ON\n"
                                  "SALINITY_IC_DATASET dam_grid.h5 \"Grid/Datasets/Salinity\"\n"
                                  "SALT_OUT_TIMES_LIST 1\n"
                                : "") +
           (GetParam().quasi3d ? "QUASI3D_MODE ON\nTRANSVERSE_PROFILE LINEAR\n" : "") +
           (GetParam().wind ? "WIND_PRESSURE_SINGLE_FILE met.dat\n"
                              "WIND_PRESSURE_GRID_PARAM 3 4 40.0 -10.0 25.0 75.0\n"
                              "WIND_TIME_INCREMENT 14.4 sec\n"
                              "WIND_REFERENCE_FRAME LAGRANGIAN\n"
                            : "") +
           (GetParam().wind_curve ? "WIND_CURVE_BEGIN\n"
                                    "  WIND_FILE wind.tsd\n"
                                    "  ANEMOMETER_HEIGHT 10 m\n"
                                    "  WIND_REFERENCE_FRAME LAGRANGIAN\n"
                                    "WIND_CURVE_END\n"
                                    "ATM_PRESSURE_INPUT_CURVE pres.dat\n"
                                    "AMBIENT_ATM_PRESSURE 1010 mb\n"
                                  : "") +
           (GetParam().wind || GetParam().wind_curve
                ? "WIND_OUT_TIMES_LIST 1\nATM_PRES_OUTPUT ON\nWIND_STRESS_OUTPUT ON\n"
                  "WIND_STRESS_MAG_OUTPUT ON\n"
                : "") +
           (with_sediment ? std::string(kSedimentCards) + GetParam().more_sediment : "") +
           (GetParam().structures ? kStructureCards : "") + GetParam().statistics +
           "INITIAL_CONDITION_FILE " + init + "\nDURATION_RUN " + hours + " hrs\nEND_PARAMETERS\n";
  }

  bool from_example() const { return GetParam().channel || GetParam().graded; }
  std::string example_name() const {
    return GetParam().graded ? "graded_bank" : "sediment_channel";
  }

  // The example's card file with the run to `hours` after a ramp of 0.05 h (three 60 s steps
  // of the channel, six 30 s steps of the bank), every step's output in files of their own, a
  // hot-start file every T (six steps of the channel and of the bank) and a start from
  // `init` ("none": cold).
  std::string example_cards(const std::string& init, const std::string& hours) const {
    const std::string name = example_name();
    std::string c = test::read_file(example_dir(name.c_str()) / (name + ".zrcards"));
    auto replace = [&](const std::string& from, const std::string& to) {
      const auto at = c.find(from);
      EXPECT_NE(at, std::string::npos) << from;
      if (at != std::string::npos) c.replace(at, from.size(), to);
    };
    if (GetParam().graded) {
      replace("DURATION_RUN 0.25 hrs", "DURATION_RUN " + hours + " hrs");
      replace("TIME_LIST_1 1 0.0 0.25 0.05", "TIME_LIST_1 1 0 1 0.001");
    } else {
      replace("DURATION_RUN 3.0 hrs", "DURATION_RUN " + hours + " hrs");
      if (*GetParam().ramp_split != '\0') {
        replace("DURATION_RAMP 0.5 hrs", "DURATION_RAMP 0.2 hrs");
        replace("WSE_CONSTANT 0.0 m", "WSE_CONSTANT 0.3 m");
      } else {
        replace("DURATION_RAMP 0.5 hrs", "DURATION_RAMP 0.05 hrs");
      }
      replace("TIME_LIST_1 1 0.0 3.0 0.5", "TIME_LIST_1 1 0 1 0.001");
    }
    replace("END_PARAMETERS",
            std::string(GetParam().three_level ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "") +
                "HOT_START_INTERVAL " + split_hours() + "\nINITIAL_CONDITION_FILE " + init +
                "\nEND_PARAMETERS");
    // Each output group in a file of its own, as the dam break's cards have it.
    return "ZOR_VERSION 3.8\n" + c;
  }

  // The split time T: 0.01 h (ten steps) for the dam break, 0.1 h for the channel (or the
  // time in or after its ramp the row gives), 0.05 h (the six steps of the ramp) for the bank.
  std::string split_hours() const {
    if (*GetParam().ramp_split != '\0') return GetParam().ramp_split;
    return GetParam().graded ? "0.05" : (from_example() ? "0.1" : "0.01");
  }
  // Run A's end, twice the split time (0.4 h for a split in or at the end of the channel's
  // ramp: a multiple of each split time, so that A and C write their last hot start there).
  std::string end_hours() const {
    if (*GetParam().ramp_split != '\0') return "0.4";
    return GetParam().graded ? "0.1" : (from_example() ? "0.2" : "0.02");
  }

  // A's records as the continuation's files hold them: from T on (the record of T included)
  // when the continuation writes new files, else all of them.
  Records from_split(Records r) const {
    if (GetParam().how != Continue::new_files || r.times.empty()) return r;
    const double t = std::stod(split_hours());
    const std::size_t per = r.values.size() / r.times.size();
    std::size_t k = 0;
    while (k < r.times.size() && r.times[k] < t - 1.0e-9) ++k;
    r.times.erase(r.times.begin(), r.times.begin() + static_cast<std::ptrdiff_t>(k));
    r.values.erase(r.values.begin(), r.values.begin() + static_cast<std::ptrdiff_t>(k * per));
    return r;
  }
  std::map<std::string, Records> from_split(std::map<std::string, Records> all) const {
    for (auto& [path, r] : all) r = from_split(std::move(r));
    return all;
  }

  int run(const std::string& d, const std::string& text) {
    test::write_file(d + "dam.zrcards", text);
    return test::run_program(d + "dam.zrcards", console);
  }

  // The uninterrupted run A to 2T in folder a and its first part B to T in folder b, both cold.
  void run_cold_a_and_b(const std::string& a, const std::string& b) {
    make_case(a);
    make_case(b);
    ASSERT_EQ(run(a, cards("none", end_hours())), 0) << console;
    ASSERT_EQ(run(b, cards("none", split_hours())), 0) << console;
  }

  // Runs the card file in folder d as the program does, and stops it in the step that reaches
  // `hours` once the step has written its hot-start file, before any output of that time: as a
  // run killed there, it closes nothing and writes nothing more.
  void run_killed_after_hot_start(const std::string& d, const std::string& text, double hours) {
    struct Killed {};
    test::write_file(d + "dam.zrcards", text);
    try {
      test::run_program_with(d + "dam.zrcards", console, [hours](FeatureTable& table) {
        table.step_models.push_back(FeatureCall{"killed", [hours] {
                                                  if (run_def.timehrs > hours - 1.0e-9)
                                                    throw Killed{};
                                                }});
      });
      ADD_FAILURE() << "the run was not stopped at " << hours << " h";
    } catch (const Killed&) {
    }
  }

  std::string console;
  bool with_sediment = false;  // the dam break's cards carry the sediment cards
};

TEST_P(SplitRun, ContinuedRunRepeatsTheUninterruptedOne) {
  omp_set_num_threads(GetParam().threads);
  const std::string a = dir.path().string() + "/a/", b = dir.path().string() + "/b/";
  make_case(a);
  make_case(b);
  const bool channel = from_example(), graded_bank = GetParam().graded;
  const bool graded = graded_bank || GetParam().more_sediment == kGradedDamCards;
  const bool sediment = channel || GetParam().sediment;
  const std::string start = channel ? "none" : "dam_init.h5", end = end_hours();
  const std::string split = split_hours();
  const double tend = std::stod(end);
  ASSERT_EQ(run(a, cards(start, end)), 0) << console;
  const std::string console_a = console;
  const Continue how = GetParam().how;
  if (how == Continue::killed_at_T) {
    run_killed_after_hot_start(b, cards(start, end), std::stod(split));
    // B's files end one step before T.
    const Records wse = read_records(b + "dam_wse.h5", "Simulation/Water_Elevation");
    ASSERT_FALSE(wse.times.empty()) << wse.error;
    ASSERT_LT(wse.times.back(), std::stod(split) - 1.0e-6);
  } else {
    ASSERT_EQ(run(b, cards(start, split)), 0) << console;
  }
  // The folder of the continuation.
  const std::string c = how == Continue::new_files ? dir.path().string() + "/c/" : b;
  if (how == Continue::new_files) {
    make_case(c);
    std::filesystem::copy_file(b + "Hot_Start.h5", c + "Hot_Start.h5");
  }
  ASSERT_EQ(run(c, cards("Hot_Start.h5", end)), 0) << console;
  EXPECT_NE(console.find("Hot Start"), std::string::npos);
  EXPECT_NE(console.find("Restored the restart state"), std::string::npos);
  if (GetParam().wind) {
    // The continuation reads the first part's weights (in the first part's folder) and runs past
    // the file's last snapshot.
    if (how != Continue::new_files) {
      EXPECT_NE(console.find("Reading wind-to-flow interpolation coefficients"), std::string::npos);
    }
    EXPECT_NE(console.find("End of Meteorologic Single File Reached"), std::string::npos);
  }

  // Every output group's file (the sediment's, the wind's, ...) holds the uninterrupted run's
  // records, the record of T included when C writes it: every dataset, every step, bit for bit.
  {
    test::RunRecords ga, gc;
    for (const auto& e : std::filesystem::directory_iterator(a)) {
      const std::string f = e.path().filename().string();
      if (f.rfind("dam_", 0) != 0 || e.path().extension() != ".h5" || f == "dam_grid.h5" ||
          f == "dam_init.h5" || f == "dam_stat.h5")
        continue;
      ga[f] = from_split(test::read_all_records(a + f));
      gc[f] = test::read_all_records(c + f);
    }
    ASSERT_GE(ga.size(), 2u);
    test::expect_same_records(ga, gc);
    if (GetParam().wind || GetParam().wind_curve) {
      ASSERT_EQ(ga.count("dam_wind.h5"), 1u);
      std::vector<std::string> names = {"Wind_Velocity", "Wind_Magnitude", "Atm_Pressure"};
      if (GetParam().wind) names.push_back("Wind_Stress");  // a field's stress on the cells
      for (const auto& name : names)
        EXPECT_EQ(ga.at("dam_wind.h5").count("Simulation/" + name), 1u) << name;
    }
  }
  std::vector<std::pair<std::string, std::string>> outputs = {
      {"dam_wse.h5", "Simulation/Water_Elevation"}, {"dam_vel.h5", "Simulation/Current_Velocity"}};
  if (GetParam().salinity) outputs.emplace_back("dam_salt.h5", "Simulation/Salinity");
  if (sediment) {
    // The sediment and morphology files: every dataset, every step, bit for bit.
    test::RunRecords sa, sc;
    std::vector<const char*> files = {"dam_sed.h5", "dam_morph.h5"};
    // The bed layers and the mixing layer's fractions of a graded bed.
    if (graded) files.insert(files.end(), {"dam_bedcomp.h5", "dam_sedfrac.h5"});
    for (const char* f : files) {
      sa[f] = from_split(test::read_all_records(a + f));
      sc[f] = test::read_all_records(c + f);
    }
    test::expect_same_records(sa, sc);
  }
  if (*GetParam().statistics != '\0') {
    // The statistics file: every dataset, every step, bit for bit.
    const test::RunRecords sa = {{"dam_stat.h5", test::read_all_records(a + "dam_stat.h5")}},
                           sc = {{"dam_stat.h5", test::read_all_records(c + "dam_stat.h5")}};
    ASSERT_GE(sa.at("dam_stat.h5").size(), 19u);
    test::expect_same_records(sa, sc);
    if (sediment) {
      // The sediment statistics are there and saw sand moving; the continued run's first
      // sample (of T) was taken from the restored transport, not from zeros.
      for (const char* name : {"Sed_Transp_Gross_Mag", "Sed_Transp_Net", "Sed_Transp_Max"}) {
        SCOPED_TRACE(name);
        const auto at = sa.at("dam_stat.h5").find(std::string("Simulation/") + name);
        ASSERT_NE(at, sa.at("dam_stat.h5").end());
        const auto& v = at->second.values;
        ASSERT_FALSE(v.empty());
        float largest = 0.0f;
        for (const float x : v) largest = std::max(largest, std::fabs(x));
        EXPECT_GT(largest, 1.0e-6f);
      }
    }
    EXPECT_EQ(console.find("Could not open file"), std::string::npos) << console;
  }
  for (const auto& [file, path] : outputs) {
    SCOPED_TRACE(path);
    const Records ra = from_split(read_records(a + file, path)), rc = read_records(c + file, path);
    ASSERT_EQ(ra.error, "");
    ASSERT_EQ(rc.error, "");
    ASSERT_GE(ra.times.size(), how == Continue::new_files ? 5u : 10u);
    ASSERT_EQ(ra.times.back(), tend);
    EXPECT_EQ(rc.times, ra.times);
    ASSERT_EQ(rc.values.size(), ra.values.size());
    for (std::size_t k = 0; k < ra.values.size(); ++k)
      ASSERT_EQ(rc.values[k], ra.values[k]) << "value " << k << " of " << ra.values.size();
  }

  if (!channel) {
    // The dam has broken: water has reached the dry half.
    const Records wse = read_records(a + "dam_wse.h5", "Simulation/Water_Elevation");
    const std::size_t last = wse.values.size() - 60;
    EXPECT_GT(wse.values[last + 10], -1.0f + 1.0e-3f);
  }

  // Both hot-start files hold the state at 2T, array for array.
  std::vector<const char*> datasets = {"Datasets/Water_Pressure", "Datasets/Current_Velocity"};
  if (sediment) datasets.push_back("Datasets/Depth");
  if (sediment && !graded) datasets.push_back("Datasets/Concentration");
  // A graded bed's classes and layers (three classes, five layers).
  std::vector<std::string> graded_sets;
  for (int j = 1; graded && j <= 3; ++j)
    graded_sets.push_back("Datasets/Concentration_" + std::to_string(j));
  for (int k = 1; graded && k <= 5; ++k) {
    graded_sets.push_back("Datasets/Thickness (" + std::to_string(k) + ")");
    for (int j = 1; j <= 3; ++j)
      graded_sets.push_back("Datasets/Fraction_" + std::to_string(j) + " (" + std::to_string(k) +
                            ")");
  }
  for (const auto& g : graded_sets) datasets.push_back(g.c_str());
  for (const char* path : datasets) {
    SCOPED_TRACE(path);
    const Records ha = read_records(a + "Hot_Start.h5", path),
                  hc = read_records(c + "Hot_Start.h5", path);
    ASSERT_EQ(ha.error, "");
    EXPECT_EQ(ha.times, std::vector<double>{tend});
    EXPECT_EQ(hc.times, ha.times);
    EXPECT_EQ(hc.values, ha.values);
  }
  if (graded_bank) {
    // Sand moved and sorted: the water carries some, the bank avalanched (its depths changed
    // by metres from the start's), and the mixing layer's composition, the same everywhere at
    // the start, differs from cell to cell.
    const Records c = read_records(a + "Hot_Start.h5", "Datasets/Concentration_1");
    EXPECT_GT(*std::max_element(c.values.begin(), c.values.end()), 1.0e-3f);
    const Records dep = read_records(a + "Hot_Start.h5", "Datasets/Depth");
    std::vector<float> start_depth;
    {
      std::istringstream in(test::read_file(example_dir("graded_bank") / "graded_bank_depth.txt"));
      for (float d = 0.0f; in >> d;) start_depth.push_back(d);
    }
    ASSERT_EQ(dep.values.size(), start_depth.size());
    float change = 0.0f;
    for (std::size_t i = 0; i < start_depth.size(); ++i)
      change = std::max(change, std::fabs(dep.values[i] - start_depth[i]));
    EXPECT_GT(change, 0.5f);
    const Records f = read_records(a + "Hot_Start.h5", "Datasets/Fraction_1 (1)");
    const auto [lo, hi] = std::minmax_element(f.values.begin(), f.values.end());
    EXPECT_GT(*hi - *lo, 1.0e-4f);
  } else if (sediment && !graded) {
    // Sand moved: the water carries some and the bed changed somewhere (the depth differs
    // from the start's somewhere, in the channel by scour of more than 0.1 mm).
    const Records c = read_records(a + "Hot_Start.h5", "Datasets/Concentration");
    EXPECT_GT(*std::max_element(c.values.begin(), c.values.end()), 1.0e-3f);
    const Records dep = read_records(a + "Hot_Start.h5", "Datasets/Depth");
    const float start_depth = channel ? 2.0f : 1.0f;
    float change = 0.0f;
    for (const float d : dep.values) change = std::max(change, std::fabs(d - start_depth));
    EXPECT_GT(change, channel ? 1.0e-4f : 1.0e-6f);
  }
  if (GetParam().structures) {
    // The gate's and the weir's discharge of every step (their reports: the earlier run's lines
    // and the continued run's after them) and the culvert's of every continued step (one line
    // per step on the console) are the uninterrupted run's; water passed all three.
    auto culvert = [](const std::string& text) {
      std::vector<std::string> out;
      const std::string head = "   Culvert    1 Flow";
      for (auto at = text.find(head); at != std::string::npos; at = text.find(head, at + 1))
        out.push_back(text.substr(at, text.find('\n', at) - at));
      return out;
    };
    const auto qa = culvert(console_a), qc = culvert(console);
    ASSERT_GE(qa.size(), 20u);  // a step or more halved by the recovery adds lines
    ASSERT_GE(qc.size(), 10u);
    ASSERT_LT(qc.size(), qa.size());
    EXPECT_EQ(qc, std::vector<std::string>(qa.end() - static_cast<long>(qc.size()), qa.end()));
    EXPECT_NE(qa.back(), "   Culvert    1 Flow     0.00000 m^3/s");
    for (const char* report : {"fort.107", "fort.108"}) {
      SCOPED_TRACE(report);
      const std::string ta = test::read_file(a + report), tc = test::read_file(c + report);
      EXPECT_EQ(tc, ta);
      std::istringstream in(ta);
      double t = 0.0, q = 0.0, largest = 0.0;
      std::size_t lines = 0;
      for (; in >> t >> q; ++lines) largest = std::max(largest, std::fabs(q));
      EXPECT_EQ(lines, qa.size());
      EXPECT_GT(largest, 0.01);
    }
  }
  if (graded) {
    // The budget of every continued step, cumulative terms included, is the uninterrupted
    // run's of the same step: the total's block and the three size classes' lines after it
    // (their Cumulative column continues from the written step, not from 0).
    auto budgets = [](const std::string& text) {
      std::vector<std::string> out;
      const std::string head = " Sediment Balance Volumes, cu m";
      const std::string classes = " Sediment Balance Volumes by Size Class, cu m\n";
      for (auto at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        auto end = text.find(" Cumulative Sediment Percent Mass Error: ", at);
        end = text.find('\n', end) + 1;
        // The heading of the classes, its column line and one line per class.
        if (text.compare(end, classes.size(), classes) == 0)
          for (int line = 0; line < 5 && end != std::string::npos; ++line)
            end = text.find('\n', end) + 1;
        out.push_back(text.substr(at, end - at));
      }
      return out;
    };
    const auto ba = budgets(console_a), bc = budgets(console);
    ASSERT_GE(bc.size(), 6u);
    ASSERT_GT(ba.size(), bc.size());
    EXPECT_NE(bc.back().find(" Sediment Balance Volumes by Size Class, cu m\n"), std::string::npos)
        << bc.back();
    EXPECT_EQ(bc, std::vector<std::string>(ba.end() - static_cast<long>(bc.size()), ba.end()));
  }
  std::vector<std::string> arrays = {"u", "v", "p", "h", "u1", "p1", "vis", "flux", "visk"};
  if (GetParam().salinity) arrays.insert(arrays.end(), {"sal", "sal1"});
  if (sediment) arrays.insert(arrays.end(), {"Ctk_01", "Ctk1_01", "zb", "zbk"});
  if (graded) arrays.insert(arrays.end(), {"Ctk_03", "pbk", "db", "dzb", "d50", "d90"});
  // The start level the sea's ramp blends from (string 2 of the channel; string 1 is the river's
  // discharge, which ramps from nothing).
  if (channel && !graded_bank) arrays.push_back("eta0_02");
  // The structures' discharges with their slopes, and the culvert's barrel velocity.
  if (GetParam().structures)
    arrays.insert(arrays.end(), {"tgq", "tgdqdown", "tgdqup", "wrq", "wrdqdown", "wrdqup", "cvq",
                                 "cvdqdown", "cvdqup", "cvvel"});
  for (const auto& name : arrays) {
    SCOPED_TRACE(name);
    const auto xa = restart_array(a + "Hot_Start.h5", name);
    EXPECT_FALSE(xa.empty());
    EXPECT_EQ(restart_array(c + "Hot_Start.h5", name), xa);
  }
  EXPECT_FALSE(std::filesystem::exists(c + "Hot_Start.h5.partial"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitRun,
    ::testing::Values(
        SplitCase{"Cartesian1", false, 1}, SplitCase{"Cartesian2", false, 2},
        SplitCase{"ThreeLevel1", true, 1}, SplitCase{"ThreeLevel2", true, 2},
        SplitCase{"Mesh1", false, 1, true}, SplitCase{"Mesh2", false, 2, true},
        SplitCase{"ThreeLevelMesh2", true, 2, true}, SplitCase{"Salinity2", false, 2, false, true},
        SplitCase{"SalinityThreeLevel1", true, 1, false, true},
        SplitCase{"Quasi3D", false, 2, false, false, true},
        SplitCase{"WindField", false, 2, false, false, false, true},
        SplitCase{"WindFieldMesh", false, 1, true, false, false, true},
        SplitCase{.label = "WindCurve2", .three_level = false, .threads = 2, .wind_curve = true},
        SplitCase{.label = "WindCurveIntoNewFiles1",
                  .three_level = false,
                  .threads = 1,
                  .how = Continue::new_files,
                  .wind_curve = true},
        SplitCase{.label = "WindFieldIntoNewFiles2",
                  .three_level = false,
                  .threads = 2,
                  .wind = true,
                  .how = Continue::new_files},
        // Statistics over a window that spans the split time T = 0.01 h, which
        // is a sampling time: the continued run takes its sample of T.
        SplitCase{"Statistics1", false, 1, false, false, false, false,
                  "FLOW_STATISTICS 0 0.02 0.002\n"},
        SplitCase{"StatisticsMesh2", false, 2, true, false, false, false,
                  "FLOW_STATISTICS 0 0.02 0.002\n"},
        // T is no sampling time (every 0.003 h), nor is the end (written at the
        // last step, from the samples before).
        SplitCase{"StatisticsOffTheSplit2", true, 2, false, false, false, false,
                  "FLOW_STATISTICS 0 0.02 0.003\n"},
        SplitCase{"StatisticsSalinity2", false, 2, false, true, false, false,
                  "GLOBAL_STATISTICS 0 0.02 0.002\nSALT_STATISTICS 0 0.02 0.002\n"},
        // The flow window written before T, the salinity window waiting for its
        // start after T.
        SplitCase{"StatisticsWrittenAndWaiting1", false, 1, false, true, false, false,
                  "FLOW_STATISTICS 0 0.006 0.002\nSALT_STATISTICS 0.014 0.02 "
                  "0.002\n"},
        // Sediment statistics over a window that spans T, sampled at T: the
        // transport of the sample of T comes from the restart group.
        SplitCase{"SedimentStatistics2", false, 2, false, false, false, false,
                  "GLOBAL_STATISTICS 0 0.02 0.002\n", true},
        // T is no sampling time of the sediment window (every 0.003 h).
        SplitCase{"SedimentStatisticsThreeLevel1", true, 1, false, false, false, false,
                  "FLOW_STATISTICS 0 0.02 0.002\nSEDIMENT_STATISTICS 0 0.018 "
                  "0.003\n",
                  true},
        // Sand carried and the bed changing: the example's channel with its
        // clear-water inflow, and the dam break over a sandy bed.
        SplitCase{"SedimentChannel1", false, 1, false, false, false, false, "", false, true},
        SplitCase{"SedimentChannel2", false, 2, false, false, false, false, "", false, true},
        SplitCase{"SedimentChannelThreeLevel2", true, 2, false, false, false, false, "", false,
                  true},
        SplitCase{"SedimentDam1", false, 1, false, false, false, false, "", true},
        SplitCase{"SedimentDam2", false, 2, false, false, false, false, "", true},
        SplitCase{"SedimentDamMesh2", false, 2, true, false, false, false, "", true},
        // The adaptation length by the sign of the last step's bed change.
        SplitCase{"SedimentDamErosionDeposition2", false, 2, false, false, false, false, "", true,
                  false, false,
                  "ADAPTATION_METHOD_TOTAL CONSTANT_EROS_DEPO_LENGTH\n"
                  "ADAPTATION_EROS_LENGTH_TOTAL 20 m\n"
                  "ADAPTATION_DEPO_LENGTH_TOTAL 2 m\n"},
        // A graded bed on the mesh, where the layer datasets hold node values.
        SplitCase{"GradedDamMesh2", false, 2, true, false, false, false, "", true, false, false,
                  kGradedDamCards},
        // A graded bed sorted and a bank avalanching, with the budget.
        SplitCase{"GradedBank1", false, 1, false, false, false, false, "", false, false, true},
        SplitCase{"GradedBank2", false, 2, false, false, false, false, "", false, false, true},
        // A graded bed under the dam break with the budget, under three levels: the continued
        // steps' bed takes the lag of the concentration equation's storage from the restored
        // levels.
        SplitCase{"GradedDamThreeLevel2", true, 2, false, false, false, false, "", true, false,
                  false, kGradedDamCards},
        // The record of T written by the continuation at its start: the concentrations and
        // capacities (their totals and, on a graded bed, those of every class) are the written
        // step's, into new files and into the files of a run killed before its output of T.
        SplitCase{"SedimentChannelIntoNewFiles2", false, 2, false, false, false, false, "", false,
                  true, false, "", Continue::new_files},
        SplitCase{"SedimentChannelKilledBeforeItsOutput1", false, 1, false, false, false, false, "",
                  false, true, false, "", Continue::killed_at_T},
        SplitCase{"SedimentDamMeshIntoNewFiles2", false, 2, true, false, false, false, "", true,
                  false, false, "", Continue::new_files},
        SplitCase{"GradedBankIntoNewFiles2", false, 2, false, false, false, false, "", false, false,
                  true, "", Continue::new_files},
        SplitCase{"GradedBankKilledBeforeItsOutput2", false, 2, false, false, false, false, "",
                  false, false, true, "", Continue::killed_at_T},
        // The channel with its sea 0.3 m above the start level, split at a quarter and at
        // half of its ramp of 0.2 h, and at its end: the continued run blends the sea's level
        // from the uninterrupted run's start level, not from the level at the split.
        SplitCase{"SedimentChannelRampQuarter2", false, 2, false, false, false, false, "", false,
                  true, false, "", Continue::own_files, "0.05"},
        SplitCase{"SedimentChannelRampHalfIntoNewFiles1", false, 1, false, false, false, false, "",
                  false, true, false, "", Continue::new_files, "0.1"},
        SplitCase{"SedimentChannelRampEnd2", false, 2, false, false, false, false, "", false, true,
                  false, "", Continue::own_files, "0.2"},
        // A tide gate opening during the run, a weir and a culvert: the first step after T
        // assembles their terms from the discharges of the last step before it.
        SplitCase{.label = "Structures2", .three_level = false, .threads = 2, .structures = true},
        SplitCase{.label = "StructuresThreeLevel1",
                  .three_level = true,
                  .threads = 1,
                  .structures = true}),
    [](const auto& info) { return std::string(info.param.label); });

// B ran on past its hot-start file of T and was killed late, near 2 T, after writing the
// outputs of later times; C continues B's files from that file with its output times changed
// (every 0.003 h in place of every 0.001 h of the dam break, every 0.003 h of the examples'
// steps too), so that the dam break's C writes fewer records after T than B left there. C cuts
// every output file at T and writes its own records after it: every file (every PLOV output,
// the statistics file, the text reports) equals the clean split's, whose B ended at T, dataset
// by dataset with its HDF5 extent as an independent reader sees it, and both summaries name T,
// the last output time B wrote up to T, as the last output time kept.
class SplitRunPast : public SplitRun {
 protected:
  // Every output file of folder d: the PLOV files by their records, the text files by text.
  static void read_outputs(const std::string& d, test::RunRecords& plov,
                           std::map<std::string, std::string>& text) {
    for (const auto& e : std::filesystem::directory_iterator(d)) {
      const std::string f = e.path().filename().string();
      const std::string ext = e.path().extension().string();
      if (f == "dam.zrcards" || f == "ZOR_DIAG.txt" || f.ends_with("_grid.h5") ||
          f == "dam_init.h5" || f == "Hot_Start.h5" || f == "sal.txt" || ext == ".bid" ||
          ext == ".2dm")
        continue;
      if (ext == ".h5")
        plov[f] = test::read_all_records(d + f);
      else
        text[f] = test::read_file(d + f);
    }
  }
};

TEST_P(SplitRunPast, ContinuedWithOtherOutputTimesEqualsTheCleanSplit) {
  omp_set_num_threads(GetParam().threads);
  const std::string clean = dir.path().string() + "/clean/", past = dir.path().string() + "/past/";
  make_case(clean);
  make_case(past);
  const std::string start = from_example() ? "none" : "dam_init.h5";
  const std::string split = split_hours(), end = end_hours();
  const double t = std::stod(split);
  ASSERT_EQ(run(clean, cards(start, split)), 0) << console;
  // Killed in the step that reaches 1.9 T (the dam break's steps of 0.001 h), or 1.8 T (the
  // examples' steps of 1/60 h, so that the last hot-start file B wrote is that of T).
  run_killed_after_hot_start(past, cards(start, end), (from_example() ? 1.8 : 1.9) * t);
  // B past T wrote outputs after T; its hot-start file is that of T.
  const Records b_wse = read_records(past + "dam_wse.h5", "Simulation/Water_Elevation");
  ASSERT_FALSE(b_wse.times.empty()) << b_wse.error;
  ASSERT_GT(b_wse.times.back(), 1.5 * t);
  EXPECT_EQ(read_records(past + "Hot_Start.h5", "Datasets/Water_Pressure").times,
            std::vector<double>{t});

  // C's cards: the output times every 0.003 h.
  std::string c = cards("Hot_Start.h5", end);
  const std::string list = "TIME_LIST_1 1 0 1 0.001";
  const auto at = c.find(list);
  ASSERT_NE(at, std::string::npos);
  c.replace(at, list.size(), "TIME_LIST_1 1 0 1 0.003");
  const std::string last = fmt::format("   Last Output Time: {:10.3f} hours", t);
  ASSERT_EQ(run(clean, c), 0) << console;
  EXPECT_NE(console.find(last), std::string::npos) << console;
  EXPECT_EQ(console.find("taken out of"), std::string::npos) << console;
  ASSERT_EQ(run(past, c), 0) << console;
  EXPECT_NE(console.find(last), std::string::npos) << console;
  EXPECT_NE(console.find(fmt::format("   Records after the start time {:.4f} hrs taken out of {}",
                                     t, past + "dam_wse.h5")),
            std::string::npos)
      << console;

  test::RunRecords plov_clean, plov_past;
  std::map<std::string, std::string> text_clean, text_past;
  read_outputs(clean, plov_clean, text_clean);
  read_outputs(past, plov_past, text_past);
  ASSERT_GE(plov_clean.size(), 2u);
  test::expect_same_records(plov_clean, plov_past);
  {
    // Every dataset's extent and stored values, every attribute, as h5py reads them.
    std::vector<std::filesystem::path> fc, fp;
    for (const auto& [f, r] : plov_clean) {
      fc.push_back(clean + f);
      fp.push_back(past + f);
    }
    const auto lc = test::h5_layout(fc, dir.path() / "clean.txt");
    const auto lp = test::h5_layout(fp, dir.path() / "past.txt");
    ASSERT_EQ(lc.count(""), 0u) << lc.at("").front();
    EXPECT_EQ(lp, lc);
  }
  EXPECT_EQ(text_past.size(), text_clean.size());
  for (const auto& [f, s] : text_clean) {
    SCOPED_TRACE(f);
    ASSERT_EQ(text_past.count(f), 1u);
    EXPECT_EQ(text_past.at(f), s);
  }
  // The dam break's water level: B's records up to T, every 0.002 h (a list every 0.001 h
  // with steps of 0.001 h writes at every other step), then C's, every 0.003 h after T.
  if (from_example()) return;
  const Records wse = read_records(past + "dam_wse.h5", "Simulation/Water_Elevation");
  ASSERT_EQ(wse.error, "");
  const std::vector<double> want = {0.0, 0.002, 0.004, 0.006, 0.008, 0.010, 0.012, 0.015, 0.018};
  ASSERT_EQ(wse.times.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(wse.times[k], want[k], 1.0e-9) << k;
  if (GetParam().structures) {
    for (const char* report : {"fort.107", "fort.108"}) EXPECT_EQ(text_past.count(report), 1u);
  }
  if (*GetParam().statistics != '\0') {
    EXPECT_EQ(plov_past.count("dam_stat.h5"), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitRunPast,
    ::testing::Values(
        SplitCase{"Cartesian1", false, 1},
        // The flow statistics' window ends at 0.012 h, between T and B's end: written by B
        // past T, by C after the cut.
        SplitCase{"StatisticsWindowAfterTheSplit2", false, 2, false, false, false, false,
                  "FLOW_STATISTICS 0 0.012 0.002\n"},
        SplitCase{.label = "Structures2", .three_level = false, .threads = 2, .structures = true},
        SplitCase{"SedimentChannel1", false, 1, false, false, false, false, "", false, true}),
    [](const auto& info) { return std::string(info.param.label); });

// B's flow statistics over 0 to 0.012 h, written by B past T = 0.01 h (B runs to 0.015 h);
// C continues from B's hot-start file of T without statistics cards: it writes no statistics,
// so the statistics file B completed stays as it is, byte for byte, while C still cuts the
// solution files at T.
class StatisticsKept : public SplitRun {};

TEST_P(StatisticsKept, ContinuedRunWithoutStatisticsLeavesTheirFile) {
  const std::string d = dir.path().string() + "/b/";
  make_case(d);
  ASSERT_EQ(run(d, cards("dam_init.h5", "0.015")), 0) << console;
  const std::string stat = d + "dam_stat.h5";
  ASSERT_EQ(read_records(stat, "Simulation/Water_Level_Max").times,
            (std::vector<double>{0.0, 0.012}));
  const std::string before = test::read_file(stat);
  std::string c = cards("Hot_Start.h5", "0.02");
  const std::string statistics = GetParam().statistics;
  const auto at = c.find(statistics);
  ASSERT_NE(at, std::string::npos);
  c.erase(at, statistics.size());
  ASSERT_EQ(run(d, c), 0) << console;
  EXPECT_EQ(test::read_file(stat), before);
  EXPECT_EQ(console.find("taken out of " + stat), std::string::npos) << console;
  EXPECT_NE(console.find("taken out of " + d + "dam_wse.h5"), std::string::npos) << console;
}

INSTANTIATE_TEST_SUITE_P(Cases, StatisticsKept,
                         ::testing::Values(SplitCase{"FlowWindowPastTheSplit", false, 1, false,
                                                     false, false, false,
                                                     "FLOW_STATISTICS 0 0.012 0.002\n"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The restart group damaged in one array: the continued run stops where the array is read,
// before its first step and before any output, naming the file, the array, the entry and the
// value. B runs once to its hot-start file at T; each row continues a copy of B's folder.
class DamagedRestart : public SplitRun {};

TEST_P(DamagedRestart, StopsWhereTheArrayIsRead) {
  omp_set_num_threads(GetParam().threads);
  const std::string b = dir.path().string() + "/b/";
  make_case(b);
  ASSERT_EQ(run(b, cards("dam_init.h5", split_hours())), 0) << console;
  const Records wse = read_records(b + "dam_wse.h5", "Simulation/Water_Elevation");
  ASSERT_EQ(wse.error, "");
  struct Row {
    test::H5Damage damage;
    std::string shown;
  };
  const std::vector<Row> rows = {
      {{"Restart/PROPERTIES/sal", 30, "nan"},
       "ERROR: Value nan is not a finite number\n  Entry 30 of property Restart/PROPERTIES/sal\n"},
      {{"Restart/PROPERTIES/sal1", 7, "1e30"},
       "ERROR: Value 1e+30 is out of range\n  Entry 7 of property Restart/PROPERTIES/sal1\n"},
      {{"Restart/PROPERTIES/ressal", 2, "-inf"},
       "ERROR: Value -inf is not a finite number\n"
       "  Entry 2 of property Restart/PROPERTIES/ressal\n"},
      {{"Restart/PROPERTIES/flux", 41, "inf"},
       "ERROR: Value inf is not a finite number\n  Entry 41 of property Restart/PROPERTIES/flux\n"},
  };
  int k = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.damage.path);
    const std::string c = dir.path().string() + "/c" + std::to_string(++k) + "/";
    std::filesystem::copy(b, c, std::filesystem::copy_options::recursive);
    ASSERT_EQ(test::damage_h5(c + "Hot_Start.h5", {row.damage}), "");
    EXPECT_EQ(run(c, cards("Hot_Start.h5", end_hours())), 1) << console;
    EXPECT_NE(console.find(row.shown + "  File: " + c + "Hot_Start.h5\n"), std::string::npos)
        << console;
    EXPECT_EQ(console.find("Restored the restart state"), std::string::npos) << console;
    // B's solution file is as B left it.
    EXPECT_EQ(read_records(c + "dam_wse.h5", "Simulation/Water_Elevation").times, wse.times);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedRestart,
                         ::testing::Values(SplitCase{"Salinity1", false, 1, false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A hot-start file without the structures' state of this run: written before the group kept
// it (its arrays removed, as an earlier version wrote the file), lacking one of its arrays, or
// of other structures (the continuation's culvert ends in another cell). Each row continues a
// copy of B's folder from T: it warns once, naming the file, and starts the structures from the
// discharges formed from the levels of the file's datasets, as a start without the state does.
class StructureStateNotKept : public SplitRun {};

TEST_P(StructureStateNotKept, EachRowContinuesFromTheDatasetsDischarges) {
  omp_set_num_threads(GetParam().threads);
  const std::string b = dir.path().string() + "/b/";
  make_case(b);
  ASSERT_EQ(run(b, cards("dam_init.h5", split_hours())), 0) << console;
  const std::string kept = "Restart/PROPERTIES/";
  std::vector<test::H5Damage> all;
  for (const char* name : {"Structure_Cells", "tgq", "tgdqdown", "tgdqup", "wrq", "wrdqdown",
                           "wrdqup", "cvq", "cvdqdown", "cvdqup", "cvvel"})
    all.push_back({kept + name, 1, ""});
  struct Row {
    const char* what;
    std::vector<test::H5Damage> removed;
    bool other_culvert;
    std::string shown;
  };
  const std::string how =
      "   The structures' discharges start from the levels of its datasets: "
      "the run no longer repeats the uninterrupted one bit for bit.\n";
  const std::vector<Row> rows = {
      {"whole", {}, false, ""},
      {"written before the state was kept", all, false,
       "holds no state of the hydraulic structures\n" + how},
      {"without one array",
       {{kept + "cvvel", 1, ""}},
       false,
       "holds no array cvvel of the hydraulic structures' state\n" + how},
      {"of other structures",
       {},
       true,
       "holds the state of other structures: its tide gates, weirs and culverts (1, 1 and 1) "
       "lie on other cells than this run's (1, 1 and 1)\n" +
           how},
  };
  std::vector<Records> levels, vels;
  int k = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string c = dir.path().string() + "/c" + std::to_string(++k) + "/";
    std::filesystem::copy(b, c, std::filesystem::copy_options::recursive);
    if (!row.removed.empty()) {
      ASSERT_EQ(test::damage_h5(c + "Hot_Start.h5", row.removed), "");
    }
    std::string text = cards("Hot_Start.h5", end_hours());
    if (row.other_culvert) {
      const auto at = text.find("CULVERT 1  41 49");
      ASSERT_NE(at, std::string::npos);
      text.replace(at, 16, "CULVERT 1  41 50");
    }
    ASSERT_EQ(run(c, text), 0) << console;
    EXPECT_NE(console.find("Restored the restart state"), std::string::npos) << console;
    const std::string group = " WARNING: The restart group of " + c + "Hot_Start.h5 ";
    const auto at = console.find(group);
    if (row.shown.empty()) {
      EXPECT_EQ(at, std::string::npos) << console;
    } else {
      EXPECT_EQ(console.substr(at, group.size() + row.shown.size()), group + row.shown) << console;
      EXPECT_EQ(console.find(group, at + 1), std::string::npos) << "said more than once";
    }
    levels.push_back(read_records(c + "dam_wse.h5", "Simulation/Water_Elevation"));
    ASSERT_EQ(levels.back().error, "");
    vels.push_back(read_records(c + "dam_vel.h5", "Simulation/Current_Velocity"));
    ASSERT_EQ(vels.back().error, "");
  }
  // The file of an earlier version and the one without an array continue alike, from the
  // discharges of the datasets' levels; the whole file's state makes a difference, of the order
  // of the roundings in this case: a unit in the last place of 65 of the 660 levels recorded, or
  // (with another eddy viscosity beside the walls) 5e-13 m/s in one velocity and no level.
  EXPECT_EQ(levels[2].values, levels[1].values);
  EXPECT_EQ(vels[2].values, vels[1].values);
  EXPECT_TRUE(levels[1].values != levels[0].values || vels[1].values != vels[0].values);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StructureStateNotKept,
    ::testing::Values(SplitCase{
        .label = "Structures1", .three_level = false, .threads = 1, .structures = true}),
    [](const auto& info) { return std::string(info.param.label); });

// A continuation that changes its friction law, its Manning's n or its drying depth continues
// the file that a run under other cards wrote: the drag coefficients the file holds are those of
// the law that wrote them (the continuation computes its own from its first step on). Each row
// runs B to T under the writing cards and continues a copy of B's folder with one card changed.
// `beyond` is the largest drag the continuation's own law gives, worked out by hand (Manning:
// g n^2 / h^(1/3) at the drying depth; a given coefficient as given; 0: no check): the file holds
// a larger one, so that judging the file by the continuation's law would refuse it.
class ChangedCard : public SplitRun {};

TEST_P(ChangedCard, EachRowContinuesTheFileOfTheRunThatWroteIt) {
  omp_set_num_threads(GetParam().threads);
  const std::string manning = "MANNINGS_N_CONSTANT 0.025\n";
  auto by_manning = [](double n, double hmin) { return 9.81 * n * n / std::cbrt(hmin); };
  struct Row {
    const char* what;
    std::string writer, continuation;
    double beyond;
  };
  const std::vector<Row> rows = {
      {"Manning's n lower", manning, "MANNINGS_N_CONSTANT 0.010\n", by_manning(0.010, 0.05)},
      {"Manning's n higher", manning, "MANNINGS_N_CONSTANT 0.05\n", 0.0},
      {"a drag coefficient in place of Manning's n", manning,
       "BOTTOM_FRICTION_COEF_CONSTANT 0.003\n", 0.003},
      {"Manning's n in place of a drag coefficient", "BOTTOM_FRICTION_COEF_CONSTANT 0.02\n",
       manning, by_manning(0.025, 0.05)},
      {"Manning's n in place of a roughness height", "ROUGHNESS_HEIGHT_CONSTANT 0.05\n", manning,
       by_manning(0.025, 0.05)},
      {"Manning's n in place of the linear law", "LINEAR_BOTTOM_FRICTION_COEF_CONSTANT 0.004\n",
       manning, by_manning(0.025, 0.05)},
      {"a drying depth higher", manning, manning + "DRYING_DEPTH 0.2 m\n", by_manning(0.025, 0.2)},
      {"a drying depth lower", manning, manning + "DRYING_DEPTH 0.01 m\n", 0.0},
  };
  auto with = [&](std::string text, const std::string& card) {
    const auto at = text.find(manning);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) text.replace(at, manning.size(), card);
    return text;
  };
  std::map<std::string, std::string> written;  // B's folder for each writing card
  int k = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (!written.count(row.writer)) {
      const std::string b = dir.path().string() + "/b" + std::to_string(written.size() + 1) + "/";
      make_case(b);
      ASSERT_EQ(run(b, with(cards("dam_init.h5", split_hours()), row.writer)), 0) << console;
      written[row.writer] = b;
    }
    const std::string& b = written[row.writer];
    if (row.beyond > 0.0) {
      // The dam break's 60 computational cells.
      const std::vector<float> cd = restart_array(b + "Hot_Start.h5", "cfrict");
      ASSERT_GE(cd.size(), 60u);
      EXPECT_GT(*std::max_element(cd.begin(), cd.begin() + 60), row.beyond * 1.01);
    }
    const std::string c = dir.path().string() + "/c" + std::to_string(++k) + "/";
    std::filesystem::copy(b, c, std::filesystem::copy_options::recursive);
    EXPECT_EQ(run(c, with(cards("Hot_Start.h5", end_hours()), row.continuation)), 0) << console;
    EXPECT_NE(console.find("Restored the restart state of " + c + "Hot_Start.h5"),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangedCard, ::testing::Values(SplitCase{"DamBreak1", false, 1}),
                         [](const auto& info) { return std::string(info.param.label); });

// A hot-start file written before the restart group kept the ramp's start values (the array
// removed from B's file of a quarter of the channel's ramp): the continuation warns, naming the
// file, its time and the ramp, and blends the sea's level from the level at the split, so that
// it departs from the uninterrupted run: the sea stands 0.3 m above the start level, the level
// at the split lies between, and at the end of the ramp (0.2 h) the levels differ by more than
// a millimetre somewhere.
class OlderRampFile : public SplitRun {};

TEST_P(OlderRampFile, ContinuesWithAWarningFromTheLevelItHolds) {
  omp_set_num_threads(GetParam().threads);
  const std::string a = dir.path().string() + "/a/", b = dir.path().string() + "/b/";
  ASSERT_NO_FATAL_FAILURE(run_cold_a_and_b(a, b));
  ASSERT_EQ(test::damage_h5(b + "Hot_Start.h5", {{"Restart/PROPERTIES/eta0_02", 1, ""}}), "");
  ASSERT_EQ(run(b, cards("Hot_Start.h5", end_hours())), 0) << console;
  EXPECT_NE(console.find(" WARNING: The restart group of " + b +
                         "Hot_Start.h5 holds no start values of the ramp of this run's "
                         "boundaries\n   Its time 0.050000 hrs lies inside the ramp (0.200000 "
                         "hrs): the boundaries ramp from the state it holds"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("Restored the restart state"), std::string::npos);
  const Records ra = read_records(a + "dam_wse.h5", "Simulation/Water_Elevation"),
                rc = read_records(b + "dam_wse.h5", "Simulation/Water_Elevation");
  ASSERT_EQ(ra.error, "");
  ASSERT_EQ(rc.times, ra.times);
  const std::size_t per = ra.values.size() / ra.times.size();
  const auto at = std::find_if(ra.times.begin(), ra.times.end(),
                               [](double t) { return std::fabs(t - 0.2) < 1.0e-9; });
  ASSERT_NE(at, ra.times.end());
  const std::size_t k = static_cast<std::size_t>(at - ra.times.begin()) * per;
  float off = 0.0f;
  for (std::size_t i = k; i < k + per; ++i)
    off = std::max(off, std::fabs(rc.values[i] - ra.values[i]));
  EXPECT_GT(off, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, OlderRampFile,
                         ::testing::Values(SplitCase{"SedimentChannelRampQuarter1", false, 1, false,
                                                     false, false, false, "", false, true, false,
                                                     "", Continue::own_files, "0.05"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The datasets of a hot-start file alone, with the restart group left out: copied record for
// record, at the file's time, into an initial-condition file.
void copy_datasets(const std::string& from, const std::string& to,
                   const std::vector<std::string>& names) {
  hid_t f = -1, hs = 0, folder = -1;
  int st = 0;
  PV_INITIALIZE(st);
  PV_CREATE_FILE(to, 1, f, hs);
  ASSERT_GT(hs, 0) << to;
  PV_CREATE_GENERIC_GROUP(f, "Datasets", folder, hs);
  ASSERT_GT(hs, 0) << to;
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const Records r = read_records(from, "Datasets/" + name);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.times.size(), 1u);
    hid_t d = -1;
    const bool vector = name == "Current_Velocity";
    if (vector)
      PV_CREATE_VECTOR_DATASET(folder, name, "m/s", "Hours", -1, d, hs);
    else
      PV_CREATE_SCALAR_DATASET(folder, name, "none", "Hours", -1, d, hs);
    ASSERT_GT(hs, 0);
    const int n = static_cast<int>(r.values.size()) / (vector ? 2 : 1);
    if (vector)
      PV_WRITE_VECTOR_TIMESTEP(d, r.times[0], n, 2, r.values, st);
    else
      PV_WRITE_SCALAR_TIMESTEP(d, r.times[0], n, r.values, st);
    ASSERT_GE(st, 0);
    PV_CLOSE_GROUP(d, st);
  }
  PV_CLOSE_GROUP(folder, st);
  PV_CLOSE_FILE(f, st);
}

// The uninterrupted run A from 0 to 2T and B from 0 to T, both cold, then C from the datasets
// of B's hot-start file of T alone (copied into an initial-condition file, without the restart
// group) to 2T, each in a folder of its own.
class FromDatasets : public SplitRun {
 protected:
  // C starts from the datasets `names` of B's file, copied into c + "datasets.h5".
  void run_from_datasets(const std::vector<std::string>& names);
  const std::string a = dir.path().string() + "/a/", b = dir.path().string() + "/b/",
                    c = dir.path().string() + "/c/";
};

void FromDatasets::run_from_datasets(const std::vector<std::string>& names) {
  omp_set_num_threads(GetParam().threads);
  ASSERT_NO_FATAL_FAILURE(run_cold_a_and_b(a, b));
  make_case(c);
  copy_datasets(b + "Hot_Start.h5", c + "datasets.h5", names);
  ASSERT_EQ(run(c, cards("datasets.h5", end_hours())), 0) << console;
}

// Every value of the line after `head`, in the order printed.
std::vector<double> printed_values(const std::string& text, const std::string& head) {
  std::vector<double> out;
  for (auto at = text.find(head); at != std::string::npos; at = text.find(head, at + 1))
    out.push_back(std::stod(text.substr(at + head.size())));
  return out;
}

// One size class started from the datasets of B's hot-start file (water pressure, velocity,
// depth and concentration of time T, no restart group): the concentration read is the
// previous time level too, so the first step's storage term holds the suspended load. The
// budget closes from the first step on (the cumulative error stays below 1e-4 %), and the run
// follows the uninterrupted one within the convergence of its iterations.
class DatasetsStart : public FromDatasets {};

TEST_P(DatasetsStart, OneSizeClassKeepsItsSuspendedLoad) {
  run_from_datasets({"Water_Pressure", "Current_Velocity", "Depth", "Concentration"});
  if (HasFatalFailure()) return;
  const std::string split = split_hours();
  EXPECT_NE(console.find("Read sediment concentrations"), std::string::npos) << console;
  EXPECT_EQ(console.find("Restored the restart state"), std::string::npos) << console;

  const std::vector<double> errors =
      printed_values(console, " Cumulative Sediment Percent Mass Error: ");
  ASSERT_GE(errors.size(), 5u) << console;
  EXPECT_LT(std::fabs(errors.front()), 1.0e-4) << "after the first step";
  EXPECT_LT(std::fabs(errors.back()), 1.0e-4) << "at the end";

  // The concentration and the bed change of every step after T: A's within 0.1 % of the
  // largest value (the flow's state of T without its previous levels, face fluxes and eddy
  // viscosity moves them by about 1e-4; a first step without the suspended load read comes out
  // 23 % low).
  const double t = std::stod(split);
  for (const char* path : {"Simulation/Concentration", "Simulation/Morphology_Change"}) {
    SCOPED_TRACE(path);
    const std::string file = std::string(path).ends_with("Change") ? "dam_morph.h5" : "dam_sed.h5";
    const Records ra = read_records(a + file, path), rc = read_records(c + file, path);
    ASSERT_EQ(ra.error, "");
    ASSERT_EQ(rc.error, "");
    const std::size_t per = ra.values.size() / ra.times.size();
    float largest = 0.0f;
    for (const float v : ra.values) largest = std::max(largest, std::fabs(v));
    ASSERT_GT(largest, 1.0e-4f);
    int compared = 0;
    for (std::size_t k = 0; k < rc.times.size(); ++k) {
      if (rc.times[k] < t + 1.0e-9) continue;
      const auto at = std::find(ra.times.begin(), ra.times.end(), rc.times[k]);
      ASSERT_NE(at, ra.times.end()) << rc.times[k] << " h";
      const std::size_t ka = static_cast<std::size_t>(at - ra.times.begin());
      for (std::size_t i = 0; i < per; ++i)
        ASSERT_NEAR(rc.values[k * per + i], ra.values[ka * per + i], 1.0e-3f * largest)
            << "cell " << i + 1 << " at " << rc.times[k] << " h";
      ++compared;
    }
    EXPECT_GE(compared, 5);
  }
}

// Two time levels: with three the cumulative budget does not close even in an uninterrupted run
// (the storage term's three weights do not add up step by step).
INSTANTIATE_TEST_SUITE_P(Cases, DatasetsStart,
                         ::testing::Values(SplitCase{"SedimentChannel2", false, 2, false, false,
                                                     false, false, "", false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A start from a file without a restart group writes the record of its start time T from the
// state it starts from: the concentration it read (the total and, on a graded bed, each
// class's) and the capacity of that state, which is the uninterrupted run's capacity of T within
// 1 % (the capacity formula on the same flow and bed; the step that wrote A's record limited it
// by the bed above the hard bottom, and its friction came from the flow's iterations). The
// channel (one size class) starts from an initial-condition file made of B's datasets of T with
// the total "Concentration"; the graded bank (three classes in five layers) from B's hot-start
// file with its restart group left out: the classes' concentrations, the layers' thicknesses and
// fractions.
class StartRecord : public FromDatasets {};

TEST_P(StartRecord, HoldsTheConcentrationReadAndTheStartsCapacity) {
  const double t = std::stod(split_hours());
  const bool graded = GetParam().graded;
  const int classes = graded ? 3 : 1;
  std::vector<std::string> names = {"Water_Pressure", "Current_Velocity", "Depth"};
  if (graded) {
    for (int j = 1; j <= classes; ++j) names.push_back("Concentration_" + std::to_string(j));
    for (int k = 1; k <= 5; ++k) {
      names.push_back("Thickness (" + std::to_string(k) + ")");
      for (int j = 1; j <= classes; ++j)
        names.push_back("Fraction_" + std::to_string(j) + " (" + std::to_string(k) + ")");
    }
  } else {
    names.push_back("Concentration");
  }
  run_from_datasets(names);
  if (HasFatalFailure()) return;
  EXPECT_EQ(console.find("Restored the restart state"), std::string::npos) << console;
  EXPECT_EQ(console.find("Unable to find initial sediment concentrations"), std::string::npos)
      << console;

  // What the run read: each class's concentration, and their total summed in class order in
  // single precision as the outputs' totals are.
  std::vector<std::vector<float>> read(static_cast<std::size_t>(classes));
  for (int j = 1; j <= classes; ++j) {
    const std::string name =
        graded ? "Datasets/Concentration_" + std::to_string(j) : "Datasets/Concentration";
    read[static_cast<std::size_t>(j - 1)] = read_records(c + "datasets.h5", name).values;
  }
  std::vector<float> total(read[0].size(), 0.0f);
  for (const auto& r : read)
    for (std::size_t i = 0; i < total.size(); ++i) total[i] += r[i];
  ASSERT_GT(*std::max_element(total.begin(), total.end()), 1.0e-3f);

  // Each record of T: C's concentration is what it read in every wet cell (a dry cell holds
  // -999), C's capacity is A's within 1 % in every wet cell (0.3 % at most in these runs).
  auto compare = [&](const std::string& file, const std::string& conc, const std::string& cap,
                     const std::vector<float>& want) {
    SCOPED_TRACE(conc);
    const auto cc = record_at(c + file, "Simulation/" + conc, t);
    const auto ca = record_at(a + file, "Simulation/" + cap, t);
    const auto cc_cap = record_at(c + file, "Simulation/" + cap, t);
    ASSERT_EQ(cc.size(), want.size());
    ASSERT_EQ(ca.size(), want.size());
    ASSERT_EQ(cc_cap.size(), want.size());
    const float largest = *std::max_element(ca.begin(), ca.end());
    ASSERT_GT(largest, 1.0e-3f);
    int wet = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (cc[i] == kNullValue) continue;
      ++wet;
      ASSERT_EQ(cc[i], want[i]) << "cell " << i + 1;
      ASSERT_NEAR(cc_cap[i], ca[i], 0.01f * ca[i]) << "cell " << i + 1;
    }
    EXPECT_GT(wet, 10);
  };
  compare("dam_sed.h5", "Concentration", "Capacity", total);
  for (int j = 1; graded && j <= classes; ++j) {
    const std::string label = "0" + std::to_string(j);
    compare("dam_sedfrac.h5", "Concentration_" + label, "Capacity_" + label,
            read[static_cast<std::size_t>(j - 1)]);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartRecord,
                         ::testing::Values(SplitCase{"SedimentChannel2", false, 2, false, false,
                                                     false, false, "", false, true},
                                           SplitCase{"GradedBank2", false, 2, false, false, false,
                                                     false, "", false, false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A restart group that lacks one array of the sediment state (removed from B's file of T) restores
// the flow, says which array it lacks, and starts the sediment from the datasets; the record of
// T that the continuation writes at its start, into files of its own, holds the transport of the
// written step, the uninterrupted run's record of T (not 0 in every cell).
class MissingSedimentArray : public SplitRun {};

TEST_P(MissingSedimentArray, WarnsNamingItAndWritesTheStartRecordFromTheFile) {
  omp_set_num_threads(GetParam().threads);
  const std::string a = dir.path().string() + "/a/", b = dir.path().string() + "/b/";
  ASSERT_NO_FATAL_FAILURE(run_cold_a_and_b(a, b));
  const double t = std::stod(split_hours());
  const std::string path = "Simulation/Total_Sediment_Transport";
  const std::vector<float> want = record_at(a + "dam_sed.h5", path, t);
  ASSERT_FALSE(want.empty());
  float largest = 0.0f;
  for (const float q : want) largest = std::max(largest, std::fabs(q));
  ASSERT_GT(largest, 1.0e-3f);
  int k = 0;
  for (const std::string name : {"zbk", "Ctk_01", "Sb_01"}) {
    SCOPED_TRACE(name);
    const std::string c = dir.path().string() + "/c" + std::to_string(++k) + "/";
    make_case(c);
    std::filesystem::copy_file(b + "Hot_Start.h5", c + "Hot_Start.h5");
    ASSERT_EQ(test::damage_h5(c + "Hot_Start.h5", {{"Restart/PROPERTIES/" + name, 1, ""}}), "");
    ASSERT_EQ(run(c, cards("Hot_Start.h5", end_hours())), 0) << console;
    EXPECT_NE(
        console.find(" WARNING: The restart group of " + c + "Hot_Start.h5 holds no array " + name +
                     " of the sediment state\n   The sediment starts from the datasets."),
        std::string::npos)
        << console;
    EXPECT_NE(console.find("Restored the restart state"), std::string::npos) << console;
    EXPECT_EQ(record_at(c + "dam_sed.h5", path, t), want);
  }
}

// A restart group without the bed change kept in double precision ("dzbcum", as a group written
// before it was kept) continues with a warning that names it and says how the bed change is
// found instead: from the restored bed, the bed at the start subtracted. The continued run then
// repeats the uninterrupted one within single precision (the bed change in metres, rounded
// once), not bit for bit.
TEST_P(MissingSedimentArray, WithoutTheBedChangeWarnsAndContinuesFromTheBed) {
  omp_set_num_threads(GetParam().threads);
  const std::string a = dir.path().string() + "/a/", b = dir.path().string() + "/b/";
  ASSERT_NO_FATAL_FAILURE(run_cold_a_and_b(a, b));
  ASSERT_EQ(test::damage_h5(b + "Hot_Start.h5", {{"Restart/PROPERTIES/dzbcum", 1, ""}}), "");
  ASSERT_EQ(run(b, cards("Hot_Start.h5", end_hours())), 0) << console;
  EXPECT_NE(console.find(" WARNING: The restart group of " + b +
                         "Hot_Start.h5 holds no array dzbcum of the sediment state\n"
                         "   The bed change since the start is taken as the restored bed less "
                         "the bed at the start."),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("Restored the restart state"), std::string::npos) << console;
  const double end = std::stod(end_hours());
  const std::string path = "Simulation/Morphology_Change";
  const std::vector<float> want = record_at(a + "dam_morph.h5", path, end);
  const std::vector<float> got = record_at(b + "dam_morph.h5", path, end);
  ASSERT_EQ(got.size(), want.size());
  float largest = 0.0f;
  for (std::size_t i = 0; i < want.size(); ++i) {
    largest = std::max(largest, std::fabs(want[i]));
    EXPECT_NEAR(got[i], want[i], 1.0e-6f) << "cell " << i + 1;
  }
  EXPECT_GT(largest, 1.0e-4f);  // the bed moved
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingSedimentArray,
                         ::testing::Values(SplitCase{"SedimentChannel2", false, 2, false, false,
                                                     false, false, "", false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A graded group without the size classes' cumulative balances ("budgetcumk" removed, as a group
// written before they were kept) continues with a warning that names it: the sediment is
// restored, the total's budget lines are the uninterrupted run's, cumulative terms included, and
// each class's Cumulative column starts again from 0, so in the first continued step it equals
// that step's Balance.
class MissingClassSums : public SplitRun {};

TEST_P(MissingClassSums, WarnsAndCountsTheClassesFromTheContinuedStep) {
  omp_set_num_threads(GetParam().threads);
  const std::string a = dir.path().string() + "/a/", b = dir.path().string() + "/b/";
  make_case(a);
  make_case(b);
  ASSERT_EQ(run(a, cards("none", end_hours())), 0) << console;
  const std::string console_a = console;
  ASSERT_EQ(run(b, cards("none", split_hours())), 0) << console;
  ASSERT_EQ(test::damage_h5(b + "Hot_Start.h5", {{"Restart/PROPERTIES/budgetcumk", 1, ""}}), "");
  ASSERT_EQ(run(b, cards("Hot_Start.h5", end_hours())), 0) << console;
  EXPECT_NE(console.find(" WARNING: The restart group of " + b +
                         "Hot_Start.h5 holds no array budgetcumk of the sediment state\n"
                         "   The cumulative balance of each size class starts again from 0.\n"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("Restored the restart state"), std::string::npos) << console;
  EXPECT_EQ(console.find("The sediment starts from the datasets"), std::string::npos) << console;

  // The total's blocks of the continued steps are the uninterrupted run's.
  auto totals = [](const std::string& text) {
    std::vector<std::string> out;
    const std::string head = " Sediment Balance Volumes, cu m";
    const std::string last = " Cumulative Sediment Percent Mass Error: ";
    for (auto at = text.find(head); at != std::string::npos; at = text.find(head, at + 1))
      out.push_back(text.substr(at, text.find('\n', text.find(last, at)) - at));
    return out;
  };
  const auto ta = totals(console_a), tc = totals(console);
  ASSERT_GE(tc.size(), 6u);
  ASSERT_GT(ta.size(), tc.size());
  EXPECT_EQ(tc, std::vector<std::string>(ta.end() - static_cast<long>(tc.size()), ta.end()));

  // The three class lines of the first continued step: Class, Storage, Net Efflux, Bed Gain,
  // Balance, Cumulative.
  const std::string head = " Sediment Balance Volumes by Size Class, cu m\n";
  const auto at = console.find(head);
  ASSERT_NE(at, std::string::npos) << console;
  std::istringstream in(console.substr(at + head.size()));
  std::string line;
  std::getline(in, line);  // the column names
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(std::getline(in, line));
    std::istringstream fields(line);
    int cls = 0;
    std::string storage, efflux, bed, balance, cumulative;
    ASSERT_TRUE(fields >> cls >> storage >> efflux >> bed >> balance >> cumulative) << line;
    EXPECT_EQ(cls, k);
    EXPECT_EQ(cumulative, balance) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingClassSums,
                         ::testing::Values(SplitCase{"GradedBank1", false, 1, false, false, false,
                                                     false, "", false, false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Sediment switched on or off at the hot start: the first part's restart group holds no
// sediment state, or state the continued run does not carry. The flow still continues from
// the group; sediment switched on starts from the grid's bed at equilibrium concentrations.
class SedimentSwitch : public SplitRun {};

TEST_P(SedimentSwitch, SwitchedOnStartsFromTheGridBedWithTheFlowRestored) {
  omp_set_num_threads(GetParam().threads);
  const std::string b = dir.path().string() + "/b/";
  make_case(b);
  with_sediment = false;
  ASSERT_EQ(run(b, cards("dam_init.h5", "0.01")), 0) << console;
  EXPECT_TRUE(restart_array(b + "Hot_Start.h5", "Ctk_01").empty());
  with_sediment = true;
  ASSERT_EQ(run(b, cards("Hot_Start.h5", "0.02")), 0) << console;
  EXPECT_NE(console.find("Restored the restart state"), std::string::npos) << console;
  EXPECT_EQ(console.find("is ignored"), std::string::npos) << console;
  EXPECT_NE(console.find("Unable to find depths"), std::string::npos) << console;
  EXPECT_NE(console.find("Unable to find initial sediment concentrations"), std::string::npos);
  // The run carried sand from there on and kept its state for the next continuation.
  const auto c = restart_array(b + "Hot_Start.h5", "Ctk_01");
  ASSERT_FALSE(c.empty());
  EXPECT_GT(*std::max_element(c.begin(), c.end()), 1.0e-3f);
}

TEST_P(SedimentSwitch, SwitchedOffLeavesTheSedimentStateAndContinuesTheFlow) {
  omp_set_num_threads(GetParam().threads);
  const std::string b = dir.path().string() + "/b/";
  make_case(b);
  ASSERT_EQ(run(b, cards("dam_init.h5", "0.01")), 0) << console;
  ASSERT_FALSE(restart_array(b + "Hot_Start.h5", "Ctk_01").empty());
  // The bed the first part moved: its restart array over all cells, and its "Depth" dataset.
  const std::vector<float> moved = restart_array(b + "Hot_Start.h5", "zb");
  const Records depth = read_records(b + "Hot_Start.h5", "Datasets/Depth");
  ASSERT_EQ(depth.error, "");
  float change = 0.0f;
  for (const float z : moved) change = std::max(change, std::fabs(z + 1.0f));
  ASSERT_GT(change, 1.0e-6f) << "the sand did not move the grid's bed (1 m below the datum)";
  with_sediment = false;
  ASSERT_EQ(run(b, cards("Hot_Start.h5", "0.02")), 0) << console;
  EXPECT_NE(console.find("Restored the restart state"), std::string::npos) << console;
  EXPECT_EQ(console.find("is ignored"), std::string::npos) << console;
  EXPECT_NE(console.find("Read the bed moved by the earlier run"), std::string::npos) << console;
  EXPECT_TRUE(restart_array(b + "Hot_Start.h5", "Ctk_01").empty());
  // The continued run stood on the moved bed from its start: the bed is the first part's in
  // every cell, and each wet cell's depth at the end is its level less that bed.
  const auto& g = grid_def;
  ASSERT_EQ(static_cast<std::size_t>(g.zb.size()), moved.size());
  for (int i = 1; i <= g.zb.size(); ++i)
    ASSERT_EQ(g.zb(i), moved[static_cast<std::size_t>(i - 1)]) << "cell " << i;
  for (std::size_t i = 0; i < depth.values.size() && i < moved.size(); ++i)
    EXPECT_EQ(-depth.values[i], moved[i]) << "cell " << i + 1;
  const std::vector<float> p = restart_array(b + "Hot_Start.h5", "p"),
                           h = restart_array(b + "Hot_Start.h5", "h");
  ASSERT_EQ(p.size(), moved.size());
  ASSERT_EQ(h.size(), moved.size());
  int wet = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (h[i] < 0.01f) continue;  // dry: the depth is the drying depth
    ++wet;
    const float level = p[i] / kGrav;
    EXPECT_NEAR(h[i], level - moved[i], 2.0e-6f)
        << "cell " << i + 1 << " level " << level << " bed " << moved[i] << " depth " << h[i];
  }
  EXPECT_GT(wet, 10);
}

INSTANTIATE_TEST_SUITE_P(Cases, SedimentSwitch,
                         ::testing::Values(SplitCase{"Dam2", false, 2, false, false, false, false,
                                                     "", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// Sediment switched on at a hot start from a flowing state: the file holds no concentrations,
// so every class starts at its capacity. The capacity formulas read the bed shear stress, which
// the friction gives from the restored current before the capacity is found: where the water
// moves the start carries sand, at the capacity of that shear (the capacity found again from
// the started state equals the start's concentration, and so do the totals over the class).
struct EquilibriumCase {
  const char* label;
  const char* formula;  // TRANSPORT_FORMULA
};
class EquilibriumStart : public test::RunTest,
                         public ::testing::WithParamInterface<EquilibriumCase> {};

TEST_P(EquilibriumStart, StartsAtTheCapacityOfTheStartsShear) {
  omp_set_num_threads(1);
  const std::string d = dir.path().string() + "/";
  {
    ConsoleCapture con;
    ASSERT_EQ(grid_make_initcond_main({"--out", d + "dam_grid.h5", "--ni", "20", "--nj", "3",
                                       "--dx", "10", "--dy", "10", "--depth", "1", "--init-file",
                                       d + "dam_init.h5", "--level-step", "100", "0", "-0.5"}),
              0)
        << con.output();
  }
  auto cards = [&](const std::string& init, const std::string& hours, bool sediment) {
    return std::string(
               "ZOR_VERSION 3.8\nGRID_FILE dam_grid.h5\n"
               "BATHYMETRY_DATASET dam_grid.h5 \"Grid/Datasets/Depth\"\n"
               "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
               "WATER_PONDING ON\nMANNINGS_N_CONSTANT 0.025\n"
               "STARTING_DATE_TIME 2013-06-17 00:00:00\nHYDRO_TIMESTEP 3.6 sec\n"
               "HOT_START_INTERVAL 0.01\n") +
           (sediment ? std::string("CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\n"
                                   "TRANSPORT_FORMULA ") +
                           GetParam().formula + "\n"
                     : "") +
           "INITIAL_CONDITION_FILE " + init + "\nDURATION_RUN " + hours + " hrs\nEND_PARAMETERS\n";
  };
  // The dam break without sediment to 0.01 h: the water runs east.
  test::write_file(d + "dam.zrcards", cards("dam_init.h5", "0.01", false));
  std::string console;
  ASSERT_EQ(test::run_program(d + "dam.zrcards", console), 0) << console;
  // The continued run with sand, set up to its first step.
  RunTest::SetUp();
  omp_set_num_threads(1);
  test::write_file(d + "dam.zrcards", cards("Hot_Start.h5", "0.02", true));
  const std::string card = d + "dam.zrcards";
  {
    ConsoleCapture con;
    test::set_up_program(card);
    ASSERT_NE(con.output().find("Unable to find initial sediment concentrations"),
              std::string::npos)
        << con.output();
  }
  auto& s = sed_def;
  const auto& f = flow_def;
  const auto& taub = fric_def.taub;
  const int n = grid_def.ncells;
  std::vector<float> start(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) start[static_cast<std::size_t>(i - 1)] = s.Ctk(i, 1);
  // The capacity of the started state, found again.
  sed_transport_capacity();
  int moving = 0;
  for (int i = 1; i <= n; ++i) {
    SCOPED_TRACE(i);
    const float c = start[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(c, s.CtstarP(i, 1) * s.pbk(i, 1, 1))
        << "depth " << f.h(i) << " speed " << f.uv(i) << " shear " << taub(i);
    EXPECT_EQ(s.Ctk1(i, 1), c);
    // The totals the start's outputs write: the one class's concentration, at capacity.
    EXPECT_EQ(s.Ct(i), c);
    EXPECT_EQ(s.Ctstar(i), c);
    if (f.iwet(i) == 1 && f.uv(i) > 0.1f) {
      ++moving;
      EXPECT_GT(taub(i), 0.0f);
      EXPECT_GT(c, 1.0e-6f) << "speed " << f.uv(i) << " shear " << taub(i);
    }
  }
  EXPECT_GT(moving, 3);
}

INSTANTIATE_TEST_SUITE_P(Formulas, EquilibriumStart,
                         ::testing::Values(EquilibriumCase{"LundTevo", "LUND-TEVO"},
                                           EquilibriumCase{"Wu", "WU"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The three-level scheme started from a file: the file holds one time level, which is the
// level one back and the level two back alike; nothing of the cold start's state (the water at
// the datum) is left in either. The basin is 20 x 3 cells of 10 m with its bed 1 m below the
// datum.
class ThreeLevelStart : public test::RunTest {
 protected:
  // The card file of a three-level run from `init` to `hours` with steps of 3.6 s.
  static std::string cards(const std::string& init, const std::string& hours) {
    return "ZOR_VERSION 3.8\nGRID_FILE basin_grid.h5\n"
           "BATHYMETRY_DATASET basin_grid.h5 \"Grid/Datasets/Depth\"\n"
           "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
           "MANNINGS_N_CONSTANT 0.025\nSTARTING_DATE_TIME 2013-06-17 00:00:00\n"
           "HYDRO_TIMESTEP 3.6 sec\nTEMPORAL_SCHEME THREE-LEVEL\n"
           "INITIAL_CONDITION_FILE " +
           init + "\nDURATION_RUN " + hours + " hrs\nEND_PARAMETERS\n";
  }
  // The grid and the initial-condition file with the level options of the grid maker.
  void make_basin(const std::vector<std::string>& level) {
    std::vector<std::string> args = {"--out",       d + "basin_grid.h5",
                                     "--ni",        "20",
                                     "--nj",        "3",
                                     "--dx",        "10",
                                     "--dy",        "10",
                                     "--depth",     "1",
                                     "--init-file", d + "basin_init.h5"};
    args.insert(args.end(), level.begin(), level.end());
    ConsoleCapture con;
    ASSERT_EQ(grid_make_initcond_main(args), 0) << con.output();
  }
  // Sets the run up to its first step.
  void start(const std::string& hours) {
    test::write_file(d + "basin.zrcards", cards("basin_init.h5", hours));
    const std::string card = d + "basin.zrcards";
    ConsoleCapture con;
    test::set_up_program(card);
    ASSERT_NE(con.output().find("Read water level"), std::string::npos) << con.output();
  }
  std::string d = dir.path().string() + "/";
};

// The file holds the level zs = 0.2 m + 0.001 x at rest.
TEST_F(ThreeLevelStart, LevelsTwoBackAreTheFilesState) {
  make_basin({"--level", "0.2", "--level-slope-x", "0.001"});
  start("0.01");
  const auto& f = flow_def;
  const auto& g = grid_def;
  ASSERT_EQ(run_def.ntlev, 2);
  ASSERT_EQ(f.p2.size(), g.ncellstot);
  for (int i = 1; i <= g.ncells; ++i) {
    SCOPED_TRACE(i);
    // The file's level at the cell centre, its depth over the bed 1 m below the datum.
    const float zs = 0.2f + 0.001f * g.x(i);
    EXPECT_NEAR(f.p2(i), kGrav * zs, 1.0e-5f) << "x " << g.x(i);
    EXPECT_NEAR(f.h2(i), zs + 1.0f, 1.0e-6f) << "x " << g.x(i);
    EXPECT_EQ(f.u2(i), 0.0f);
    EXPECT_EQ(f.v2(i), 0.0f);
  }
  for (int i = 1; i <= g.ncellstot; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.p2(i), f.p1(i));
    EXPECT_EQ(f.h2(i), f.h1(i));
    EXPECT_EQ(f.u2(i), f.u1(i));
    EXPECT_EQ(f.v2(i), f.v1(i));
  }
}

// Water at rest 0.5 m above the datum in the closed basin stays at rest through five steps.
TEST_F(ThreeLevelStart, BasinAtRestStaysAtRest) {
  make_basin({"--level", "0.5"});
  start("0.005");
  const auto& f = flow_def;
  const int n = grid_def.ncells;
  int steps = 0;
  {
    ConsoleCapture quiet;
    auto& r = run_def;
    while (r.timeend > r.timesec) {
      FLOW_TIME_ADVANCE();
      FLOW_IMP();
      ++steps;
      for (int i = 1; i <= n; ++i) {
        ASSERT_NEAR(f.p(i) / kGrav, 0.5f, 1.0e-6f) << "cell " << i << " step " << r.ntime;
        ASSERT_NEAR(f.u(i), 0.0f, 1.0e-6f) << "cell " << i << " step " << r.ntime;
        ASSERT_NEAR(f.v(i), 0.0f, 1.0e-6f) << "cell " << i << " step " << r.ntime;
      }
      UPDATE();
    }
  }
  EXPECT_EQ(steps, 5);
}

}  // namespace
}  // namespace zor

namespace zor {
namespace {

// The bundled example's two runs, as the README gives them: the second continues the first's
// solution files from its hot-start file.
class HotExample : public test::RunTest {};

TEST_F(HotExample, TwoRunsContinueTheSolutionFiles) {
  const std::filesystem::path src =
      (std::filesystem::path(ZOR_TEST_DATA_DIR) / "../../examples/hotstart").lexically_normal();
  for (const auto& e : std::filesystem::directory_iterator(src))
    std::filesystem::copy_file(e.path(), dir.path() / e.path().filename());
  const std::string d = dir.path().string() + "/";
  for (const char* cards : {"hotstart_first.zrcards", "hotstart_continue.zrcards"}) {
    const std::string card = d + cards;
    const char* argv[] = {"zor", card.c_str()};
    ConsoleCapture con;
    ASSERT_EQ(zor_main(2, argv), 0) << con.output();
  }
  const Records wse = read_records(d + "dambreak_wse.h5", "Simulation/Water_Elevation");
  ASSERT_EQ(wse.error, "");
  const std::vector<double> times = {0.0,   0.004, 0.008, 0.012, 0.016, 0.02,
                                     0.024, 0.028, 0.032, 0.036, 0.04};
  ASSERT_EQ(wse.times.size(), times.size());
  for (std::size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(wse.times[k], times[k], 1e-9);
  // The last hot-start file is the continuation's, at its end.
  const Records hot = read_records(d + "Hot_Start.h5", "Datasets/Water_Pressure");
  EXPECT_EQ(hot.times, std::vector<double>{0.04});
  // Volume is kept in the closed basin: the mean level over the 120 cells of 25 m^2, the
  // flooded ones counted with their water, stays at the start's 100 m x 15 m x 1 m.
  const std::size_t last = wse.values.size() - 120;
  double volume = 0.0;
  for (std::size_t i = last; i < wse.values.size(); ++i)
    if (wse.values[i] != kNullValue) volume += 25.0 * (wse.values[i] + 1.0);
  EXPECT_NEAR(volume, 1500.0, 1500.0 * 0.02);
}

// A cold start that writes hot-start files leaves the old one alone until its first write
// replaces it: a run that ends before then keeps the old restart point.
TEST_F(HotExample, ColdStartKeepsTheOldFileUntilItsFirstWrite) {
  const std::string d = dir.path().string() + "/";
  const std::filesystem::path src =
      (std::filesystem::path(ZOR_TEST_DATA_DIR) / "../../examples/hotstart").lexically_normal();
  for (const char* f : {"dambreak_grid.h5", "dambreak_init.h5"})
    std::filesystem::copy_file(src / f, d + f);
  std::string cards = test::read_file(src / "hotstart_first.zrcards");
  const auto at = cards.find("HOT_START_TIME 0.02");
  ASSERT_NE(at, std::string::npos);
  cards.replace(at, 19, "HOT_START_TIME 0.5");
  cards.replace(cards.find("INITIAL_CONDITION_FILE dambreak_init.h5"), 39,
                "INITIAL_CONDITION_FILE none");
  test::write_file(d + "cold.zrcards", cards);
  test::write_file(d + "Hot_Start.h5", "an earlier run's restart point\n");
  const std::string card = d + "cold.zrcards";
  const char* argv[] = {"zor", card.c_str()};
  ConsoleCapture con;
  ASSERT_EQ(zor_main(2, argv), 0) << con.output();
  EXPECT_NE(con.output().find("Cold Start"), std::string::npos);
  EXPECT_EQ(test::read_file(d + "Hot_Start.h5"), "an earlier run's restart point\n");
}

}  // namespace
}  // namespace zor
