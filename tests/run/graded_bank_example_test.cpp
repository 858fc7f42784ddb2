// The bundled graded_bank example through the program: a graded bed of three size classes
// about a 0.3 mm median (geometric standard deviation 1.5) in five layers, a 30 x 10 grid of
// 10 m x 2 m cells with a channel 4.5 m deep beside a bank that rises 4 m over two cells (45
// degrees) to a shelf 0.5 m deep, clear water flowing in at the west end, avalanching and the
// global sediment budget on. The run ends normally, every step prints its statistics line with
// the change of the bed composition and the six budget lines, the bank ends at the repose
// slope, the layers follow the bed as it slides, and the mixing layer just downstream of the
// inflow coarsens as the clear water takes up its finer grains.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "support/last_record.h"
#include "support/run_fixture.h"
#include "support/sed_budget_lines.h"
#include "support/test_constants.h"
#include "support/test_support.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

constexpr int kBankCols = 30;
constexpr int kBankRows = 10;
constexpr int kBankSteps = 30;  // 0.25 h of 30 s steps
constexpr double kBankDx = 10.0;
constexpr double kBankDy = 2.0;

// Record `index` (1 = the first, 0 = the last) of the scalar dataset `path` of `file`, as a
// user's tool reads it; `error` is set when it cannot be read.
std::vector<float> bank_record(const std::string& file, const std::string& path, int index,
                               std::string& error) {
  return test::scalar_record(file, path, index, 1, error);
}

// Value of column c (1 = the inflow end), row r (1 = the south side, the channel) of a
// full-grid dataset.
float bank_at(const std::vector<float>& v, int c, int r) {
  return v[static_cast<std::size_t>((r - 1) * kBankCols + c - 1)];
}

// The mixing layer at the start, worked out from the median and the standard deviation alone.
// The three classes span the log-normal distribution about d50 = 0.3 mm with sigma_g = 1.5 from
// its 0.1 % quantile to its 98 % quantile, evenly in log d (class diameters at the two
// quantiles and between, limits half a step either side); each class takes the share of the
// distribution between its limits, Phi(z_k+1) - Phi(z_k) with Phi(z) = erfc(-z / sqrt 2) / 2 and
// z = (ln d - ln 0.3) / ln 1.5, the finest class from z = -infinity and the coarsest up to
// +infinity: 3.560, 74.309 and 22.132 %. The median is interpolated in log d in the cumulative
// curve through the class limits: 0.277 mm, inside the wide middle class.
struct BankStartingBed {
  std::array<double, 3> fraction{};
  double d50_mm = 0.0;
};

BankStartingBed bank_starting_bed() {
  const double ls = std::log(1.5), lm = std::log(0.3);
  const double z_001 = -3.090232306167813, z_098 = 2.053748910631823;  // normal quantiles
  const double a = lm + z_001 * ls, b = lm + z_098 * ls;
  const double step = (b - a) / 2.0;
  std::array<double, 4> lnlim{};
  for (int k = 0; k < 4; ++k) lnlim[static_cast<std::size_t>(k)] = a + (k - 0.5) * step;
  const auto phi = [&](std::size_t k) {  // at limit k, open at both ends
    if (k == 0) return 0.0;
    if (k == 3) return 1.0;
    return 0.5 * std::erfc(-(lnlim[k] - lm) / ls / std::sqrt(2.0));
  };
  BankStartingBed bed;
  for (std::size_t k = 0; k < 3; ++k) bed.fraction[k] = phi(k + 1) - phi(k);
  double below = 0.0;
  for (std::size_t k = 0; k < 3; ++k) {
    const double top = below + bed.fraction[k];
    if (below < 0.5 && top >= 0.5) {
      const double w = (top - 0.5) / (top - below);
      bed.d50_mm = std::exp((1.0 - w) * lnlim[k + 1] + w * lnlim[k]);
    }
    below = top;
  }
  return bed;
}

class GradedBankExample : public test::RunTest {
 protected:
  // Copies the files of the example into the test directory; gives the card file there.
  std::string copy_example() {
    const fs::path example =
        fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "examples" / "graded_bank";
    for (const auto& e : fs::directory_iterator(example))
      fs::copy_file(e.path(), dir.path() / e.path().filename(), fs::copy_options::skip_existing);
    return (dir.path() / "graded_bank.zrcards").string();
  }
  std::string solution() const { return (dir.path() / "graded_bank_sol.h5").string(); }
};

TEST_F(GradedBankExample, BankRelaxesToReposeAndTheBedArmoursBelowTheInflow) {
  std::string console;
  ASSERT_EQ(test::run_program(copy_example(), console), 0) << console;
  EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
  EXPECT_EQ(console.find("WARNING"), std::string::npos) << console;
  EXPECT_NE(console.find("END OF SIMULATION"), std::string::npos) << console;
  // The relaxation of 1 brings the bank to rest well within the 100 iterations allowed.
  EXPECT_EQ(console.find("Aval iter"), std::string::npos) << console;
  ASSERT_EQ(sed_def.nsed, 3);
  ASSERT_EQ(sed_def.nlay, 5);
  // The sediment summary: layer 1's sigma_g of 1.5 without a unit (a ratio of diameters);
  // layer 2, given by its thickness alone, and layers 3 to 5 say whose composition they start
  // from, layers 3 to 5 whose thickness they take, and nothing prints asterisks.
  {
    const std::size_t from = console.find("Sediment Transport:             ON");
    const std::size_t to = console.find("Global Sediment Balance Log:", from);
    ASSERT_NE(to, std::string::npos) << console;
    const std::string summary = console.substr(from, to - from);
    EXPECT_EQ(summary.find('*'), std::string::npos) << summary;
    EXPECT_NE(summary.find("\n    Geometric standard deviation: 1.500\n"), std::string::npos)
        << summary;
    for (int j = 2; j <= 5; ++j) {
      const std::string head = "   Bed Layer:  " + std::to_string(j) + "\n";
      const std::string thickness = j == 2 ? "    Layer Thickness Method:     CONSTANT\n"
                                             "    Layer Thickness:            0.25 m\n"
                                           : "    Layer Thickness Method:     NONE\n"
                                             "    Layer Thickness:            as bed layer  2\n";
      EXPECT_NE(summary.find(head + thickness +
                             "    Composition Method:         as bed layer  1 at the start\n"
                             "    Layer grain size distribution summary (all cells)\n"),
                std::string::npos)
          << "layer " << j << "\n"
          << summary;
    }
  }
  // The bed elevation of every cell, the ghost cells of the open boundaries included, and the
  // bed of the previous level are the single-precision images of the bed change kept since the
  // start: the step, the slides, the ghosts and the level shift all made them from it.
  {
    const auto& s = sed_def;
    const auto& g = grid_def;
    ASSERT_EQ(g.zb.size(), g.ncellstot);
    ASSERT_GT(g.ncellstot, g.ncells);
    for (int i = 1; i <= g.ncellstot; ++i) {
      ASSERT_EQ(g.zb(i), static_cast<float>(s.zb0(i) + s.bed_change_since_start(i)))
          << "cell " << i;
      ASSERT_EQ(s.zb1(i), static_cast<float>(s.zb0(i) + s.bed_change_since_start_prev(i)))
          << "cell " << i;
    }
  }

  // Each step ends with its statistics line, a graded bed's with the change of the bed
  // composition: "   Ct(" I6 ")=" F9.5 ", dzb(" I6 ")=" F9.5 ", dpbk(" I6 ")=" F9.5.
  for (const bool diagnostic : {false, true}) {
    SCOPED_TRACE(diagnostic ? "diagnostic file" : "console");
    int stats = 0;
    for (const auto& l : test::lines_of(diagnostic ? diag_text() : console))
      if (l.size() == 70 && l.starts_with("   Ct(") && l.compare(23, 6, ", dzb(") == 0 &&
          l.compare(46, 7, ", dpbk(") == 0)
        ++stats;
    EXPECT_EQ(stats, kBankSteps);
  }

  // The budget of every step. The first step moves the bank: each of the two faces of 2 m
  // rise over 2 m relaxes to the repose slope tan 32 deg, so with the middle cell of the bank
  // fixed by symmetry the cells below and above it gain and lose x = 2 m - 2 m tan 32 deg each:
  // 0.6 (1 - porosity) x 20 m^2 x 30 columns of bed, counted as erosion and deposition since the
  // start while the current step moves no sediment (the river is still at rest).
  const auto budgets = test::sed_budgets(test::lines_of(console));
  ASSERT_EQ(budgets.size(), static_cast<std::size_t>(kBankSteps));
  const double repose = std::tan(32.0 * test::kPi / 180.0);
  const double avalanche = 0.6 * (2.0 - 2.0 * repose) * 20.0 * kBankCols;
  EXPECT_NEAR(budgets[0].cumulative[2], -avalanche, 0.1);
  EXPECT_NEAR(budgets[0].cumulative[3], avalanche, 0.1);
  for (std::size_t n = 0; n < budgets.size(); ++n) {
    SCOPED_TRACE("step " + std::to_string(n + 1));
    const auto& b = budgets[n];
    // The current balance closes to rounding once the step moves a measurable volume.
    if (-b.current[2] + b.current[3] > 1.0e-3) {
      EXPECT_LT(std::fabs(b.pe), 0.1);
    }
    EXPECT_LT(std::fabs(b.cpe), 0.1);
  }
  // Since the start the clear water has taken sediment up into the water and carried it out:
  // the cumulative balance is within 0.1 % of that volume, not only of the avalanche's.
  const auto& last = budgets.back().cumulative;
  EXPECT_GT(last[1], 0.1);  // net efflux (m^3)
  EXPECT_LT(std::fabs(last[4]), 1.0e-3 * (std::fabs(last[0]) + std::fabs(last[1])))
      << last[0] << " " << last[1] << " " << last[4];

  std::string err;
  const auto depth0 = bank_record(solution(), "Simulation/Depth", 1, err);
  const auto depth = bank_record(solution(), "Simulation/Depth", 0, err);
  const auto d50_0 = bank_record(solution(), "Simulation/D50", 1, err);
  const auto d50 = bank_record(solution(), "Simulation/D50", 0, err);
  const auto dz = bank_record(solution(), "Simulation/Morphology_Change", 0, err);
  const auto mixing = bank_record(solution(), "Simulation/Thickness (1)", 0, err);
  std::array<std::vector<float>, 3> fine0, fine;
  for (int k = 1; k <= 3; ++k) {
    const std::string name = "Simulation/Fraction_0" + std::to_string(k) + " (1)";
    fine0[static_cast<std::size_t>(k - 1)] = bank_record(solution(), name, 1, err);
    fine[static_cast<std::size_t>(k - 1)] = bank_record(solution(), name, 0, err);
  }
  ASSERT_EQ(err, "");
  const std::size_t n = kBankCols * kBankRows;
  for (const auto* v : {&depth0, &depth, &d50_0, &d50, &dz, &mixing}) ASSERT_EQ(v->size(), n);

  // The bank starts steeper than the repose slope (45 degrees) and ends no steeper than it, on
  // every face of the grid.
  auto steepest = [](const std::vector<float>& dep) {
    double s = 0.0;
    for (int r = 1; r <= kBankRows; ++r)
      for (int c = 1; c <= kBankCols; ++c) {
        if (c < kBankCols)
          s = std::max(s, std::fabs(bank_at(dep, c + 1, r) - bank_at(dep, c, r)) / kBankDx);
        if (r < kBankRows)
          s = std::max(s, std::fabs(bank_at(dep, c, r + 1) - bank_at(dep, c, r)) / kBankDy);
      }
    return s;
  };
  EXPECT_NEAR(steepest(depth0), 1.0, 1e-6);
  EXPECT_LE(steepest(depth), repose + 1.0e-4);
  // Away from the inflow the toe (row 5) has risen and the top (row 7) has fallen by about x.
  EXPECT_NEAR(-bank_at(depth, 15, 5) + 4.5, 2.0 - 2.0 * repose, 0.01);
  EXPECT_NEAR(-bank_at(depth, 15, 7) + 0.5, -(2.0 - 2.0 * repose), 0.01);

  // The layers follow the bed, slides included: in every cell at every output the layers
  // together changed as much as the bed, but at the top of the bank (row 7) and in the middle of
  // it (row 6). At the top the slide of 2 m - 2 m tan 32 deg = 0.75 m took layers 2 to 4
  // (0.25 m each) down to 0.03 m, which merged into layer 2, and the bed under the bottom layer,
  // which goes on with its composition, filled the two places freed at the bottom with 0.25 m
  // each: the layers there hold 0.5 m more than the bed change alone. The middle row gave as
  // much of its own bed to the foot as it took from the top (sand leaves a cell from the top of
  // its bed as the slide found it, and what comes lies on top), so its layers lost the same
  // 0.75 m and took the same 0.5 m from below. (The file's thicknesses are single precision.)
  constexpr int kBankOutputs = 6;  // every 0.05 h from 0
  std::vector<double> stack0(n, 0.0);
  for (int l = 1; l <= sed_def.nlay; ++l) {
    const auto t =
        bank_record(solution(), "Simulation/Thickness (" + std::to_string(l) + ")", 1, err);
    for (std::size_t i = 0; i < std::min(n, t.size()); ++i) stack0[i] += t[i];
  }
  for (int rec = 2; rec <= kBankOutputs; ++rec) {
    SCOPED_TRACE("output " + std::to_string(rec));
    const auto change = bank_record(solution(), "Simulation/Morphology_Change", rec, err);
    std::vector<double> stack(n, 0.0);
    for (int l = 1; l <= sed_def.nlay; ++l) {
      const auto t =
          bank_record(solution(), "Simulation/Thickness (" + std::to_string(l) + ")", rec, err);
      for (std::size_t i = 0; i < std::min(n, t.size()); ++i) stack[i] += t[i];
    }
    ASSERT_EQ(err, "");
    ASSERT_EQ(change.size(), n);
    for (int r = 1; r <= kBankRows; ++r)
      for (int c = 1; c <= kBankCols; ++c) {
        const auto i = static_cast<std::size_t>((r - 1) * kBankCols + c - 1);
        EXPECT_NEAR(stack[i] - stack0[i] - bank_at(change, c, r), r == 6 || r == 7 ? 0.5 : 0.0,
                    1e-6)
            << "column " << c << ", row " << r;
      }
  }

  // The starting bed is the discretised log-normal distribution everywhere.
  const BankStartingBed bed = bank_starting_bed();
  EXPECT_NEAR(bed.fraction[0], 0.035597, 1e-6);
  EXPECT_NEAR(bed.fraction[1], 0.743086, 1e-6);
  EXPECT_NEAR(bed.fraction[2], 0.221317, 1e-6);
  EXPECT_NEAR(bed.d50_mm, 0.27699, 1e-5);
  for (std::size_t i = 0; i < n; ++i) {
    ASSERT_NEAR(d50_0[i], bed.d50_mm, 1e-4 * bed.d50_mm) << "cell " << i + 1;
    for (std::size_t k = 0; k < 3; ++k)
      ASSERT_NEAR(fine0[k][i], bed.fraction[k], 1e-5) << "cell " << i + 1 << " class " << k + 1;
  }

  // Without waves each step sets the mixing layer to half the height of a bedform of
  // d50 / 0.007, from the d50 the step before left (which changes by well under 1 % a step).
  for (std::size_t i = 0; i < n; ++i)
    ASSERT_NEAR(mixing[i], d50[i] * 1.0e-3 / 0.014, 0.01 * mixing[i]) << "cell " << i + 1;

  // The channel just below the inflow (rows 1 to 4, columns 1 to 3) scours, and its mixing
  // layer loses fines and coarsens: d50 rises above its starting value, the more the nearer
  // the inflow, as a bed armours under selective erosion.
  for (int r = 1; r <= 4; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    for (int c = 1; c <= 3; ++c) {
      SCOPED_TRACE("column " + std::to_string(c));
      EXPECT_LT(bank_at(dz, c, r), -1.0e-3f);
      EXPECT_GT(bank_at(d50, c, r), 1.005 * bed.d50_mm);
      EXPECT_LT(bank_at(fine[0], c, r), bed.fraction[0]);
      EXPECT_GT(bank_at(fine[2], c, r), bed.fraction[2]);
      if (c < 3) {
        EXPECT_GT(bank_at(d50, c, r), bank_at(d50, c + 1, r));
      }
    }
  }
}

// The example cut to 0.1 h under a river three times as strong (120 m^3/s): a constant mixing
// layer of 1 mm (thinner than the 2 d50 of its sand) with 60 s steps, the same with 30 s steps,
// and the example's own mixing layer with 60 s steps. The thin layer asks a cell below the
// inflow for far more bed in a step than it holds (up to 18 mm in the third step), which the
// water may take only as far as the bed has it. Each run ends normally without a warning,
// every step balances to round-off (1e-4 % of what it moves), also the first steps while the
// flow settles from rest and the bank avalanches, and every written fraction of every layer
// lies in [0, 1] with the fractions of a layer summing to 1.
struct BankStrongRiver {
  const char* what;
  const char* step;    // HYDRO_TIMESTEP
  const char* mixing;  // cards added for the mixing layer ("" for the example's own)
  int steps;           // in 0.1 h
};

TEST_F(GradedBankExample, StrongRiverOverAThinMixingLayerKeepsItsSandAndItsFractions) {
  const std::string thin =
      "BED_LAYER_MIN_THICKNESS 0.001 m\nMIXING_LAYER_FORMULATION CONSTANT\n"
      "MIXING_LAYER_CONSTANT_THICKNESS 0.001 m\n";
  const BankStrongRiver cases[] = {
      {"thin mixing layer, 60 s steps", "60.0", thin.c_str(), 6},
      {"thin mixing layer, 30 s steps", "30.0", thin.c_str(), 12},
      {"the example's mixing layer, 60 s steps", "60.0", "", 6},
  };
  const std::string card = copy_example();
  const std::string original = test::read_file(card);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = original;
    const auto replace = [&text](const std::string& from, const std::string& to) {
      const std::size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    };
    replace("DURATION_RUN 0.25 hrs", "DURATION_RUN 0.1 hrs");
    replace("HYDRO_TIMESTEP 30.0 sec", std::string("HYDRO_TIMESTEP ") + c.step + " sec");
    replace("FLUX_CONSTANT 40.0 m^3/s", "FLUX_CONSTANT 120.0 m^3/s");
    replace("GLOBAL_SEDIMENT_BUDGET ON\n", std::string("GLOBAL_SEDIMENT_BUDGET ON\n") + c.mixing);
    test::write_file(card, text);
    fs::remove(solution());

    std::string console;
    ASSERT_EQ(test::run_program(card, console), 0) << console;
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    EXPECT_EQ(console.find("WARNING"), std::string::npos) << console;

    // Before, the thin layer's third step made 28 m^3 of sand (a Current error of 76 %) and the
    // run then stopped; the 30 s steps lost or made up to 0.024 % a step, and while the flow
    // settled from rest its continuity left up to 3.8e-4 %. A step that moves almost nothing
    // shows its round-off of about 1e-12 m^3 as a larger percentage; since the start the
    // balance holds to 1e-5 %.
    const auto budgets = test::sed_budgets(test::lines_of(console));
    ASSERT_EQ(budgets.size(), static_cast<std::size_t>(c.steps));
    for (std::size_t n = 0; n < budgets.size(); ++n) {
      SCOPED_TRACE("step " + std::to_string(n + 1));
      if (std::fabs(budgets[n].current[4]) > 1.0e-10) {
        EXPECT_LT(std::fabs(budgets[n].pe), 1.0e-4);
      }
      EXPECT_LT(std::fabs(budgets[n].cpe), 1.0e-5);
    }

    // Every written layer of every cell at 0, 0.05 and 0.1 h.
    const std::size_t cells = kBankCols * kBankRows;
    for (int rec = 1; rec <= 3; ++rec) {
      for (int l = 1; l <= sed_def.nlay; ++l) {
        SCOPED_TRACE("output " + std::to_string(rec) + ", layer " + std::to_string(l));
        std::string err;
        const std::string layer = " (" + std::to_string(l) + ")";
        const auto t = bank_record(solution(), "Simulation/Thickness" + layer, rec, err);
        std::array<std::vector<float>, 3> f;
        for (int k = 1; k <= 3; ++k)
          f[static_cast<std::size_t>(k - 1)] = bank_record(
              solution(), "Simulation/Fraction_0" + std::to_string(k) + layer, rec, err);
        ASSERT_EQ(err, "");
        ASSERT_EQ(t.size(), cells);
        for (std::size_t i = 0; i < cells; ++i) {
          if (!(t[i] > 0.0f)) continue;
          double sum = 0.0;
          for (const auto& fk : f) {
            ASSERT_EQ(fk.size(), cells);
            ASSERT_GE(fk[i], 0.0f) << "cell " << i + 1;
            ASSERT_LE(fk[i], 1.0f) << "cell " << i + 1;
            sum += fk[i];
          }
          ASSERT_NEAR(sum, 1.0, 1e-5) << "cell " << i + 1;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zor
