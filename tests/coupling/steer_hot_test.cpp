// The exchange state of a coupled run in the hot-start file: written, read back bit for bit,
// and left alone where it does not belong to the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_lib.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "output/hot_def.h"
#include "plov/plov_binding.h"
#include "support/h5_damage.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "wave/wave_def.h"

namespace zor {
namespace {

// Every flow-cell field a later step reads of the written step, by name: the previous and the
// next set of every field of the exchange list, then its current set and the single fields.
struct SthotTestField {
  const char* name;
  Array1<float>* a;
};
std::vector<SthotTestField> sthot_test_sets() {
  std::vector<SthotTestField> out;
  for (const auto& f : steer_set_fields()) {
    out.push_back({f.prev_name, f.prev});
    out.push_back({f.next_name, f.next});
  }
  return out;
}
std::vector<SthotTestField> sthot_test_current() {
  auto& s = steer_def;
  std::vector<SthotTestField> out;
  for (const auto& f : steer_set_fields()) out.push_back({f.name, f.now});
  out.insert(out.end(), {{"Wang", &s.Wang},
                         {"Wlen", &s.Wlen},
                         {"Worb", &s.Worb},
                         {"Worbrep", &s.Worbrep},
                         {"Eroller", &s.Eroller},
                         {"wetsteer", &s.wetsteer},
                         {"us", &flow_def.us},
                         {"vs", &flow_def.vs}});
  return out;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class SteerHot : public ::testing::Test {
 protected:
  static constexpr int kCells = 5;  // three cells and two ghosts
  void SetUp() override {
    steer_def = SteerDef{};
    grid_def = GridDef{};
    flow_def = FlowDef{};
    run_def = RunDef{};
    hot_def = HotDef{};
    wave_def = WaveDef{};
    hydro_def = HydroDef{};
    grid_def.ncells = 3;
    grid_def.ncellstot = kCells;
    file_ = (dir_ / "Hot_Start.h5").string();
  }
  void TearDown() override {
    steer_def = SteerDef{};
    grid_def = GridDef{};
    flow_def = FlowDef{};
    run_def = RunDef{};
    hot_def = HotDef{};
    wave_def = WaveDef{};
    roller_def = RollerDef{};
    hydro_def = HydroDef{};
  }

  // A coupled run's state in the middle of a steering interval, every value distinct and most
  // of them not short binary fractions, so that any rounding or mixing up shows: field m,
  // cell i holds (-1)^i (m + i / 3) with the largest and the smallest value a field may hold
  // (1e9 and -1e9) and a negative zero among them.
  void fill_state(int mode) {
    run_def.runmode = mode;
    auto& s = steer_def;
    int m = 0;
    for (const auto& list : {sthot_test_sets(), sthot_test_current()})
      for (const auto& f : list) {
        ++m;
        f.a->resize(kCells, 0.0f);
        for (int i = 1; i <= kCells; ++i)
          (*f.a)(i) =
              (i % 2 ? -1.0f : 1.0f) * (static_cast<float>(m) + static_cast<float>(i) / 3.0f);
      }
    // What a run writes where a field has a rule of its own: heights, periods and energies of
    // 0 or more (a current period of 1 s or more), directions of -pi to pi, direction vectors no
    // longer than 1, wet flags of 0 or 1 (cell 2, dry for the waves, has none).
    for (auto* a : {&s.Whgt, &s.Whgt1, &s.Whgt2, &s.Wper, &s.Wper1, &s.Wper2, &s.Eroller})
      for (int i = 1; i <= kCells; ++i) (*a)(i) = std::fabs((*a)(i));
    for (int i = 1; i <= kCells; ++i) {
      s.Wper(i) += 1.0f;
      s.Wang(i) = std::fmod(s.Wang(i), 3.0f);
      s.wetsteer(i) = static_cast<float>(i % 2);
    }
    s.Whgt(2) = 0.0f;
    const std::pair<Array1<float>*, Array1<float>*> vectors[] = {
        {&s.wunitx, &s.wunity}, {&s.wunitx1, &s.wunity1}, {&s.wunitx2, &s.wunity2}};
    for (const auto& [x, y] : vectors)
      for (int i = 1; i <= kCells; ++i) {
        const float a = (*x)(i);
        (*x)(i) = std::cos(a) * 0.875f;
        (*y)(i) = std::sin(a) * 0.875f;
      }
    s.Whgt2(2) = 1.0e9f;
    s.Wdiss(3) = -1.0e9f;
    s.wunity1(4) = -0.0f;
    s.tsteer1 = 1800.0 + 1.0 / 3.0;
    s.tsteer2 = 2700.0 + 1.0 / 7.0;
    s.tideflow = 0.1f / 3.0f;
    s.tidewave = -0.2f / 3.0f;
    s.nsteer = 4;
    s.nspecskip = 6;
    // Three wave runs from 0.5 s at intervals of 600.25 to 1000 s: the next wave time lies
    // between 0.5 + 3 x 600.25 = 1801.25 s and 0.5 + 3 x 1000 = 3000.5 s, one interval of
    // 899.81 s after the previous one.
    s.tsteer0 = 0.5;
    s.dtsteermin = 600.25;
    s.dtsteermax = 1000.0;
    s.wavespan = true;
    if (mode == 3) {
      wave_def.wvdep.resize(3, 2, 0.0f);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 2; ++j) wave_def.wvdep(i, j) = 10.0f / static_cast<float>(i + 3 * j);
    }
  }

  // The values of the state as numbers, for comparison after it has been cleared.
  struct Snapshot {
    std::vector<std::vector<float>> sets, current;
    std::vector<float> wvdep;
  };
  static Snapshot snapshot() {
    Snapshot out;
    for (const auto& f : sthot_test_sets())
      out.sets.emplace_back(f.a->data(), f.a->data() + kCells);
    for (const auto& f : sthot_test_current())
      out.current.emplace_back(f.a->data(), f.a->data() + kCells);
    const auto& d = wave_def.wvdep;
    out.wvdep.assign(d.data(), d.data() + d.size());
    return out;
  }
  static void expect_same(const std::vector<SthotTestField>& list,
                          const std::vector<std::vector<float>>& want) {
    for (std::size_t m = 0; m < list.size(); ++m) {
      ASSERT_EQ(list[m].a->size(), kCells) << list[m].name;
      for (int i = 1; i <= kCells; ++i)
        EXPECT_TRUE(same_bits((*list[m].a)(i), want[m][i - 1]))
            << list[m].name << "(" << i << ") = " << (*list[m].a)(i) << ", saved "
            << want[m][i - 1];
    }
  }

  // An empty PLOV file, as the hot-start writer has it before the steering state joins.
  void make_file() {
    hid_t f = -1;
    ASSERT_GE(plov::pvCreateFile(file_.c_str(), &f, true), 0);
    ASSERT_GE(plov::pvCloseFile(f), 0);
  }

  // The start of the continued run: everything of the exchange back at its defaults, the
  // wave model set up on its grid with the depth file's depths.
  void continue_from_file(int mode) {
    steer_def = SteerDef{};
    flow_def = FlowDef{};
    flow_def.us.resize(kCells, 0.0f);
    flow_def.vs.resize(kCells, 0.0f);
    wave_def = WaveDef{};
    if (mode == 3) wave_def.wvdep.resize(3, 2, 7.0f);
    run_def.runmode = mode;
    // The restart time lies between the two wave times.
    run_def.timesec = 2000.0;
    hot_def.coldstart = false;
    hot_def.initfile = file_;
  }

  test::TempDir dir_;
  std::string file_;
};

// The state comes back bit for bit in both run modes that steer, read once before the wave
// model is set up: the sets, times, tides and counters (and in run mode 3 the wave depth) in
// place of the start's own wave run, then the current fields over what the start interpolated
// from the sets. The wave model then stands at the case the saved cycle had run, and the
// spectrum file is owed the records passed over at the first run's start plus one a cycle,
// read with the wave grid they belong to (3 x 2 in run mode 3, none in run mode 4).
TEST_F(SteerHot, StateComesBackBitForBitInTwoMoves) {
  for (int mode : {3, 4}) {
    SCOPED_TRACE("run mode " + std::to_string(mode));
    make_file();
    fill_state(mode);
    const Snapshot saved = snapshot();
    steer_hotstart_write(file_);

    continue_from_file(mode);
    // Before its set-up the wave model has no grid yet.
    wave_def.wvdep = Array2<float>{};
    steer_hotstart_read();
    EXPECT_EQ(steer_def.hotspectra, 6 + 4);
    EXPECT_EQ(steer_def.hotwavecols, mode == 3 ? 3 : 0);
    EXPECT_EQ(steer_def.hotwaverows, mode == 3 ? 2 : 0);
    if (mode == 3) wave_def.wvdep.resize(3, 2, 7.0f);
    // The group is read once: what comes back below is what that read took.
    std::filesystem::remove(file_);
    {
      ConsoleCapture con;
      EXPECT_TRUE(steer_restore_hotstart());
      EXPECT_NE(con.output().find("Restored the steering state of " + file_), std::string::npos);
    }
    auto& s = steer_def;
    expect_same(sthot_test_sets(), saved.sets);
    EXPECT_EQ(s.tsteer1, 1800.0 + 1.0 / 3.0);
    EXPECT_EQ(s.tsteer2, 2700.0 + 1.0 / 7.0);
    EXPECT_TRUE(same_bits(s.tideflow, 0.1f / 3.0f));
    EXPECT_TRUE(same_bits(s.tidewave, -0.2f / 3.0f));
    EXPECT_EQ(s.nsteer, 4);
    EXPECT_EQ(s.nspecskip, 6);
    if (mode == 3) {
      EXPECT_EQ(wave_def.itms, 4);
      EXPECT_TRUE(s.wavespan);
      EXPECT_EQ(s.tsteer0, 0.5);
      EXPECT_EQ(s.dtsteermin, 600.25);
      EXPECT_EQ(s.dtsteermax, 1000.0);
      ASSERT_EQ(wave_def.wvdep.size(), 6);
      for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(same_bits(wave_def.wvdep.data()[k], saved.wvdep[k])) << "wave point " << k;
    }

    // The start interpolates its own current fields from the restored sets; the written
    // step's come back over them.
    for (const auto& f : sthot_test_current()) f.a->resize(kCells, 99.0f);
    steer_restore_hotstart_current();
    expect_same(sthot_test_current(), saved.current);
    TearDown();
    SetUp();
  }
}

// The arrays of the group keep the names that files written by earlier runs carry, so that
// such files stay readable: each name below holds one value a flow cell.
TEST_F(SteerHot, ArraysKeepTheNamesOfTheFile) {
  make_file();
  fill_state(4);
  steer_hotstart_write(file_);
  hid_t f = -1, g = -1, props = -1;
  ASSERT_GE(plov::pvOpenFile(file_.c_str(), &f, true), 0);
  ASSERT_GE(plov::pvOpenGroup(f, "Restart/Steering", &g), 0);
  ASSERT_GE(plov::pvOpenPropertyGroup(g, &props), 0);
  for (const char* name :
       {"Whgt1",    "Whgt2",     "Wper1",     "Wper2",     "Wdiss1",    "Wdiss2",  "Wbrk1",
        "Wbrk2",    "wavestrx1", "wavestrx2", "wavestry1", "wavestry2", "wunitx1", "wunitx2",
        "wunity1",  "wunity2",   "Whgt",      "Wper",      "Wdiss",     "Wbrk",    "wavestrx",
        "wavestry", "wunitx",    "wunity",    "Wang",      "Wlen",      "Worb",    "Worbrep",
        "Eroller",  "wetsteer",  "us",        "vs"}) {
    int n = -1;
    EXPECT_GE(plov::pvGetPropertyLength(props, name, &n), 0) << name;
    EXPECT_EQ(n, kCells) << name;
  }
  plov::pvCloseGroup(props);
  plov::pvCloseGroup(g);
  plov::pvCloseFile(f);
}

// A hot-start file of a run without waves, a cold start and a run without steering leave the
// start as it is, without a word; the writer of a run without steering adds nothing.
TEST_F(SteerHot, NothingToRestoreLeavesTheStartAsItIs) {
  // The file of a run without waves: the writer of run mode 1 adds nothing to it.
  const std::string no_waves = file_;
  make_file();
  fill_state(1);
  steer_hotstart_write(no_waves);
  // The file of a coupled run.
  file_ = (dir_ / "Coupled_Hot_Start.h5").string();
  make_file();
  fill_state(3);
  steer_hotstart_write(file_);
  const Snapshot before = snapshot();

  struct Case {
    const char* label;
    bool waves;  // the file holds a steering state
    bool cold;
    int mode;
  } cases[] = {{"file of a run without waves", false, false, 3},
               {"cold start", true, true, 3},
               {"run without steering", true, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    hot_def.coldstart = c.cold;
    hot_def.initfile = c.waves ? file_ : no_waves;
    run_def.runmode = c.mode;
    ConsoleCapture con;
    steer_def.hotspectra = 99;
    steer_hotstart_read();
    EXPECT_EQ(steer_def.hotspectra, -1);
    steer_restore_hotstart();
    steer_restore_hotstart_current();
    EXPECT_EQ(con.output(), "");
    expect_same(sthot_test_sets(), before.sets);
    expect_same(sthot_test_current(), before.current);
    EXPECT_EQ(steer_def.nsteer, 4);
  }
}

// A state of another run mode, flow grid or wave grid cannot continue this run: one warning
// names the file and why, and the start goes on as without it. The spectrum count read before
// the wave model's set-up cannot see the wave grid: it comes with the grid it belongs to,
// which the wave model and the restore compare with the wave model's own.
TEST_F(SteerHot, StateOfAnotherRunIsIgnoredWithAWarning) {
  struct Case {
    const char* label;
    int mode;       // of the continued run
    int cells;      // its flow cells and ghosts
    int wave_rows;  // its wave grid: 3 columns and this many rows
    const char* why;
    int spectra;  // the spectrum count read before the wave model's set-up
  } cases[] = {
      {"run mode", 4, kCells, 2, "written in run mode 3, this run is in run mode 4", -1},
      {"flow grid", 3, kCells + 1, 2,
       "written on another flow grid (5 cells and ghosts, this grid 6)", -1},
      {"wave grid", 3, kCells, 4, "written on another wave grid (3 x 2, this grid 3 x 4)", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    make_file();
    fill_state(3);
    steer_hotstart_write(file_);
    continue_from_file(c.mode);
    grid_def.ncellstot = c.cells;
    if (c.mode == 3) wave_def.wvdep.resize(3, c.wave_rows, 7.0f);
    ConsoleCapture con;
    steer_hotstart_read();
    EXPECT_EQ(steer_def.hotspectra, c.spectra);
    if (c.spectra >= 0) {
      EXPECT_EQ(steer_def.hotwavecols, 3);
      EXPECT_EQ(steer_def.hotwaverows, 2);
    }
    steer_restore_hotstart();
    steer_restore_hotstart_current();
    const std::vector<std::string> lines = test::lines_of(con.output());
    EXPECT_EQ(test::count_lines_with(lines, "WARNING: "), 1) << con.output();
    EXPECT_EQ(test::count_lines_with(lines, "WARNING: The steering state of " + file_ +
                                                " is ignored: it was " + c.why),
              1)
        << con.output();
    EXPECT_EQ(steer_def.nsteer, 0);
    EXPECT_EQ(steer_def.tsteer2, 0.0);
    EXPECT_TRUE(steer_def.Whgt1.empty());
    EXPECT_TRUE(steer_def.Whgt.empty());
    grid_def.ncellstot = kCells;
  }
}

// The surface roller's energy on the wave grid comes back bit for bit over what the roller's
// storage held. A file written without the roller leaves that field with one warning and
// restores the rest; a run without the roller takes nothing of a file written with it.
TEST_F(SteerHot, RollerEnergyComesBackWithTheSets) {
  auto energy = [](int i, int j) { return 0.7f / static_cast<float>(i + 5 * j); };
  struct Case {
    const char* label;
    bool written_with, continued_with;  // the roller in the written and the continued run
    bool restored;
    int warnings;
  } cases[] = {{"roller in both runs", true, true, true, 0},
               {"file without the roller", false, true, false, 1},
               {"continued run without the roller", true, false, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    make_file();
    fill_state(3);
    roller_def = RollerDef{};
    if (c.written_with) {
      roller_def.iroller = true;
      roller_def.rollenergy.resize(3, 2, 0.0f);
      for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i) roller_def.rollenergy(i, j) = energy(i, j);
    }
    steer_hotstart_write(file_);

    continue_from_file(3);
    roller_def = RollerDef{};
    if (c.continued_with) {
      roller_def.iroller = true;
      roller_def.rollenergy.resize(3, 2, 0.25f);
    }
    ConsoleCapture con;
    steer_hotstart_read();
    EXPECT_EQ(steer_restore_hotstart(), true);
    EXPECT_EQ(test::count_lines_with(con.output(), "WARNING: "), c.warnings) << con.output();
    if (c.warnings > 0) {
      EXPECT_EQ(
          test::count_lines_with(con.output(), "WARNING: " + file_ + " holds no roller energy"), 1);
    }
    EXPECT_EQ(steer_def.nsteer, 4);
    if (!c.continued_with) {
      EXPECT_TRUE(roller_def.rollenergy.empty());
    } else {
      for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 3; ++i)
          EXPECT_TRUE(same_bits(roller_def.rollenergy(i, j), c.restored ? energy(i, j) : 0.25f))
              << "point " << i << ", " << j;
    }
    TearDown();
    SetUp();
  }
}

// A value of the state that no run writes stops the continued run where the state is read,
// before the wave model is set up, naming the file, the array, the entry and the value; each case
// damages one value of a sound state before it is written.
TEST_F(SteerHot, DamagedValueStopsNamingFileArrayAndEntry) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* label;
    std::function<void()> damage;
    std::string shown;
  } cases[] = {
      {"a wave direction of the current set", [&] { steer_def.wunitx(3) = -inf; },
       "ERROR: Value -inf is not a finite number\n"
       "  Entry 3 of property Restart/Steering/PROPERTIES/wunitx\n  File: <file>\n"},
      {"a force of the previous set", [&] { steer_def.wavestry1(5) = 2.0e9f; },
       "ERROR: Value 2e+09 is out of range\n"
       "  Entry 5 of property Restart/Steering/PROPERTIES/wavestry1\n  File: <file>\n"
       "  A value of an input dataset must lie between -1e+09 and 1e+09\n"},
      {"a tide level", [&] { steer_def.tidewave = std::numeric_limits<float>::quiet_NaN(); },
       "ERROR: Value nan is not a finite number\n"
       "  Entry 2 of property Restart/Steering/PROPERTIES/Tides\n"},
      {"a wave depth", [&] { wave_def.wvdep.data()[4] = -1.3e4f; },
       "ERROR: Value -13000 is out of range\n"
       "  Entry 5 of property Restart/Steering/PROPERTIES/wvdep\n  File: <file>\n"
       "  A depth must lie between -12000 and 12000\n"},
      {"a steering counter of 0", [&] { steer_def.nsteer = 0; },
       "ERROR: Value 0 is out of range\n"
       "  Entry 1 of property Restart/Steering/PROPERTIES/Counters\n  File: <file>\n"
       "  The steering counter counts the wave runs or records so far: 1 or more\n"},
      // With 4 wave runs counted, at most 2147483643 records passed over keep the sum an int.
      {"spectrum records passed over beyond an int", [&] { steer_def.nspecskip = 2147483644; },
       "ERROR: Value 2147483644 is out of range\n"
       "  Entry 2 of property Restart/Steering/PROPERTIES/Counters\n  File: <file>\n"
       "  The spectrum records passed over must lie between 0 and 2147483643\n"},
      {"wave times out of order", [&] { steer_def.tsteer1 = 3600.0; },
       "ERROR: Value 3600 is out of range\n"
       "  Entry 1 of property Restart/Steering/PROPERTIES/Times\n  File: <file>\n"
       "  The previous wave time must not lie after the next one, 2700.14 s\n"},
      {"a drying depth below 0", [&] { hydro_def.hmin = -1.0f; },
       "ERROR: Value -1 is out of range\n"
       "  Entry 1 of property Restart/Steering/PROPERTIES/Drying_Depth\n  File: <file>\n"
       "  A drying depth (m) must lie between 0 and 1e+09\n"},
      {"a wave time beyond any run", [&] { steer_def.tsteer2 = 1.0e300; },
       "ERROR: Value 1e+300 is out of range\n"
       "  Entry 2 of property Restart/Steering/PROPERTIES/Times\n  File: <file>\n"
       "  A model time or count of a hot-start file must lie between -1e+15 and 1e+15\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    make_file();
    fill_state(3);
    c.damage();
    steer_hotstart_write(file_);
    continue_from_file(3);
    wave_def.wvdep = Array2<float>{};
    ConsoleCapture con;
    EXPECT_THROW(steer_hotstart_read(), FatalStop);
    std::string shown = c.shown;
    if (const auto at = shown.find("<file>"); at != std::string::npos) shown.replace(at, 6, file_);
    EXPECT_NE(con.output().find(shown), std::string::npos) << con.output();
    // Nothing of the state was taken.
    EXPECT_EQ(steer_def.hotspectra, -1);
    EXPECT_TRUE(steer_def.hottextlen.empty());
    TearDown();
    SetUp();
  }
}

// The flags of the cells wet for the waves are judged by the drying depth of the run that wrote
// them, kept beside them: a cell 0.03 m below the datum under waves of 0.5 m was dry for the waves
// of a run with a drying depth of 0.05 m, and a continuation that dries its cells at 0.01 m
// reads the file (its own flags follow from its own steps). A cell 0.2 m below the datum, deeper
// than the writing run's drying depth, with the flag 0 is no run's and stops, naming that depth;
// a group that holds no drying depth (an earlier version's) is held to the flags' codes only.
TEST_F(SteerHot, WetFlagsOfTheWavesFollowTheWritingRunsDryingDepth) {
  struct Case {
    const char* label;
    float bed;          // cell 2's bed (m, up from the datum)
    bool keep = true;   // the group keeps the writing run's drying depth
    std::string shown;  // empty: the state is read
  } cases[] = {
      {"shallower than the writing run's drying depth", -0.03f, true, ""},
      {"deeper than the writing run's drying depth", -0.2f, true,
       "ERROR: Value 0 is out of range\n"
       "  Entry 2 of property Restart/Steering/PROPERTIES/wetsteer\n  File: <file>\n"
       "  A cell with waves (0.5 m high) and a bed 0.2 m below the datum, more than the drying "
       "depth of the run that wrote the file (0.05 m), is wet for the waves: its flag must be 1\n"},
      {"a group without the drying depth", -0.2f, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    make_file();
    fill_state(4);
    grid_def.zb.resize(kCells, -5.0f);
    grid_def.zb(2) = c.bed;
    steer_def.Whgt(2) = 0.5f;
    steer_def.wetsteer(2) = 0.0f;
    hydro_def.hmin = 0.05f;
    steer_hotstart_write(file_);
    if (!c.keep) {
      ASSERT_EQ(test::damage_h5(file_, {{"Restart/Steering/PROPERTIES/Drying_Depth", 1, ""}}), "");
    }
    continue_from_file(4);
    hydro_def.hmin = 0.01f;
    ConsoleCapture con;
    if (c.shown.empty()) {
      steer_hotstart_read();
      EXPECT_TRUE(steer_restore_hotstart()) << con.output();
      for (const auto& f : sthot_test_current()) f.a->resize(kCells, 99.0f);
      steer_restore_hotstart_current();
      EXPECT_EQ(steer_def.wetsteer(2), 0.0f);
    } else {
      EXPECT_THROW(steer_hotstart_read(), FatalStop);
      std::string shown = c.shown;
      shown.replace(shown.find("<file>"), 6, file_);
      EXPECT_NE(con.output().find(shown), std::string::npos) << con.output();
    }
    TearDown();
    SetUp();
  }
}

}  // namespace
}  // namespace zor
