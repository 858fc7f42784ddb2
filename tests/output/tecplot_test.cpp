// Tecplot snapshot and history files: the columns of each run mode with their values read back
// by an independent reader of the Tecplot ASCII format, the zones the time loop writes at steps
// 0, 12 and 24, a hot start that continues the history, a run killed between two zones, and
// the snapshot replaced as a whole.
#include <gtest/gtest.h>
#include <omp.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "physics/fric_def.h"
#include "run/feature_table.h"
#include "salinity/sal_def.h"
#include "sediment/sed_def.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "tecplot_reader.h"
#include "util/feature.h"
#include "util/run_def.h"
#include "wind/wind_def.h"

namespace zor {
namespace {

// Six computational cells and two ghost cells.
constexpr int kCells = 6;
constexpr int kTot = 8;

const std::vector<std::string> kFlowNames = {"x",  "y",  "u",    "v",   "uv",  "h",
                                             "zs", "zb", "taub", "vis", "iwet"};

using test::lines_of;

class Tecplot : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    tecplot_history_close();
    clear_input_files();
    auto& g = grid_def;
    g.ncells = kCells;
    g.ncellstot = kTot;
    g.nmaxfaces = 4;
    out_def.tecfiles = true;
    out_def.tecfiledat = (dir / "bay_tecplot.dat").string();
    out_def.tecfilehis = (dir / "bay_tecplot.his").string();
    run_def.runmode = 4;
    auto& f = flow_def;
    for (auto* a : {&f.u, &f.v, &f.uv, &f.h, &f.p, &f.vis, &f.u1, &f.v1, &f.p1, &f.h1, &f.u2, &f.v2,
                    &f.p2, &f.h2, &f.pp, &f.dppx, &f.dppy})
      a->resize(kTot);
    f.iwet.resize(kTot, 1);
    f.iwet1.resize(kTot, 1);
    f.flux.resize(kTot, 4);
    f.flux1.resize(kTot, 4);
    for (auto* a :
         {&g.x, &g.y, &g.zb, &fric_def.taub, &sed_def.Ct, &sal_def.sal, &steer_def.wavestrx,
          &steer_def.wavestry, &steer_def.Whgt, &steer_def.Wper, &steer_def.Worb, &steer_def.Wang,
          &steer_def.Wdiss, &wind_def.tauwindx, &wind_def.tauwindy, &wind_def.pressatm})
      a->resize(kTot);
    fill_state(0);
  }
  void TearDown() override {
    tecplot_history_close();
    clear_input_files();
    RunTest::TearDown();
  }

  // Every column its own values, none of them exact in binary; u and v carry the step number.
  void fill_state(int step) {
    for (int i = 1; i <= kTot; ++i) {
      const float fi = static_cast<float>(i);
      col("x")(i) = 1000.1f + 10.0f * fi;
      col("y")(i) = -250.3f + 5.0f * fi;
      col("u")(i) = static_cast<float>(step) + 0.01f * fi;
      col("v")(i) = -0.3f * fi;
      col("uv")(i) = 0.7f * fi;
      col("h")(i) = 1.1f * fi;
      col("zb")(i) = -3.3f - 0.1f * fi;
      col("taub")(i) = 0.013f * fi;
      col("vis")(i) = 0.17f * fi;
      col("sed")(i) = 1.0e-4f * fi;
      col("sal")(i) = 30.1f + fi;
      col("wavestrx")(i) = 2.2e-3f * fi;
      col("wavestry")(i) = -4.4e-3f * fi;
      col("waveh")(i) = 0.9f + 0.01f * fi;
      col("wavet")(i) = 7.3f + fi;
      col("waveob")(i) = 0.03f * fi;
      col("waveangle")(i) = 0.7853982f - 0.1f * fi;
      col("wavediss")(i) = 12.7f * fi;
      col("tauwindx")(i) = 1.5e-5f * fi;
      col("tauwindy")(i) = -2.5e-5f * fi;
      col("pressatm")(i) = 101325.0f - 13.0f * fi;
      // p = 9.81 zs with the water level zs = 0.5 + i
      flow_def.p(i) = 9.81f * (0.5f + fi);
      flow_def.iwet(i) = i % 3 == 0 ? 0 : 1;
    }
  }

  // A zone's columns: names as given, values equal to the model's arrays.
  void expect_zone(const test::TecZone& z, const std::vector<std::string>& names) {
    ASSERT_EQ(z.variables, names);
    ASSERT_EQ(z.points, kTot);
    for (std::size_t c = 0; c < names.size(); ++c) {
      const std::string& name = names[c];
      ASSERT_EQ(z.values[c].size(), static_cast<std::size_t>(kTot)) << name;
      for (int i = 1; i <= kTot; ++i) {
        const std::string& text = z.text[c][i - 1];
        SCOPED_TRACE(name + " cell " + std::to_string(i) + ": \"" + text + "\"");
        if (name == "iwet") {
          EXPECT_EQ(text, i % 3 == 0 ? "0" : "1");
        } else if (name == "zs") {
          EXPECT_NEAR(z.values[c][i - 1], 0.5 + i, 1e-5 * (0.5 + i));
        } else if (name == "h") {
          // The water the cell holds: the level 0.5 + i over the bed -3.3 - 0.1 i.
          EXPECT_NEAR(z.values[c][i - 1], 3.8 + 1.1 * i, 1e-5 * (3.8 + 1.1 * i));
        } else {
          // Read back in single precision, the number is the model's value exactly.
          EXPECT_EQ(std::strtof(text.c_str(), nullptr), col(name)(i));
        }
      }
    }
  }

  Array1<float>& col(const std::string& name) { return *named.at(name); }
  test::TecFile snapshot() const { return test::read_tecplot(test::read_file(dat())); }
  test::TecFile history() const { return test::read_tecplot(test::read_file(his())); }
  std::filesystem::path dat() const { return dir / "bay_tecplot.dat"; }
  std::filesystem::path his() const { return dir / "bay_tecplot.his"; }

  std::map<std::string, Array1<float>*> named = {
      {"x", &grid_def.x},
      {"y", &grid_def.y},
      {"u", &flow_def.u},
      {"v", &flow_def.v},
      {"uv", &flow_def.uv},
      {"h", &flow_def.h},
      {"zb", &grid_def.zb},
      {"taub", &fric_def.taub},
      {"vis", &flow_def.vis},
      {"sed", &sed_def.Ct},
      {"sal", &sal_def.sal},
      {"wavestrx", &steer_def.wavestrx},
      {"wavestry", &steer_def.wavestry},
      {"waveh", &steer_def.Whgt},
      {"wavet", &steer_def.Wper},
      {"waveob", &steer_def.Worb},
      {"waveangle", &steer_def.Wang},
      {"wavangle", &steer_def.Wang},
      {"wavediss", &steer_def.Wdiss},
      {"tauwindx", &wind_def.tauwindx},
      {"tauwindy", &wind_def.tauwindy},
      {"pressatm", &wind_def.pressatm},
  };
};

TEST_F(Tecplot, ColumnsFollowTheSwitchesAndRunMode) {
  struct Case {
    const char* what;
    bool sed, sal;
    int runmode;
    bool wndcurv, wndfld, presfld;
    std::vector<std::string> extra;  // after "iwet", snapshot names
  };
  const std::vector<std::string> waves = {"wavestrx", "wavestry",  "waveh",   "wavet",
                                          "waveob",   "waveangle", "wavediss"};
  std::vector<std::string> sed_sal_waves = {"sed", "sal"};
  sed_sal_waves.insert(sed_sal_waves.end(), waves.begin(), waves.end());
  const std::vector<Case> cases = {
      {"flow only", false, false, 4, false, false, false, {}},
      {"sediment, salinity, waves run inside", true, true, 3, false, false, false, sed_sal_waves},
      {"wave fields from datasets", true, false, 4, false, false, false, {"sed"}},
      {"wind curve and pressure field",
       false,
       false,
       4,
       true,
       false,
       true,
       {"tauwindx", "tauwindy", "pressatm"}},
      {"wind field", false, false, 4, false, true, false, {"tauwindx", "tauwindy"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sed_def.sedtrans = c.sed;
    sal_def.saltrans = c.sal;
    run_def.runmode = c.runmode;
    wind_def.wndcurvon = c.wndcurv;
    wind_def.wndfldon = c.wndfld;
    wind_def.presfldon = c.presfld;
    run_def.timesec = 5400.0;
    tecplot_history_open();
    TECPLOT_WRITE();
    TECPLOT_APPEND();
    std::vector<std::string> names = kFlowNames;
    names.insert(names.end(), c.extra.begin(), c.extra.end());
    const auto snap = snapshot();
    ASSERT_EQ(snap.error, "");
    ASSERT_EQ(snap.zones.size(), 1u);
    EXPECT_EQ(snap.zones[0].title, "");
    expect_zone(snap.zones[0], names);
    // The history names the wave direction "wavangle".
    for (auto& n : names)
      if (n == "waveangle") n = "wavangle";
    const auto hist = history();
    ASSERT_EQ(hist.error, "");
    ASSERT_EQ(hist.zones.size(), 1u);
    EXPECT_EQ(hist.zones[0].title, "1.5");
    EXPECT_EQ(hist.titles, std::vector<std::string>{"ZOR2D Results"});
    expect_zone(hist.zones[0], names);
  }
}

TEST_F(Tecplot, HeaderLinesOfBothFiles) {
  sed_def.sedtrans = sal_def.saltrans = true;
  run_def.runmode = 3;
  wind_def.wndcurvon = wind_def.presfldon = true;
  run_def.timesec = 900.0;
  tecplot_history_open();
  TECPLOT_WRITE();
  TECPLOT_APPEND();
  const std::vector<std::string> common = {
      "title= \"ZOR2D Results\"",
      "variables = \"x\",\"y\",\"u\",\"v\",",
      "\"uv\",\"h\",\"zs\",\"zb\",\"taub\",\"vis\",\"iwet\"",
      ",\"sed\"",
      ",\"sal\"",
  };
  const std::vector<std::string> tail = {",\"tauwindx\",\"tauwindy\"", ",\"pressatm\""};
  auto expect_head = [&](const std::filesystem::path& file, const std::string& waves,
                         const std::string& zone) {
    std::vector<std::string> want = common;
    want.push_back(waves);
    want.insert(want.end(), tail.begin(), tail.end());
    want.push_back(zone);
    want.push_back("i = 8");
    const auto got = lines_of(test::read_file(file));
    ASSERT_GT(got.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(got[k], want[k]) << file;
    EXPECT_EQ(want[0].size(), 22u);
    EXPECT_EQ(want[1].size(), 28u);
    EXPECT_EQ(want[2].size(), 38u);
    EXPECT_EQ(waves.size(), 71u);
  };
  expect_head(dat(),
              ",\"wavestrx\",\"wavestry\", \"waveh\",\"wavet\",\"waveob\",\"waveangle\","
              "\"wavediss\"",
              "zone f=block,");
  expect_head(his(),
              ",\"wavestrx\",\"wavestry\",  \"waveh\",\"wavet\",\"waveob\",\"wavangle\","
              "\"wavediss\"",
              "zone t=\"0.25\",    f=block,");
}

// The snapshot is replaced as a whole: a reader that opened the old file keeps reading the old
// content to its end, and no temporary file stays behind.
TEST_F(Tecplot, SnapshotIsReplacedNotRewrittenInPlace) {
  TECPLOT_WRITE();
  const std::string old = test::read_file(dat());
  std::ifstream reader(dat(), std::ios::binary);
  ASSERT_TRUE(reader);
  fill_state(7);
  TECPLOT_WRITE();
  std::ostringstream seen;
  seen << reader.rdbuf();
  EXPECT_EQ(seen.str(), old);
  const auto snap = snapshot();
  ASSERT_EQ(snap.error, "");
  ASSERT_EQ(snap.zones.size(), 1u);
  expect_zone(snap.zones[0], kFlowNames);
  EXPECT_FALSE(std::filesystem::exists(dir / "bay_tecplot.dat.tmp"));
}

TEST_F(Tecplot, FileThatCannotBeWrittenStopsWithItsName) {
  const std::string missing = (dir / "no_such_dir" / "bay_tecplot.dat").string();
  out_def.tecfiledat = missing;
  out_def.tecfilehis = (dir / "no_such_dir" / "bay_tecplot.his").string();
  for (auto* write : {&TECPLOT_WRITE, &TECPLOT_APPEND}) {
    ConsoleCapture con;
    EXPECT_THROW(write(), FatalStop);
    EXPECT_NE(con.output().find("ERROR: "), std::string::npos);
    EXPECT_NE(con.output().find(write == &TECPLOT_WRITE ? missing : out_def.tecfilehis),
              std::string::npos)
        << con.output();
  }
  // A snapshot name that is one of the run's inputs is never overwritten.
  test::write_file(dat(), "grid\n");
  register_input_file(dat());
  out_def.tecfiledat = dat().string();
  ConsoleCapture con;
  EXPECT_THROW(TECPLOT_WRITE(), FatalStop);
  EXPECT_EQ(test::read_file(dat()), "grid\n");
}

// The time loop with a scripted flow step (u carries the step number) and the model's own
// Tecplot calls at the start and after each step.
class TecplotRun : public Tecplot {
 protected:
  // The steps handle eight cells: one thread spares them the thread barriers of the level
  // shift, slow on a shared machine.
  void SetUp() override {
    Tecplot::SetUp();
    threads = omp_get_max_threads();
    omp_set_num_threads(1);
  }
  void TearDown() override {
    omp_set_num_threads(threads);
    Tecplot::TearDown();
  }
  int threads = 1;

  FeatureTable table(int kill_at = -1) {
    const FeatureTable& model = flow_feature_table();
    FeatureTable t;
    auto pick = [](const std::vector<FeatureCall>& from, std::vector<FeatureCall>& to) {
      for (const auto& c : from)
        if (c.name == "TECPLOT_WRITE" || c.name == "TECPLOT_APPEND" ||
            c.name == "tecplot_history_open")
          to.push_back(c);
    };
    pick(model.start_files, t.start_files);
    pick(model.start_output, t.start_output);
    pick(model.step_output, t.step_output);
    t.flow_imp = {"FLOW_IMP", [this, kill_at] {
                    if (run_def.ntime == kill_at) std::raise(SIGKILL);
                    fill_state(run_def.ntime);
                  }};
    return t;
  }

  // Starts at `start_steps` x 600 s and runs `steps` steps, as the flow initialisation and the
  // time loop call the Tecplot writers.
  void run(int start_steps, int steps, int kill_at = -1) {
    const FeatureTable t = table(kill_at);
    run_def.ntime = 0;
    run_def.timestart = 600.0 * start_steps;
    run_def.dtime0 = run_def.dtime = run_def.dtime1 = 600.0;
    run_def.timeend = run_def.timestart + 600.0 * steps;
    set_model_time_units(0);
    fill_state(0);
    ConsoleCapture con;
    for (const auto& c : t.start_files) feature_call(c);
    if (run_def.timehrs > hot_def.hottime)
      for (const auto& c : t.start_output) feature_call(c);
    flow_time_loop(t);
  }

  // The history's zone titles and the step number each zone's u holds.
  static void expect_zones(const test::TecFile& f, const std::vector<double>& hours,
                           const std::vector<int>& steps) {
    ASSERT_EQ(f.error, "");
    ASSERT_EQ(f.zones.size(), hours.size());
    EXPECT_EQ(f.titles.size(), hours.size());
    for (std::size_t z = 0; z < hours.size(); ++z) {
      SCOPED_TRACE("zone " + std::to_string(z + 1));
      EXPECT_NEAR(std::stod(f.zones[z].title), hours[z], 1e-12);
      ASSERT_EQ(f.zones[z].variables.size(), kFlowNames.size());
      ASSERT_EQ(f.zones[z].values[2].size(), static_cast<std::size_t>(kTot));
      EXPECT_NEAR(f.zones[z].values[2][0], steps[z] + 0.01, 1e-5);
    }
  }
};

TEST_F(TecplotRun, ZonesAtSteps0_12_24AndTheSnapshotOfTheLastEvenStep) {
  run(0, 24);
  // timesec / 3600 at steps 0, 12, 24 of 600 s
  expect_zones(history(), {0.0, 2.0, 4.0}, {0, 12, 24});
  const auto snap = snapshot();
  ASSERT_EQ(snap.error, "");
  ASSERT_EQ(snap.zones.size(), 1u);
  expect_zone(snap.zones[0], kFlowNames);  // the state of step 24 (fill_state(24))

  // A run that ends at an odd step leaves the snapshot of the step before.
  run(0, 13);
  expect_zones(history(), {0.0, 2.0}, {0, 12});
  fill_state(12);
  expect_zone(snapshot().zones.at(0), kFlowNames);
}

TEST_F(TecplotRun, HotStartAppendsToTheHistoryAndColdStartBeginsAnew) {
  run(0, 24);
  // Continued from the state of 4 h, which the first run has written already.
  tecplot_history_close();
  hot_def.coldstart = false;
  hot_def.hottime = 4.0;
  run(24, 12);
  expect_zones(history(), {0.0, 2.0, 4.0, 6.0}, {0, 12, 24, 12});
  // A cold start discards the old history.
  tecplot_history_close();
  hot_def = HotDef{};
  run(0, 12);
  expect_zones(history(), {0.0, 2.0}, {0, 12});
}

TEST_F(TecplotRun, KilledRunLeavesCompleteZonesAndSnapshot) {
  EXPECT_EXIT(
      {
        // One thread (set in SetUp): the forked child cannot use the parent's thread pool.
        run(0, 30, 25);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  expect_zones(history(), {0.0, 2.0, 4.0}, {0, 12, 24});
  const auto snap = snapshot();
  ASSERT_EQ(snap.error, "");
  ASSERT_EQ(snap.zones.size(), 1u);
  fill_state(24);
  expect_zone(snap.zones[0], kFlowNames);
}

}  // namespace
}  // namespace zor
