// Whole runs on the grid zoo (support/grid_zoo.h): a closed basin of 160 x 80 m cut into 10 m
// squares, and a bay of 2 x 1 km open along its west side, each written as a kind of the zoo,
// forced in the basin's own frame (a turned grid gets its forcing turned with it) and measured
// there. Each check runs one kind and tells what it found (the fastest cell, the tilt against the
// theory's, or where and why the run stopped), so that a table of kinds reads as a table of
// results.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "run/feature_table.h"
#include "support/grid_zoo.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor::test {

inline constexpr double kZooRhow = 1025.0;  // water density of the runs (kg/m^3)

// The drag law of a 10 m wind W (m/s) below 30 m/s: Cd = (0.4 / (14.56 - 2 ln W))^2, and the
// stress over the water density 0.0012 Cd W^2 (the air over water density ratio 0.0012).
inline double zoo_wind_stress_over_rho(double W) {
  const double cd = std::pow(0.4 / (14.56 - 2.0 * std::log(W)), 2.0);
  return 0.0012 * cd * W * W;
}

// A steady forcing in the basin's frame: an air pressure p0 + G x (mbar, G in Pa/m), or a wind of
// `wind` m/s blowing along +x (from the west), given as a wind curve or, with `stations` 1 or 2,
// as that many met stations that all report it.
struct ZooForcing {
  const char* name;
  double p0_mbar = 0.0, G = 0.0, wind = 0.0;
  int stations = 0;
};

// What a run left: its status, where it stopped and why, and every cell's level, speed, x and
// velocity (along the basin's x axis and across it) in the basin's frame at the end.
struct ZooRunEnd {
  int status = 0;
  double stop_s = 0.0;
  std::string stop_line;
  std::vector<double> eta, speed, x, along, across;
  std::string console;

  // The fastest cell, as a sentence.
  std::string fastest(double& v) const {
    const auto it = std::max_element(speed.begin(), speed.end());
    if (it == speed.end()) return "no cells";
    const auto at = static_cast<std::size_t>(it - speed.begin());
    v = *it;
    return fmt::format("cell {} at x = {:.1f} m moves at {:.3g} m/s", at + 1, x[at], v);
  }
  // Least-squares slope of the level over x.
  double slope() const { return test::least_squares_slope(x, eta); }
};

// The meshes whose rows are shifted to 121 and 129 degrees, and those whose nodes are jittered.
inline const std::vector<std::string> kZooShiftedRows = {
    "rows shifted 121 deg", "rows shifted 129 deg", "rows shifted 129 deg turned 30"};
inline const std::vector<std::string> kZooJittered = {"nodes jittered",
                                                      "nodes jittered turned 180"};

// The kinds of the zoo named, or all but those named.
inline std::vector<ZooKind> zoo_kinds(const std::vector<std::vector<std::string>>& lists) {
  std::vector<ZooKind> kinds;
  for (const auto& names : lists)
    for (const auto& n : names) kinds.push_back(zoo_kind(n));
  return kinds;
}
inline std::vector<ZooKind> zoo_without(const std::vector<std::vector<std::string>>& lists) {
  std::vector<ZooKind> kinds;
  std::size_t left_out = 0;
  for (const ZooKind& k : grid_zoo()) {
    bool named = false;
    for (const auto& names : lists)
      named = named || std::find(names.begin(), names.end(), k.name) != names.end();
    if (named) {
      ++left_out;
    } else {
      kinds.push_back(k);
    }
  }
  std::size_t names = 0;
  for (const auto& l : lists) names += l.size();
  EXPECT_EQ(left_out, names) << "a name not in the zoo";
  return kinds;
}

class ZooRun : public RunTest {
 protected:
  // The closed basin, 2 m deep unless `depth` says otherwise.
  static ZooBasin basin(std::function<double(double, double)> depth = nullptr) {
    if (!depth) depth = [](double, double) { return 2.0; };
    return ZooBasin{160.0, 80.0, 10.0, std::move(depth)};
  }

  // Runs the grid for `hours` at steps of `dt` s with the forcing and the further cards; the
  // level starts at `level(x, y)` when given, else at the datum. With `whole_steps` a step that
  // has to be cut (its iterations slow or divergent) ends the run: still water, at rest or
  // balancing a steady forcing, converges at the full step.
  // `after_step`, when given, sees the model after each step.
  ZooRunEnd run(const ZooGrid& g, const ZooForcing& f, const std::string& cards, double hours,
                int dt, double ramp_hours, bool whole_steps,
                const std::function<double(double, double)>& level = nullptr,
                const std::function<void()>& after_step = nullptr) {
    const std::string d = dir.path().string() + "/";
    std::string all = g.cards;
    if (level) {
      write_zoo_levels(d + "zoo_init.h5", g, level);
      all += "INITIAL_CONDITION_FILE zoo_init.h5\nINITIAL_CONDITION_TIME 0.0\n";
    }
    all += forcing_cards(g, f) + cards +
           fmt::format(
               "STARTING_DATE_TIME 2013-06-17 00:00:00\nDURATION_RUN {} hrs\n"
               "DURATION_RAMP {} hrs\nHYDRO_TIMESTEP {} sec\nMANNINGS_N_CONSTANT 0.025\n"
               "WATER_DENSITY 1025 kg/m^3\nEND_PARAMETERS\n",
               hours, ramp_hours, dt);
    write_file(d + "zoo.zrcards", all);
    ZooRunEnd end;
    std::string& console = end.console;
    // A step cut short: the time it was cut at.
    struct StepCut {
      double at;
    };
    try {
      end.status = run_program_with(d + "zoo.zrcards", console, [&](FeatureTable& t) {
        if (after_step)
          t.flow_imp = FeatureCall{"the flow step, then a look", [imp = t.flow_imp, after_step] {
                                     feature_call(imp);
                                     after_step();
                                   }};
        if (whole_steps)
          t.flow_imp = FeatureCall{"the flow step at its full length", [imp = t.flow_imp] {
                                     feature_call(imp);
                                     if (run_def.dtime < run_def.dtime0)
                                       throw StepCut{run_def.timesec};
                                   }};
        t.flow_dealloc =
            FeatureCall{"the end state", [&] {
                          const auto& fd = flow_def;
                          const auto& gd = grid_def;
                          for (int i = 1; i <= gd.ncells; ++i) {
                            end.eta.push_back(fd.p(i) / kGravD);
                            end.speed.push_back(std::hypot(fd.u(i), fd.v(i)));
                            end.x.push_back(g.basin({gd.x(i), gd.y(i)})[0]);
                            end.along.push_back(fd.u(i) * g.cos_t + fd.v(i) * g.sin_t);
                            end.across.push_back(-fd.u(i) * g.sin_t + fd.v(i) * g.cos_t);
                          }
                        }};
      });
    } catch (const StepCut& cut) {
      end.status = 2;
      end.stop_s = cut.at;
      end.stop_line = fmt::format("the step was cut to {} s", run_def.dtime);
      return end;
    }
    if (end.status != 0) {
      // The message and the lines that say where it broke.
      end.stop_s = run_def.timesec;
      const auto lines = lines_of(console);
      auto it = std::find_if(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.find("ERROR") != l.npos; });
      for (int n = 0; it != lines.end() && n < 4; ++it, ++n) end.stop_line += *it + "\n";
      if (end.stop_line.empty()) end.stop_line = console;
    }
    return end;
  }

  // A lake at rest, level with the datum over the basin's bed, left alone for half an hour at
  // 20 s steps: every wet cell holds p = g eta = 0 exactly, so no rounding of the level can
  // drive a current; 1e-6 m/s leaves room for the rounding of the depths alone.
  void lake_at_rest(const ZooKind& kind, const ZooBasin& b) {
    const ZooGrid g = write_zoo_grid(dir.path(), kind, b);
    const ZooRunEnd end = run(g, {"none"}, "", 0.5, 20, 0.0, true);
    judge(kind, end, 1e-6, 0.0, -1.0);
  }

  // A seiche: the level 1e-3 (x - 80) m in the closed basin, no forcing, for two hours at steps
  // of `dt` s. It runs through (the step may be cut on the way), and friction and the scheme's
  // damping leave at most 4e-4 m/s.
  void seiche(const ZooKind& kind, int dt = 10) {
    const ZooGrid g = write_zoo_grid(dir.path(), kind, basin());
    const ZooRunEnd end = run(g, {"none"}, "", 2.0, dt, 0.0, false,
                              [](double x, double) { return 1e-3 * (x - 80.0); });
    judge(kind, end, 4e-4, 0.0, -1.0);
  }

  // The seiche's first two steps of 10 s. The level 1e-3 (x - 80) m is the same across the
  // basin, and the wave it starts between the side walls keeps it so: the water moves along x
  // alone, v = 0 in every cell, whatever the cells.
  // The rectangles keep the current across the basin's axis within 0.7 % of the current along it
  // (root mean square over the cells: below 0.01 % Cartesian, 0.2 % quadrilaterals, 0.7 %
  // telescoping); 1 % leaves them room.
  void seiche_start(const ZooKind& kind) {
    const ZooGrid g = write_zoo_grid(dir.path(), kind, basin());
    const ZooRunEnd end = run(g, {"none"}, "", 20.0 / 3600.0, 10, 0.0, false,
                              [](double x, double) { return 1e-3 * (x - 80.0); });
    if (end.status != 0) {
      ADD_FAILURE() << kind.name << ": stopped at " << end.stop_s << " s: " << end.stop_line;
      return;
    }
    double s_along = 0.0, s_across = 0.0;
    for (std::size_t c = 0; c < end.along.size(); ++c) {
      s_along += end.along[c] * end.along[c];
      s_across += end.across[c] * end.across[c];
    }
    // 20 s into the seiche the water along x moves at several cm/s: the ratio is well defined.
    ASSERT_GT(s_along, 0.0) << kind.name;
    EXPECT_LT(std::sqrt(s_across / s_along), 0.01)
        << kind.name << ": rms across " << std::sqrt(s_across / end.along.size()) << " m/s, along "
        << std::sqrt(s_along / end.along.size()) << " m/s";
  }

  // The basin, level at the start, under a steady forcing ramped in over a quarter-hour, for
  // `hours` (two unless given) at steps of `dt` s (at 10 s steps, in twice the time, the fastest
  // cells differ by up to 2.1e-5 m/s and the tilts by 2e-5 of theirs, the same kinds passing and
  // failing): it comes to rest within 1e-4 m/s, tilted as the forcing balances the level's
  // slope, g h d(eta)/dx = -(dp/dx)/rho + tau/rho, to 0.5 %; a uniform pressure tilts it by no more
  // than the rounding of single-precision levels (1e-8, a thousandth of the tilt of 0.1 Pa/m).
  void still_under(const ZooKind& kind, const ZooForcing& f, int dt = 20, double hours = 2.0) {
    const ZooGrid g = write_zoo_grid(dir.path(), kind, basin());
    const ZooRunEnd end = run(g, f, "", hours, dt, 0.25, true);
    const double tau = f.wind > 0.0 ? zoo_wind_stress_over_rho(f.wind) : 0.0;
    const double want = (-f.G / kZooRhow + tau / 2.0) / kGravD;
    judge(kind, end, 1e-4, want, want == 0.0 ? 1e-8 : 0.005);
  }

  // The basin, level at the start, under a steady wind of 20 m/s along its x axis ramped in
  // over a quarter-hour, for a day at steps of `dt` s: the fastest cell at 2, 6, 12 and 24 h
  // (m/s), and the run's end (tilt checked against the theory's to 0.5 %, as still_under).
  std::vector<double> a_day_of_wind(const ZooKind& kind, int dt) {
    const ZooGrid g = write_zoo_grid(dir.path(), kind, basin());
    const double marks[] = {2.0, 6.0, 12.0, 24.0};
    std::vector<double> fastest;
    const auto look = [&] {
      if (fastest.size() == std::size(marks) ||
          run_def.timesec < marks[fastest.size()] * 3600.0 - 1.0)
        return;
      const auto& f = flow_def;
      double v = 0.0;
      for (int i = 1; i <= grid_def.ncells; ++i)
        v = std::max(v, static_cast<double>(std::hypot(f.u(i), f.v(i))));
      fastest.push_back(v);
    };
    const ZooRunEnd end =
        run(g, {"wind of 20 m/s", 0.0, 0.0, 20.0}, "", 24.0, dt, 0.25, true, nullptr, look);
    const double want = zoo_wind_stress_over_rho(20.0) / 2.0 / kGravD;
    judge(kind, end, 1e6, want, 0.005);
    EXPECT_EQ(fastest.size(), std::size(marks)) << kind.name << ": ran to " << end.stop_s << " s";
    return fastest;
  }

  // A closed basin of 400 x 100 m, 2 m deep from x = 200 m to its east end, its bed rising
  // linearly westwards to `shore` m above the datum at x = 0 (negative: below it). With
  // `break_honoured` a mesh keeps its nodes at the foot of the slope on the line x = 200 m, as a
  // mesh generator honours a break of slope.
  static ZooBasin rising_basin(double shore, bool break_honoured) {
    ZooBasin b{400.0, 100.0, 10.0, [shore](double x, double) {
                 return x > 200.0 ? 2.0 : 2.0 - (2.0 + shore) * (200.0 - x) / 200.0;
               }};
    if (break_honoured) b.break_x = 200.0;
    return b;
  }

  // The rising basin under a steady 20 m/s wind from the west (off the shore) ramped in over a
  // quarter-hour, for three hours at 20 s steps: the water comes to rest, set down over the
  // shoal, within `still` m/s; `cards` are further cards (a drying depth).
  ZooRunEnd rising_bed_under_wind(const ZooKind& kind, double shore, double still,
                                  bool break_honoured = false, const std::string& cards = "") {
    const ZooGrid g = write_zoo_grid(dir.path(), kind, rising_basin(shore, break_honoured));
    const ZooRunEnd end = run(g, {"wind of 20 m/s", 0.0, 0.0, 20.0}, cards, 3.0, 20, 0.25, false);
    judge(kind, end, still, 0.0, -1.0);
    return end;
  }

  // The speed that the bed a mesh holds gives still water under a steady stress s (over the
  // water density, along the basin's x axis) in `seconds`, were nothing to damp it. Over a
  // triangle the mesh holds the plane through its nodes; where those lie on both sides of a
  // break of slope the depth varies across the stress as well, and s/h has a curl that no level
  // balances. Round the element's sides (the depth linear along each, the water at the datum)
  // the stress then drives the circulation at the rate
  //   dC/dt = s (integral of dx / h round the sides) = s sum_sides (x_Q - x_P) ln(h_Q / h_P) / (h_Q
  //   - h_P),
  // with no level gradient (a gradient has no circulation round a loop). Undamped, after the
  // time the circulation is that rate times the time, and the mean speed along the element's
  // sides that over their length: friction, and the neighbouring elements whose beds drive
  // the other way, keep the current the discrete bed drives below it. The largest over the
  // mesh's elements; 0 where every element lies on one side of each break, as over a plane.
  static double bed_circulation_speed(const ZooGrid& g, const ZooBasin& b, double s,
                                      double seconds) {
    double fastest = 0.0;
    for (const auto& e : g.elements) {
      double circ = 0.0, around = 0.0;
      for (std::size_t k = 0; k < e.size(); ++k) {
        const Point P = g.basin(g.nodes[static_cast<std::size_t>(e[k])]);
        const Point Q = g.basin(g.nodes[static_cast<std::size_t>(e[(k + 1) % e.size()])]);
        const double hp = b.depth(P[0], P[1]), hq = b.depth(Q[0], Q[1]);
        const double over_h = hq == hp ? 1.0 / hp : std::log(hq / hp) / (hq - hp);
        circ += (Q[0] - P[0]) * over_h;
        around += std::hypot(Q[0] - P[0], Q[1] - P[1]);
      }
      fastest = std::max(fastest, s * std::fabs(circ) * seconds / around);
    }
    return fastest;
  }

  // The bay: 2000 x 1000 m of 100 m squares, 6 m deep at the west side, where the level is held
  // at the datum, shoaling to 2 m at the east wall, under a wind of 10 m/s from the west for an
  // hour at 60 s steps: it runs through (the step may be cut on the way), its currents below
  // 0.3 m/s.
  void bay(const ZooKind& kind) {
    const ZooGrid g = write_zoo_grid(
        dir.path(), kind,
        ZooBasin{2000.0, 1000.0, 100.0, [](double x, double) { return 6.0 - 4.0 * x / 2000.0; }});
    const ZooRunEnd end = run(g, {"wind 10 m/s", 0.0, 0.0, 10.0},
                              "BOUNDARY_BEGIN\n NAME west\n" + g.west +
                                  " WSE_BEGIN\n  WSE_CONSTANT 0.0 m\n WSE_END\nBOUNDARY_END\n",
                              1.0, 60, 0.25, false);
    judge(kind, end, 0.3, 0.0, -1.0);
  }

  // Checks a run's end: it ran through, its fastest cell below `still` m/s, and its slope
  // within `tol` of `want` (relative; absolute when `want` is 0; not checked when `tol` < 0).
  static void judge(const ZooKind& kind, const ZooRunEnd& end, double still, double want,
                    double tol) {
    if (end.status != 0) {
      ADD_FAILURE() << kind.name << ": stopped at " << end.stop_s << " s: " << end.stop_line;
      return;
    }
    double v = 0.0;
    const std::string fastest = end.fastest(v);
    EXPECT_LT(v, still) << kind.name << ": " << fastest;
    if (tol >= 0.0) {
      const double slope = end.slope();
      if (want == 0.0) {
        EXPECT_LT(std::fabs(slope), tol) << kind.name << ": slope " << slope;
      } else {
        EXPECT_NEAR(slope / want, 1.0, tol) << kind.name << ": slope " << slope << ", " << want;
      }
    }
  }

  // The forcing's file and cards: a wind curve turned with the grid (a wind blowing along the
  // basin's x axis comes from 270 degrees less the turn), or met stations reporting it (one
  // off the basin's south-west corner; two beyond its west and east ends, each cell weighted
  // between them by its distances), or the air pressure on a wind grid of
  // 5 x 5 points around the grid, over which a field linear in the world's x and y
  // interpolates exactly.
  std::string forcing_cards(const ZooGrid& g, const ZooForcing& f) {
    const std::string d = dir.path().string() + "/";
    if (f.wind > 0.0) {
      const double turn = std::atan2(g.sin_t, g.cos_t) * 180.0 / 3.14159265358979;
      const double from = std::fmod(270.0 - turn + 720.0, 360.0);
      write_file(d + "wind.tsd", fmt::format("\"Wind\"  \"Buoy\"  3  2  \"06/17/2013 00:00:00\"\n"
                                             "0.0 {0} {1}\n36000.0 {0} {1}\n",
                                             f.wind, from));
      if (f.stations == 0) return "WIND_INPUT_CURVE wind.tsd\n";
      const std::vector<Point> at = f.stations == 1
                                        ? std::vector<Point>{{-30.0, -20.0}}
                                        : std::vector<Point>{{-40.0, 40.0}, {200.0, 60.0}};
      std::string s;
      for (std::size_t k = 0; k < at.size(); ++k) {
        const Point w = g.world(at[k]);
        s += fmt::format(
            "MET_STATION_BEGIN\n  NAME Station{}\n  COORDINATES {} {}\n  FILE wind.tsd\n"
            "MET_STATION_END\n",
            k + 1, w[0], w[1]);
      }
      return s;
    }
    if (f.p0_mbar == 0.0) return "";
    // The grid's extent: its cells' corners lie within the turned basin's box.
    double top = 0.0, right = 0.0;
    for (const Point c :
         {Point{0.0, 0.0}, Point{2.0 * g.centre[0], 0.0}, Point{0.0, 2.0 * g.centre[1]},
          Point{2.0 * g.centre[0], 2.0 * g.centre[1]}}) {
      const Point w = g.world(c);
      top = std::max(top, w[1]);
      right = std::max(right, w[0]);
    }
    const double margin = 20.0, dx = (right + 2.0 * margin) / 4.0, dy = (top + 2.0 * margin) / 4.0;
    std::string s;
    for (int snapshot = 0; snapshot < 2; ++snapshot)
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) {
          const Point w{-margin + dx * col, top + margin - dy * row};
          s += fmt::format("0.0 0.0 {:.9f}\n", f.p0_mbar + f.G * g.basin(w)[0] / 100.0);
        }
    write_file(d + "met.dat", s);
    return "WIND_PRESSURE_SINGLE_FILE met.dat\n" +
           fmt::format("WIND_PRESSURE_GRID_PARAM 5 5 {} {} {} {}\n", top + margin, -margin, dy,
                       dx) +
           "WIND_TIME_INCREMENT 20 hrs\n";
  }
};

}  // namespace zor::test
