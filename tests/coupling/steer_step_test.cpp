#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "coupling/feature.h"
#include "coupling/roller_def.h"
#include "coupling/steer_lib.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/grid_make.h"
#include "run/feature.h"
#include "sediment/sed_def.h"
#include "support/plov_scalar_file.h"
#include "support/wave_run_fixture.h"
#include "support/wave_theory.h"
#include "util/gravity.h"
#include "util/run_def.h"
#include "wave/wave_def.h"

namespace zor {
namespace {

constexpr double kStPi = 3.14159265358979;

// Four active cells 5 m deep at rest, all wet, and one ghost cell; the two wave sets hold
// uniform values a test overwrites; the window of the sets is [100 s, 200 s]. Run mode 2: the
// sets stay as given (no wave run, no dataset read).
class SteerStep : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    auto& g = grid_def;
    g.ncells = 4;
    g.ncellstot = 5;
    g.zb.resize(5, -5.0f);
    auto& f = flow_def;
    f.h.resize(5, 5.0f);
    f.u.resize(5, 0.0f);
    f.v.resize(5, 0.0f);
    f.iwet.resize(5, 1);
    f.us.resize(5, -7.0f);
    f.vs.resize(5, -7.0f);
    run_def.runmode = 2;
    run_def.ramp = 1.0f;
    STEER_ALLOC_FLOWGRID();
    auto& s = steer_def;
    s.tsteer1 = 100.0;
    s.tsteer2 = 200.0;
  }
  void TearDown() override { reset(); }
  static void reset() {
    steer_def = SteerDef{};
    grid_def = GridDef{};
    flow_def = FlowDef{};
    hydro_def = HydroDef{};
    run_def = RunDef{};
    sed_def = SedDef{};
    roller_def = RollerDef{};
  }
  // Both sets uniform: previous (H1, T1, ...) and next (H2, T2, ...).
  static void sets(float h1, float h2, float t1, float t2) {
    auto& s = steer_def;
    s.Whgt1.fill(h1);
    s.Whgt2.fill(h2);
    s.Wper1.fill(t1);
    s.Wper2.fill(t2);
  }
  static void at(double t) {
    run_def.timesec = t;
    WAVEINTERPOL();
  }
};

// The current set between the two wave times: the previous set at and before tsteer1, the next
// set at and after tsteer2, linear in between; the direction vector scaled to length 1 and its
// angle. Read on the ghost cell, which takes the interpolated values without finishing.
TEST_F(SteerStep, FieldsFollowTheWaveTimesLinearly) {
  auto& s = steer_def;
  sets(1.0f, 3.0f, 4.0f, 8.0f);
  s.Wdiss1.fill(0.0f);
  s.Wdiss2.fill(10.0f);
  s.Wbrk1.fill(0.0f);
  s.Wbrk2.fill(1.0f);
  s.wavestrx1.fill(1.0f);
  s.wavestrx2.fill(3.0f);
  s.wavestry1.fill(-1.0f);
  s.wavestry2.fill(-3.0f);
  s.wunitx1.fill(1.0f);
  s.wunity1.fill(0.0f);
  s.wunitx2.fill(0.0f);
  s.wunity2.fill(1.0f);
  struct Case {
    double t;
    float f;  // share of the next set
  };
  const Case cases[] = {{50.0, 0.0f},  {100.0, 0.0f}, {125.0, 0.25f},
                        {150.0, 0.5f}, {200.0, 1.0f}, {900.0, 1.0f}};
  const int g = 5;
  for (const auto& c : cases) {
    at(c.t);
    const float f = c.f;
    EXPECT_FLOAT_EQ(s.Whgt(g), 1.0f + 2.0f * f) << c.t;
    EXPECT_FLOAT_EQ(s.Wper(g), 4.0f + 4.0f * f) << c.t;
    EXPECT_FLOAT_EQ(s.Wdiss(g), 10.0f * f) << c.t;
    EXPECT_FLOAT_EQ(s.Wbrk(g), f) << c.t;
    EXPECT_FLOAT_EQ(s.wavestrx(g), 1.0f + 2.0f * f) << c.t;
    EXPECT_FLOAT_EQ(s.wavestry(g), -1.0f - 2.0f * f) << c.t;
    // (1 - f, f) scaled to length 1.
    const double m = std::hypot(1.0 - f, f);
    EXPECT_NEAR(s.wunitx(g), (1.0 - f) / m, 1e-6) << c.t;
    EXPECT_NEAR(s.wunity(g), f / m, 1e-6) << c.t;
    EXPECT_NEAR(s.Wang(g), std::atan2(f, 1.0 - f), 1e-6) << c.t;
  }
  // Half way the direction is 45 degrees.
  at(150.0);
  EXPECT_NEAR(s.Wang(1), kStPi / 4, 1e-6);
  EXPECT_NEAR(s.wunitx(1), std::sqrt(0.5), 1e-6);
}

// The finishing of the active cells: the height capped at 1.5 h before the ramp, heights by
// the root of the ramp and forces by the ramp; a dry cell without height, forces and orbital
// velocities but with its period, dissipation, breaking and direction; a short period raised
// to 1 s; a zero direction vector left at zero with angle 0.
TEST_F(SteerStep, CellsAreCappedRampedAndMasked) {
  auto& s = steer_def;
  auto& f = flow_def;
  hydro_def.wavemassflux = true;
  sets(0.8f, 0.8f, 6.0f, 6.0f);
  s.wavestrx1.fill(4e-4f);
  s.wavestrx2.fill(4e-4f);
  s.wavestry1.fill(-2e-4f);
  s.wavestry2.fill(-2e-4f);
  s.Wdiss1.fill(3.0f);
  s.Wdiss2.fill(3.0f);
  s.Wbrk1.fill(1.0f);
  s.Wbrk2.fill(1.0f);
  for (auto* a : {&s.wunitx1, &s.wunitx2}) a->fill(0.6f);
  for (auto* a : {&s.wunity1, &s.wunity2}) a->fill(0.8f);
  // Cell 1: 2 m of waves in 1 m of water. Cell 2 dry. Cell 3: period 0.4 s. Cell 4: no
  // direction.
  f.h(1) = 1.0f;
  s.Whgt2(1) = 2.0f;
  f.iwet(2) = 0;
  s.Wper2(3) = 0.4f;
  s.wunitx2(4) = s.wunity2(4) = 0.0f;

  for (const float ramp : {1.0f, 0.25f}) {
    run_def.ramp = ramp;
    at(250.0);
    const float r = std::sqrt(ramp);
    EXPECT_FLOAT_EQ(s.Whgt(1), 1.5f * r) << ramp;
    EXPECT_FLOAT_EQ(s.Whgt(3), 0.8f * r) << ramp;
    EXPECT_FLOAT_EQ(s.wavestrx(1), 4e-4f * ramp) << ramp;
    EXPECT_FLOAT_EQ(s.wavestry(4), -2e-4f * ramp) << ramp;
    EXPECT_FLOAT_EQ(s.Wdiss(1), 3.0f) << ramp;
    EXPECT_FLOAT_EQ(s.Wbrk(1), 1.0f) << ramp;

    for (float* v : {&s.Whgt(2), &s.wavestrx(2), &s.wavestry(2), &s.Worb(2), &s.Worbrep(2),
                     &f.us(2), &f.vs(2)})
      EXPECT_EQ(*v, 0.0f) << ramp;
    EXPECT_EQ(s.Wper(2), 6.0f);
    EXPECT_EQ(s.Wdiss(2), 3.0f);
    EXPECT_EQ(s.Wbrk(2), 1.0f);
    EXPECT_NEAR(s.Wang(2), std::atan2(0.8, 0.6), 1e-6);

    EXPECT_EQ(s.Wper(3), 1.0f);
    EXPECT_EQ(s.wunitx(4), 0.0f);
    EXPECT_EQ(s.wunity(4), 0.0f);
    EXPECT_EQ(s.Wang(4), 0.0f);
  }
  // No ramp yet: no height anywhere, the period kept.
  run_def.ramp = 0.0f;
  at(250.0);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(s.Whgt(i), 0.0f) << i;
    EXPECT_EQ(s.wavestrx(i), 0.0f) << i;
  }
  EXPECT_EQ(s.Wper(1), 6.0f);
}

// Waves of 1 m and 8 s in 5 m of still water, by linear theory (the wave model's g = 9.806 in
// the dispersion relation): L = 53.07 m, near-bed orbital velocity pi H / (T sinh kh) =
// 0.6262 m/s and the mass-flux velocity 9.81 H^2 / (16 h c), c = L / T: 0.018485 m/s, along
// the wave direction.
TEST_F(SteerStep, LinearWaveQuantitiesOfAFinishedCell) {
  auto& s = steer_def;
  sets(1.0f, 1.0f, 8.0f, 8.0f);
  for (auto* a : {&s.wunitx1, &s.wunitx2}) a->fill(0.6f);
  for (auto* a : {&s.wunity1, &s.wunity2}) a->fill(0.8f);
  const double k = test::dispersion_root(2 * kStPi / 8, 5.0, 0.0, 9.806);
  const double L = 2 * kStPi / k;
  ASSERT_NEAR(L, 53.07, 0.005);
  const double orb = kStPi / (8 * std::sinh(k * 5));
  const double q = 9.81 / (16 * 5 * (L / 8));
  EXPECT_NEAR(orb, 0.6262, 1e-4);
  EXPECT_NEAR(q, 0.018485, 1e-6);

  // Mass flux off: us, vs untouched.
  at(150.0);
  EXPECT_NEAR(s.Wlen(1), L, 2e-3 * L);
  EXPECT_NEAR(s.Worb(1), orb, 1e-3 * orb);
  EXPECT_EQ(flow_def.us(1), -7.0f);
  EXPECT_EQ(flow_def.vs(1), -7.0f);

  hydro_def.wavemassflux = true;
  at(150.0);
  EXPECT_NEAR(flow_def.us(1), 0.6 * q, 1e-3 * q);
  EXPECT_NEAR(flow_def.vs(1), 0.8 * q, 1e-3 * q);
  // The ghost cell is not finished.
  EXPECT_EQ(flow_def.us(5), -7.0f);
}

// With the roller on, the roller energy of the last wave run comes from the wave grid through
// the wave-to-flow weights, then takes the ramp and the wet mask on the active cells. A 2 x 2
// wave grid R(1,1) = 1, R(2,1) = 2, R(2,2) = 4, R(1,2) = 3.
TEST_F(SteerStep, RollerEnergyFromTheWaveGridIsRampedAndMasked) {
  auto& s = steer_def;
  auto& rd = roller_def;
  rd.iroller = true;
  s.wni = s.wnj = 2;
  s.iwavfl.resize(5, 2, 0);
  s.cwavfl.resize(5, 4, 0.0f);
  auto box = [&](int k, int i, int j, std::initializer_list<float> w) {
    s.iwavfl(k, 1) = i;
    s.iwavfl(k, 2) = j;
    int n = 1;
    for (float x : w) s.cwavfl(k, n++) = x;
  };
  box(1, 1, 1, {0.25f, 0.25f, 0.25f, 0.25f});  // mean of the four: 2.5
  box(2, 2, 2, {1.0f, 0.0f, 0.0f, 0.0f});      // the last point, its neighbours clamped: 4
  box(3, 0, 0, {1.0f, 0.0f, 0.0f, 0.0f});      // no wave point: 0
  box(4, 1, 1, {1.0f, 0.0f, 0.0f, 0.0f});      // dry
  box(5, 1, 2, {1.0f, 0.0f, 0.0f, 0.0f});      // ghost cell: 3, not finished
  flow_def.iwet(4) = 0;
  // Before the roller has run there is no roller energy.
  at(150.0);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(s.Eroller(k), 0.0f) << k;

  rd.rollenergy.resize(2, 2);
  rd.rollenergy(1, 1) = 1.0f, rd.rollenergy(2, 1) = 2.0f, rd.rollenergy(2, 2) = 4.0f,
                   rd.rollenergy(1, 2) = 3.0f;
  run_def.ramp = 0.25f;
  at(150.0);
  const float expected[] = {0.625f, 1.0f, 0.0f, 0.0f, 3.0f};
  for (int k = 1; k <= 5; ++k) EXPECT_FLOAT_EQ(s.Eroller(k), expected[k - 1]) << k;
}

// With sediment transport the cells wet at any step since the last wave run stay marked.
TEST_F(SteerStep, WetSinceTheLastWaveRunAccumulates) {
  auto& s = steer_def;
  sed_def.sedtrans = true;
  s.wetsteer.fill(0.0f);
  flow_def.iwet(1) = flow_def.iwet(2) = 0;
  at(150.0);
  flow_def.iwet(2) = 1;
  flow_def.iwet(3) = 0;
  at(160.0);
  const float expected[] = {0, 1, 1, 1, 0};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(s.wetsteer(i), expected[i - 1]) << i;
}

// A step exactly at the next wave time runs no wave run (the run mode 3 window stays) and
// takes the next set.
TEST_F(SteerStep, StepAtTheNextWaveTimeRunsNoWaves) {
  auto& s = steer_def;
  run_def.runmode = 3;
  s.nsteer = 2;
  sets(1.0f, 2.0f, 5.0f, 5.0f);
  at(200.0);
  EXPECT_EQ(s.nsteer, 2);
  EXPECT_EQ(s.tsteer1, 100.0);
  EXPECT_EQ(s.tsteer2, 200.0);
  EXPECT_FLOAT_EQ(s.Whgt(1), 2.0f);
}

// A run without the two sets (constant waves of the sediment set-up) keeps its fields.
TEST_F(SteerStep, ConstantWavesAreLeftAlone) {
  steer_def = SteerDef{};
  steer_def.Whgt.resize(5, 1.25f);
  run_def.runmode = 5;
  at(150.0);
  EXPECT_EQ(steer_def.Whgt(3), 1.25f);
}

// The neighbour smoother of a flow-cell field on a row of three cells (1 - 2 - 3, each end cell
// with a ghost cell beyond it): each cell takes the mean of itself and its wet active
// neighbours; ghost cells are neither read nor changed.
TEST_F(SteerStep, SmoothingAveragesWithWetNeighbours) {
  auto& g = grid_def;
  g.ncells = 3;
  g.ncellstot = 5;
  g.ncface.resize(5, 0);
  g.cell2cell.resize(5, 4, 0);
  g.ncface(1) = g.ncface(2) = g.ncface(3) = 2;
  g.cell2cell(1, 1) = 4, g.cell2cell(1, 2) = 2;
  g.cell2cell(2, 1) = 1, g.cell2cell(2, 2) = 3;
  g.cell2cell(3, 1) = 2, g.cell2cell(3, 2) = 5;
  struct Case {
    int dry;  // a dry cell, 0 none
    int niter;
    float expected[3];
  };
  const Case cases[] = {
      {0, 1, {1.5f, 3.0f, 4.5f}},    // (0+3)/2, (0+3+6)/3, (3+6)/2
      {0, 2, {2.25f, 3.0f, 3.75f}},  // once more from (1.5, 3, 4.5)
      {3, 1, {1.5f, 1.5f, 4.5f}},    // cell 3 dry: left out of cell 2's mean, keeps its own
      {0, 0, {0.0f, 3.0f, 6.0f}},
  };
  for (const auto& c : cases) {
    flow_def.iwet.resize(5, 1);
    if (c.dry > 0) flow_def.iwet(c.dry) = 0;
    Array1<float> var(5);
    var(1) = 0.0f, var(2) = 3.0f, var(3) = 6.0f, var(4) = 100.0f, var(5) = -100.0f;
    SMOOTH_FLOWGRID_VAR(var, c.niter);
    for (int i = 1; i <= 3; ++i)
      EXPECT_FLOAT_EQ(var(i), c.expected[i - 1])
          << "dry " << c.dry << " n " << c.niter << " cell " << i;
    EXPECT_EQ(var(4), 100.0f);
    EXPECT_EQ(var(5), -100.0f);
  }
}

// ---- Whole coupled runs

// A plane beach in a closed basin: 30 x 8 flow cells of 10 m, depth 6 - 0.02 x (6.1 - 0.2 c in
// column c, 0.1 m in the last), and a wave grid of the same 10 m cells over the same area (the
// two grids coincide) with the same depths. Spectra of five frequencies 0.10 .. 0.30 Hz and
// three direction bins of 45 degrees (-45, 0, 45 degrees), uniform over the frequencies: spread
// evenly over the three bins, a density c gives Hs = 4 sqrt(m0), m0 = (pi/4) 15 0.05 c =
// 0.5890486 c (see the wave model's run tests), so 1 m for c = 0.1061033; in the middle bin only
// (waves normal to the shore, no spreading), m0 = (pi/4) 5 0.05 c = 0.1963495 c. One record per
// wave run.
constexpr double kStUnitDensity = 0.0625 / 0.5890486;
constexpr double kStUnitDensityNormal = 0.0625 / 0.1963495;

class SteerBeachRun : public test::WaveProgramRun {
 protected:
  void SetUp() override {
    WaveProgramRun::SetUp();
    omp_set_num_threads(2);
  }
  static std::string st_spectrum_record(int n, double hs, bool spread = true) {
    std::string rec = std::to_string(n) + " 0.0 0.0 0.2 0.0\n";
    const std::string c =
        std::to_string((spread ? kStUnitDensity : kStUnitDensityNormal) * hs * hs);
    for (int i = 0; i < 5; ++i) rec += spread ? c + " " + c + " " + c + "\n" : "0 " + c + " 0\n";
    return rec;
  }
  // The flow grid, the wave inputs (records records) and the card file with `extra` cards;
  // gives the card file's name.
  std::string write_beach(int records, const std::string& extra, bool spread = true) {
    const std::string d = dir.path().string() + "/";
    {
      ConsoleCapture quiet;
      EXPECT_EQ(grid_make_main({"--out", d + "beach_grid.h5", "--ni", "30", "--nj", "8", "--dx",
                                "10", "--dy", "10", "--depth", "6", "--slope-x", "-0.02"}),
                0);
    }
    test::write_file(d + "beach.sim",
                     "ZOR       0.0 0.0 0.0\nOPTS  beach.opt\nDEP   beach.dep\nSPEC  beach.spc\n"
                     "WAVE  beach_wavfld.dat\nBREAK beach_break.dat\nRADS  beach_radstress.dat\n");
    test::write_file(d + "beach.opt",
                     test::tagged_options("1       !iprp\n0       !icur\n1       "
                                          "!ibre\n1       !irs\n0       !kout\n"
                                          "0       !iplov\n1       !iproc\n2       "
                                          "!iwvb\n"));
    std::string dep = "30 8 10\n";
    for (int j = 1; j <= 8; ++j) {
      for (int i = 1; i <= 30; ++i) dep += std::to_string(6.1 - 0.2 * i) + " ";
      dep += "\n";
    }
    test::write_file(d + "beach.dep", dep);
    std::string spc = "5 3\n0.10 0.15 0.20 0.25 0.30\n";
    for (int n = 1; n <= records; ++n) spc += st_spectrum_record(n, 1.0, spread);
    test::write_file(d + "beach.spc", spc);
    test::write_file(
        d + "beach.zrcards",
        test::cards_changed("GRID_FILE beach_grid.h5\n"
                            "BATHYMETRY_DATASET beach_grid.h5 \"Grid/Datasets/Depth\"\n"
                            "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
                            "STARTING_DATE_TIME 2024-06-01 00:00:00\n"
                            "DURATION_RUN 1.0 hrs\n"
                            "DURATION_RAMP 0.25 hrs\n"
                            "HYDRO_TIMESTEP 30.0 sec\n"
                            "MANNINGS_N_CONSTANT 0.025\n"
                            "WATER_PONDING ON\n"
                            "WAVE_SIM_FILE beach.sim\n"
                            "STEERING_INTERVAL 0.25 hrs\n",
                            extra) +
            "END_PARAMETERS\n");
    return d + "beach.zrcards";
  }
  // Starts the run of `card` as the program does (console captured into `console`).
  void start(const std::string& card) { test::set_up_program(card, true); }
  // Every module back at its start, as in a new process (the working directory kept).
  void fresh_process() {
    wave_close_outputs();
    const int threads = RunTest::threads_at_start;
    RunTest::SetUp();
    RunTest::threads_at_start = threads;
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    roller_def = RollerDef{};
    clear_input_files();
    omp_set_num_threads(2);
  }
  static void one_step() {
    FLOW_TIME_ADVANCE();
    FLOW_IMP();
    UPDATE();
  }
  // Water volume of the active cells, sum A h (m^3).
  static double volume() {
    double v = 0.0;
    for (int i = 1; i <= grid_def.ncells; ++i) v += double(grid_def.areap(i)) * flow_def.h(i);
    return v;
  }
  // The state a rerun must give again bit for bit.
  struct EndState {
    std::vector<float> p, u, v, hgt, strx;
  };
  static EndState end_state() {
    EndState e;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      e.p.push_back(flow_def.p(i));
      e.u.push_back(flow_def.u(i));
      e.v.push_back(flow_def.v(i));
      e.hgt.push_back(steer_def.Whgt(i));
      e.strx.push_back(steer_def.wavestrx(i));
    }
    return e;
  }
  static int count_lines(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const auto& l : lines) n += l == text ? 1 : 0;
    return n;
  }
};

// Waves of 1 m normal to the shore, without spreading. One hour with a wave run every quarter
// hour: the first wave run at the start, then four
// more (at the first step for 0.25 h, and after 0.25, 0.5 and 0.75 h). Normal incidence on an
// alongshore-uniform beach keeps every alongshore row level and the alongshore current 0; the
// closed basin keeps its water; the waves break near the shore only and push the water up the
// beach. A rerun reads the weight caches and ends bit for bit the same.
TEST_F(SteerBeachRun, NormalWavesOnAPlaneBeach) {
  const std::string card = write_beach(5, "", false);
  EndState first;
  for (int run = 1; run <= 2; ++run) {
    if (run == 2) fresh_process();
    ConsoleCapture con;
    start(card);
    const double v0 = volume();
    while (run_def.timeend > run_def.timesec) one_step();
    const std::string console = con.output();
    const auto lines = test::lines_of(console);
    const auto diag = test::lines_of(diag_text());
    EXPECT_EQ(count_lines(lines, "*** Finished ZOR-Wave Run ***"), 1) << console;
    EXPECT_EQ(count_lines(diag, "*** Finished ZOR-Wave Run ***"), 1);
    EXPECT_EQ(count_lines(lines, "*** Starting ZOR-Wave run ***"), 4);
    EXPECT_EQ(count_lines(diag, "*** Starting ZOR-Wave run ***"), 4);
    EXPECT_EQ(count_lines(lines, "*** ZOR-Flow run successful ***"), 4);
    EXPECT_EQ(count_lines(diag, "*** ZOR-Wave run successful ***"), 4);
    // The wave model's option echo of each run is in the diagnostic file, those of the runs in
    // the steps between their banners.
    int echoes = 0, inside = 0;
    bool open = false;
    for (const auto& l : diag) {
      if (l == "*** Starting ZOR-Wave run ***") open = true;
      if (l == "*** ZOR-Wave run successful ***") open = false;
      if (l.find("iprp    icur    ibk     irs    kout") != std::string::npos) {
        ++echoes;
        inside += open ? 1 : 0;
      }
    }
    EXPECT_EQ(echoes, 5);
    EXPECT_EQ(inside, 4);
    const std::string how = run == 1 ? "Calculating" : "Reading";
    EXPECT_EQ(count_lines(lines, how + " flow-to-wave interpolation coefficients"), 1) << console;
    EXPECT_EQ(count_lines(lines, how + " wave-to-flow interpolation coefficients"), 1);
    EXPECT_EQ(console.find("ERROR"), std::string::npos);
    EXPECT_EQ(console.find("WARNING"), std::string::npos);

    EXPECT_NEAR(volume(), v0, 1e-6 * v0);
    ASSERT_EQ(grid_def.ncells, 240);
    float setup_shore = 0.0f, level_off = 0.0f, hmax = 0.0f;
    bool breaking_offshore = false;
    for (int c = 1; c <= 30; ++c) {
      const float level = flow_def.p(c) / kGrav;
      for (int j = 2; j <= 8; ++j) {
        const int k = (j - 1) * 30 + c;
        EXPECT_NEAR(flow_def.p(k) / kGrav, level, 1e-4) << "column " << c << " row " << j;
        EXPECT_NEAR(steer_def.Whgt(k), steer_def.Whgt(c), 1e-4) << "column " << c << " row " << j;
        EXPECT_NEAR(steer_def.wavestrx(k), steer_def.wavestrx(c),
                    2e-3 * std::fabs(steer_def.wavestrx(c)))
            << "column " << c << " row " << j;
        EXPECT_LE(std::fabs(steer_def.wavestry(k)), 1e-3 * std::fabs(steer_def.wavestrx(c)) + 1e-8)
            << "column " << c << " row " << j;
      }
      // The waves are the same along every row (as the depths they see: 1e-4 m, forces 2e-3),
      // and so is the water level; the flow
      // itself answers the forcing with a weak circulation beside the side walls of the basin
      // (up to 1.1e-3 m/s in the last wet columns, with or without wall friction), which bounds
      // the alongshore current here. The waves feel that circulation from column 9 on, where the
      // wave model no longer copies the middle row across: the force of the edge row 1 differs
      // from that of the middle rows by at most 5e-4 of it, and by 1.2e-3 in column 17, where
      // the force turns shoreward and is small (7.8e-4 m^2/s^2).
      for (int j = 1; j <= 8; ++j)
        EXPECT_LT(std::fabs(flow_def.v((j - 1) * 30 + c)), 2e-3) << "column " << c << " row " << j;
      if (c == 28) setup_shore = level;
      if (c == 2) level_off = level;
      hmax = std::max(hmax, steer_def.Whgt(c));
      if (c <= 10 && (steer_def.Wbrk(c) > 0.0f || steer_def.wavestrx(c) != 0.0f))
        breaking_offshore = true;
    }
    // The waves of 1 m shoal little in 6 m and break in the shallows: no force offshore, a
    // set-up at the shore above the level offshore.
    EXPECT_GT(hmax, 0.8f);
    EXPECT_LT(hmax, 1.3f);
    EXPECT_FALSE(breaking_offshore);
    EXPECT_GT(setup_shore, level_off + 0.005f);
    // The current set is at the last wave time, fully ramped: nsteer counts the five runs.
    EXPECT_EQ(steer_def.nsteer, 5);
    EXPECT_DOUBLE_EQ(steer_def.tsteer2, 3600.0);

    const EndState e = end_state();
    if (run == 1) {
      first = e;
    } else {
      EXPECT_EQ(e.p, first.p);
      EXPECT_EQ(e.u, first.u);
      EXPECT_EQ(e.v, first.v);
      EXPECT_EQ(e.hgt, first.hgt);
      EXPECT_EQ(e.strx, first.strx);
    }
  }
}

// Coinciding grids with the same depths, no water level and no current handed to the waves,
// the bed from the flow and no smoothing: the next set after the second wave run (the first
// step's) equals the second case of a run of the wave model alone on the same sim file, point
// by point: the heights, and the forces where the waves break (none elsewhere).
// The surface roller on the same beach (with the wave and roller mass fluxes): one roller solve
// per wave run, the basin keeps its water, and the roller, which carries the breaking energy
// shoreward before handing it to the currents, moves the centroid of the shoreward wave force
// on the middle rows towards the shore against the same run without it.
TEST_F(SteerBeachRun, RollerMovesTheForceShoreward) {
  double centroid[2] = {0.0, 0.0};
  const std::string card =
      write_beach(5, "ROLLER ON\nWAVE_MASS_FLUX ON\nROLLER_MASS_FLUX ON\n", false);
  const std::string with_roller = test::read_file(card);
  std::string without = with_roller;
  for (const std::string line : {"ROLLER ON\n", "ROLLER_MASS_FLUX ON\n"})
    without.erase(without.find(line), line.size());
  for (int roller = 0; roller <= 1; ++roller) {
    if (roller == 1) fresh_process();
    test::write_file(card, roller == 1 ? with_roller : without);
    ConsoleCapture con;
    start(card);
    const double v0 = volume();
    while (run_def.timeend > run_def.timesec) one_step();
    const std::string console = con.output();
    EXPECT_EQ(count_lines(test::lines_of(console), "*** Starting Roller ****"), roller == 1 ? 5 : 0)
        << console;
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    EXPECT_NEAR(volume(), v0, 1e-6 * v0);
    double sxf = 0.0, sf = 0.0;
    for (int j = 3; j <= 6; ++j)
      for (int c = 1; c <= 30; ++c) {
        const int k = (j - 1) * 30 + c;
        const double f = steer_def.wavestrx(k);
        if (f > 0.0) {
          sxf += grid_def.x(k) * f;
          sf += f;
        }
      }
    ASSERT_GT(sf, 0.0) << "no shoreward wave force, roller " << roller;
    centroid[roller] = sxf / sf;
  }
  EXPECT_GT(centroid[1], centroid[0])
      << "without the roller " << centroid[0] << " m, with " << centroid[1] << " m";
}

TEST_F(SteerBeachRun, CoupledWaveRunEqualsTheWaveModelAlone) {
  const std::string card =
      write_beach(2,
                  "WAVE_WATER_LEVEL NONE\nWAVE_CURRENT_VELOCITY NONE\nWAVE_BED_ELEVATION FLOW\n"
                  "WAVE_BREAKING_SMOOTHING_ITERATIONS 0\nWAVE_DISSIPATION_SMOOTHING_ITERATIONS 0\n"
                  "WAVE_STRESS_SMOOTHING_ITERATIONS 0\nWAVE_PERIOD_SMOOTHING_ITERATIONS 0\n");
  // A second record of other waves (1.3 m), so that the case compared is the second one.
  std::string spc =
      "5 3\n0.10 0.15 0.20 0.25 0.30\n" + st_spectrum_record(1, 1.0) + st_spectrum_record(2, 1.3);
  test::write_file(dir.path() / "beach.spc", spc);
  std::string console;
  ASSERT_EQ(test::run_program((dir.path() / "beach.sim").string(), console), 0) << console;
  const auto& w = wave_def;
  ASSERT_EQ(w.ni, 30);
  ASSERT_EQ(w.nj, 8);
  const Array2<float> hgt = w.wvhgt, fx = w.wvfx, fy = w.wvfy;
  Array2<int> brk(30, 8);
  for (int i = 1; i <= 30; ++i)
    for (int j = 1; j <= 8; ++j) brk(i, j) = static_cast<int>(w.wvbrk(i, j));

  fresh_process();
  ConsoleCapture con;
  start(card);
  one_step();
  ASSERT_EQ(steer_def.nsteer, 2) << con.output();
  const auto& s = steer_def;
  int breaking = 0;
  for (int c = 1; c <= 30; ++c)
    for (int j = 1; j <= 8; ++j) {
      const int k = (j - 1) * 30 + c;
      EXPECT_NEAR(s.Whgt2(k), hgt(c, j), 1e-4) << c << " " << j;
      if (brk(c, j) > 0) {
        ++breaking;
        EXPECT_NEAR(s.wavestrx2(k), fx(c, j), 1e-4 * std::fabs(fx(c, j))) << c << " " << j;
        EXPECT_NEAR(s.wavestry2(k), fy(c, j), 1e-4 * std::fabs(fx(c, j)) + 1e-12) << c << " " << j;
      } else {
        EXPECT_EQ(s.wavestrx2(k), 0.0f) << c << " " << j;
        EXPECT_EQ(s.wavestry2(k), 0.0f) << c << " " << j;
      }
    }
  // The 1.3 m waves break over some of the beach, not all of it.
  EXPECT_GT(breaking, 0);
  EXPECT_LT(breaking, 240);
  EXPECT_GT(hgt(1, 4), 1.2f);
}

// The start's wave run sees the flow's start state as every later wave run sees the flow: a run
// started from an initial-condition file with the level 1 m above the still water, and one with
// currents in it (0.4 m/s against the waves, 0.25 m/s along the shore), computes its first
// case over that depth and current. Its heights equal those of the wave model alone over the
// beach's depths plus the level and the file's currents (within 1e-4 m, the depths of the
// flow's bed and of the depth file agreeing to round-off), and differ from those of the same run
// at rest (the still water at the datum, no current) by the sizes given: the deeper water keeps
// the waves from breaking on the last columns, the opposing current steepens them. The flow's
// forcing over the first steering interval comes from that case: it is the previous set of
// the interval (height, and the force where the waves break: no smoothing, as in the
// comparison above), at the start and still after the first step, whose wave run makes the
// next set.
TEST_F(SteerBeachRun, FirstWaveRunSeesTheStartStateOfTheFile) {
  struct Case {
    const char* label;
    float level, u, v;  // of the initial-condition file, uniform
    double apart;       // the heights differ from the case at rest by at least this (m)
  } cases[] = {{"level 1 m", 1.0f, 0.0f, 0.0f, 0.3}, {"currents", 0.0f, -0.4f, 0.25f, 0.005}};
  const std::string smoothing =
      "WAVE_BREAKING_SMOOTHING_ITERATIONS 0\nWAVE_DISSIPATION_SMOOTHING_ITERATIONS 0\n"
      "WAVE_STRESS_SMOOTHING_ITERATIONS 0\nWAVE_PERIOD_SMOOTHING_ITERATIONS 0\n";
  const std::filesystem::path d = dir.path();
  // The first case's heights of the coupled run of `card` started as it says, with the next
  // set and the previous one on the flow cells.
  struct FirstCase {
    Array2<float> hgt;
    std::vector<float> next, prev, fx, prev_after_step;
  };
  auto coupled = [&](const std::string& card) {
    FirstCase out;
    fresh_process();
    ConsoleCapture con;
    start(card);
    EXPECT_EQ(con.output().find("ERROR"), std::string::npos) << con.output();
    out.hgt = wave_def.wvhgt;
    const auto& s = steer_def;
    for (int k = 1; k <= grid_def.ncells; ++k) {
      out.next.push_back(s.Whgt2(k));
      out.prev.push_back(s.Whgt1(k));
      out.fx.push_back(s.wavestrx1(k));
    }
    one_step();
    EXPECT_EQ(s.nsteer, 2);
    for (int k = 1; k <= grid_def.ncells; ++k) out.prev_after_step.push_back(s.Whgt1(k));
    return out;
  };

  // The beach's files, as every coupled run here reads them.
  const std::string card = write_beach(2, smoothing);
  const std::string base_card = test::read_file(card);
  const std::filesystem::path files[] = {d / "beach.dep", d / "beach.sim", d / "beach.opt"};
  std::vector<std::string> base;
  for (const auto& f : files) base.push_back(test::read_file(f.string()));
  // At rest: the still water at the datum, no current.
  const FirstCase rest = coupled(card);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The wave model alone, one case of the first record, over the start's depth (the beach's
    // plus the level) and currents.
    fresh_process();
    std::string dep = "30 8 10\n", cur = "30 8\n1\n";
    for (int j = 1; j <= 8; ++j) {
      for (int i = 1; i <= 30; ++i) {
        dep += std::to_string(6.1 - 0.2 * i + c.level) + " ";
        cur += std::to_string(c.u) + " " + std::to_string(c.v) + " ";
      }
      dep += "\n";
      cur += "\n";
    }
    test::write_file(d / "beach.dep", dep);
    test::write_file(d / "beach.cur", cur);
    test::write_file(d / "alone.spc",
                     "5 3\n0.10 0.15 0.20 0.25 0.30\n" + st_spectrum_record(1, 1.0));
    test::write_file(d / "beach.sim",
                     "ZOR       0.0 0.0 0.0\nOPTS  beach.opt\nDEP   beach.dep\nSPEC  alone.spc\n"
                     "CURR  beach.cur\nWAVE  alone_wavfld.dat\n");
    test::write_file(d / "beach.opt", test::tagged_options("1       !iprp\n1       !icur\n"
                                                           "1       !ibre\n1       !irs\n"
                                                           "1       !iproc\n2       !iwvb\n"));
    std::string console;
    ASSERT_EQ(test::run_program((d / "beach.sim").string(), console), 0) << console;
    const Array2<float> alone = wave_def.wvhgt, fx = wave_def.wvfx;
    Array2<int> brk(30, 8);
    for (int i = 1; i <= 30; ++i)
      for (int j = 1; j <= 8; ++j) brk(i, j) = static_cast<int>(wave_def.wvbrk(i, j));
    for (std::size_t f = 0; f < base.size(); ++f) test::write_file(files[f], base[f]);

    // The coupled run from the initial-condition file.
    test::write_file(card, std::string(base_card).insert(base_card.find("END_PARAMETERS"),
                                                         "INITIAL_CONDITION_FILE start.h5\n"));
    test::write_scalar_datasets((d / "start.h5").string(),
                                {{"Water_Elevation", std::vector<float>(240, c.level)},
                                 {"u", std::vector<float>(240, c.u)},
                                 {"v", std::vector<float>(240, c.v)}});
    const FirstCase first = coupled(card);
    test::write_file(card, base_card);
    ASSERT_EQ(first.hgt.size(1), 30);
    ASSERT_EQ(first.hgt.size(2), 8);
    double apart = 0.0;
    int breaking = 0;
    for (int i = 1; i <= 30; ++i)
      for (int j = 1; j <= 8; ++j) {
        const std::size_t k = static_cast<std::size_t>((j - 1) * 30 + i - 1);
        EXPECT_NEAR(first.hgt(i, j), alone(i, j), 1e-4) << "point " << i << " " << j;
        apart = std::max(apart, double(std::fabs(first.hgt(i, j) - rest.hgt(i, j))));
        // The flow's sets: both the first case, on the cells (one wave point each).
        EXPECT_EQ(first.next[k], first.hgt(i, j)) << "cell " << i << " " << j;
        EXPECT_EQ(first.prev[k], first.next[k]) << "cell " << i << " " << j;
        EXPECT_EQ(first.prev_after_step[k], first.next[k]) << "cell " << i << " " << j;
        if (brk(i, j) > 0) {
          ++breaking;
          EXPECT_NEAR(first.fx[k], fx(i, j), 1e-4 * std::fabs(fx(i, j))) << i << " " << j;
        } else {
          EXPECT_EQ(first.fx[k], 0.0f) << i << " " << j;
        }
      }
    EXPECT_GT(apart, c.apart);
    EXPECT_GT(breaking, 0);
  }
}

// A time step (30 s) longer than the steering interval (18 s): one warning at the start (and
// one that the beach's ramp of 0.25 h outlasts the run), and one wave run per step, each
// moving the wave time on by one interval only (18, 36, 54, 72 s after steps at 30, 60, 90,
// 120 s).
TEST_F(SteerBeachRun, StepLongerThanTheSteeringIntervalRunsTheWavesEveryStep) {
  const std::string card = write_beach(5, "DURATION_RUN 120 sec\nSTEERING_INTERVAL 18 sec\n");
  ConsoleCapture con;
  start(card);
  EXPECT_EQ(run_def.timeend, 120.0);
  double expected_t2 = 0.0;
  while (run_def.timeend > run_def.timesec) {
    const int before = steer_def.nsteer;
    one_step();
    expected_t2 += 18.0;
    EXPECT_EQ(steer_def.nsteer, before + 1) << run_def.timesec;
    EXPECT_NEAR(steer_def.tsteer2, expected_t2, 1e-9) << run_def.timesec;
  }
  const std::string console = con.output();
  int warnings = 0;
  for (const auto& l : test::lines_of(console)) warnings += l.rfind("WARNING: ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(warnings, 2) << console;
  EXPECT_NE(console.find("longer than the steering interval"), std::string::npos);
  EXPECT_NE(
      console.find("WARNING: The ramp of 0.25 h of card DURATION_RAMP is longer than the run"),
      std::string::npos);
  EXPECT_EQ(count_lines(test::lines_of(console), "*** Starting ZOR-Wave run ***"), 4);
}

// The start of a coupled run at time 0: one wave run, both sets equal, the window [0, 0], and
// the current set at the start's ramp (0): no height and no force, while the period, the
// direction and the wave length from them are there before the first output.
TEST_F(SteerBeachRun, StartFillsTheCurrentSetAtTheStartRamp) {
  const std::string card = write_beach(5, "", false);
  ConsoleCapture con;
  start(card);
  const auto& s = steer_def;
  EXPECT_EQ(s.nsteer, 1);
  EXPECT_EQ(s.tsteer1, 0.0);
  EXPECT_EQ(s.tsteer2, 0.0);
  EXPECT_EQ(run_def.ramp, 0.0f);
  // Column 1, 6 m deep: waves of about 1 m with a period of the spectrum (peak 0.2 Hz).
  EXPECT_GT(s.Whgt2(1), 0.8f);
  for (int k = 1; k <= grid_def.ncells; ++k) {
    EXPECT_EQ(s.Whgt1(k), s.Whgt2(k)) << k;
    EXPECT_EQ(s.wavestrx1(k), s.wavestrx2(k)) << k;
    EXPECT_EQ(s.Whgt(k), 0.0f) << k;
    EXPECT_EQ(s.wavestrx(k), 0.0f) << k;
    EXPECT_EQ(s.Wper(k), std::max(s.Wper2(k), 1.0f)) << k;
  }
  EXPECT_GT(s.Wper(1), 3.0f);
  EXPECT_NEAR(s.wunitx(1), 1.0f, 1e-4f);
  // The wave length of the period in 6.1 - 0.2 = 5.9 m of water (g = 9.806 as the wave model).
  const double k1 = test::dispersion_root(2 * kStPi / s.Wper(1), 5.9, 0.0, 9.806);
  EXPECT_NEAR(s.Wlen(1), 2 * kStPi / k1, 1e-3 * 2 * kStPi / k1);
}

// A wave time behind the previous one after a wave run (a negative steering interval, which
// no card gives) stops the run naming the steering cycle.
TEST_F(SteerBeachRun, ReversedSteeringWindowStops) {
  const std::string card = write_beach(5, "", false);
  ConsoleCapture con;
  start(card);
  run_def.dtsteer = -900.0f;
  EXPECT_THROW(one_step(), FatalStop);
  EXPECT_NE(con.output().find("Wave boundary input time series is wrong at 2"), std::string::npos)
      << con.output();
  EXPECT_NE(diag_text().find("Wave boundary input time series is wrong at 2"), std::string::npos);
}

}  // namespace
}  // namespace zor
