// The sediment initialisation on a 2 x 2 grid with four ghost cells, from sediment cards read
// as the card loop reads them: the derived constants, every per-cell array with its shape and
// initial value, the settings it resolves (repose, hiding, wave transport, mixing, the start
// of the morphology), the adaptation lengths by method with the spatial dataset, and the hard
// bottom with the tide-gate sills.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "physics/dataset_file.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "sediment/susprof_def.h"
#include "structures/struct_def.h"
#include "support/card_offer.h"
#include "support/plov_scalar_file.h"
#include "support/test_support.h"
#include "util/card_file.h"
#include "util/run_def.h"

namespace zor {
namespace {

constexpr int kInitCells = 4;  // active cells
constexpr int kInitTot = 8;    // with the ghost cells

const std::string kOneGrain = "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\n";
const std::string kTwoClasses =
    "CALC_SEDIMENT_TRANSPORT ON\n"
    "SEDIMENT_SIZE_CLASS_BEGIN\n  NAME fine\n  DIAMETER 0.1\nSEDIMENT_SIZE_CLASS_END\n"
    "SEDIMENT_SIZE_CLASS_BEGIN\n  NAME coarse\n  DIAMETER 0.4\nSEDIMENT_SIZE_CLASS_END\n"
    "BED_LAYER_BEGIN\n  LAYER 1\n  FRACTIONS 2 0.5 0.5\nBED_LAYER_END\n";

class SedInit : public ::testing::Test {
 protected:
  void SetUp() override {
    run_def = RunDef{};
    run_def.flowpath = dir.path().string() + "/";
    run_def.flowfile = card_path();
    run_def.runmode = 2;
    run_def.ntlev = 1;
    grid_def = GridDef{};
    auto& g = grid_def;
    g.ncellsfull = g.ncells = kInitCells;
    g.ncellsi = g.ncellsj = 2;
    g.ncellstot = kInitTot;
    g.idactive.resize_bounds(0, kInitCells, 0);
    g.idfull.resize(kInitCells);
    for (int n = 1; n <= kInitCells; ++n) g.idactive(n) = g.idfull(n) = n;
    g.zb.resize(kInitTot);
    for (int i = 1; i <= kInitTot; ++i) g.zb(i) = -1.0f - static_cast<float>(i);
    g.areap.resize(kInitTot, 100.0f);
    hydro_def = HydroDef{};
    hydro_def.rhow = 1000.0f;
    hydro_def.viscos = 1.0e-6f;
    flow_def = FlowDef{};
    flow_def.h.resize(kInitTot, 2.0f);
    struct_def = StructDef{};
    steer_def = SteerDef{};
    SED_DEFAULTS();
    clear_input_files();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    card_file_close();
    clear_input_files();
    diag_set_path({});
  }

  std::string card_path() const { return (dir.path() / "sed.zrcards").string(); }
  // The card lines as the card loop offers them; every one is a sediment card.
  void cards(const std::string& text) {
    EXPECT_TRUE(test::offer_cards(SED_CARDS, card_path(), text).empty()) << text;
  }
  // The sediment initialisation, its console output kept.
  std::string init() {
    ConsoleCapture con;
    SED_INIT();
    return con.output();
  }
  std::string diag() const { return test::read_file(dir.path() / "ZOR_DIAG.txt"); }

  test::TempDir dir;
};

// Every cell, ghosts included, and every class of a (cells, classes) array holds value.
void expect_class_array(const char* name, const ClassArray<float>& a, int nsed, float value) {
  SCOPED_TRACE(name);
  ASSERT_EQ(a.size(1), kInitTot);
  ASSERT_EQ(a.size(2), nsed);
  for (int ks = 1; ks <= nsed; ++ks)
    for (int i = 1; i <= kInitTot; ++i)
      ASSERT_EQ(a(i, ks), value) << "cell " << i << " class " << ks;
}
void expect_cell_array(const char* name, const Array1<float>& a, float value) {
  SCOPED_TRACE(name);
  ASSERT_EQ(a.size(), kInitTot);
  for (int i = 1; i <= kInitTot; ++i) ASSERT_EQ(a(i), value) << "cell " << i;
}

TEST_F(SedInit, DerivedConstantsOfQuartzInFreshWater) {
  cards(kOneGrain + "SEDIMENT_POROSITY 0.35\nA_COEFFICIENT_WATANABE 0.4\n");
  init();
  const auto& s = sed_def;
  EXPECT_FLOAT_EQ(s.solidfrac, 0.65f);
  // (2650 / 1000 - 1) 9.81 = 16.1865 m/s^2; 16.1865^(1/3) / (1e-6)^(2/3) = 25295.95 1/m, so
  // a grain of 0.2 mm has D* = 5.06.
  EXPECT_NEAR(s.gred, 16.1865f, 1e-4f);
  EXPECT_NEAR(s.dstarfac, 25295.95f, 0.5f);
  // 0.4 / (1000 9.81)
  EXPECT_NEAR(s.awatrg, 4.07747e-5f, 1e-9f);
  EXPECT_EQ(s.budgetcum, 0.0f);
  EXPECT_TRUE(s.singlesize);
}

TEST_F(SedInit, EveryArrayWithItsShapeAndInitialValue) {
  cards(kTwoClasses + "TOTAL_LOAD_CORR_FACTOR_CONSTANT 0.25\n");
  init();
  const auto& s = sed_def;
  ASSERT_EQ(s.nsed, 2);
  EXPECT_FALSE(s.singlesize);
  for (const auto& [name, a, value] :
       std::vector<std::tuple<const char*, const ClassArray<float>*, float>>{
           {"Ctk", &s.Ctk, 0.0f},
           {"Ctk1", &s.Ctk1, 0.0f},
           {"Ctkstar", &s.Ctkstar, 0.0f},
           {"CtstarP", &s.CtstarP, 0.0f},
           {"fracsusk", &s.fracsusk, 1.0f},
           {"capltk1", &s.capltk1, 0.0f},
           {"capltk2", &s.capltk2, 0.0f},
           {"sedtotk1", &s.sedtotk1, 0.0f},
           {"sedtotk2", &s.sedtotk2, 0.0f},
           {"Sb", &s.Sb, 0.0f},
           {"Sres", &s.Sres, 0.0f},
           {"bslopek", &s.bslopek, 0.0f},
           {"varsigma", &s.varsigma, 1.0f},
           {"btk", &s.btk, 0.25f},
           {"btk1", &s.btk1, 0.25f},
           {"dCtkx", &s.dCtkx, 0.0f},
           {"dCtky", &s.dCtky, 0.0f},
           {"crefk", &s.crefk, 0.0f},
           {"epsk", &s.epsk, 0.0f}})
    expect_class_array(name, *a, 2, value);
  for (const auto& [name, a, value] :
       std::vector<std::tuple<const char*, const Array1<float>*, float>>{
           {"Ct", &s.Ct, 0.0f},
           {"Ctstar", &s.Ctstar, 0.0f},
           {"fracsus", &s.fracsus, 1.0f},
           {"sedstep1", &s.sedstep1, 0.0f},
           {"sedstep2", &s.sedstep2, 0.0f},
           {"qtx", &s.qtx, 0.0f},
           {"qty", &s.qty, 0.0f},
           {"dzb", &s.dzb, 0.0f},
           {"alphat", &s.alphat, 1.0f},
           {"hardbot", &s.hardbot, -999.0f},
           {"resCtk", &s.resCtk, 0.0f},
           {"resCtkmax", &s.resCtkmax, 0.0f}})
    expect_cell_array(name, *a, value);
  EXPECT_EQ(s.d50.size(), kInitTot);
  EXPECT_EQ(s.d90.size(), kInitTot);
  // The bed at the start and at the previous level: the grid's bed, ghost cells included.
  ASSERT_EQ(s.zb0.size(), kInitTot);
  ASSERT_EQ(s.zb1.size(), kInitTot);
  for (int i = 1; i <= kInitTot; ++i) {
    EXPECT_EQ(s.zb0(i), -1.0f - static_cast<float>(i));
    EXPECT_EQ(s.zb1(i), -1.0f - static_cast<float>(i));
  }
  // The graded bed's layers kept in double: the thicknesses and fractions as set up, the same
  // at both levels, the mixing layer's thickness layer 1's; the single-precision arrays their
  // images; no bed change yet.
  ASSERT_EQ(s.layer_thickness.size(1), kInitTot);
  ASSERT_EQ(s.layer_thickness.size(2), s.nlay);
  ASSERT_EQ(s.db.size(1), kInitTot);
  ASSERT_EQ(s.mixing_fraction.size() + s.layer_fraction.size(), s.pbk.size());
  ASSERT_EQ(s.mixing_fraction_prev.size(), s.pbk1.size());
  for (int i = 1; i <= kInitTot; ++i) {
    EXPECT_EQ(s.bed_change_since_start(i), 0.0);
    EXPECT_EQ(s.mixing_thickness(i), s.layer_thickness(i, 1));
    EXPECT_EQ(s.mixing_thickness_prev(i), s.layer_thickness(i, 1));
    for (int l = 1; l <= s.nlay; ++l) {
      EXPECT_EQ(s.layer_thickness_prev(i, l), s.layer_thickness(i, l));
      EXPECT_EQ(s.db(i, l), static_cast<float>(s.layer_thickness(i, l)));
      EXPECT_EQ(s.db1(i, l), s.db(i, l));
      for (int k = 1; k <= s.nsed; ++k)
        EXPECT_EQ(s.pbk(i, k, l), static_cast<float>(sed_layer_fraction(i, k, l)));
    }
    for (int k = 1; k <= s.nsed; ++k) {
      EXPECT_EQ(s.mixing_fraction_prev(i, k), s.mixing_fraction(i, k));
      EXPECT_EQ(s.pbk1(i, k), s.pbk(i, k, 1));
    }
  }
  // Not selected: the two-back level, waves, per-cell adaptation lengths.
  for (const auto* a : {&s.Ctk2, &s.btk2, &s.Qws, &s.wavsedk}) EXPECT_TRUE(a->empty());
  for (const auto* a : {&s.adlentot, &s.adlenbed, &s.adlensus}) EXPECT_TRUE(a->empty());
}

TEST_F(SedInit, ThreeLevelSchemeKeepsTheLevelTwoBack) {
  for (const int ntlev : {1, 2}) {
    SCOPED_TRACE(ntlev);
    SetUp();
    run_def.ntlev = ntlev;
    cards(kTwoClasses);
    init();
    const auto& s = sed_def;
    if (ntlev == 1) {
      EXPECT_TRUE(s.Ctk2.empty());
      EXPECT_TRUE(s.btk2.empty());
    } else {
      expect_class_array("Ctk2", s.Ctk2, 2, 0.0f);
      expect_class_array("btk2", s.btk2, 2, 0.3f);  // the default constant factor
    }
  }
}

TEST_F(SedInit, ReposeAngleBecomesTheCriticalBedSlope) {
  struct Case {
    const char* card;
    float slope;  // tan of the angle
  };
  const Case cases[] = {{"", 0.6248694f}, {"REPOSE_ANGLE 30\n", 0.5773503f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    SetUp();
    cards(kOneGrain + c.card);
    init();
    EXPECT_NEAR(sed_def.repose, c.slope, 1e-6f);
  }
}

TEST_F(SedInit, UnsetHidingFormulaAndExponentAreResolved) {
  struct Case {
    std::string cards;
    int ihidexp;
    float hidexpcoef;
  };
  const Case cases[] = {
      // One class with the median from a D50 dataset: PARKER; otherwise WU. Without the
      // dataset the bed set-up switches the variable median off again.
      {"CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_GRAIN_SIZE 0.3 mm\nD50_DATASET d50.h5 "
       "\"Datasets/D50\"\n",
       2, 1.0f},
      {"CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_GRAIN_SIZE 0.3 mm\n", 3, 1.0f},
      {kOneGrain, 3, 1.0f},
      {kTwoClasses, 3, 1.0f},
      // A formula given stays, NONE (0) included; a coefficient given stays, 0 included.
      {kTwoClasses + "HIDING_EXPOSURE_FORMULA NONE\n", 0, 1.0f},
      {kTwoClasses + "HIDING_EXPOSURE_FORMULA EGIAZAROFF\n", 1, 1.0f},
      {kTwoClasses + "HIDING_EXPOSURE_COEFFICIENT 0\n", 3, 0.0f},
      // The exponent of each capacity formula.
      {kOneGrain + "TRANSPORT_FORMULA VAN_RIJN\n", 3, 0.3f},
      {kOneGrain + "TRANSPORT_FORMULA WATANABE\n", 3, 0.5f},
      {kOneGrain + "TRANSPORT_FORMULA SOULSBY\n", 3, 0.3f},
      {kOneGrain + "TRANSPORT_FORMULA WU\n", 3, 0.6f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    SetUp();
    test::write_scalar_datasets((dir / "d50.h5").string(), {{"D50", {0.3f, 0.3f, 0.3f, 0.3f}}});
    cards(c.cards);
    init();
    const auto& s = sed_def;
    EXPECT_EQ(s.ihidexp, c.ihidexp);
    EXPECT_EQ(s.hidexpcoef, c.hidexpcoef);
    // Every capacity formula reads the correction factor: it exists for every code.
    expect_class_array("varsigma", s.varsigma, s.nsed, 1.0f);
  }
}

TEST_F(SedInit, WaveTransportNeedsARunWithWaves) {
  const std::string scales =
      "WAVE_INDUCED_SED_TRANS ON\nSUSP_LOAD_SCALE_FACTOR 2\nBED_LOAD_SCALE_FACTOR 3\n"
      "ONSHORE_SED_TRANS_SCALE_FACTOR 5\nOFFSHORE_SED_TRANS_SCALE_FACTOR 7\n"
      "ROLLER_SED_TRANS_SCALE_FACTOR 11\nUNDERTOW_SED_TRANS_SCALE_FACTOR 13\n"
      "WAVE_ASYM_SED_TRANS_SCALE_FACTOR 17\n";
  // A flow-only run switches it off and allocates nothing for it.
  cards(kTwoClasses + scales);
  init();
  EXPECT_FALSE(sed_def.wavesedtrans);
  EXPECT_TRUE(sed_def.Qws.empty());
  EXPECT_TRUE(sed_def.wavsedk.empty());
  EXPECT_EQ(sed_def.scalesusroll, 0.0f);

  SetUp();
  run_def.runmode = 3;
  cards(kTwoClasses + scales);
  init();
  const auto& s = sed_def;
  EXPECT_TRUE(s.wavesedtrans);
  EXPECT_EQ(s.scalesusroll, 2.0f * 5 * 11);
  EXPECT_EQ(s.scalebedasym, 5.0f * 3 * 17);
  EXPECT_EQ(s.scalesusund, 2.0f * 7 * 13);
  EXPECT_EQ(s.scalebedund, 3.0f * 7 * 13);
  expect_class_array("Qws", s.Qws, 2, 0.0f);
  expect_class_array("wavsedk", s.wavsedk, 2, 0.0f);
}

TEST_F(SedInit, AdaptationLengthsPerCellByTotalLoadMethod) {
  struct Case {
    const char* method;
    bool bedsus, total;  // adlenbed and adlensus; adlentot
  };
  const Case cases[] = {
      {"CONSTANT_LENGTH", false, false},           {"CONSTANT_TIME", false, false},
      {"CONSTANT_EROS_DEPO_LENGTH", false, false}, {"MAX_BED_SUSP_LENGTH", true, true},
      {"WGHT_AVG_BED_SUSP_LENGTH", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    SetUp();
    cards(kOneGrain +
          "ADAPTATION_LENGTH_TOTAL 12\nADAPTATION_LENGTH_BED 7\nADAPTATION_LENGTH_SUSPENDED 9\n"
          "ADAPTATION_METHOD_TOTAL " +
          c.method + "\n");
    EXPECT_EQ(init(), "");
    const auto& s = sed_def;
    if (c.bedsus) {
      expect_cell_array("adlenbed", s.adlenbed, 7.0f);
      expect_cell_array("adlensus", s.adlensus, 9.0f);
    } else {
      EXPECT_TRUE(s.adlenbed.empty());
      EXPECT_TRUE(s.adlensus.empty());
    }
    if (c.total)
      expect_cell_array("adlentot", s.adlentot, 12.0f);
    else
      EXPECT_TRUE(s.adlentot.empty());
  }
}

TEST_F(SedInit, SpatialAdaptationLengthFromItsDatasetWhereGiven) {
  const std::string file = (dir.path() / "adapt.h5").string();
  test::write_scalar_dataset(file, "Datasets/Length", {20.0f, -999.0f, 30.0f, 40.0f});
  cards(kOneGrain + "ADAPTATION_LENGTH_TOTAL 12\nADAPTATION_METHOD_TOTAL SPATIAL_LENGTH\n" +
        "ADAPTATION_LENGTH_DATASET " + file + " Datasets/Length\n");
  EXPECT_EQ(init(), "");
  const auto& a = sed_def.adlentot;
  ASSERT_EQ(a.size(), kInitTot);
  // The cell without a value and the ghost cells keep the constant length.
  const float expect[kInitTot] = {20.0f, 12.0f, 30.0f, 40.0f, 12.0f, 12.0f, 12.0f, 12.0f};
  for (int i = 1; i <= kInitTot; ++i) EXPECT_EQ(a(i), expect[i - 1]) << "cell " << i;
  EXPECT_TRUE(sed_def.adlenbed.empty());
  EXPECT_TRUE(is_input_file(file));
}

TEST_F(SedInit, UnreadableAdaptationDatasetKeepsTheConstantLengthWithAWarning) {
  const std::string file = (dir.path() / "adapt.h5").string();
  test::write_scalar_dataset(file, "Datasets/Length", {20.0f, 20.0f, 20.0f, 20.0f});
  struct Case {
    std::string file, path;
  };
  const Case cases[] = {{(dir.path() / "missing.h5").string(), "Datasets/Length"},
                        {file, "Datasets/Nothing"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + c.path);
    SetUp();
    cards(kOneGrain + "ADAPTATION_LENGTH_TOTAL 12\nADAPTATION_METHOD_TOTAL SPATIAL_LENGTH\n" +
          "ADAPTATION_LENGTH_DATASET " + c.file + " " + c.path + "\n");
    const std::string out = init();
    expect_cell_array("adlentot", sed_def.adlentot, 12.0f);
    const std::string lines =
        "WARNING: Could not read the adaptation length dataset\n  File: " + c.file +
        "\n  Path: " + c.path + "\n  The constant adaptation length 12 m is used in every cell\n";
    EXPECT_NE(out.find(lines), std::string::npos) << out;
    EXPECT_NE(diag().find(lines), std::string::npos) << diag();
    std::filesystem::remove(dir.path() / "ZOR_DIAG.txt");
  }
}

TEST_F(SedInit, ConstantMixingCoefficientReplacesTheSchmidtNumber) {
  struct Case {
    const char* cards;
    float cmixcoef, schmidt;
  };
  const Case cases[] = {
      {"", 0.0f, 1.0f},
      {"SCHMIDT_NUMBER 0.7\n", 0.0f, 0.7f},
      {"SEDIMENT_CONSTANT_MIX_COEFF 0.02\n", 0.02f, 1.0e25f},
      {"SEDIMENT_CONSTANT_MIX_COEFF 0.02\nSCHMIDT_NUMBER 0.7\n", 0.0f, 0.7f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    SetUp();
    cards(kOneGrain + c.cards);
    init();
    EXPECT_EQ(sed_def.cmixcoef, c.cmixcoef);
    EXPECT_EQ(sed_def.schmidt, c.schmidt);
  }
}

// The table of suspended-load velocity factors of the profile the cards choose; none with a
// constant correction factor.
TEST_F(SedInit, ConcentrationProfileSelectsItsFactorTable) {
  struct Case {
    const char* cards;
    bool exponential, rouse;
  };
  const Case cases[] = {
      {"", true, false},
      {"CONCENTRATION_PROFILE LUND-TEVO\n", true, false},
      {"CONCENTRATION_PROFILE ROUSE\n", false, true},
      {"CONCENTRATION_PROFILE VAN_RIJN\n", false, true},
      {"TOTAL_LOAD_CORR_FACTOR_CONSTANT 0.25\n", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    SetUp();
    susprof_def = SusprofDef{};
    cards(kOneGrain + c.cards);
    init();
    EXPECT_EQ(susprof_def.texp.size(), c.exponential ? 12000u : 0u);
    EXPECT_EQ(susprof_def.trouse.size(), c.rouse ? 12000u : 0u);
    // Every factor of the built table lies in [0.1, 1].
    for (const auto* t : {&susprof_def.texp, &susprof_def.trouse})
      for (std::size_t n = 0; n < t->size(); ++n) {
        ASSERT_GE(t->data()[n], 0.1f);
        ASSERT_LE(t->data()[n], 1.0f);
      }
  }
}

// A bed change that starts after the run's end warns at its card: a plain number is in days
// (0.5 is 12 h), so in a run of 1 h it moves no bed; with a units word, or within the run, it
// says nothing.
TEST_F(SedInit, MorphologyStartAfterTheRunWarnsAtItsCard) {
  const struct {
    const char* card;
    bool warned;
  } cases[] = {
      {"MORPH_START_TIME 0.5", true},       // 12 h in a run of 1 h
      {"MORPH_START_TIME 0.5 hrs", false},  // within the run
      {"MORPH_START_TIME 90 min", true},    // 1.5 h
      {"MORPH_START_TIME 0.04", false},     // 0.96 h
      {"MORPH_START_TIME 1 hours", false},  // at the run's end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    SetUp();
    cards(kOneGrain + c.card + "\n");
    run_def.durationhrs = 1.0;
    run_def.timeend = 3600.0;
    const std::string out = init();
    const bool warned =
        out.find("WARNING: The bed change of card MORPH_START_TIME starts at") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << out;
    if (c.warned) {
      EXPECT_NE(out.find("after the end of the run at 1 h"), std::string::npos) << out;
      EXPECT_NE(out.find("Line 3 of " + card_path() + ": " + c.card), std::string::npos) << out;
    }
  }
  // At 12 h, as the card gave it: the bed does not move in this run.
  SetUp();
  cards(kOneGrain + "MORPH_START_TIME 0.5\n");
  run_def.durationhrs = 1.0;
  run_def.timeend = 3600.0;
  EXPECT_NE(init().find("starts at 12 h"), std::string::npos);
}

TEST_F(SedInit, MorphologyDuringTheRampStartsWhenTheRampEnds) {
  struct Case {
    const char* cards;
    float start;  // h
  };
  // The flow has set a ramp of 2.5 h by the time of the set-up, whatever the card order.
  const Case cases[] = {
      {"CALC_MORPH_DURING_RAMP ON\n", 2.5f},
      {"CALC_MORPH_DURING_RAMP ON\nMORPH_START_TIME 4 hours\n", 4.0f},
      {"MORPH_START_TIME 4 hours\nCALC_MORPH_DURING_RAMP ON\n", 2.5f},
      {"MORPH_START_TIME 4 hours\n", 4.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    SetUp();
    cards(kOneGrain + c.cards);
    run_def.rampdur = 2.5;
    init();
    EXPECT_EQ(sed_def.tmorphstart, c.start);
  }
}

TEST_F(SedInit, TideGateCellsTakeTheirSillAsHardBottom) {
  // One gate over cells 2 and 3, sill at -1.5 m.
  const auto one_gate = [] {
    auto& t = struct_def;
    t.ntidegate = 1;
    t.tgcellcum = Array1<int>(0, 1, 0);
    t.tgcellcum(1) = 2;
    t.tgcell.resize(2);
    t.tgcell(1) = 2;
    t.tgcell(2) = 3;
    t.tgsill.resize(1, -1.5f);
    t.tgkind.resize(1, 2);  // a wetting gate: no transfer terms in the transport rows
  };
  const float gate_only[kInitTot] = {-999.0f, -1.5f,   -1.5f,   -999.0f,
                                     -999.0f, -999.0f, -999.0f, -999.0f};

  // Without a dataset.
  one_gate();
  cards(kOneGrain);
  init();
  EXPECT_FALSE(sed_def.hardbottom);
  for (int i = 1; i <= kInitTot; ++i) EXPECT_EQ(sed_def.hardbot(i), gate_only[i - 1]) << i;

  // With one: the dataset's hard bottom (under the bed), then the higher sill.
  SetUp();
  one_gate();
  const std::string file = (dir.path() / "hard.h5").string();
  test::write_scalar_dataset(file, "Datasets/Hard", {-999.0f, 8.0f, 9.0f, 10.0f});
  cards(kOneGrain + "HARDBOTTOM_DATASET " + file + " Datasets/Hard\n");
  EXPECT_EQ(init(), "");
  EXPECT_TRUE(sed_def.hardbottom);
  const float expect[kInitTot] = {-999.0f, -1.5f,   -1.5f,   -10.0f,
                                  -999.0f, -999.0f, -999.0f, -999.0f};
  for (int i = 1; i <= kInitTot; ++i) EXPECT_EQ(sed_def.hardbot(i), expect[i - 1]) << i;
}

// The adaptation coefficient divides by the length, time or coefficient of the selected
// methods: a value that is not positive stops the set-up, naming its card (or the dataset and
// the cell), before any of it is used. Values the selected methods do not divide by, or that
// the step floors at five drying depths, pass.
TEST_F(SedInit, AdaptationLengthTimeOrCoefficientNotPositiveStops) {
  struct Case {
    std::string cards, message;  // message empty: the set-up goes on
  };
  const std::string stop = "ERROR: ";
  const std::string tail = " must be positive for the selected adaptation method: ";
  const Case cases[] = {
      // -1 selects MAX_BED_SUSP_LENGTH; the method card then takes CONSTANT_LENGTH back.
      {"ADAPTATION_LENGTH_TOTAL -1\nADAPTATION_METHOD_TOTAL CONSTANT_LENGTH\n",
       stop + "ADAPTATION_LENGTH_TOTAL" + tail + "-1 m"},
      // No dataset: every cell keeps the constant length of the card.
      {"ADAPTATION_LENGTH_TOTAL -1\nADAPTATION_METHOD_TOTAL SPATIAL_LENGTH\n",
       stop + "ADAPTATION_LENGTH_TOTAL" + tail + "-1 m"},
      {"ADAPTATION_TIME_TOTAL 0\n", stop + "ADAPTATION_TIME_TOTAL" + tail + "0 s"},
      {"ADAPTATION_METHOD_TOTAL CONSTANT_EROS_DEPO_LENGTH\nADAPTATION_EROS_LENGTH_TOTAL 0\n",
       stop + "ADAPTATION_EROS_LENGTH_TOTAL" + tail + "0 m"},
      {"ADAPTATION_METHOD_TOTAL CONSTANT_EROS_DEPO_LENGTH\nADAPTATION_DEPO_LENGTH_TOTAL -2\n",
       stop + "ADAPTATION_DEPO_LENGTH_TOTAL" + tail + "-2 m"},
      {"ADAPTATION_METHOD_TOTAL MAX_BED_SUSP_LENGTH\nADAPTATION_LENGTH_BED 0\n",
       stop + "ADAPTATION_LENGTH_BED" + tail + "0 m"},
      {"ADAPTATION_METHOD_TOTAL WGHT_AVG_BED_SUSP_LENGTH\nADAPTATION_LENGTH_SUSPENDED 0\n",
       stop + "ADAPTATION_LENGTH_SUSPENDED" + tail + "0 m"},
      {"ADAPTATION_METHOD_TOTAL MAX_BED_SUSP_LENGTH\nADAPTATION_METHOD_SUSPENDED "
       "CONSTANT_ALPHA\nADAPTATION_COEFFICIENT_SUSPENDED 0\n",
       stop + "ADAPTATION_COEFFICIENT_SUSPENDED" + tail + "0"},
      // Not divided by: the total length of CONSTANT_TIME, a coefficient of a method that
      // does not use it, lengths the step floors (bed CONSTANT_TIME, suspended erosion length).
      {"ADAPTATION_TIME_TOTAL 2\nADAPTATION_EROS_LENGTH_TOTAL 0\n", ""},
      {"ADAPTATION_METHOD_TOTAL MAX_BED_SUSP_LENGTH\nADAPTATION_COEFFICIENT_SUSPENDED 0\n", ""},
      {"ADAPTATION_METHOD_TOTAL MAX_BED_SUSP_LENGTH\nADAPTATION_LENGTH_BED 0\n"
       "ADAPTATION_METHOD_BED CONSTANT_TIME\n"
       "ADAPTATION_METHOD_SUSPENDED CONSTANT_EROS_DEPO_LENGTH\n"
       "ADAPTATION_EROS_LENGTH_SUSPENDED 0\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cards);
    SetUp();
    cards(kOneGrain + c.cards);
    ConsoleCapture con;
    if (c.message.empty()) {
      EXPECT_NO_THROW(SED_INIT());
      EXPECT_EQ(con.output(), "");
      // The work space of the adaptation coefficient is there for the step.
      EXPECT_EQ(sed_def.wsref.size(), kInitTot);
      continue;
    }
    EXPECT_THROW(SED_INIT(), FatalStop);
    EXPECT_NE(con.output().find(c.message + "\n"), std::string::npos) << con.output();
    EXPECT_NE(diag().find(c.message + "\n"), std::string::npos) << diag();
    std::filesystem::remove(dir.path() / "ZOR_DIAG.txt");
  }
}

TEST_F(SedInit, SpatialAdaptationLengthNotPositiveStopsNamingTheDatasetAndCell) {
  const std::string file = (dir.path() / "adapt.h5").string();
  test::write_scalar_dataset(file, "Datasets/Length", {20.0f, -999.0f, 0.0f, 40.0f});
  cards(kOneGrain + "ADAPTATION_LENGTH_TOTAL 12\nADAPTATION_METHOD_TOTAL SPATIAL_LENGTH\n" +
        "ADAPTATION_LENGTH_DATASET " + file + " Datasets/Length\n");
  ConsoleCapture con;
  EXPECT_THROW(SED_INIT(), FatalStop);
  const std::string lines =
      "ERROR: Adaptation length not positive in the adaptation length dataset\n  File: " + file +
      "\n  Path: Datasets/Length\n  Cell: 3  Length: 0 m\n";
  EXPECT_NE(con.output().find(lines), std::string::npos) << con.output();
}

}  // namespace
}  // namespace zor
