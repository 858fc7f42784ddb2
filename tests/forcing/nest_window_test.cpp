// Windows of parent records and of nested boundaries: how many records they hold, when they
// move, reading ahead of a parent that started earlier, the time interpolation, the gap fill
// and the turn of parent currents into the grid frame. Parents here are ADCIRC text files
// written by the test, with hourly records of levels known in closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "flow/flow_def.h"
#include "forcing/nest.h"
#include "output/hot_def.h"
#include "plov/plov_binding.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

// Level of parent point k at parent time s (hours).
using LevelFn = std::function<double(int k, double s)>;

class NestWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    flow_def = FlowDef{};
    flow_def.iwet.resize(4, 1);
  }

  // fort.63 of npts points with records at hours 0, 1, ..., nrec - 1 (stamped in seconds).
  std::string fort63(int npts, int nrec, const LevelFn& f) {
    std::string t =
        "test parent\n" + std::to_string(nrec) + " " + std::to_string(npts) + " 3600 3600 1\n";
    for (int r = 0; r < nrec; ++r) {
      t += std::to_string(3600.0 * r) + " " + std::to_string(r + 1) + "\n";
      for (int k = 1; k <= npts; ++k) t += std::to_string(k) + " " + fmt(f(k, r)) + "\n";
    }
    const std::string file = (dir / "parent.63").string();
    test::write_file(file, t);
    return file;
  }
  static std::string fmt(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.9f", v);
    return b;
  }

  static parent_sim_type parent(const std::string& file, int npts, int order, double toffset) {
    parent_sim_type p;
    p.ptype = 2;
    p.npts = npts;
    p.order = order;
    p.tscale = 1.0 / 3600.0;
    p.toffset = toffset;
    p.wsefile = file;
    p.wsetimes.resize(order + 1);
    p.wsebuf.resize(npts, order + 1);
    p.wserecbuf.resize(npts);
    return p;
  }

  // A boundary of n cells, cell i taking parent point pts[i-1] alone.
  static void boundary(nest_wse_bnd_type& r, int order, std::initializer_list<int> pts) {
    const int n = static_cast<int>(pts.size());
    r.ncells = n;
    r.order = order;
    r.cells.resize(n);
    r.nintp = 3;
    r.intpidx.resize_bounds(1, n, 0, 3);
    r.intpcoef.resize(n, 3);
    int i = 0;
    for (int k : pts) {
      ++i;
      r.cells(i) = i;
      r.intpidx(i, 0) = 1;
      r.intpidx(i, 1) = k;
      r.intpcoef(i, 1) = 1.0f;
    }
    r.wsetimes.resize(order + 1);
    r.wsenest.resize(n, order + 1);
    for (auto* a : {&r.wsebc, &r.wsecur, &r.eta0, &r.gapval}) a->resize(n);
    r.gapflag.resize(n);
    r.parent = 1;
  }

  test::TempDir dir;
};

// A parent whose records do not carry the run to its end stops at the set-up, naming the file,
// its last time and the run's end, not at the step that would need the missing record. Eight
// hourly records (0 to 7 h): the window of order 1 moves when the time reaches its second
// record, so a run to T needs the first record after T, there up to T < 7 h; orders 2 and 3
// need one more after it, there up to T < 6 h. The set-up's rule is checked against the
// window itself: a run the set-up lets pass walks to its end, and the walk to the first end
// refused meets the end of the file when the rule is left out (no run end given).
TEST_F(NestWindow, ParentThatDoesNotReachTheRunsEndStopsAtTheSetUp) {
  const std::string file = fort63(1, 8, [](int, double s) { return s; });
  auto walk = [&](parent_sim_type& p, double end) {
    for (double t = 0.0; t <= end + 1e-9; t += 0.25) {
      run_def.timehrs = t;
      NEST_READ_WSE(p);
    }
  };
  for (int order = 1; order <= 3; ++order) {
    SCOPED_TRACE(order);
    const double first_refused = order == 1 ? 7.0 : 6.0;
    // Passed: the run walks to its end.
    run_def.durationhrs = first_refused - 0.5;
    auto p = parent(file, 1, order, 0.0);
    EXPECT_NO_THROW(walk(p, run_def.durationhrs));
    // Refused at the set-up.
    run_def.durationhrs = first_refused;
    auto q = parent(file, 1, order, 0.0);
    run_def.timehrs = 0.0;
    ConsoleCapture con("\n");
    EXPECT_THROW(NEST_READ_WSE(q), FatalStop);
    EXPECT_NE(con.output().find("ERROR: The parent file does not reach the end of the run\n"
                                "  File: " +
                                file +
                                "\n  Its last record is at 25200 s (7 h of the run); the run "
                                "ends at " +
                                (order == 1 ? std::string("7") : std::string("6")) + " h"),
              std::string::npos)
        << con.output();
    EXPECT_EQ(q.wserec, 0);  // nothing read into the window
    // Without a run end the walk to the refused end meets the end of the file.
    run_def.durationhrs = 0.0;
    auto r = parent(file, 1, order, 0.0);
    con.clear();
    EXPECT_THROW(walk(r, first_refused), FatalStop);
    EXPECT_NE(con.output().find("The file ends after the record of 25200 s"), std::string::npos)
        << con.output();
  }
}

// A parent run of this model written as PLOV files: the level dataset "Run/Water_Elevation"
// or the current dataset "Run/Current_Velocity" of one point, with records at the stored
// times (h of the parent), the level (and both current components) equal to the time.
class NestWindowPlov : public NestWindow {
 protected:
  std::string plov(const std::string& name, const std::vector<double>& times, bool velocity) {
    const std::string file = (dir / name).string();
    hid_t fid = -1, hs = 0, d = -1;
    int st = 0;
    PV_CREATE_FILE(file, 1, fid, hs);
    if (velocity)
      PV_CREATE_VECTOR_DATASET(fid, "Run/Current_Velocity", "m/s", "hours", -1, d, hs);
    else
      PV_CREATE_SCALAR_DATASET(fid, "Run/Water_Elevation", "m", "hours", -1, d, hs);
    EXPECT_GT(hs, 0);
    for (double t : times) {
      const std::vector<float> v(velocity ? 2 : 1, static_cast<float>(t));
      if (velocity)
        PV_WRITE_VECTOR_TIMESTEP(d, t, 1, 2, v, st);
      else
        PV_WRITE_SCALAR_TIMESTEP(d, t, 1, v, st);
      EXPECT_GE(st, 0);
    }
    PV_CLOSE_GROUP(d, st);
    PV_CLOSE_FILE(fid, st);
    return file;
  }
  // A parent of this model (times in hours) started toffset hours after this run.
  static parent_sim_type plov_parent(const std::string& wse, const std::string& vel, int order,
                                     double toffset) {
    parent_sim_type p;
    p.ptype = 1;
    p.npts = 1;
    p.order = p.velorder = order;
    p.tscale = 1.0;
    p.toffset = toffset;
    p.wsefile = wse;
    p.wsepath = "Run/Water_Elevation";
    p.wsetimes.resize(order + 1);
    p.wsebuf.resize(1, order + 1);
    p.wserecbuf.resize(1);
    if (!vel.empty()) {
      p.readvel = true;
      p.velfile = vel;
      p.velpath = "Run/Current_Velocity";
      p.veltimes.resize(order + 1);
      p.ubuf.resize(1, order + 1);
      p.vbuf.resize(1, order + 1);
      p.urecbuf.resize(1);
      p.vrecbuf.resize(1);
    }
    return p;
  }
  // The run's clock from 0 to its end: steps of dt0 s (0: of a quarter hour) while the time
  // is before the end, as the time loop takes them; the parent's windows brought forward at
  // each step.
  static void walk(parent_sim_type& p, double end_h, double dt0) {
    const double dt = dt0 > 0.0 ? dt0 : 900.0;
    run_def.timehrs = 0.0;
    NEST_READ_WSE(p);
    if (p.readvel) NEST_READ_VEL(p);
    for (double n = 1.0; (n - 1.0) * dt < 3600.0 * end_h; n += 1.0) {
      run_def.timehrs = n * dt / 3600.0;
      NEST_READ_WSE(p);
      if (p.readvel) NEST_READ_VEL(p);
    }
  }
  static void set_end(double end_h, double dt0) {
    run_def.durationhrs = end_h;
    run_def.timeend = 3600.0 * end_h;
    run_def.timestart = 0.0;
    run_def.dtime0 = dt0;
  }
};

// A PLOV parent's dataset whose records do not carry the run to its last step stops at the
// set-up, naming the file, the dataset, its last time (as stored and in hours of the run) and
// the run's end. Stored records at 0, 1, ..., 7 h. The window of order 1 needs the first record
// after the last step, orders 2 and 3 one more; a parent started earlier (RELATIVE_START_TIME
// -1.5 h) has its records at -1.5 ... 5.5 h of the run; a run whose end is not a whole number
// of steps has its last step past the end. Each case's first end refused is checked against
// the window itself: the end just before it walks to its last step, and without the set-up's
// rule (no run end given) the walk to the refused end meets the end of the dataset.
TEST_F(NestWindowPlov, ParentDatasetThatDoesNotReachTheRunsEndStopsAtTheSetUp) {
  const std::vector<double> hourly = {0, 1, 2, 3, 4, 5, 6, 7};
  const std::string wse = plov("parent.h5", hourly, false);
  const std::string vel = plov("parent_vel.h5", hourly, true);
  // The level file of the currents' cases reaches further.
  const std::string wse_long = plov("parent_long.h5", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, false);
  struct Case {
    const char* what;
    bool velocity;
    int order;
    double toffset, dt0;     // h, s
    double passes, refused;  // run ends (h)
    const char* said;        // the stop's lines after the file and the dataset
  };
  const Case cases[] = {
      {"order 1", false, 1, 0.0, 0.0, 6.75, 7.0,
       "  Its last record is at 7 h (7 h of the run); the run ends at 7 h\n"
       "  The time interpolation of order 1 needs 9 records up to the run's end; the dataset "
       "holds 8"},
      {"order 3", false, 3, 0.0, 0.0, 5.75, 6.0,
       "  Its last record is at 7 h (7 h of the run); the run ends at 6 h\n"
       "  The time interpolation of order 3 needs 9 records up to the run's end; the dataset "
       "holds 8"},
      {"parent started 1.5 h earlier, order 2", false, 2, -1.5, 0.0, 4.25, 4.5,
       "  Its last record is at 7 h (5.5 h of the run); the run ends at 4.5 h\n"},
      // Steps of 1 h: a run to 6.5 h takes its last step at 7 h.
      {"last step past the end", false, 1, 0.0, 3600.0, 6.0, 6.5,
       "  Its last record is at 7 h (7 h of the run); the run ends at 6.5 h (its last step at "
       "7 h)\n"},
      {"currents, order 2", true, 2, 0.0, 0.0, 5.75, 6.0,
       "  Its last record is at 7 h (7 h of the run); the run ends at 6 h\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dataset = c.velocity ? "Run/Current_Velocity" : "Run/Water_Elevation";
    const std::string file = c.velocity ? vel : wse;
    auto make = [&] {
      return c.velocity ? plov_parent(wse_long, file, c.order, c.toffset)
                        : plov_parent(file, "", c.order, c.toffset);
    };
    // Passed: the run walks to its last step.
    set_end(c.passes, c.dt0);
    auto p = make();
    EXPECT_NO_THROW(walk(p, c.passes, c.dt0));
    // Refused at the set-up, before a record is read.
    set_end(c.refused, c.dt0);
    auto q = make();
    run_def.timehrs = 0.0;
    ConsoleCapture con("\n");
    EXPECT_THROW(
        {
          NEST_READ_WSE(q);
          NEST_READ_VEL(q);
        },
        FatalStop);
    EXPECT_NE(con.output().find("ERROR: The parent file does not reach the end of the run\n"
                                "  File: " +
                                file + "\n  Dataset: " + dataset + "\n" + c.said),
              std::string::npos)
        << con.output();
    EXPECT_EQ(c.velocity ? q.velrec : q.wserec, 0);
    // Without a run end the walk to the refused end meets the end of the dataset.
    set_end(0.0, 0.0);
    auto r = make();
    con.clear();
    EXPECT_THROW(walk(r, c.refused, c.dt0), FatalStop);
    EXPECT_NE(
        con.output().find(std::string("ERROR: Dataset ") +
                          (c.velocity ? "Current Velocity" : "Water Elevation") + " not found"),
        std::string::npos)
        << con.output();
  }
}

// A dataset created with no record written (it has no times yet), or a path the file does
// not hold, stops at the set-up as the run's first read would, naming the file and the path.
TEST_F(NestWindowPlov, ParentDatasetWithoutRecordsStopsAtTheSetUp) {
  const std::string empty = plov("empty.h5", {}, false);
  set_end(1.0, 0.0);
  for (const char* path : {"Run/Water_Elevation", "Run/Depth"}) {
    SCOPED_TRACE(path);
    auto p = plov_parent(empty, "", 1, 0.0);
    p.wsepath = path;
    ConsoleCapture con("\n");
    EXPECT_THROW(NEST_READ_WSE(p), FatalStop);
    EXPECT_NE(con.output().find("ERROR: Dataset Water Elevation not found\n File: " + empty +
                                "\n Path: " + path),
              std::string::npos)
        << con.output();
    EXPECT_EQ(p.wserec, 0);
  }
}

// A parent whose records begin after the run's first step (a relative start time or a start
// date later than the run's) stops at the set-up as one that ends early does, naming the file,
// its first record's time and the run's start: the window would otherwise hold the first
// record's level, flat, until the parent starts (for a whole run when it starts after the end).
// A parent whose first record falls on the first step is read. Steps of 300 s: the records
// are first read at 1/12 h.
TEST_F(NestWindow, ParentThatStartsAfterTheRunsFirstStepStopsAtTheSetUp) {
  const std::string file = fort63(1, 8, [](int, double s) { return s; });
  run_def.durationhrs = 2.0;
  struct Case {
    double toffset;
    const char* first;  // the first record in hours of the run, as the message writes it
  };
  for (const Case c : {Case{5.0, "5"}, Case{100.0, "100"}, Case{0.1, "0.1"}}) {
    SCOPED_TRACE(c.toffset);
    auto p = parent(file, 1, 2, c.toffset);
    run_def.timehrs = 300.0 / 3600.0;
    ConsoleCapture con("\n");
    EXPECT_THROW(NEST_READ_WSE(p), FatalStop);
    EXPECT_NE(con.output().find("ERROR: The parent file starts after the start of the run\n"
                                "  File: " +
                                file + "\n  Its first record is at 0 s (" + c.first +
                                " h of the run); the run starts at 0 h (its first step at "
                                "0.0833333 h)\n"),
              std::string::npos)
        << con.output();
    EXPECT_EQ(p.wserec, 0);
  }
  for (const double toffset : {300.0 / 3600.0, 0.0, -3.0}) {
    SCOPED_TRACE(toffset);
    auto p = parent(file, 1, 2, toffset);
    run_def.timehrs = 300.0 / 3600.0;
    EXPECT_NO_THROW(NEST_READ_WSE(p));
  }
}

// A level that turns between records: 0, 0.202, 0.199, 0 and 0 m at 0 to 4 h. Between 1 and
// 2 h the parent's level barely changes, but the curve through three or four records bows
// above it: at 1.5 h the quadratic through the records at 1, 2 and 3 h (the window of order 2
// there) gives 0.375 x 0.202 + 0.75 x 0.199 - 0.125 x 0 = 0.225 m; order 3 (a window of four
// records, weights over three of them: 0, 1 and 2 h) -0.125 x 0 + 0.75 x 0.202 + 0.375 x
// 0.199 = 0.2261 m. The boundary holds them within the two records t lies between, 0.199 to
// 0.202 m; the line of order 1 lies within them already (0.2005 m).
TEST_F(NestWindow, ALevelIsHeldWithinTheTwoParentRecordsItLiesBetween) {
  const double levels[] = {0.0, 0.202, 0.199, 0.0, 0.0};
  const std::string file = fort63(1, 5, [&](int, double s) { return levels[int(s)]; });
  run_def.durationhrs = 2.0;
  struct Case {
    int order;
    double at_1_5;
  };
  for (const Case c : {Case{1, 0.2005}, Case{2, 0.202}, Case{3, 0.202}}) {
    SCOPED_TRACE(c.order);
    auto p = parent(file, 1, c.order, 0.0);
    nest_wse_bnd_type r;
    boundary(r, c.order, {1});
    for (double t = 0.0; t <= 2.0 + 1e-9; t += 0.125) {
      run_def.timehrs = t;
      NEST_READ_WSE(p);
      NEST_BND_WSE(r, p);
      if (t > 1.0 && t < 2.0) {
        EXPECT_GE(r.wsecur(1), 0.199f - 1e-6f) << "at " << t << " h";
        EXPECT_LE(r.wsecur(1), 0.202f + 1e-6f) << "at " << t << " h";
      }
      if (t == 1.5) {
        EXPECT_NEAR(r.wsecur(1), c.at_1_5, 1e-6);
      }
    }
  }
}

TEST_F(NestWindow, OrdersOneToThreeHoldTwoToFourRecords) {
  const std::string file = fort63(1, 8, [](int, double s) { return s; });
  for (int order = 1; order <= 3; ++order) {
    SCOPED_TRACE(order);
    auto p = parent(file, 1, order, 0.0);
    run_def.timehrs = 0.5;
    NEST_READ_WSE(p);
    EXPECT_EQ(p.wserec, order + 1);
    for (int k = 1; k <= order + 1; ++k) {
      EXPECT_DOUBLE_EQ(p.wsetimes(k), k - 1.0);
      EXPECT_FLOAT_EQ(p.wsebuf(1, k), k - 1.0f);
    }
    // The window moves when the model time reaches its record max(order, 2).
    const int m = std::max(order, 2);
    run_def.timehrs = m - 1.0 - 1e-9;
    NEST_READ_WSE(p);
    EXPECT_DOUBLE_EQ(p.wsetimes(1), 0.0);
    run_def.timehrs = m - 1.0;
    NEST_READ_WSE(p);
    EXPECT_DOUBLE_EQ(p.wsetimes(1), 1.0);
    EXPECT_FLOAT_EQ(p.wsebuf(1, order + 1), order + 1.0f);
  }
}

TEST_F(NestWindow, TheBoundaryMovesOnlyAfterTheParentAndTakesTheNextRecord) {
  const std::string file = fort63(2, 6, [](int k, double s) { return 10.0 * k + s; });
  auto p = parent(file, 2, 2, 0.0);
  nest_wse_bnd_type r;
  boundary(r, 2, {2});
  run_def.timehrs = 0.5;
  NEST_READ_WSE(p);
  NEST_BND_WSE(r, p);
  EXPECT_DOUBLE_EQ(r.wsetimes(3), 2.0);
  // At t = 1 the parent moves; the boundary keeps its window and interpolates in it.
  run_def.timehrs = 1.0;
  NEST_READ_WSE(p);
  NEST_BND_WSE(r, p);
  EXPECT_DOUBLE_EQ(p.wsetimes(1), 1.0);
  EXPECT_DOUBLE_EQ(r.wsetimes(1), 0.0);
  EXPECT_NEAR(r.wsecur(1), 21.0f, 1e-5);
  // Just after, it takes the parent's record at 3 h.
  run_def.timehrs = 1.25;
  NEST_READ_WSE(p);
  NEST_BND_WSE(r, p);
  EXPECT_DOUBLE_EQ(r.wsetimes(1), 1.0);
  EXPECT_DOUBLE_EQ(r.wsetimes(3), 3.0);
  EXPECT_FLOAT_EQ(r.wsenest(1, 3), 23.0f);
  EXPECT_NEAR(r.wsecur(1), 21.25f, 1e-5);
}

TEST_F(NestWindow, AParentStartedEarlierIsReadAheadWithTimesAndValuesPaired) {
  // Parent started 1.5 h before this run: its records fall at -1.5, -0.5, 0.5, 1.5 ... h.
  const std::string file = fort63(1, 8, [](int, double s) { return 100.0 + s; });
  for (int order = 1; order <= 3; ++order) {
    SCOPED_TRACE(order);
    auto p = parent(file, 1, order, -1.5);
    run_def.timehrs = 0.0;
    NEST_READ_WSE(p);
    const int m = std::max(order, 2);
    EXPECT_LT(run_def.timehrs, p.wsetimes(m));
    EXPECT_GE(run_def.timehrs, p.wsetimes(m - 1));
    for (int k = 1; k <= order + 1; ++k)
      EXPECT_NEAR(p.wsebuf(1, k), 100.0 + (p.wsetimes(k) + 1.5), 1e-4) << "record " << k;
  }
}

TEST_F(NestWindow, AQuadraticLevelIsExactAtOrderTwoAndOffByAQuarterStepSquaredAtOrderOne) {
  // eta = 0.1 + 0.002 s^2 (s in h); at 1.5 h a line through 1 h and 2 h is 0.002/4 too high.
  const std::string file = fort63(1, 6, [](int, double s) { return 0.1 + 0.002 * s * s; });
  const double t = 1.5, exact = 0.1 + 0.002 * t * t;
  struct Case {
    int order;
    double expected;
  };
  for (const Case c : {Case{2, exact}, Case{1, exact + 0.002 / 4.0}, Case{3, exact}}) {
    SCOPED_TRACE(c.order);
    auto p = parent(file, 1, c.order, 0.0);
    nest_wse_bnd_type r;
    boundary(r, c.order, {1});
    r.offset = 0.05;
    for (double tt : {0.0, 1.0, 1.2, t}) {
      run_def.timehrs = tt;
      NEST_READ_WSE(p);
      NEST_BND_WSE(r, p);
    }
    EXPECT_NEAR(r.wsecur(1), c.expected + 0.05, 1e-5);
  }
}

TEST_F(NestWindow, CellsWithoutParentLevelAreFilledAlongTheStringOrKeepTheirLevel) {
  // Points 2 and 3 are dry in the parent (-999) at every record.
  const std::string file = fort63(4, 4, [](int k, double s) {
    if (k == 2 || k == 3) return -999.0;
    return k == 1 ? 1.0 + s : 4.0 + s;
  });
  auto p = parent(file, 4, 1, 0.0);
  nest_wse_bnd_type r;
  boundary(r, 1, {1, 2, 3, 4});
  flow_def.iwet(3) = 0;  // the third boundary cell is dry
  r.eta0(3) = 0.7f;
  run_def.timehrs = 0.0;
  ConsoleCapture cap;
  NEST_READ_WSE(p);
  NEST_BND_WSE(r, p);
  // Wet cell 2 between 1.0 (cell 1) and 4.0 (cell 4): one third of the way. Dry cell 3 is
  // neither filled nor used and keeps its start level.
  EXPECT_NEAR(r.wsecur(1), 1.0f, 1e-6);
  EXPECT_NEAR(r.wsecur(2), 2.0f, 1e-6);
  EXPECT_NEAR(r.wsecur(3), 0.7f, 1e-6);
  EXPECT_NEAR(r.wsecur(4), 4.0f, 1e-6);
  for (int i = 1; i <= 4; ++i) EXPECT_GT(r.wsecur(i), -99.0f) << i;
}

TEST_F(NestWindow, ABoundaryWithoutAnyParentLevelKeepsItsLevelAndWarnsOnce) {
  const std::string file = fort63(2, 4, [](int, double) { return -999.0; });
  auto p = parent(file, 2, 1, 0.0);
  nest_wse_bnd_type r;
  boundary(r, 1, {1, 2});
  r.eta0(1) = 0.3f;
  r.eta0(2) = 0.4f;
  ConsoleCapture cap;
  for (double t : {0.0, 0.5, 1.5}) {
    run_def.timehrs = t;
    NEST_READ_WSE(p);
    NEST_BND_WSE(r, p);
    EXPECT_FLOAT_EQ(r.wsecur(1), 0.3f);
    EXPECT_FLOAT_EQ(r.wsecur(2), 0.4f);
  }
  const std::string out = cap.output();
  const auto first = out.find("WARNING: ");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING: ", first + 1), std::string::npos) << out;
}

TEST_F(NestWindow, SeriesFilesHoldEveryRecordTheBoundaryTakes) {
  const std::string file = fort63(2, 6, [](int k, double s) { return k == 2 ? -999.0 : s; });
  auto p = parent(file, 2, 1, 0.0);
  nest_wse_bnd_type r;
  boundary(r, 1, {1, 2});
  r.id = 12;
  r.wseout = true;
  r.wseseries = (dir / "Nest_bnd_wse12.tsd").string();
  run_def.jdaystart = 45000.0;
  ConsoleCapture cap;
  for (double t : {0.0, 0.5, 1.5, 2.5}) {
    run_def.timehrs = t;
    NEST_READ_WSE(p);
    NEST_BND_WSE(r, p);
  }
  // Header (two lines), then the records of 0 and 1 h loaded first, 2 and 3 h taken later.
  const std::string text = test::read_file(r.wseseries);
  EXPECT_NE(text.find("\"Boundary WSE\""), std::string::npos) << text;
  int lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 2 + 4) << text;
  EXPECT_NE(text.find("-999"), std::string::npos) << "the cell without a parent level";
}

// A run stopped at 3.5 h and continued from its hot-start file of 1.5 h: the continued
// boundary loads the records of 1 and 2 h again, so the records from 1 h on leave the series
// first, and the file holds every record once, as the uninterrupted run's does.
TEST_F(NestWindow, ContinuedSeriesFileHoldsEachRecordOnce) {
  const std::string file = fort63(2, 8, [](int k, double s) { return k + 0.1 * s; });
  run_def.jdaystart = 45000.0;
  ConsoleCapture cap;
  // Times of the run's steps; the boundary's series goes to `series`.
  auto steps = [&](const std::string& series, std::initializer_list<double> times) {
    auto p = parent(file, 2, 1, 0.0);
    nest_wse_bnd_type r;
    boundary(r, 1, {1, 2});
    r.wseout = true;
    r.wseseries = (dir / series).string();
    for (double t : times) {
      run_def.timehrs = t;
      NEST_READ_WSE(p);
      NEST_BND_WSE(r, p);
    }
  };
  hot_def = HotDef{};
  steps("whole.tsd", {0.0, 0.5, 1.5, 2.5, 3.5, 4.5});
  steps("split.tsd", {0.0, 0.5, 1.5, 2.5, 3.5});
  hot_def.coldstart = false;
  hot_def.hotstarttime = 1.5;
  steps("split.tsd", {1.5, 2.5, 3.5, 4.5});
  hot_def = HotDef{};
  const std::string whole = test::read_file(dir / "whole.tsd");
  int lines = 0;
  for (char c : whole) lines += c == '\n';
  EXPECT_EQ(lines, 2 + 6) << whole;  // the header, the records of 0 to 5 h
  EXPECT_EQ(test::read_file(dir / "split.tsd"), whole);
}

TEST_F(NestWindow, ARecordMissingAtACellIsBridgedBetweenItsValidRecords) {
  // Point 1 is -999 at 1 h only.
  const std::string file =
      fort63(1, 5, [](int, double s) { return s == 1.0 ? -999.0 : 2.0 + 0.5 * s; });
  auto p = parent(file, 1, 2, 0.0);
  nest_wse_bnd_type r;
  boundary(r, 2, {1});
  for (double t : {0.0, 0.5}) {
    run_def.timehrs = t;
    NEST_READ_WSE(p);
    NEST_BND_WSE(r, p);
  }
  // Between 2.0 at 0 h and 3.0 at 2 h.
  EXPECT_NEAR(r.wsecur(1), 2.25f, 1e-5);
}

TEST_F(NestWindow, ParentCurrentsAreTurnedIntoTheGridFrame) {
  std::string t = "test\n2 1 3600 3600 1\n";
  for (int rec = 0; rec < 3; ++rec)
    t += std::to_string(3600 * rec) + " " + std::to_string(rec + 1) + "\n1 0.3 0.0\n";
  test::write_file(dir / "parent.64", t);
  auto p = parent("", 1, 1, 0.0);
  p.readvel = true;
  p.velorder = 1;
  p.velfile = (dir / "parent.64").string();
  p.veltimes.resize(2);
  p.ubuf.resize(1, 2);
  p.vbuf.resize(1, 2);
  p.urecbuf.resize(1);
  p.vrecbuf.resize(1);
  nest_wsevel_bnd_type r;
  boundary(r, 1, {1});
  r.velorder = 1;
  r.veltimes.resize(2);
  r.unest.resize(1, 2);
  r.vnest.resize(1, 2);
  for (auto* a : {&r.ubc, &r.vbc, &r.ubc0, &r.vbc0}) a->resize(1);
  r.velscratch.resize(2);
  // A grid turned 90 degrees clockwise (GRID_ANGLE 90): east is its y axis.
  r.velangle = 270.0f;
  run_def.timehrs = 0.5;
  NEST_READ_VEL(p);
  NEST_BND_VEL(r, p);
  EXPECT_NEAR(r.ubc(1), 0.0f, 1e-6);
  EXPECT_NEAR(r.vbc(1), 0.3f, 1e-6);
}

}  // namespace
}  // namespace zor
