// Sediment inputs a bed cannot have stop the program at their card or block line, naming the
// value, the card and the line of the card file, with exit status 1; doubtful ones warn once
// and the run goes on. Then the loose ends of the sediment set-up: the fall-velocity formula
// and Corey shape-factor cards before or after the size-class cards, classes given by their
// limits alone, the class fractions of a card in either order with the layer count, the layer
// thicknesses of the cards kept by a start from an initial-condition file without them, and
// constant waves that follow the depth of every sediment step, checked against linear wave
// theory, and written in the wave output group and at the wave save points.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coupling/steer_def.h"
#include "flow/feature.h"
#include "forcing/bnd_file_fixtures.h"
#include "grid/grid_make.h"
#include "output/initcond_file.h"
#include "run/feature.h"
#include "sediment/feature.h"
#include "support/cart_grid.h"
#include "support/plov_records.h"
#include "support/run_fixture.h"
#include "support/test_constants.h"
#include "support/wave_theory.h"

namespace zor {
namespace {

// Columns and rows of the small basin, and its cell size (m).
constexpr int kInputNi = 4;
constexpr int kInputNj = 3;
constexpr double kInputDx = 10.0;

class SedimentInputs : public test::RunTest {
 protected:
  // A closed basin of 4 x 3 cells of 10 m, the bed 1 m below the datum (column 4: `bank`, its
  // bed 0.3 m above it unless 1 m below), with the percentile datasets (mm) the rows name:
  // D16 0.1, D50 0.2, D84 0.4, "Dlow" 0.05, "Dhuge" 5e4 (a 50 m grain), D10 0.1, D30 0.15,
  // D90low 0.15, a bed-layer thickness "Thuge" of 2e4 m, and a hard bottom "HbNaN" 2 m below
  // the datum but not a number in grid-file cell 5.
  std::string grid_cards(bool bank = false) {
    CartGridDescription grid = test::square_cell_grid(kInputNi, kInputNj, kInputDx, 1.0f);
    if (bank)
      for (int j = 0; j < kInputNj; ++j)
        grid.depth[static_cast<std::size_t>(j * kInputNi + 3)] = -0.3f;
    const std::pair<const char*, float> sets[] = {
        {"D16", 0.1f}, {"D50", 0.2f},  {"D84", 0.4f},     {"Dlow", 0.05f}, {"Dhuge", 5e4f},
        {"D10", 0.1f}, {"D30", 0.15f}, {"D90low", 0.15f}, {"Thuge", 2e4f},
    };
    for (const auto& [name, v] : sets)
      grid.datasets.emplace_back(name, std::vector<float>(grid.depth.size(), v));
    std::vector<float> hard(grid.depth.size(), 2.0f);
    hard[4] = std::nanf("");
    grid.datasets.emplace_back("HbNaN", hard);
    EXPECT_EQ(grid_write_cart_file(dir.path() / "basin_grid.h5", grid), "");
    std::string cards = test::grid_card_lines("basin_grid.h5");
    return cards + "WATER_PONDING ON\nHYDRO_TIMESTEP 2.0 sec\nDURATION_RUN 4 sec\n";
  }

  // The card file "basin.zrcards": the basin, sediment on, then `sediment`.
  std::string write_cards(const std::string& sediment, const std::string& before = "") {
    const std::string file = (dir.path() / "basin.zrcards").string();
    test::write_file(file, grid_cards() + before + "CALC_SEDIMENT_TRANSPORT ON\n" + sediment +
                               "END_PARAMETERS\n");
    return file;
  }

  // "  Line <n> of <file>: <text>" of the first line of `file` that is `text`.
  static std::string place(const std::string& file, const std::string& text) {
    std::istringstream in(test::read_file(file));
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      if (line == text) return "  Line " + std::to_string(n) + " of " + file + ": " + text;
    ADD_FAILURE() << "no line " << text;
    return "";
  }

  // The set-up of a card file as the program makes it, without the time loop.
  void set_up(const std::string& file) {
    ConsoleCapture quiet;
    test::set_up_program(file, true);
  }
};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// Graded beds of the rows: two or three classes with one composition for every layer.
constexpr const char* kTwoClasses = "MULTIPLE_GRAIN_SIZES 2 0.1 0.4\n";
constexpr const char* kTwoClassBed =
    "MULTIPLE_GRAIN_SIZES 2 0.1 0.4\n"
    "SEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n";

std::string size_class(const std::string& lines) {
  return "SEDIMENT_SIZE_CLASS_BEGIN\n" + lines + "SEDIMENT_SIZE_CLASS_END\n";
}
std::string bed_layer(const std::string& lines) {
  return "BED_LAYER_BEGIN\n" + lines + "BED_LAYER_END\n";
}

// One row per impossible input: the cards, the line at fault ("" for a set-up stop that names
// datasets, not a line, or whose lines mark the card lines it names) and the message lines that
// must be printed, in this order; a line "@<text>" stands for the place of the card line <text>
// ("  Line <n> of <card file>: <text>"), "@@<text>" for that of the block that begins there
// ("  Block of line <n> of <card file>: <text>"), and "^<text>|<left>" for the stop of the card
// line <text> holding more values than it takes ("ERROR: Card <card> on line <n> of <card file>
// holds more values than it takes: <left>").
TEST_F(SedimentInputs, ImpossibleInputsStopAtTheirLine) {
  const std::string cards = (dir.path() / "basin.zrcards").string();
  // Water of 1000 kg/m^3 and 1e-6 m^2/s: the fall velocities and thresholds by hand.
  const std::string water = "WATER_DENSITY 1000\nWATER_VISCOSITY_KINEMATIC 1e-6\n";
  const std::string diameter_cards =
      "MULTIPLE_GRAIN_SIZES, SEDIMENT_SIZE_CLASS_DIAMETERS, SEDIMENT_SIZE_CLASS_LIMITS or a "
      "SEDIMENT_SIZE_CLASS_BEGIN block (DIAMETER or DIAMETER_LIMITS)";
  const std::string dense =
      "  A grain no denser than the water neither settles nor rests on the bed: the sediment "
      "density must be above the water's";
  const std::string src = (dir.path() / "src.h5").string();
  {
    // A source string whose second cell id lies outside the 12 cells of the basin.
    test::PlovHandleCheck plov;
    test::PlovWriter w(src);
    w.group(0, "S", {{"Sed_Times", {0, 1}}, {"Sediment", {1, 1}}}, {{"Cells", {5, 99}}});
  }
  const std::string diam =
      "  A grain diameter must be at least 0.0001 mm (the finest clay) and at most 10000 mm (a "
      "boulder of 10 m)";
  const std::string thick = "  A bed-layer thickness must be above 0 m and at most 10000 m";
  const std::string fraction =
      "  A size class fraction must lie between 0 and 1 (its share of the bed: 20 % is 0.2)";
  const std::string count_fix =
      "  Give one value per size class, or check the cards and blocks that define the classes (a "
      "misspelt SEDIMENT_SIZE_CLASS_BEGIN line loses its class)";
  const std::string fall = "  A fall velocity must be above 0 m/s and at most 100 m/s";
  const std::string porosity = "  The porosity must lie between 0 and 1 (0.4 is typical of sand)";
  const std::string repose =
      "  The angle of repose must lie between 0 and 90 degrees (about 32 for sand)";
  const std::string relax =
      "  The avalanching relaxation coefficient must be above 0 and at most 1";
  const std::string corey =
      "  The Corey shape factor must be above 0 and at most 1 (1 for a sphere, about 0.7 for "
      "natural sand)";
  const std::string critical = "  A critical shear stress must lie above 0 and at most 10000 Pa";
  const std::string comma =
      "  A number's decimal mark is a point (0.025): a comma separates two values";
  struct Row {
    std::string cards;
    std::string at;  // the line at fault
    std::vector<std::string> said;
  };
  const std::vector<Row> rows = {
      // class fractions
      {"MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 0.5 -0.1 0.6\n",
       "SEDIMENT_SIZE_CLASS_FRACTIONS 3 0.5 -0.1 0.6",
       {"ERROR: Invalid value -0.1 for card SEDIMENT_SIZE_CLASS_FRACTIONS", fraction}},
      {std::string(kTwoClasses) + bed_layer("FRACTIONS 2 1.1 -0.1\n"),
       "FRACTIONS 2 1.1 -0.1",
       {"ERROR: Invalid value 1.1 for card FRACTIONS", fraction}},
      // 1e30 would take the whole layer once the fractions are scaled to a sum of 1
      {"MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\n" + bed_layer("FRACTIONS 3 1e30 0.5 0.3\n"),
       "FRACTIONS 3 1e30 0.5 0.3",
       {"ERROR: Invalid value 1e30 for card FRACTIONS", fraction}},
      // A decimal comma in a bed layer's last fraction: the layer would be 28.57 / 71.43 / 0 %
      // (and 84.21 / 15.79 / 0 %), the coarse class gone; in a size class's lower diameter
      // limit; in the last diameter of a count-and-list card.
      {"MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\n" + bed_layer("FRACTIONS 3 0.2 0.5 0,3\n"),
       "FRACTIONS 3 0.2 0.5 0,3",
       {"^FRACTIONS 3 0.2 0.5 0,3|3", comma}},
      {"MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\n" + bed_layer("FRACTIONS 3 0.8 0.15 0,05\n"),
       "FRACTIONS 3 0.8 0.15 0,05",
       {"^FRACTIONS 3 0.8 0.15 0,05|05", comma}},
      {size_class("DIAMETER_LIMITS 0,1 0.2\n"),
       "DIAMETER_LIMITS 0,1 0.2",
       {"^DIAMETER_LIMITS 0,1 0.2|0.2", comma}},
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0,4\n",
       "MULTIPLE_GRAIN_SIZES 2 0.1 0,4",
       {"^MULTIPLE_GRAIN_SIZES 2 0.1 0,4|4", comma}},
      // After a number with a point a comma separates two values: one is left over.
      {"MULTIPLE_GRAIN_SIZES 2 0.1 0.4,5\n",
       "MULTIPLE_GRAIN_SIZES 2 0.1 0.4,5",
       {"^MULTIPLE_GRAIN_SIZES 2 0.1 0.4,5|5"}},
      // A misspelt block opener: its lines are read as cards and its END line closes no block.
      {"SEDIMENT_SIZE_CLASS_BEGlN\nDIAMETER 0.1\nSEDIMENT_SIZE_CLASS_END\n" +
           size_class("DIAMETER 0.4\n") + bed_layer("FRACTIONS 2 0.5 0.5\n"),
       "SEDIMENT_SIZE_CLASS_END",
       {" SEDIMENT_SIZE_CLASS_BEGlN not found",
        "ERROR: SEDIMENT_SIZE_CLASS_END closes no block: no SEDIMENT_SIZE_CLASS_BEGIN line opens "
        "it",
        "  The block's first line is missing or misspelt, so its lines were read as cards "
        "(reported \" <card> not found\" above) and its size class is lost",
        "  Write SEDIMENT_SIZE_CLASS_BEGIN as the block's first line"}},
      // More fractions than the classes the blocks define: the block that set the number.
      {size_class("DIAMETER 0.4\n") + bed_layer("FRACTIONS 2 0.5 0.5\n"),
       "FRACTIONS 2 0.5 0.5",
       {"ERROR: Number of sediment classes is defined incorrectly",
        "  Card FRACTIONS gives 2 values for the 1 size class defined before it, their number set "
        "on",
        "@@SEDIMENT_SIZE_CLASS_BEGIN", count_fix}},
      // diameters: 0 or below, or beyond a boulder
      {"SEDIMENT_GRAIN_SIZE 0\n",
       "SEDIMENT_GRAIN_SIZE 0",
       {"ERROR: Invalid value 0 for card SEDIMENT_GRAIN_SIZE", diam}},
      {"SEDIMENT_GRAIN_SIZE 1e20 mm\n",
       "SEDIMENT_GRAIN_SIZE 1e20 mm",
       {"ERROR: Invalid value 1e20 mm for card SEDIMENT_GRAIN_SIZE", diam}},
      {"TRANSPORT_GRAIN_SIZE -0.2\n",
       "TRANSPORT_GRAIN_SIZE -0.2",
       {"ERROR: Invalid value -0.2 for card TRANSPORT_GRAIN_SIZE", diam}},
      {"MULTIPLE_GRAIN_SIZES 2 0.2\n -0.1\n",
       " -0.1",
       {"ERROR: Invalid value -0.1 for card MULTIPLE_GRAIN_SIZES", diam}},
      {"SEDIMENT_SIZE_CLASS_LIMITS 3 0.1 0.2 2147483648\n",
       "SEDIMENT_SIZE_CLASS_LIMITS 3 0.1 0.2 2147483648",
       {"ERROR: Invalid value 2147483648 for card SEDIMENT_SIZE_CLASS_LIMITS", diam}},
      {size_class("DIAMETER 0\n"),
       "DIAMETER 0",
       {"ERROR: Invalid value 0 for card DIAMETER", diam}},
      {size_class("DIAMETER 0.2\nDIAMETER_LIMITS 0.1 2147483648\n"),
       "DIAMETER_LIMITS 0.1 2147483648",
       {"ERROR: Invalid value 2147483648 for card DIAMETER_LIMITS", diam}},
      {size_class("DIAMETER 0.2\nDIAMETER_LIMITS 0.4 0.1\n"),
       "DIAMETER_LIMITS 0.4 0.1",
       {"ERROR: Invalid value 0.1 for card DIAMETER_LIMITS",
        "  The upper diameter limit must be above the lower one"}},
      // Corey shape factor, fall velocity and threshold of motion of a class
      {size_class("DIAMETER 0.2\nCOREY_SHAPE_FACTOR 0\n"),
       "COREY_SHAPE_FACTOR 0",
       {"ERROR: Invalid value 0 for card COREY_SHAPE_FACTOR", corey}},
      {size_class("DIAMETER 0.2\nSHAPE 1.5\n"),
       "SHAPE 1.5",
       {"ERROR: Invalid value 1.5 for card SHAPE", corey}},
      {size_class("DIAMETER 0.2\nFALL_VELOCITY 0\n"),
       "FALL_VELOCITY 0",
       {"ERROR: Invalid value 0 for card FALL_VELOCITY", fall}},
      {"SEDIMENT_FALL_VELOCITY 0 m/s\n",
       "SEDIMENT_FALL_VELOCITY 0 m/s",
       {"ERROR: Invalid value 0 m/s for card SEDIMENT_FALL_VELOCITY", fall}},
      {"SEDIMENT_FALL_VELOCITIES 2 0.01 -0.02\n",
       "SEDIMENT_FALL_VELOCITIES 2 0.01 -0.02",
       {"ERROR: Invalid value -0.02 for card SEDIMENT_FALL_VELOCITIES", fall}},
      {size_class("DIAMETER 0.2\nSHIELDS_PARAMETER 0\n"),
       "SHIELDS_PARAMETER 0",
       {"ERROR: Invalid value 0 for card SHIELDS_PARAMETER",
        "  A critical Shields parameter must be above 0 and at most 1"}},
      {size_class("DIAMETER 0.2\nCRITICAL_SHEAR_STRESS -0.1 Pa\n"),
       "CRITICAL_SHEAR_STRESS -0.1 Pa",
       {"ERROR: Invalid value -0.1 Pa for card CRITICAL_SHEAR_STRESS", critical}},
      // A value the summary could not even print (a field of asterisks).
      {size_class("DIAMETER 0.2\nCRITICAL_SHEAR_STRESS 3e38 Pa\n"),
       "CRITICAL_SHEAR_STRESS 3e38 Pa",
       {"ERROR: Invalid value 3e38 Pa for card CRITICAL_SHEAR_STRESS", critical}},
      // A geometric standard deviation no sediment has (values of 0.5 or 12 are held within
      // 1.1 to 10).
      {std::string(kTwoClasses) + bed_layer("SIGMA 1e20\n"),
       "SIGMA 1e20",
       {"ERROR: Invalid value 1e20 for card SIGMA",
        "  A geometric standard deviation must lie above 0 and at most 100"}},
      // Constant waves higher than any measured.
      {"SEDIMENT_GRAIN_SIZE 0.2\nCONSTANT_WAVE_HEIGHT 2147483648\nCONSTANT_WAVE_PERIOD 8\n",
       "CONSTANT_WAVE_HEIGHT 2147483648",
       {"ERROR: Invalid value 2147483648 for card CONSTANT_WAVE_HEIGHT",
        "  A wave height must be at most 30 m"}},
      // A bed-layer block without its END line: it would take the second block's lines (layer
      // 2) as its own and leave layer 1 without a composition.
      {std::string(kTwoClasses) + "BED_LAYER_BEGIN\nFRACTIONS 2 0.5 0.5\n" +
           " BED_LAYER_BEGIN\nLAYER 2\nFRACTIONS 2 0.5 0.5\nBED_LAYER_END\n",
       " BED_LAYER_BEGIN",
       {"       (BED_LAYER_BEGIN) has no BED_LAYER_END line before another block or the end of "
        "the cards:"}},
      // A hard-bottom dataset that is there, with a value that is not a number.
      {"SEDIMENT_GRAIN_SIZE 0.2\nHARDBOTTOM_DATASET basin_grid.h5 \"Grid/Datasets/HbNaN\"\n",
       "",
       {"ERROR: Value nan is not a finite number",
        "  Entry 5 of dataset Grid/Datasets/HbNaN, time step 1",
        "  File: " + (dir.path() / "basin_grid.h5").string()}},
      // layer thicknesses
      {std::string(kTwoClassBed) + bed_layer("THICKNESS 1e38\n"),
       "THICKNESS 1e38",
       {"ERROR: Invalid value 1e38 for card THICKNESS", thick}},
      {std::string(kTwoClassBed) + "BED_LAYERS_CONSTANT_THICKNESS 1e38\n",
       "BED_LAYERS_CONSTANT_THICKNESS 1e38",
       {"ERROR: Invalid value 1e38 for card BED_LAYERS_CONSTANT_THICKNESS", thick}},
      {std::string(kTwoClassBed) + "BED_LAYERS_THICKNESS 2 0.1 -0.3\n",
       "BED_LAYERS_THICKNESS 2 0.1 -0.3",
       {"ERROR: Invalid value -0.3 for card BED_LAYERS_THICKNESS", thick}},
      {"BED_LAYERS_MIN_THICKNESS 0\n",
       "BED_LAYERS_MIN_THICKNESS 0",
       {"ERROR: Invalid value 0 for card BED_LAYERS_MIN_THICKNESS", thick}},
      {"BED_LAYER_MIN_THICKNESS -1 cm\n",
       "BED_LAYER_MIN_THICKNESS -1 cm",
       {"ERROR: Invalid value -1 cm for card BED_LAYER_MIN_THICKNESS", thick}},
      // avalanching
      {"REPOSE_ANGLE 0\n",
       "REPOSE_ANGLE 0",
       {"ERROR: Invalid value 0 for card REPOSE_ANGLE", repose}},
      {"REPOSE_ANGLE 90\n",
       "REPOSE_ANGLE 90",
       {"ERROR: Invalid value 90 for card REPOSE_ANGLE", repose}},
      {"AVALANCHE_CRITICAL_BEDSLOPE 120 deg\n",
       "AVALANCHE_CRITICAL_BEDSLOPE 120 deg",
       {"ERROR: Invalid value 120 deg for card AVALANCHE_CRITICAL_BEDSLOPE", repose}},
      {"AVALANCHE_RELAX_COEFFICIENT 0\n",
       "AVALANCHE_RELAX_COEFFICIENT 0",
       {"ERROR: Invalid value 0 for card AVALANCHE_RELAX_COEFFICIENT", relax}},
      {"AVALANCHE_RELAX 1.5\n",
       "AVALANCHE_RELAX 1.5",
       {"ERROR: Invalid value 1.5 for card AVALANCHE_RELAX", relax}},
      // porosity
      {"SEDIMENT_POROSITY 0\n",
       "SEDIMENT_POROSITY 0",
       {"ERROR: Invalid value 0 for card SEDIMENT_POROSITY", porosity}},
      {"SEDIMENT_POROSITY 1\n",
       "SEDIMENT_POROSITY 1",
       {"ERROR: Invalid value 1 for card SEDIMENT_POROSITY", porosity}},
      {"SEDIMENT_POROSITY -0.2\n",
       "SEDIMENT_POROSITY -0.2",
       {"ERROR: Invalid value -0.2 for card SEDIMENT_POROSITY", porosity}},
      // Set-up: percentile diameters that do not rise with the percentile, absurd dataset
      // values, and a class that does not settle under the BAILARD correction.
      {std::string(kTwoClasses) +
           bed_layer("COMPOSITION D16_D50_D84\nD16_DATASET \"Grid/Datasets/D16\"\n"
                     "D50_DATASET \"Grid/Datasets/Dlow\"\nD84_DATASET \"Grid/Datasets/D84\"\n"),
       "",
       {"ERROR: D50 must be larger than D16 in bed layer 1",
        "       Cell 1: D16 = 0.1 mm, D50 = 0.05 mm"}},
      {std::string(kTwoClasses) +
           bed_layer("COMPOSITION PERCENTILES\nD10_DATASET \"Grid/Datasets/D10\"\n"
                     "D30_DATASET \"Grid/Datasets/D30\"\nD50_DATASET \"Grid/Datasets/D50\"\n"
                     "D90_DATASET \"Grid/Datasets/D90low\"\n"),
       "",
       {"ERROR: D90 must be larger than D50 in bed layer 1",
        "       Cell 1: D50 = 0.2 mm, D90 = 0.15 mm"}},
      {std::string(kTwoClasses) +
           bed_layer("COMPOSITION D50_SIGMA\nSIGMA 1.5\nD50_DATASET \"Grid/Datasets/Dhuge\"\n"),
       "",
       {"ERROR: Grain diameter above 10000 mm in percentile dataset",
        "       Path: Grid/Datasets/Dhuge", "       Bed layer 1, cell 1: D50 = 50000 mm"}},
      {std::string(kTwoClassBed) +
           "BED_LAYER_THICKNESS_DATASET basin_grid.h5 \"Grid/Datasets/Thuge\"\n",
       "",
       {"ERROR: Bed layer thickness above 10000 m: layer 1", "       Path: Grid/Datasets/Thuge",
        "       Cell 1: thickness 20000 m"}},
      {"SEDIMENT_GRAIN_SIZE 0.0001 mm\nBEDSLOPE_TRANSPORT_FORMULATION BAILARD\n",
       "",
       {"ERROR: Size class 1 has a fall velocity of 0 m/s",
        "  Diameter 0.0001 mm; the bed-slope correction BAILARD divides by the fall velocity"}},
      // Set-up: class diameters, fall velocities and thresholds that cannot be had, each
      // naming the card lines behind them.
      {"",
       "",
       {"ERROR: Cannot determine sediment size class diameters",
        "  No card gives the grain size and no D50 dataset is named in " + cards +
            ": give one with SEDIMENT_GRAIN_SIZE, CONSTANT_GRAIN_SIZE, TRANSPORT_GRAIN_SIZE, "
            "MULTIPLE_GRAIN_SIZES or D50_DATASET"}},
      {"SEDIMENT_SIZE_CLASS_NUMBER 3\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 0.2 0.3 0.5\n",
       "",
       {"ERROR: Cannot determine sediment size class diameters",
        "  No card gives the 3 size classes a diameter, their number set on",
        "@SEDIMENT_SIZE_CLASS_FRACTIONS 3 0.2 0.3 0.5",
        "  and bed layer 1 (composition SIZE_CLASS_FRACTIONS) gives no grain-size distribution "
        "to spread them over",
        "  Give the diameters in " + cards + " with " + diameter_cards +
            ", or layer 1 the composition D50_SIGMA, D16_D50_D84 or D35_D50_D90"}},
      {std::string(kTwoClassBed) + "SEDIMENT_FALL_VELOCITIES 3 0.01 0.02 0.03\n",
       "",
       {"ERROR: Missing grain size for size class: 3",
        "  The bed has 3 size classes, their number set on",
        "@SEDIMENT_FALL_VELOCITIES 3 0.01 0.02 0.03",
        "  No card gives class 3 a diameter in " + cards + ": give it one with " + diameter_cards}},
      // A bed of one class that a card made without a diameter (not -1 mm), D50 dataset or not.
      {"SEDIMENT_FALL_VELOCITY 0.02\n",
       "",
       {"ERROR: Missing grain size for size class: 1", "  The bed has one size class, made on",
        "@SEDIMENT_FALL_VELOCITY 0.02",
        "  No card gives class 1 a diameter in " + cards +
            ": give it one with SEDIMENT_GRAIN_SIZE, CONSTANT_GRAIN_SIZE or TRANSPORT_GRAIN_SIZE"}},
      {"D50_DATASET \"Grid/Datasets/D50\"\nSEDIMENT_SIZE_CLASS_NUMBER 1\n",
       "",
       {"ERROR: Missing grain size for size class: 1", "  The bed has one size class, made on",
        "@SEDIMENT_SIZE_CLASS_NUMBER 1",
        "  No card gives class 1 a diameter in " + cards +
            ": give it one with SEDIMENT_GRAIN_SIZE, CONSTANT_GRAIN_SIZE or TRANSPORT_GRAIN_SIZE"}},
      // 900 kg/m^3: D* = -cbrt(0.1 9.81) / 1e-4 2e-4 = -1.98725, and Soulsby's
      // ws = (1e-6 / 2e-4) (sqrt(10.36^2 + 1.049 D*^3) - 10.36) = -0.002026 m/s.
      {water + "SEDIMENT_GRAIN_SIZE 0.2\nSEDIMENT_DENSITY 900\n",
       "",
       {"ERROR: Problem specifying sediment fall velocity of size class 1: -0.002026 m/s",
        " Check input file",
        "  Soulsby formula, diameter 0.2 mm, sediment density 900 kg/m^3, water density 1000 "
        "kg/m^3",
        "@SEDIMENT_GRAIN_SIZE 0.2", "@SEDIMENT_DENSITY 900", dense,
        "  No card chooses it for class 1 in " + cards +
            ": SEDIMENT_FALL_VELOCITY, SEDIMENT_FALL_VELOCITIES, SEDIMENT_FALL_VELOCITY_FORMULA "
            "or FALL_VELOCITY in a SEDIMENT_SIZE_CLASS_BEGIN block would (without, Soulsby's "
            "formula is taken)"}},
      // 1000 kg/m^3: no submerged weight, theta_cr = 0.3 Pa / 0 = inf.
      {water + size_class("DIAMETER 0.2\nFALL_VELOCITY 0.01\nCRITICAL_SHEAR_STRESS 0.3 Pa\n") +
           "SEDIMENT_DENSITY 1000\n",
       "",
       {"ERROR: Problem specifying incipient motion of size class 1: critical Shields "
        "parameter inf, critical shear stress 0.3 Pa",
        " Check input file",
        "  The critical shear stress given for the class, diameter 0.2 mm, sediment density "
        "1000 kg/m^3, water density 1000 kg/m^3",
        "@CRITICAL_SHEAR_STRESS 0.3 Pa", "@DIAMETER 0.2", "@SEDIMENT_DENSITY 1000", dense}},
      {"SEDIMENT_GRAIN_SIZE 0.2\nSEDIMENT_SOURCE_CELLSTRING src.h5 S\n",
       "SEDIMENT_SOURCE_CELLSTRING src.h5 S",
       {"ERROR: Invalid cell ID: 99", " Reference to inactive cell",
        "  Cell string file: " + src + ", path: S"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cards);
    const std::string file = write_cards(row.cards);
    std::string console;
    EXPECT_EQ(test::run_program(file, console), 1);
    std::vector<std::string> said = row.said;
    for (auto& line : said) {
      if (line.starts_with("^")) {
        const std::string text = line.substr(1, line.find('|') - 1);
        const std::string at = place(file, text);  // "  Line <n> of <file>: <text>"
        line = "ERROR: Card " + text.substr(0, text.find(' ')) + " on l" +
               at.substr(3, at.find(": ") - 3) +
               " holds more values than it takes: " + line.substr(line.find('|') + 1);
      } else if (line.starts_with("@@")) {
        line = "  Block of l" + place(file, line.substr(2)).substr(3);
      } else if (line.starts_with("@")) {
        line = place(file, line.substr(1));
      }
    }
    if (!row.at.empty()) said.push_back(place(file, row.at));
    std::size_t from = 0;
    for (const auto& line : said) {
      const auto p = console.find(line + "\n", from);
      EXPECT_NE(p, std::string::npos) << "missing, or out of order: " << line << "\n" << console;
      if (p != std::string::npos) from = p + line.size();
    }
    EXPECT_EQ(console.find("Flow: iter"), std::string::npos) << "the run went on";
  }
}

// Doubtful inputs warn once, saying what the run does, and the run ends normally.
TEST_F(SedimentInputs, DoubtfulInputsWarnOnceAndRun) {
  struct Row {
    std::string cards;
    std::vector<std::string> said;  // the warning's lines, in order
  };
  const std::vector<Row> rows = {
      {size_class("DIAMETER 0.25\nFALL_VELOCITY_FORMULA FERGUSON\n"),
       {"WARNING: Unknown option FERGUSON for card FALL_VELOCITY_FORMULA", "  Line ",
        ": FALL_VELOCITY_FORMULA FERGUSON\n  The setting is unchanged"}},
      // A graded bed takes the later line; a bed of one class the diameter.
      {size_class("DIAMETER 0.25\nDIAMETER_LIMITS 0.1 0.4\n") + size_class("DIAMETER 0.8\n") +
           "SEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n",
       {"WARNING: Size class block gives both DIAMETER and DIAMETER_LIMITS", "  Block of line ",
        ": SEDIMENT_SIZE_CLASS_BEGIN\n",
        "  The later line, DIAMETER_LIMITS, is used: limits 0.1 and 0.4 mm, diameter 0.2 mm "
        "(their geometric mean)"}},
      {size_class("DIAMETER_LIMITS 0.1 0.4\nDIAMETER 0.25\n") + size_class("DIAMETER 0.8\n") +
           "SEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n",
       {"WARNING: Size class block gives both DIAMETER and DIAMETER_LIMITS",
        "  The later line, DIAMETER, is used: diameter 0.25 mm; the class limits follow from the "
        "neighbouring classes"}},
      {size_class("DIAMETER 0.25\nDIAMETER_LIMITS 0.1 0.4\n"),
       {"WARNING: Size class block gives both DIAMETER and DIAMETER_LIMITS",
        "  A bed of one size class takes the DIAMETER, 0.25 mm; the limits are not used"}},
      {"SEDIMENT_GRAIN_SIZE 0.2\nHIDING_EXPOSURE_FORMULA HAYASHI\n",
       {"WARNING: Hiding and exposure formula HAYASHI of card HIDING_EXPOSURE_FORMULA is not "
        "available",
        ": HIDING_EXPOSURE_FORMULA HAYASHI\n",
        "  No hiding and exposure is applied, as with NONE (EGIAZAROFF, PARKER and WU are "
        "available)"}},
      {std::string(kTwoClassBed) + "HIDING_EXPOSURE_FORMULATION ASHIDA_MICHIUE\n",
       {"WARNING: Hiding and exposure formula ASHIDA_MICHIUE of card HIDING_EXPOSURE_FORMULATION "
        "is not available"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cards);
    const std::string file = write_cards(row.cards);
    std::string console;
    EXPECT_EQ(test::run_program(file, console), 0) << console;
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    EXPECT_EQ(occurrences(console, row.said.front()), 1u) << console;
    EXPECT_EQ(test::first_missing_in_order(console, row.said, console.find(row.said.front())), "")
        << "missing, or out of order\n"
        << console;
  }
  // The formula NONE says nothing, and no hiding acts: every factor stays 1.
  const std::string file =
      write_cards(std::string(kTwoClassBed) + "HIDING_EXPOSURE_FORMULA NONE\n");
  std::string console;
  EXPECT_EQ(test::run_program(file, console), 0) << console;
  EXPECT_EQ(console.find("WARNING: Hiding"), std::string::npos) << console;
  EXPECT_EQ(sed_def.ihidexp, 0);
  for (int i = 1; i <= grid_def.ncells; ++i)
    for (int k = 1; k <= 2; ++k) EXPECT_EQ(sed_def.varsigma(i, k), 1.0f);
}

// Settling of quartz (2650 kg/m^3) in water of 1000 kg/m^3 and 1e-6 m^2/s, from the published
// formulas: D* = d ((s - 1) g / nu^2)^(1/3);
// Soulsby (1997): ws = (nu / d) (sqrt(10.36^2 + 1.049 D*^3) - 10.36);
// Wu and Wang (2006), Corey shape factor Sf (0.7 unless named): M = 53.5 e^(-0.65 Sf),
// N = 5.65 e^(-2.5 Sf), n = 0.7 + 0.9 Sf,
// ws = (M nu / (N d)) (sqrt(1/4 + (4 N D*^3 / (3 M^2))^(1/n)) - 1/2)^n.
// By hand for 0.2 mm: D* = 5.059, Soulsby 0.02617 m/s, Wu and Wang 0.02001 m/s (Sf 0.7),
// 0.01820 m/s (Sf 0.5), 0.02200 m/s (Sf 0.9); for 0.8 mm Wu and Wang 0.08502 m/s (Sf 0.5).
constexpr const char* kSettlingWater = "WATER_DENSITY 1000\nWATER_VISCOSITY_KINEMATIC 1e-6\n";
double settling_dstar(double d) { return d * std::cbrt(1.65 * 9.81) / std::cbrt(1e-12); }
double settling_soulsby(double d) {
  const double ds = settling_dstar(d);
  return 1e-6 / d * (std::sqrt(10.36 * 10.36 + 1.049 * ds * ds * ds) - 10.36);
}
double settling_wu_wang(double d, double sf = 0.7) {
  const double ds = settling_dstar(d);
  const double m = 53.5 * std::exp(-0.65 * sf), nn = 5.65 * std::exp(-2.5 * sf);
  const double n = 0.7 + 0.9 * sf;
  const double x = 4.0 * nn / (3.0 * m * m) * ds * ds * ds;
  return m * 1e-6 / (nn * d) * std::pow(std::sqrt(0.25 + std::pow(x, 1.0 / n)) - 0.5, n);
}

TEST(SettlingByHand, PublishedFormulasAtOneDiameter) {
  EXPECT_NEAR(settling_dstar(2e-4), 5.059, 1e-3);
  EXPECT_NEAR(settling_soulsby(2e-4), 0.02617, 1e-5);
  EXPECT_NEAR(settling_wu_wang(2e-4), 0.02001, 1e-5);
  EXPECT_NEAR(settling_wu_wang(2e-4, 0.5), 0.01820, 1e-5);
  EXPECT_NEAR(settling_wu_wang(2e-4, 0.9), 0.02200, 1e-5);
  EXPECT_NEAR(settling_wu_wang(8e-4, 0.5), 0.08502, 1e-5);
}

// SEDIMENT_FALL_VELOCITY_FORMULA acts on every class, whether it stands before or after the
// cards that make the classes: classes given by diameters, by blocks, by a single grain size,
// by a count card and by a grain-size distribution all settle by the formula the card names,
// and the two orders give the same fall velocities to the bit. A class with a fall velocity of
// its own (a value or a formula of its block, SEDIMENT_FALL_VELOCITIES) made after the card
// keeps it; a formula card after them sets the formula of every class it finds, as a later
// card does.
TEST_F(SedimentInputs, FallVelocityFormulaCardActsInEitherOrder) {
  const std::string wu = "SEDIMENT_FALL_VELOCITY_FORMULA WU\n";
  const std::string distribution =
      "BED_COMPOSITION_INPUT D50_SIGMA\nSEDIMENT_STANDARD_DEVIATION 1.5\n"
      "D50_DATASET \"Grid/Datasets/D50\"\n";
  // How class k settles: 'W' Wu and Wang, 'S' Soulsby, 'V' the value given.
  struct Settling {
    char how;
    double value = 0.0;
  };
  struct Row {
    std::string cards;
    std::vector<double> diam_mm;  // empty: the classes of the distribution (nsed of them)
    int nsed;
    std::vector<Settling> fall;  // one entry for every class ({} : 'W' for every class)
    int same_as = -1;            // the row whose fall velocities this one repeats to the bit
  };
  std::vector<Row> rows;
  const std::pair<std::string, std::vector<double>> class_cards[] = {
      {std::string(kTwoClassBed), {0.1, 0.4}},
      {size_class("DIAMETER 0.8\n") + size_class("DIAMETER 0.2\n") +
           "SEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n",
       {0.2, 0.8}},
      {"SEDIMENT_GRAIN_SIZE 0.2\n", {0.2}},
      {"SEDIMENT_SIZE_CLASS_NUMBER 3\n" + distribution, {}},
      {distribution, {}},  // the set-up makes five classes
  };
  for (const auto& [cards, diam] : class_cards) {
    const int n = diam.empty() ? (cards.starts_with("SEDIMENT_SIZE_CLASS_NUMBER") ? 3 : 5)
                               : static_cast<int>(diam.size());
    rows.push_back({wu + cards, diam, n, {}});
    rows.push_back({cards + wu, diam, n, {}, static_cast<int>(rows.size()) - 1});
  }
  rows.push_back({wu + size_class("DIAMETER 0.2\nFALL_VELOCITY 0.05\n") +
                      size_class("DIAMETER 0.8\nFALL_VELOCITY SOULSBY\n") +
                      size_class("DIAMETER 0.4\n") + "SEDIMENT_SIZE_CLASS_FRACTIONS 3 1 1 1\n",
                  {0.2, 0.4, 0.8},
                  3,
                  {{'V', 0.05}, {'W'}, {'S'}}});
  rows.push_back({wu + "SEDIMENT_FALL_VELOCITIES 2 0.01 0.03\n" + kTwoClassBed,
                  {0.1, 0.4},
                  2,
                  {{'V', 0.01}, {'V', 0.03}}});
  rows.push_back({"SEDIMENT_FALL_VELOCITIES 2 0.01 0.03\n" + std::string(kTwoClassBed) + wu,
                  {0.1, 0.4},
                  2,
                  {}});
  rows.push_back({"SEDIMENT_FALL_VELOCITY_FORMULA SOULSBY\n" + std::string(kTwoClassBed),
                  {0.1, 0.4},
                  2,
                  {{'S'}, {'S'}}});

  std::vector<std::vector<float>> ws(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    SCOPED_TRACE(row.cards);
    SetUp();
    const std::string file = write_cards(row.cards, kSettlingWater);
    std::string console;
    ASSERT_EQ(test::run_program(file, console), 0) << console;
    const auto& s = sed_def;
    ASSERT_EQ(s.nsed, row.nsed);
    for (int k = 1; k <= s.nsed; ++k) {
      const double d = s.diam(k);
      if (!row.diam_mm.empty()) {
        EXPECT_NEAR(d * 1e3, row.diam_mm[k - 1], 1e-6) << "class " << k;
      }
      const Settling f = row.fall.empty() ? Settling{'W'} : row.fall[k - 1];
      const double want = f.how == 'V'   ? f.value
                          : f.how == 'S' ? settling_soulsby(d)
                                         : settling_wu_wang(d);
      EXPECT_NEAR(s.wsfall(k), want, 1e-5 * want) << "class " << k << ", " << f.how;
      ws[r].push_back(s.wsfall(k));
    }
    if (row.same_as >= 0) {
      EXPECT_EQ(ws[r], ws[static_cast<std::size_t>(row.same_as)]) << "the other order";
    }
  }
}

// SEDIMENT_COREY_SHAPE_FACTOR is the Corey shape factor of every class whose block gives none,
// whether it stands before or after the cards that make the classes (diameter cards, blocks, a
// single grain size, a grain-size distribution): the two orders give the same shape factors and
// fall velocities to the bit. A block's own COREY_SHAPE_FACTOR (SHAPE_FACTOR, SHAPE) stays the
// class's. The shape factor enters Wu and Wang's fall velocity, checked by hand; Soulsby's has
// none. The summary shows each class's factor.
TEST_F(SedimentInputs, CoreyShapeFactorCardActsInEitherOrder) {
  const std::string card = "SEDIMENT_COREY_SHAPE_FACTOR 0.5\n";
  const std::string wu = "SEDIMENT_FALL_VELOCITY_FORMULA WU\n";
  struct Row {
    std::string classes;          // the cards that make the classes
    std::vector<double> diam_mm;  // empty: the five classes of the distribution
    std::vector<double> corey;    // one entry for every class ({0.5} : 0.5 for every class)
    bool wu = true;               // Wu and Wang's fall velocity (else Soulsby's)
  };
  const std::vector<Row> rows = {
      {"SEDIMENT_GRAIN_SIZE 0.2\n", {0.2}, {0.5}},
      {kTwoClassBed, {0.1, 0.4}, {0.5}},
      {size_class("DIAMETER 0.8\n") + size_class("DIAMETER 0.2\nSHAPE 0.9\n") +
           "SEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n",
       {0.2, 0.8},
       {0.9, 0.5}},
      {size_class("DIAMETER 0.2\nCOREY_SHAPE_FACTOR 0.7\n") +
           size_class("DIAMETER 0.8\nSHAPE_FACTOR 1\n") +
           "SEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n",
       {0.2, 0.8},
       {0.7, 1.0}},
      {"BED_COMPOSITION_INPUT D50_SIGMA\nSEDIMENT_STANDARD_DEVIATION 1.5\n"
       "D50_DATASET \"Grid/Datasets/D50\"\n",
       {},
       {0.5}},
      {"SEDIMENT_GRAIN_SIZE 0.2\n", {0.2}, {0.5}, false},
  };
  for (const auto& row : rows) {
    std::vector<float> corey, ws;  // of the card before the classes
    for (const bool before : {true, false}) {
      const std::string cards =
          (row.wu ? wu : "") + (before ? card + row.classes : row.classes + card);
      SCOPED_TRACE(cards);
      SetUp();
      const std::string file = write_cards(cards, kSettlingWater);
      std::string console;
      ASSERT_EQ(test::run_program(file, console), 0) << console;
      const auto& s = sed_def;
      ASSERT_EQ(s.nsed, row.diam_mm.empty() ? 5 : static_cast<int>(row.diam_mm.size()));
      for (int k = 1; k <= s.nsed; ++k) {
        const double d = s.diam(k);
        if (!row.diam_mm.empty()) {
          EXPECT_NEAR(d * 1e3, row.diam_mm[k - 1], 1e-6) << "class " << k;
        }
        const double sf = row.corey.size() == 1 ? row.corey[0] : row.corey[k - 1];
        EXPECT_FLOAT_EQ(s.corey(k), static_cast<float>(sf)) << "class " << k;
        const double want = row.wu ? settling_wu_wang(d, sf) : settling_soulsby(d);
        EXPECT_NEAR(s.wsfall(k), want, 1e-5 * want) << "class " << k;
        // The summary: a bed of one class has a line of its own, a graded bed a table row that
        // begins with the class and its diameter and ends with the shape factor.
        if (s.nsed == 1) {
          const std::string shown = fmt::format("    Corey Shape Factor:     {:10.4f}\n", sf);
          EXPECT_NE(console.find(shown), std::string::npos) << shown << "\n" << console;
        } else {
          const auto p = console.find(fmt::format("\n   {:3d}    {:10.4f}", k, d * 1e3));
          ASSERT_NE(p, std::string::npos) << "class " << k << "\n" << console;
          const auto end = console.find('\n', p + 1);
          EXPECT_TRUE(console.substr(p, end - p).ends_with(fmt::format("  {:10.3f}", sf)))
              << console.substr(p, end - p);
        }
      }
      if (before) {
        corey.assign(s.corey.data(), s.corey.data() + s.nsed);
        ws.assign(s.wsfall.data(), s.wsfall.data() + s.nsed);
      } else {
        EXPECT_EQ(std::vector<float>(s.corey.data(), s.corey.data() + s.nsed), corey);
        EXPECT_EQ(std::vector<float>(s.wsfall.data(), s.wsfall.data() + s.nsed), ws)
            << "the other order";
      }
    }
  }
}

// A size class given by DIAMETER_LIMITS alone runs with the geometric mean of its limits as its
// diameter, in a bed of one class and in a graded bed, takes its place among the classes by that
// diameter, and the summary shows it.
TEST_F(SedimentInputs, ClassGivenByItsLimitsAloneTakesTheirGeometricMean) {
  struct Row {
    std::string cards;
    std::vector<double> diam_mm;    // the classes' diameters, by hand
    std::vector<double> limits_mm;  // a graded bed's class limits
  };
  const std::vector<Row> rows = {
      // sqrt(0.1 x 0.4) = 0.2 mm
      {size_class("DIAMETER_LIMITS 0.1 0.4\n"), {0.2}, {}},
      // the limits class keeps its limits; the 0.8 mm class's upper limit mirrors its lower one:
      // 0.8^2 / 0.4 = 1.6 mm
      {size_class("DIAMETER 0.8\n") + size_class("DIAMETER_BOUNDS 0.1, 0.4\n") +
           "SEDIMENT_SIZE_CLASS_FRACTIONS 2 0.5 0.5\n",
       {0.2, 0.8},
       {0.1, 0.4, 1.6}},
      // sqrt(0.25 x 0.4) = 0.3162 mm sorts after 0.2 mm; the limit between 0.1 and 0.2 is
      // sqrt(0.02) = 0.1414, the first 0.1^2 / 0.1414 = 0.0707
      {size_class("DIAMETER 0.1\n") + size_class("DIAMETER_LIMITS 0.25 0.4\n") +
           size_class("DIAMETER 0.2\n") + "SEDIMENT_SIZE_CLASS_FRACTIONS 3 1 1 1\n",
       {0.1, 0.2, std::sqrt(0.1)},
       {0.1 / std::sqrt(2.0), std::sqrt(0.02), 0.25, 0.4}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cards);
    SetUp();
    const std::string file = write_cards(row.cards, kSettlingWater);
    std::string console;
    ASSERT_EQ(test::run_program(file, console), 0) << console;
    EXPECT_EQ(console.find("ERROR"), std::string::npos) << console;
    const auto& s = sed_def;
    ASSERT_EQ(s.nsed, static_cast<int>(row.diam_mm.size()));
    for (int k = 1; k <= s.nsed; ++k) {
      const double d = row.diam_mm[k - 1];
      EXPECT_NEAR(s.diam(k) * 1e3, d, 1e-6 * d) << "class " << k;
      EXPECT_NEAR(s.wsfall(k), settling_soulsby(d * 1e-3), 1e-5 * s.wsfall(k)) << "class " << k;
      const std::string shown = s.nsed == 1
                                    ? fmt::format("    Characteristic Diameter:   {:8.3f}   mm", d)
                                    : fmt::format("   {:3d}    {:10.4f}", k, d);
      EXPECT_NE(console.find(shown), std::string::npos) << shown << "\n" << console;
    }
    for (std::size_t k = 0; k < row.limits_mm.size(); ++k)
      EXPECT_NEAR(s.diamlim(static_cast<int>(k) + 1) * 1e3, row.limits_mm[k],
                  1e-6 * row.limits_mm[k])
          << "limit " << k + 1;
  }
}

// SEDIMENT_SIZE_CLASS_FRACTIONS gives every layer its fractions, whether it comes before or
// after the card that sets the number of layers: 1, 1, 2 are 0.25, 0.25, 0.5 in all five layers
// of every cell.
TEST_F(SedimentInputs, ClassFractionsFillEveryLayerInEitherCardOrder) {
  const std::string classes = "MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\n";
  const std::string fractions = "SEDIMENT_SIZE_CLASS_FRACTIONS 3 0.2 0.2 0.4\n";
  const std::string layers = "BED_LAYERS_MAX_NUMBER 5\n";
  for (const std::string& order : {classes + layers + fractions, classes + fractions + layers}) {
    SCOPED_TRACE(order);
    SetUp();
    set_up(write_cards(order));
    const auto& s = sed_def;
    ASSERT_EQ(s.nsed, 3);
    ASSERT_EQ(s.nlay, 5);
    const float want[] = {0.25f, 0.25f, 0.5f};
    for (int i = 1; i <= grid_def.ncells; ++i)
      for (int l = 1; l <= 5; ++l)
        for (int k = 1; k <= 3; ++k)
          EXPECT_FLOAT_EQ(s.pbk(i, k, l), want[k - 1]) << "cell " << i << " layer " << l;
  }
}

// A start from an initial-condition file that has water levels but no layer thicknesses keeps
// the thicknesses the cards give (layers 4 and 5 take layer 3's), not a stack made of the
// mixing-layer and the largest thickness.
TEST_F(SedimentInputs, StartWithoutLayerThicknessesKeepsThoseOfTheCards) {
  LevelDescription level;
  level.l0 = 0.2;
  ASSERT_EQ(initcond_write_file(dir.path() / "basin_init.h5",
                                initcond_levels(kInputNi, kInputNj, kInputDx, kInputDx, level)),
            "");
  std::string console;
  {
    ConsoleCapture con;
    const std::string file =
        write_cards(std::string(kTwoClassBed) + "BED_LAYERS_THICKNESS 3 0.05 0.2 0.3\n",
                    "INITIAL_CONDITION_FILE basin_init.h5\n");
    test::set_up_program(file, true);
    console = con.output();
  }
  EXPECT_EQ(occurrences(console,
                        "WARNING: Unable to find initial bed layer thickness\n"
                        "    Keeping the thicknesses of the cards for bed layers "
                        "1, 2, 3, 4, 5\n"),
            1u)
      << console;
  const auto& s = sed_def;
  ASSERT_EQ(s.nlay, 5);
  const float want[] = {0.05f, 0.2f, 0.3f, 0.3f, 0.3f};
  for (int i = 1; i <= grid_def.ncells; ++i)
    for (int l = 1; l <= 5; ++l) {
      EXPECT_FLOAT_EQ(s.db(i, l), want[l - 1]) << "cell " << i << " layer " << l;
      EXPECT_EQ(s.db1(i, l), s.db(i, l));
    }
  // The start took the file's levels: 1.2 m of water.
  EXPECT_NEAR(flow_def.h(1), 1.2f, 1e-5f);
}

// Constant waves (run mode 5) follow the depth of each sediment step: with the water at 0 m and
// at 0.5 m above the datum (1 m and 1.5 m deep, from the initial-condition file read after the
// sediment set-up) the orbital velocity of every cell is that of linear theory for its depth,
// pi H / (T sinh(k h)) with omega^2 = g k tanh(k h), within the 2.5 % of the explicit
// wavelength. The bank column, 0.3 m above the datum, is dry at the set-up and in the first
// case, and gets waves of 0.78 x 0.2 m once the level of the second case wets it.
TEST_F(SedimentInputs, ConstantWavesFollowTheDepthOfTheSedimentStep) {
  const double H = 0.5, T = 6.0;
  std::vector<double> ub(2);
  for (int c = 0; c < 2; ++c) {
    const double eta = c == 0 ? 0.0 : 0.5;
    SCOPED_TRACE(eta);
    SetUp();
    LevelDescription level;
    level.l0 = eta;
    ASSERT_EQ(initcond_write_file(dir.path() / "basin_init.h5",
                                  initcond_levels(kInputNi, kInputNj, kInputDx, kInputDx, level)),
              "");
    const std::string file = (dir.path() / "basin.zrcards").string();
    test::write_file(file, grid_cards(true) +
                               "INITIAL_CONDITION_FILE basin_init.h5\n"
                               "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\n"
                               "CONSTANT_WAVE_HEIGHT 0.5\nCONSTANT_WAVE_PERIOD 6.0\n"
                               "CONSTANT_WAVE_DIRECTION 0.0\nEND_PARAMETERS\n");
    set_up(file);
    ASSERT_EQ(run_def.runmode, 5);
    {
      ConsoleCapture quiet;
      FLOW_TIME_ADVANCE();
      FLOW_IMP();
      SED_IMP();
    }
    const auto& w = steer_def;
    for (int i = 1; i <= grid_def.ncells; ++i) {
      const bool bank = (i - 1) % kInputNi == kInputNi - 1;
      const double depth = bank ? eta - 0.3 : eta + 1.0;
      SCOPED_TRACE(testing::Message() << "cell " << i << ", depth " << depth);
      if (depth <= 0.0) {
        EXPECT_EQ(w.Whgt(i), 0.0f);
        EXPECT_EQ(w.Worb(i), 0.0f);
        continue;
      }
      const double Hd = std::min(H, 0.78 * depth);
      const double k = test::dispersion_root(2.0 * test::kPi / T, depth, 0.0, test::kG);
      const double u = test::kPi * Hd / (T * std::sinh(k * depth));
      EXPECT_NEAR(w.Whgt(i), Hd, 1e-4);
      EXPECT_NEAR(w.Wlen(i), 2.0 * test::kPi / k, 0.025 * 2.0 * test::kPi / k);
      EXPECT_NEAR(w.Worb(i), u, 0.025 * u);
      EXPECT_EQ(w.Worbrep(i), w.Worb(i));
      if (i == 1) ub[static_cast<std::size_t>(c)] = w.Worb(i);
    }
  }
  // The half metre of water lowers the orbital velocity by some 20 %, far beyond the tolerance.
  const double ratio = [&] {
    double u[2];
    for (int c = 0; c < 2; ++c) {
      const double d = c == 0 ? 1.0 : 1.5;
      const double k = test::dispersion_root(2.0 * test::kPi / T, d, 0.0, test::kG);
      u[c] = 1.0 / std::sinh(k * d);
    }
    return u[1] / u[0];
  }();
  EXPECT_NEAR(ub[1] / ub[0], ratio, 0.01);
}

// The data lines of save-point file `file`: the time (h), then the values at the points.
std::vector<std::vector<double>> save_point_lines(const std::string& file) {
  std::ifstream in(file);
  std::vector<std::vector<double>> lines;
  std::string line;
  bool data = false;
  while (std::getline(in, line)) {
    if (data) {
      std::istringstream words(line);
      std::vector<double> v;
      for (double x; words >> x;) v.push_back(x);
      lines.push_back(v);
    }
    data = data || line.find("_TS_BEGIN") != std::string::npos;
  }
  return lines;
}

// Constant waves are written in the wave output group like the fields of a coupled run (here at
// the start): waves
// of 1 m and 6 s travelling at 30 degrees to the grid's x axis give, in the wet cells of 1 m of
// water, the depth-limited height 0.78 m, the period 6 s, the height vector 0.78 (cos 30, sin 30)
// m, and the wavelength and near-bed orbital velocity of linear theory within 2.5 % (the
// explicit wavelength's accuracy); the dry bank column gets none. The wave save points write the
// same: at a wet cell the global output's height, period, height vector and dissipation (0),
// at the dry bank no waves.
TEST_F(SedimentInputs, ConstantWavesAreWrittenInTheWaveGroup) {
  const std::string file = (dir.path() / "basin.zrcards").string();
  test::write_file(file, grid_cards(true) +
                             "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\n"
                             "CONSTANT_WAVE_HEIGHT 1.0\nCONSTANT_WAVE_PERIOD 6.0\n"
                             "CONSTANT_WAVE_DIRECTION 30.0\n"
                             "TIME_LIST_1 1 0.0 0.0 1.0\n"
                             "WAVE_OUT_TIMES_LIST 1\n"
                             "WAVE_LENGTH_OUTPUT ON\n"
                             "WAVE_BOT_ORB_VEL_OUTPUT ON\n"
                             "WAVE_DISS_OUTPUT ON\n"
                             "WAVE_OUTPUT_INTERVAL 1 hrs\n"
                             "SAVE_POINT \"Mid\" 0 15.0 15.0 WAVE\n"
                             "SAVE_POINT \"Bank\" 0 35.0 15.0 WAVE\n"
                             "END_PARAMETERS\n");
  std::string console;
  ASSERT_EQ(test::run_program(file, console), 0) << console;
  EXPECT_EQ(run_def.runmode, 5);
  const std::string sol = (dir.path() / "basin_sol.h5").string();
  const double H = 0.78, T = 6.0, depth = 1.0;
  const double k = test::dispersion_root(2.0 * test::kPi / T, depth, 0.0, test::kG);
  const double L = 2.0 * test::kPi / k, ub = test::kPi * H / (T * std::sinh(k * depth));
  const double a = 30.0 * test::kPi / 180.0;
  struct Field {
    const char* name;
    int components;
    double expect[2];
    double tolerance;
  };
  const Field fields[] = {
      {"Wave_Height", 1, {H, 0.0}, 1e-5},
      {"Wave_Period", 1, {T, 0.0}, 1e-5},
      {"Wave_Height_Vec", 2, {H * std::cos(a), H * std::sin(a)}, 1e-5},
      {"Wave_Length", 1, {L, 0.0}, 0.025 * L},
      {"Wave_Bot_Orb_Vel", 1, {ub, 0.0}, 0.025 * ub},
  };
  const int n = kInputNi * kInputNj;
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    const auto r = test::read_records(sol, std::string("Simulation/") + f.name);
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_EQ(r.times.size(), 1u);
    ASSERT_EQ(r.values.size(), 1u * n * f.components);
    for (int c = 0; c < n; ++c) {
      if (c % kInputNi == kInputNi - 1) continue;  // the dry bank
      for (int m = 0; m < f.components; ++m)
        EXPECT_NEAR(r.values[c * f.components + m], f.expect[m], f.tolerance)
            << "cell " << c + 1 << ", component " << m + 1;
    }
  }
  // The bank stands dry: no waves.
  const auto h = test::read_records(sol, "Simulation/Wave_Height");
  for (int j = 0; j < kInputNj; ++j) EXPECT_LE(h.values[j * kInputNi + kInputNi - 1], 0.0f);

  // Save points "Mid" in cell 6 (column 2, row 2, wet) and "Bank" in cell 8 (the dry bank), one
  // line at the start; the files hold five significant digits.
  const int mid = 6;
  struct SavePointFile {
    const char* variable;
    const char* dataset;
    int components;
    double bank[2];  // by hand
  };
  const SavePointFile files[] = {
      {"height", "Wave_Height", 1, {0.0, 0.0}},
      {"period", "Wave_Period", 1, {T, 0.0}},
      {"hgt-vec", "Wave_Height_Vec", 2, {0.0, 0.0}},
      {"diss", "Wave_Dissipation", 1, {0.0, 0.0}},
  };
  for (const SavePointFile& f : files) {
    SCOPED_TRACE(f.variable);
    const auto lines =
        save_point_lines((dir.path() / (std::string("basin_") + f.variable + ".sp")).string());
    ASSERT_EQ(lines.size(), 1u) << "one line, at the start";
    ASSERT_EQ(lines[0].size(), 1u + 2u * f.components);
    EXPECT_EQ(lines[0][0], 0.0);
    const auto g = test::read_records(sol, std::string("Simulation/") + f.dataset);
    ASSERT_TRUE(g.error.empty()) << g.error;
    for (int m = 0; m < f.components; ++m) {
      const double global = g.values[(mid - 1) * f.components + m];
      EXPECT_NEAR(lines[0][1 + m], global, 5e-5 * std::fabs(global)) << "component " << m + 1;
      EXPECT_EQ(lines[0][1 + f.components + m], f.bank[m]) << "component " << m + 1;
    }
  }
  EXPECT_NEAR(save_point_lines((dir.path() / "basin_height.sp").string())[0][1], H, 1e-5);
}

}  // namespace
}  // namespace zor
