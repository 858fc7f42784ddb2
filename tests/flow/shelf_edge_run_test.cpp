// Whole runs of a channel 300 m wide, 2 m deep, whose west 300 m are a shelf 0.3 m above the
// datum, dry at the start. A level of 0.5 m on the west side floods the shelf and the water
// falls over its edge into the channel: a weir with a backwater over the shelf. Once the ramp
// is over, no shelf cell stands above the level that feeds it, the inflow is the one a steady
// gradually-varied flow over the shelf carries (integrated below, with the model's friction
// law), and each shelf cell's velocity over the water it holds carries that inflow.
//
// (Under the face rules for drying as they stood before the one rule for steps and fronts, the
// edge cell was emptied each step and the face into it from the cell behind carried the
// drying depth: on 100 m cells that cell stood at 0.541 m under the 0.5 m level and the inflow
// was 6.0 m^3/s; on 50 m cells 0.505 m and 8.2 m^3/s.)
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/console.h"
#include "boundary/bnd_def.h"
#include "flow/flow_def.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "support/grid_zoo.h"
#include "support/run_fixture.h"
#include "support/test_support.h"
#include "util/gravity.h"

namespace zor {
namespace {

constexpr double kShelfLength = 300.0;  // m, from the string to the edge
constexpr double kShelfBed = 0.3;       // m above the datum
constexpr double kLevel = 0.5;          // the string's card (m)
constexpr double kWidth = 300.0;        // m
constexpr double kManning = 0.025;

// The steady discharge per unit width q over a shelf of length L with Manning's n, the water
// falling freely over its edge: the depth is critical at the edge, hc = (q^2 / g)^(1/3), and
// grows upstream by the gradually-varied flow over a flat bed,
//   dh/dx = -Sf / (1 - q^2 / (g h^3)),   Sf = n^2 q^2 / h^(10/3)
// (the bed stress rho Cd U^2 with Cd = g n^2 / h^(1/3)), so that the distance from the edge
// at which the depth is h is
//   X(h) = int_hc^h (1 - q^2 / (g s^3)) s^(10/3) / (n^2 q^2) ds.
// q is the discharge for which the depth reaches the string's h0 = eta - zb at X = L, found by
// bisection (X(h0) falls as q grows). For L = 300 m, n = 0.025, h0 = 0.2 m: q = 0.0332 m^2/s,
// 9.97 m^3/s over 300 m; the velocity head at the string (1.4 mm) would make it 9.82.
double backwater_discharge(double L, double n, double h0) {
  constexpr double g = 9.81;
  const auto distance = [&](double q) {
    const double hc = std::cbrt(q * q / g);
    constexpr int m = 4000;  // midpoint rule; the integrand is smooth from hc to h0
    double sum = 0.0;
    for (int j = 0; j < m; ++j) {
      const double s = hc + (h0 - hc) * (j + 0.5) / m;
      sum += (1.0 - q * q / (g * s * s * s)) * std::pow(s, 10.0 / 3.0) / (n * n * q * q);
    }
    return sum * (h0 - hc) / m;
  };
  double lo = 1e-4, hi = 0.5;
  for (int it = 0; it < 60; ++it) {
    const double q = 0.5 * (lo + hi);
    (distance(q) > L ? lo : hi) = q;
  }
  return 0.5 * (lo + hi);
}

class ShelfEdge : public test::OneThreadRunTest {
 protected:
  struct Measured {
    double highest = -1e9;     // the highest shelf level once the ramp is over (m)
    double inflow = 0.0;       // through the string, mean of the last half hour (m^3/s)
    double worst_carry = 0.0;  // largest |u h / q - 1| of the shelf cells at the end
  };

  // The channel of `length` on cells of `cell`, 2 h at 30 s steps, the first a ramp. The
  // shortest channel (900 m beyond the shelf) fills by some 0.2 m in that time, which stays
  // below the shelf's bed, so the water still falls freely over the edge.
  Measured run(double cell, double length) {
    const test::ZooBasin b{length, kWidth, cell,
                           [](double x, double) { return x < kShelfLength ? -kShelfBed : 2.0; }};
    const test::ZooGrid g = test::write_zoo_grid(dir.path(), test::zoo_kind("cartesian"), b);
    test::write_file(
        d + "shelf.zrcards",
        g.cards + fmt::format("DURATION_RUN 2 hrs\nDURATION_RAMP 1 hrs\nHYDRO_TIMESTEP 30 sec\n"
                              "MANNINGS_N_CONSTANT {}\nUSE_WALL_FRICTION_TERMS OFF\n"
                              "BOUNDARY_BEGIN\n{} WSE_BEGIN\n  WSE_CONSTANT {} m\n WSE_END\n"
                              "BOUNDARY_END\nEND_PARAMETERS\n",
                              kManning, g.west, kLevel));
    {
      ConsoleCapture quiet;
      test::set_up_program(d + "shelf.zrcards");
    }
    Measured m;
    const auto& gd = grid_def;
    const auto& f = flow_def;
    EXPECT_EQ(bnd_def.nwsebnd, 1);
    if (bnd_def.nwsebnd != 1) return m;
    const auto& s = bnd_def.wsebnd(1);
    int samples = 0;
    test::step_to_end([&](double hrs) {
      for (int i = 1; i <= gd.ncells; ++i)
        if (gd.x(i) < kShelfLength) m.highest = std::max(m.highest, f.p(i) / kGravD);
      if (hrs <= 1.5) return;
      double in = 0.0;
      for (int k = 1; k <= s.ncells; ++k) in -= f.flux(s.cells(k), s.faces(k));
      m.inflow += in;
      ++samples;
    });
    m.inflow /= std::max(samples, 1);
    const double q = m.inflow / kWidth;
    for (int i = 1; i <= gd.ncells; ++i)
      if (gd.x(i) < kShelfLength)
        m.worst_carry = std::max(m.worst_carry, std::fabs(f.u(i) * water_held(i) / q - 1.0));
    return m;
  }
};

TEST_F(ShelfEdge, ALevelFloodsAShelfWithoutAMoundAndItsInflowIsTheBackwaters) {
  const double want = kWidth * backwater_discharge(kShelfLength, kManning, kLevel - kShelfBed);
  EXPECT_NEAR(want, 9.97, 0.01);  // the integration itself, against the figure worked above
  struct Case {
    double cell, length;
  };
  // The finer cells on a shorter channel, to keep the runs short: the channel only takes the
  // water the edge lets fall.
  for (const Case c : {Case{100.0, 3000.0}, Case{50.0, 1200.0}, Case{25.0, 1200.0}}) {
    const int threads = threads_at_start;  // SetUp keeps the count it finds: one thread here
    SetUp();
    threads_at_start = threads;
    const Measured m = run(c.cell, c.length);
    EXPECT_LE(m.highest, 0.505) << c.cell << " m cells";
    EXPECT_NEAR(m.inflow, want, 0.1 * want) << c.cell << " m cells";
    // The cell velocity is the momentum's at the centre: over the drawdown before the edge it
    // carries up to 16 % more than the fluxes through the cell's faces on these cells.
    EXPECT_LT(m.worst_carry, 0.25) << c.cell << " m cells";
  }
}

}  // namespace
}  // namespace zor
