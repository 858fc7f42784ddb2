// A 90-degree bend with quasi-3D dispersion and its secondary flow, and the same bend turned by
// 90 and 180 degrees and mirrored: the channel, 6 cells of 20 m wide and 3 m deep on a grid of
// 30 x 30 cells, carries 120 m^3/s in from one side and out through another. Each twin gives the
// turned or mirrored field of the first, and in every one the current near the bed turns
// towards the inner bank, since the transverse profile is formed across the current from its
// signed components, never from a sign or a magnitude taken per axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "output/initcond_file.h"
#include "physics/feature.h"
#include "run/feature_table.h"
#include "support/run_fixture.h"
#include "support/test_support.h"

namespace zor {
namespace {

constexpr int kN = 30;          // cells a side
constexpr double kCell = 20.0;  // m

// A cell of the original grid and a velocity there, and where the twin puts them.
struct Twin {
  const char* name;
  int (*i)(int, int);  // the twin's column of original cell (i, j)
  int (*j)(int, int);
  double (*u)(double, double);  // the twin's velocity components of an original (u, v)
  double (*v)(double, double);
};

const Twin kTwins[] = {
    {"as drawn", [](int i, int) { return i; }, [](int, int j) { return j; },
     [](double u, double) { return u; }, [](double, double v) { return v; }},
    {"turned 90 degrees", [](int, int j) { return kN + 1 - j; }, [](int i, int) { return i; },
     [](double, double v) { return -v; }, [](double u, double) { return u; }},
    {"turned 180 degrees", [](int i, int) { return kN + 1 - i; },
     [](int, int j) { return kN + 1 - j; }, [](double u, double) { return -u; },
     [](double, double v) { return -v; }},
    {"mirrored", [](int i, int) { return i; }, [](int, int j) { return kN + 1 - j; },
     [](double u, double) { return u; }, [](double, double v) { return -v; }},
};

// The L-shaped channel as drawn: along the south from the west edge (rows 2..7), turning left
// into the column 24..29 that runs to the north edge. Land around it.
bool in_channel(int i, int j) {
  const bool along = j >= 2 && j <= 7 && i <= 29;
  const bool up = i >= 24 && i <= 29 && j >= 2;
  return along || up;
}

int cell_id(int i, int j) { return (j - 1) * kN + i; }

// The state of a run: per cell of the run's grid, u, v and the current near the bed.
struct State {
  std::vector<double> u, v, ub, vb;
  std::vector<int> wet;
};

class Q3dBend : public test::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    d = dir.path().string() + "/";
  }

  // Writes the twin's grid and boundary strings and runs it; its state in `s`.
  void run(const Twin& t, State& s) {
    std::vector<double> depth(kN * kN, -5.0);  // land 5 m above the datum
    std::string inflow, outflow;
    for (int j = 1; j <= kN; ++j)
      for (int i = 1; i <= kN; ++i)
        if (in_channel(i, j)) depth[cell_id(t.i(i, j), t.j(i, j)) - 1] = 3.0;
    for (int j = 2; j <= 7; ++j) inflow += " " + std::to_string(cell_id(t.i(1, j), t.j(1, j)));
    for (int i = 24; i <= 29; ++i) outflow += " " + std::to_string(cell_id(t.i(i, kN), t.j(i, kN)));
    std::string depths;
    for (int j = 1; j <= kN; ++j) {
      for (int i = 1; i <= kN; ++i) depths += std::to_string(depth[cell_id(i, j) - 1]) + " ";
      depths += "\n";
    }
    test::write_file(d + "depth.txt", depths);
    {
      ConsoleCapture con;
      ASSERT_EQ(
          grid_make_initcond_main({"--out", d + "bend_grid.h5", "--ni", "30", "--nj", "30", "--dx",
                                   "20", "--dy", "20", "--depth-file", d + "depth.txt", "--force"}),
          0)
          << con.output();
    }
    test::write_file(d + "bend.bid", "2\n6\n" + inflow + "\n6\n" + outflow + "\n");
    test::write_file(d + "bend.zrcards",
                     "GRID_FILE bend_grid.h5\n"
                     "BATHYMETRY_DATASET bend_grid.h5 \"Grid/Datasets/Depth\"\n"
                     "GRID_CELL_TYPES \"Grid/PROPERTIES/CellTypes\"\n"
                     "STARTING_DATE_TIME 2013-06-17 00:00:00\n"
                     "DURATION_RUN 0.4 hrs\nDURATION_RAMP 0.1 hrs\nHYDRO_TIMESTEP 20 sec\n"
                     "MANNINGS_N_CONSTANT 0.025\n"
                     "QUASI3D_MODE ON\nTRANSVERSE_PROFILE LINEAR\n"
                     "BOUNDARY_BEGIN\n NAME river\n CELLSTRING bend.bid 1\n FLUX_BEGIN\n"
                     "  FLUX_CONSTANT 120.0\n  FLUX_UNITS m^3/s\n FLUX_END\nBOUNDARY_END\n"
                     "BOUNDARY_BEGIN\n NAME sea\n CELLSTRING bend.bid 2\n WSE_BEGIN\n"
                     "  WSE_CONSTANT 0.0\n WSE_END\nBOUNDARY_END\n"
                     "END_PARAMETERS\n");
    std::string console;
    ASSERT_EQ(test::run_program_with(
                  d + "bend.zrcards", console,
                  [&](FeatureTable& table) {
                    table.flow_dealloc = FeatureCall{"the end state", [&] { take(s); }};
                  }),
              0)
        << t.name << console;
  }

  // u, v and the current at a tenth of the depth above the bed of every cell.
  static void take(State& s) {
    const auto& f = flow_def;
    const int n = grid_def.ncells;
    s = State{};
    Array1<float> level(1, 0.1f), params(12, 0.0f), ub(1, 0.0f), vb(1, 0.0f);
    for (int i = 1; i <= n; ++i) {
      int kind = 0;
      Q3D_PROFILE_STATION(i, 1, level, kind, params, ub, vb);
      s.u.push_back(f.u(i));
      s.v.push_back(f.v(i));
      s.ub.push_back(ub(1));
      s.vb.push_back(vb(1));
      s.wet.push_back(f.iwet(i));
    }
  }

  std::string d;
};

TEST_F(Q3dBend, TurnedAndMirroredBendsGiveTheTurnedAndMirroredField) {
  State first;
  run(kTwins[0], first);
  ASSERT_FALSE(HasFatalFailure());
  double fastest = 0.0;
  for (std::size_t k = 0; k < first.u.size(); ++k)
    fastest = std::max(fastest, std::hypot(first.u[k], first.v[k]));
  ASSERT_GT(fastest, 0.2) << "the river does not flow";

  for (const Twin& t : kTwins) {
    State s;
    if (&t == &kTwins[0])
      s = first;
    else
      run(t, s);
    ASSERT_FALSE(HasFatalFailure()) << t.name;
    double worst = 0.0;
    int inward = 0, outward = 0;
    std::string outward_cells;
    for (int j = 1; j <= kN; ++j)
      for (int i = 1; i <= kN; ++i) {
        if (!in_channel(i, j)) continue;
        const auto o = static_cast<std::size_t>(cell_id(i, j) - 1);
        const auto k = static_cast<std::size_t>(cell_id(t.i(i, j), t.j(i, j)) - 1);
        worst = std::max({worst, std::fabs(s.u[k] - t.u(first.u[o], first.v[o])),
                          std::fabs(s.v[k] - t.v(first.u[o], first.v[o]))});
        // In the bend (the corner block and two cells before and after it), the part
        // of the near-bed current across the depth-mean current points towards the inner
        // corner of the L, seen in the original's frame.
        if (i < 22 || j > 9) continue;
        const double u = first.u[o], v = first.v[o];
        const double speed = std::hypot(u, v);
        if (speed < 0.05) continue;
        // The twin's near-bed deviation brought back into the original's frame: each twin's
        // map is its own inverse but the quarter turn's, whose inverse turns the other way.
        double du = s.ub[k] - s.u[k], dv = s.vb[k] - s.v[k];
        if (&t == &kTwins[1]) {
          const double a = du;
          du = dv;
          dv = -a;
        } else {
          const double a = t.u(du, dv), b = t.v(du, dv);
          du = a;
          dv = b;
        }
        const double along = (du * u + dv * v) / speed;
        const double cu = du - along * u / speed, cv = dv - along * v / speed;
        if (std::hypot(cu, cv) < 1e-4) continue;
        // The inner bank: the north bank (y = 140 m) before the corner, the west bank
        // (x = 460 m) after it, and in the corner block the inner corner of the L.
        const double xi = (i - 0.5) * kCell, yj = (j - 0.5) * kCell;
        const double bx = i < 24 ? 0.0 : j > 7 ? -1.0 : 460.0 - xi;
        const double by = i < 24 ? 1.0 : j > 7 ? 0.0 : 140.0 - yj;
        if (bx * cu + by * cv > 0.0) {
          ++inward;
        } else {
          ++outward;
          outward_cells += " (" + std::to_string(i) + ", " + std::to_string(j) + ") current " +
                           std::to_string(u) + " " + std::to_string(v) + " across it " +
                           std::to_string(cu) + " " + std::to_string(cv);
        }
      }
    EXPECT_LT(worst, 1e-4) << t.name << ": currents differ from the first run's by " << worst;
    EXPECT_GT(inward, 20) << t.name;
    EXPECT_EQ(outward, 0) << t.name << ": " << inward
                          << " bend cells turn inwards near the bed, outwards:" << outward_cells;
  }
}

}  // namespace
}  // namespace zor
