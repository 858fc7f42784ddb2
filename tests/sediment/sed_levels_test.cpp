// Time levels of the sediment arrays: the shift at the end of a step and the restore of a
// repeated step, on three cells with two size classes and two bed layers. Every value is an
// integer that names its array, cell, class and layer (exact in single precision), so a value
// that lands in the wrong array, level, cell, class or layer shows at once. The bed state kept
// in double (the bed change since the start, the layers' thicknesses and fractions) carries the
// values of the single-precision arrays (the bed change those of zb); the layers' images (db,
// db1, pbk, pbk1) follow the state they image.
#include <gtest/gtest.h>

#include <string>

#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "support/sed_layer_values.h"
#include "util/run_def.h"

namespace zor {
namespace sed_levels_test {

constexpr int kCells = 3;
constexpr int kClasses = 2;
constexpr int kLayers = 2;

// The value of cell i, class (or layer) k in the array of the given hundreds.
float tag(int base, int i, int k = 0) { return static_cast<float>(base + 10 * i + k); }

// Hundreds of each array: the current level, the previous one, two back.
enum Base {
  kCtk = 100,
  kCtk1 = 200,
  kCtk2 = 300,
  kBtk = 400,
  kBtk1 = 500,
  kBtk2 = 600,
  kZb = 700,
  kZb1 = 800,
  kPbkLayer1 = 900,
  kPbkLayer2 = 1000,
  kPbk1 = 1100,
  kDb = 1200,
  kDb1 = 1300,
};

struct Settings {
  bool sedtrans = true;
  float wtsch = 0.5f;
  int itlcorr = 1;
  bool singlesize = false;
};

void fill_levels(const Settings& c) {
  grid_def = GridDef{};
  grid_def.ncellstot = kCells;
  grid_def.zb.resize(kCells);
  run_def = RunDef{};
  run_def.wtsch = c.wtsch;
  sed_def = SedDef{};
  auto& s = sed_def;
  s.sedtrans = c.sedtrans;
  s.itlcorr = c.itlcorr;
  s.singlesize = c.singlesize;
  s.nsed = kClasses;
  s.nlay = kLayers;
  s.zb1.resize(kCells);
  for (auto* a : {&s.Ctk, &s.Ctk1, &s.Ctk2, &s.btk, &s.btk1, &s.btk2, &s.pbk1})
    a->resize(kCells, kClasses);
  s.pbk.resize(kCells, kClasses, kLayers);
  s.db.resize(kCells, kLayers);
  s.db1.resize(kCells, kLayers);
  for (int i = 1; i <= kCells; ++i) {
    grid_def.zb(i) = tag(kZb, i);
    s.zb1(i) = tag(kZb1, i);
    for (int k = 1; k <= kClasses; ++k) {
      s.Ctk(i, k) = tag(kCtk, i, k);
      s.Ctk1(i, k) = tag(kCtk1, i, k);
      s.Ctk2(i, k) = tag(kCtk2, i, k);
      s.btk(i, k) = tag(kBtk, i, k);
      s.btk1(i, k) = tag(kBtk1, i, k);
      s.btk2(i, k) = tag(kBtk2, i, k);
      s.pbk(i, k, 1) = tag(kPbkLayer1, i, k);
      s.pbk(i, k, 2) = tag(kPbkLayer2, i, k);
      s.pbk1(i, k) = tag(kPbk1, i, k);
    }
    for (int j = 1; j <= kLayers; ++j) {
      s.db(i, j) = tag(kDb, i, j);
      s.db1(i, j) = tag(kDb1, i, j);
    }
  }
  // The kept state sized and filled from those values over a bed at the start at the datum,
  // then the bed change given the values of the bed.
  s.zb0.resize(kCells, 0.0f);
  sed_bed_change_from_bed();
  test::sed_layers_from_test_values();
  for (int i = 1; i <= kCells; ++i) {
    s.bed_change_since_start(i) = tag(kZb, i);
    s.bed_change_since_start_prev(i) = tag(kZb1, i);
  }
}

// What each array must hold afterwards: the hundreds of the array whose values it has.
struct Want {
  int Ctk = kCtk, Ctk1 = kCtk1, Ctk2 = kCtk2;
  int btk = kBtk, btk1 = kBtk1, btk2 = kBtk2;
  int zb = kZb, zb1 = kZb1;
  int pbk_layer1 = kPbkLayer1, pbk1 = kPbk1;
  int db = kDb, db1 = kDb1;
};

void expect_levels(const Want& w) {
  const auto& s = sed_def;
  for (int i = 1; i <= kCells; ++i) {
    EXPECT_EQ(grid_def.zb(i), tag(w.zb, i)) << "zb, cell " << i;
    EXPECT_EQ(s.zb1(i), tag(w.zb1, i)) << "zb1, cell " << i;
    EXPECT_EQ(s.bed_change_since_start(i), tag(w.zb, i)) << "bed change, cell " << i;
    EXPECT_EQ(s.bed_change_since_start_prev(i), tag(w.zb1, i)) << "previous, cell " << i;
    for (int k = 1; k <= kClasses; ++k) {
      const std::string at = ", cell " + std::to_string(i) + " class " + std::to_string(k);
      EXPECT_EQ(s.Ctk(i, k), tag(w.Ctk, i, k)) << "Ctk" << at;
      EXPECT_EQ(s.Ctk1(i, k), tag(w.Ctk1, i, k)) << "Ctk1" << at;
      EXPECT_EQ(s.Ctk2(i, k), tag(w.Ctk2, i, k)) << "Ctk2" << at;
      EXPECT_EQ(s.btk(i, k), tag(w.btk, i, k)) << "btk" << at;
      EXPECT_EQ(s.btk1(i, k), tag(w.btk1, i, k)) << "btk1" << at;
      EXPECT_EQ(s.btk2(i, k), tag(w.btk2, i, k)) << "btk2" << at;
      EXPECT_EQ(s.pbk(i, k, 1), tag(w.pbk_layer1, i, k)) << "pbk layer 1" << at;
      EXPECT_EQ(s.pbk(i, k, 2), tag(kPbkLayer2, i, k)) << "pbk layer 2" << at;
      EXPECT_EQ(s.pbk1(i, k), tag(w.pbk1, i, k)) << "pbk1" << at;
      EXPECT_EQ(s.mixing_fraction(i, k), tag(w.pbk_layer1, i, k)) << "fraction 1" << at;
      EXPECT_EQ(s.layer_fraction(i, k, 2), tag(kPbkLayer2, i, k)) << "fraction 2" << at;
      EXPECT_EQ(s.mixing_fraction_prev(i, k), tag(w.pbk1, i, k)) << "previous fraction" << at;
    }
    for (int j = 1; j <= kLayers; ++j) {
      const std::string at = ", cell " + std::to_string(i) + " layer " + std::to_string(j);
      EXPECT_EQ(s.db(i, j), tag(w.db, i, j)) << "db" << at;
      EXPECT_EQ(s.db1(i, j), tag(w.db1, i, j)) << "db1" << at;
      EXPECT_EQ(s.layer_thickness(i, j), tag(w.db, i, j)) << "thickness" << at;
      EXPECT_EQ(s.layer_thickness_prev(i, j), tag(w.db1, i, j)) << "previous thickness" << at;
    }
    EXPECT_EQ(s.mixing_thickness(i), tag(w.db, i, 1)) << "mixing layer, cell " << i;
    EXPECT_EQ(s.mixing_thickness_prev(i), tag(w.db1, i, 1)) << "previous, cell " << i;
  }
}

// The shift moves each level one back, the level two back first; the three-level scheme
// (wtsch above 1e-4) alone keeps a level two back, the total-load correction alone shifts btk,
// a graded bed alone shifts the mixing layer's fractions and the layer thicknesses, and
// without sediment transport nothing moves.
TEST(SedLevels, ShiftMovesEachLevelOneBack) {
  struct Case {
    const char* what;
    Settings set;
    Want want;
  };
  const Case cases[] = {
      {"three levels, total-load correction, graded bed",
       {},
       {.Ctk1 = kCtk,
        .Ctk2 = kCtk1,
        .btk1 = kBtk,
        .btk2 = kBtk1,
        .zb1 = kZb,
        .pbk1 = kPbkLayer1,
        .db1 = kDb}},
      {"two levels: wtsch at the threshold",
       {.wtsch = 1.0e-4f},
       {.Ctk1 = kCtk, .btk1 = kBtk, .zb1 = kZb, .pbk1 = kPbkLayer1, .db1 = kDb}},
      {"two levels: the default wtsch",
       {.wtsch = RunDef{}.wtsch},
       {.Ctk1 = kCtk, .btk1 = kBtk, .zb1 = kZb, .pbk1 = kPbkLayer1, .db1 = kDb}},
      {"no total-load correction",
       {.itlcorr = 0},
       {.Ctk1 = kCtk, .Ctk2 = kCtk1, .zb1 = kZb, .pbk1 = kPbkLayer1, .db1 = kDb}},
      {"single size",
       {.singlesize = true},
       {.Ctk1 = kCtk, .Ctk2 = kCtk1, .btk1 = kBtk, .btk2 = kBtk1, .zb1 = kZb}},
      {"no sediment transport", {.sedtrans = false}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fill_levels(c.set);
    SED_LEVEL_SHIFT();
    expect_levels(c.want);
  }
}

// The restore puts the current arrays back to the previous level and leaves the levels
// behind, and the lower bed layer, as they are.
TEST(SedLevels, RestoreTakesThePreviousLevel) {
  struct Case {
    const char* what;
    Settings set;
    Want want;
  };
  const Case cases[] = {
      {"total-load correction, graded bed",
       {},
       {.Ctk = kCtk1, .btk = kBtk1, .zb = kZb1, .pbk_layer1 = kPbk1, .db = kDb1}},
      {"no total-load correction",
       {.itlcorr = 0},
       {.Ctk = kCtk1, .zb = kZb1, .pbk_layer1 = kPbk1, .db = kDb1}},
      {"single size", {.singlesize = true}, {.Ctk = kCtk1, .btk = kBtk1, .zb = kZb1}},
      {"no sediment transport", {.sedtrans = false}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fill_levels(c.set);
    SED_RESTORE_LEVEL();
    expect_levels(c.want);
  }
}

// A step that fails after the shift starts again from the state the shift saw: the shift,
// then a step that changes every current array, then the restore, gives back the current
// arrays of before the shift.
TEST(SedLevels, RestoreAfterShiftGivesBackTheStartOfTheStep) {
  fill_levels({});
  SED_LEVEL_SHIFT();
  auto& s = sed_def;
  for (int i = 1; i <= kCells; ++i) {
    grid_def.zb(i) = -1.0f;
    s.bed_change_since_start(i) = -1.0;
    s.mixing_thickness(i) = -1.0;
    for (int k = 1; k <= kClasses; ++k) {
      s.Ctk(i, k) = s.btk(i, k) = s.pbk(i, k, 1) = -1.0f;
      s.mixing_fraction(i, k) = -1.0;
    }
    for (int j = 1; j <= kLayers; ++j) {
      s.db(i, j) = -1.0f;
      s.layer_thickness(i, j) = -1.0;
    }
  }
  SED_RESTORE_LEVEL();
  expect_levels({.Ctk1 = kCtk,
                 .Ctk2 = kCtk1,
                 .btk1 = kBtk,
                 .btk2 = kBtk1,
                 .zb1 = kZb,
                 .pbk1 = kPbkLayer1,
                 .db1 = kDb});
}

}  // namespace sed_levels_test
}  // namespace zor
