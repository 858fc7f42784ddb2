// Whole runs of a river that brings sand into the grid zoo's basin (support/grid_zoo.h) through
// its east side, on a Cartesian grid, a telescoping grid and a triangle mesh, with two and three
// time levels: by a series of 2 kg/s for the string (a "Sediment" series of the string's group,
// kg/s) or by a rate per width (SEDIMENT_INFLOW_BC INFLOW_RATE, kg/m/s over the string's
// length). Whatever the current in the river's cells, however many of them are wet, the sand
// that enters over the run is what the series or the card gives, and the console says so.
//
// (Where a series was spread over the wet faces as Q / (L h U), h U the boundary cell's depth
// times its speed, a rate per width over each face by its own water, and both faces diffused
// the ghost's concentration into the cell beside, these rows delivered of the series 1.04 to
// 1.09 alone, 0.35 to 0.42 beside the cross current, 0.15 to 1.02 onto the dry bank, 0.98 to
// 1.14 into the lake through one cell and 0.99 to 1.22 through three, 0.03 to 0.05 through the
// mouth that dries, 0.01 to 0.62 onto the dry beach, and 0.77 to 0.99 of the card there, while
// the console's calculated lines added up to 0.72 to 8.8 times what entered.)
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "boundary/bnd_def.h"
#include "flow/flow_def.h"
#include "flow/wet_state.h"
#include "forcing/bnd_file_fixtures.h"
#include "grid/grid_def.h"
#include "run/feature_table.h"
#include "sediment/sed_def.h"
#include "support/grid_zoo.h"
#include "support/run_fixture.h"
#include "support/sed_budget_lines.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr double kSandDensity = 2650.0;  // kg/m^3, the model's default grain density

// A stretch y0 <= y < y1 of the basin's east side (x = length), by the middle of each cell's
// east face.
struct Stretch {
  double y0, y1;
};

// The east side's strings of one grid: the boundary block line of each stretch and the
// full-grid ids of the river's cells.
struct EastSide {
  std::vector<std::string> lines;
  std::vector<int> river_cells;
};

// One case: the basin's bed and start level, where the river enters and what it brings, the
// other boundaries, and what the run must show.
struct Case {
  const char* name;
  std::function<double(double, double)> depth;  // m below the datum
  std::function<double(double, double)> level;  // start level (m)
  Stretch river;
  double discharge;  // m^3/s
  // Other boundary blocks; "{west}" stands for the west side's string, "{outlet}" for the
  // second east stretch's.
  std::string other;
  Stretch outlet;
  double minutes;
  bool by_series;  // 2 kg/s by a series, else INFLOW_RATE 0.001 kg/m/s over the river's length
  bool closed;     // no boundary but the river
  bool dries;      // the river's cells must stand dry in some steps and wet in others
};

class SedInflowZooRun : public test::OneThreadRunTest {
 protected:
  // Writes the strings of the stretches of the east side: a cell string file east.bid (string
  // n for stretch n) on a Cartesian or telescoping grid, node strings 2, 3, ... added to
  // zoo.2dm on a mesh.
  EastSide east_strings(const test::ZooGrid& g, const test::ZooBasin& b,
                        const std::vector<Stretch>& stretches) {
    EastSide e;
    const auto within = [](const Stretch& s, double y) { return y >= s.y0 && y < s.y1; };
    if (g.nodes.empty()) {
      std::string bid = std::to_string(stretches.size()) + "\n";
      for (std::size_t n = 0; n < stretches.size(); ++n) {
        std::vector<int> ids;
        // Cells are numbered in the order of their start points; an east cell reaches x =
        // length (a Cartesian cell's centre lies half a cell from it, a telescoping cell's a
        // whole one).
        for (std::size_t c = 0; c < g.start_points.size(); ++c) {
          const auto& p = g.start_points[c];
          if (p[0] > b.length - 1.5 * b.cell && within(stretches[n], p[1]))
            ids.push_back(static_cast<int>(c) + 1);
        }
        bid += std::to_string(ids.size()) + "\n";
        for (int id : ids) bid += std::to_string(id) + " ";
        bid += "\n";
        e.lines.push_back(fmt::format(" CELLSTRING east.bid {}\n", n + 1));
        if (n == 0) e.river_cells = ids;
      }
      test::write_file(d + "east.bid", bid);
      return e;
    }
    // Mesh: node (i, j) of the lattice is number j (ni + 1) + i + 1; the east side's nodes
    // are i = ni.
    const int ni = static_cast<int>(std::lround(b.length / b.cell));
    const int nj = static_cast<int>(std::lround(b.width / b.cell));
    std::string text = test::read_file(d + "zoo.2dm");
    for (std::size_t n = 0; n < stretches.size(); ++n) {
      std::vector<int> nodes;
      for (int j = 0; j < nj; ++j) {
        if (!within(stretches[n], (j + 0.5) * b.cell)) continue;
        if (nodes.empty()) nodes.push_back(j * (ni + 1) + ni + 1);
        nodes.push_back((j + 1) * (ni + 1) + ni + 1);
      }
      text += "NS";
      for (std::size_t k = 0; k < nodes.size(); ++k)
        text += " " + std::string(k + 1 == nodes.size() ? "-" : "") + std::to_string(nodes[k]);
      text += "\n";
      e.lines.push_back(fmt::format(" NODESTRING zoo.2dm {}\n", n + 2));
      if (n != 0) continue;
      // The elements with an edge between two of the stretch's nodes.
      for (std::size_t c = 0; c < g.elements.size(); ++c) {
        int on = 0;
        for (int node : g.elements[c])
          on += std::count(nodes.begin(), nodes.end(), node + 1) > 0 ? 1 : 0;
        if (on >= 2) e.river_cells.push_back(static_cast<int>(c) + 1);
      }
    }
    test::write_file(d + "zoo.2dm", text);
    return e;
  }

  // What a run measured: the sand that entered through the river's faces (m^3 of grains), the
  // basin's gain, the console's totals, and the steps in which the river's cells stood dry.
  struct Delivery {
    int status = 0;
    double entered = 0.0, gained = 0.0;
    double printed = 0.0;  // sum of the calculated inflow lines times their steps (m^3)
    double efflux = 0.0;   // the budget's cumulative net efflux (m^3)
    double cpe = 0.0;      // the budget's cumulative percent mass error
    int steps = 0, dry_steps = 0, budgets = 0;
    std::vector<double> dt;  // the step of each step (s): the flow shortens some
  };

  Delivery run(const test::ZooGrid& g, const test::ZooBasin& b, const Case& c,
               const char* time_scheme) {
    std::vector<Stretch> stretches = {c.river};
    if (c.other.find("{outlet}") != std::string::npos) stretches.push_back(c.outlet);
    const EastSide east = east_strings(g, b, stretches);
    EXPECT_FALSE(east.river_cells.empty());
    std::string other = c.other;
    const auto put = [&other](const std::string& key, const std::string& line) {
      for (auto at = other.find(key); at != std::string::npos; at = other.find(key))
        other.replace(at, key.size(), line);
    };
    put("{west}", g.west);
    if (stretches.size() > 1) put("{outlet}", east.lines[1]);

    std::string sediment = "SEDIMENT_GRAIN_SIZE 2.0 mm\n";
    if (c.by_series) {
      int st = 0;
      PV_INITIALIZE(st);
      test::PlovWriter w(d + "river.h5");
      w.group(0, "River", {{"Sed_Times", {0.0f, 100.0f}}, {"Sediment", {2.0f, 2.0f}}},
              {{"Cells", east.river_cells}});
      sediment += "SEDIMENT_FLUX_CELLSTRING river.h5 River\n";
    } else {
      sediment += "SEDIMENT_INFLOW_BC INFLOW_RATE\nSEDIMENT_INFLOW_TRANSPORT_RATE 0.001 kg/m/s\n";
    }
    write_zoo_levels(d + "zoo_init.h5", g, c.level);
    test::write_file(
        d + "zoo.zrcards",
        g.cards +
            "INITIAL_CONDITION_FILE zoo_init.h5\nINITIAL_CONDITION_TIME 0.0\n"
            "STARTING_DATE_TIME 2013-06-17 00:00:00\n" +
            fmt::format("DURATION_RUN {} hrs\n", c.minutes / 60.0) +
            "DURATION_RAMP 0 hrs\nHYDRO_TIMESTEP 10 sec\nMANNINGS_N_CONSTANT 0.025\n"
            "TEMPORAL_SCHEME " +
            time_scheme + "\nCALC_SEDIMENT_TRANSPORT ON\nGLOBAL_SEDIMENT_BUDGET ON\n" + sediment +
            "BOUNDARY_BEGIN\n" + east.lines[0] +
            fmt::format(" FLUX_BEGIN\n  FLUX_CONSTANT {} m^3/s\n FLUX_END\nBOUNDARY_END\n",
                        c.discharge) +
            other + "END_PARAMETERS\n");

    Delivery out;
    const auto look = [&out] {
      const auto& s = sed_def;
      const auto& gd = grid_def;
      const auto& f = flow_def;
      const auto& river = bnd_def.fluxbnd(1);
      bool dry = false;
      for (int k = 1; k <= river.ncells; ++k) {
        const int i = river.cells(k), face = river.faces(k);
        dry = dry || f.iwet(i) == 0;
        const float F = f.flux(i, face);
        if (!(F < 0.0f)) continue;
        for (int ks = 1; ks <= s.nsed; ++ks)
          out.entered += -static_cast<double>(F) * s.Ctk(gd.cell2cell(i, face), ks) *
                         run_def.dtime / kSandDensity;
      }
      out.dry_steps += dry ? 1 : 0;
      out.dt.push_back(run_def.dtime);
      ++out.steps;
      // The sand the basin holds: its bed's rise since the start times (1 - n) A, and the
      // load of the water every wet cell holds, d C / b A / rho_s.
      double held = 0.0;
      for (int i = 1; i <= gd.ncells; ++i) {
        held += s.bed_change_since_start(i) * s.solidfrac * gd.areap(i);
        if (f.iwet(i) != 1) continue;
        for (int ks = 1; ks <= s.nsed; ++ks)
          held += water_held(i) * s.Ctk(i, ks) / s.btk(i, ks) * gd.areap(i) / kSandDensity;
      }
      out.gained = held;
    };
    std::string console;
    out.status = test::run_program_with(d + "zoo.zrcards", console, [&](FeatureTable& t) {
      t.step_output.push_back(FeatureCall{"the sand of the step", look});
    });
    const auto lines = test::lines_of(console);
    // One calculated line per step, in step order.
    const std::string calculated = " Calculated Total Inflow Sediment Transport Rate: ";
    std::size_t step = 0;
    for (const std::string& line : lines) {
      if (!line.starts_with(calculated)) continue;
      const double dt = step < out.dt.size() ? out.dt[step] : 0.0;
      out.printed += std::strtod(line.c_str() + calculated.size(), nullptr) * dt / kSandDensity;
      ++step;
    }
    if (c.by_series) {
      EXPECT_EQ(step, out.dt.size());
    }
    const auto budgets = test::sed_budgets(lines);
    out.budgets = static_cast<int>(budgets.size());
    if (!budgets.empty()) {
      out.efflux = budgets.back().cumulative[1];
      out.cpe = budgets.back().cpe;
    }
    if (out.status != 0) ADD_FAILURE() << console.substr(0, 3000);
    return out;
  }

  // Runs every case on a Cartesian grid, a telescoping grid and a triangle mesh with two and
  // three time levels, and checks what each delivered.
  void deliver(const std::vector<Case>& cases) {
    const test::ZooBasin shape{160.0, 80.0, 10.0, nullptr};
    for (const char* kind : {"cartesian", "telescoping", "triangles alternating"})
      for (const Case& c : cases)
        for (const char* time_scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
          SCOPED_TRACE(fmt::format("{}, {}, {}", c.name, kind, time_scheme));
          SetUp();
          test::ZooBasin b = shape;
          b.depth = c.depth;
          const test::ZooGrid g = write_zoo_grid(dir.path(), test::zoo_kind(kind), b);
          const Delivery r = run(g, b, c, time_scheme);
          if (r.status != 0) continue;
          // The series: 2 kg/s; the card: 0.001 kg/m/s over the river's length.
          const double rate = c.by_series ? 2.0 : 0.001 * (c.river.y1 - c.river.y0);
          double seconds = 0.0;
          for (double dt : r.dt) seconds += dt;
          EXPECT_NEAR(seconds, c.minutes * 60.0, 1e-6);
          const double given = rate * seconds / kSandDensity;
          ASSERT_EQ(r.budgets, r.steps);
          EXPECT_NEAR(r.entered, given, 0.01 * given);
          if (c.by_series) {
            EXPECT_NEAR(r.printed, r.entered, 0.01 * r.entered);
          }
          if (c.closed) {
            EXPECT_NEAR(r.gained, given, 0.01 * given);
            EXPECT_NEAR(-r.efflux, r.entered, 0.01 * r.entered);
          }
          EXPECT_NEAR(r.cpe, 0.0, 1e-3);
          if (c.dries) {
            EXPECT_GT(r.dry_steps, 0);
            EXPECT_LT(r.dry_steps, r.steps);
          }
        }
  }
};

// The bed: flat, 1 m below the datum; or a beach rising eastwards from 1.5 m below the datum to
// 0.5 m above it (dry east of x = 120 m when the water stands at the datum).
double flat(double, double) { return 1.0; }
double beach(double x, double) { return 1.5 - 2.0 * x / 160.0; }
double datum(double, double) { return 0.0; }

const Stretch kWholeSide{0.0, 80.0};

// A side river of 0.5 m^3/s through the whole east side (80 m) for 10 minutes:
//  - alone, into a closed basin of still water;
//  - beside a cross current: a main river of 10 m^3/s enters through the west side and leaves
//    through the south half of the east side (the level held at the datum), the side river
//    through the north half, in cells the main current passes;
//  - onto a dry bank: the beach's top, the water at the datum.
TEST_F(SedInflowZooRun, SeriesDeliversItsRateAloneBesideACurrentAndOntoADryBank) {
  deliver({
      {"alone", flat, datum, kWholeSide, 0.5, "", {}, 10.0, true, true, false},
      {"beside a cross current", flat, datum, Stretch{40.0, 80.0}, 0.5,
       "BOUNDARY_BEGIN\n{west} FLUX_BEGIN\n  FLUX_CONSTANT 10.0 m^3/s\n FLUX_END\n"
       "BOUNDARY_END\nBOUNDARY_BEGIN\n{outlet} WSE_BEGIN\n  WSE_CONSTANT 0.0\n WSE_END\n"
       "BOUNDARY_END\n",
       Stretch{0.0, 40.0}, 10.0, true, false, false},
      {"onto a dry bank", beach, datum, kWholeSide, 0.5, "", {}, 10.0, true, true, true},
  });
}

// A river of 1 m^3/s into a closed lake through one cell (y 40..52 m: a 10 m cell, a 20 m
// telescoping cell, one mesh edge) and through three (y 20..52 m: two telescoping cells), for
// 10 minutes.
TEST_F(SedInflowZooRun, SeriesDeliversItsRateIntoALakeThroughOneAndThreeCells) {
  deliver({
      {"lake, one cell", flat, datum, Stretch{40.0, 52.0}, 1.0, "", {}, 10.0, true, true, false},
      {"lake, three cells", flat, datum, Stretch{20.0, 52.0}, 1.0, "", {}, 10.0, true, true, false},
  });
}

// A river of 0.05 m^3/s onto the beach's top whose cells a tide of 0.6 m (period 10 minutes)
// on the west side floods and leaves dry, for 20 minutes, by its series; and a river of
// 0.2 m^3/s onto the dry top of the beach in a closed basin whose water, 0.3 m above the
// datum west of x = 60 m at the start, sloshes up the beach, for 10 minutes, by its series
// and by INFLOW_RATE 0.001 kg/m/s (0.08 kg/s over the 80 m side).
TEST_F(SedInflowZooRun, RiverDeliversItsSandThroughAMouthThatDriesAndOntoADryBeach) {
  const auto slosh = [](double x, double) { return x < 60.0 ? 0.3 : 0.0; };
  deliver({
      {"mouth that dries",
       beach,
       datum,
       kWholeSide,
       0.05,
       "BOUNDARY_BEGIN\n{west} HARMONIC_BEGIN\n  HARMONIC 2160.0 0.6 0.0\n HARMONIC_END\n"
       "BOUNDARY_END\n",
       {},
       20.0,
       true,
       false,
       true},
      {"dry beach, series", beach, slosh, kWholeSide, 0.2, "", {}, 10.0, true, true, true},
      {"dry beach, rate", beach, slosh, kWholeSide, 0.2, "", {}, 10.0, false, true, true},
  });
}

}  // namespace
}  // namespace zor
