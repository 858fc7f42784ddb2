// Sediment settings summary: the text on the console and in the diagnostic file for the
// settings as the initialisation leaves them. The golden lines are written out from the field
// widths of the layout (label, then Fw.d / Iw right-justified), not taken from the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "discretisation/der_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "sediment/feature.h"
#include "sediment/sed_lib.h"
#include "solvers/solver_def.h"
#include "support/test_support.h"
#include "util/run_def.h"

namespace zor {
namespace {

using Lines = std::vector<std::string>;

// The list is copied to indices 1 to n, since Array1 is indexed from 1 here: {0.3, 0.6} gives a(1)
// = 0.3 and a(2) = 0.6.
Array1<float> print_values(std::initializer_list<float> v) {
  Array1<float> a(static_cast<int>(v.size()));
  int k = 1;
  for (float x : v) a(k++) = x;
  return a;
}

// One grain of 0.2 mm, as the initialisation leaves a single-size bed: codes resolved, the
// repose angle held as its tangent.
void print_single_size() {
  auto& s = sed_def;
  s.sedtrans = true;
  s.ihidexp = 0;
  s.ibedslope = 0;
  // The angle is turned from degrees to radians first: 32 degrees is about 0.5585 rad, whose
  // tangent is about 0.625. The summary turns the tangent back into degrees, as the repose angle
  // case further down shows.
  s.repose = std::tan(32.0f * 0.01745329f);
  s.nsed = 1;
  s.nlay = 1;
  // The resize calls take no arguments, so nsed and nlay must be set before them. The property
  // arrays below are replaced as a whole afterwards; filling them before the resize would risk
  // losing the values.
  SED_SIZECLASS_RESIZE();
  SED_BEDLAYER_RESIZE();
  // Diameters are held in metres and shown in millimetres: 0.0002 appears as 0.200 mm in the
  // golden text.
  s.diam = print_values({0.0002f});
  // There is one limit more than there are classes, limits k and k + 1 bounding class k. For the
  // single class they lie a factor of sqrt(2) to either side: 0.2 / 1.414 = 0.141 mm and 0.2 x
  // 1.414 = 0.283 mm.
  s.diamlim = print_values({0.000141f, 0.000283f});
  s.wsfall = print_values({0.0245f});
  s.corey = print_values({0.7f});
  s.thetacr = print_values({0.0531f});
  s.taucr = print_values({0.1693f});
}

// Three classes of 0.1, 0.2 and 0.4 mm in two layers over two cells; layer 1 given by class
// fractions 20/50/30 %, 0.1 m thick, layer 2 without a composition of its own.
void print_multi_size() {
  auto& s = sed_def;
  s.sedtrans = true;
  s.singlesize = false;
  s.ihidexp = 0;
  s.ibedslope = 0;
  s.nsed = 3;
  s.nlay = 2;
  SED_SIZECLASS_RESIZE();
  SED_BEDLAYER_RESIZE();
  s.diam = print_values({0.0001f, 0.0002f, 0.0004f});
  // Four limits for three classes. The inner ones are geometric means of neighbouring diameters,
  // sqrt(0.1 x 0.2) = 0.1414 mm and sqrt(0.2 x 0.4) = 0.2828 mm; the outer ones mirror them about
  // the end classes, 0.1^2 / 0.1414 = 0.0707 mm and 0.4^2 / 0.2828 = 0.5657 mm.
  s.diamlim = print_values({0.0000707f, 0.0001414f, 0.0002828f, 0.0005657f});
  s.wsfall = print_values({0.0050f, 0.0220f, 0.0550f});
  s.corey = print_values({0.7f, 0.7f, 0.7f});
  s.thetacr = print_values({0.0700f, 0.0531f, 0.0400f});
  s.taucr = print_values({0.1133f, 0.1719f, 0.2590f});
  auto& l1 = s.bedlay(1);
  // The thickness codes as the goldens name them: 0 is NONE, 1 CONSTANT, 2 LAYER_THICKNESS and 3
  // LAYER_DATASET.
  l1.ithick = 1;
  l1.thick = 0.1f;
  // The composition code decides which block the summary prints for the layer: 4 lists the class
  // fractions in frac, while 1, 2, 3 and 6 lead to statistics taken over the cells from pbk. Cases
  // below change the code and keep the rest of this setup.
  l1.icomp = 4;
  l1.frac = print_values({0.2f, 0.5f, 0.3f});
  s.bedlay(2).ithick = 1;
  s.bedlay(2).thick = 0.1f;
  // Layer 1: cell 1 30/60/10 %, cell 2 50/40/10 %; layer 2 uniform 20/50/30 %.
  s.pbk.resize(grid_def.ncells + 3, 3, 2, 0.0f);
  // The cell fractions differ on purpose from the layer's 20/50/30 %, so a table taken from the
  // wrong source shows. Over the two cells the means are (30 + 50) / 2 = 40 %, (60 + 40) / 2 = 50
  // % and 10 %.
  const float top[2][3] = {{0.3f, 0.6f, 0.1f}, {0.5f, 0.4f, 0.1f}};
  for (int i = 1; i <= 2; ++i)
    for (int k = 1; k <= 3; ++k) {
      // The plain C array counts from 0 and pbk from 1, hence the shift by one in both indices.
      s.pbk(i, k, 1) = top[i - 1][k - 1];
      s.pbk(i, k, 2) = l1.frac(k);
    }
  // A ghost cell beyond the computational cells takes no part in the layer statistics.
  s.pbk(3, 1, 1) = 0.9f;
}

// Fixture that puts the global settings into a known state and sends the diagnostic output to a
// file in a temporary directory. SetUp must run before a case's own settings, since it overwrites
// them, and summary() must come after those settings, since it prints whatever the globals hold at
// that moment.
class SedPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    SED_DEFAULTS();
    run_def = RunDef{};
    // This is the one time step the fixture sets, and the golden text shows its 60.00 sec for both
    // the transport and the morphologic step.
    run_def.dtime = 60.0;
    SOLVER_DEFAULTS();
    flow_def = FlowDef{};
    der_def = DerDef{};
    grid_def = GridDef{};
    // Two computational cells, matching the two rows of fractions in print_multi_size, which also
    // sizes pbk from this count. It has to be set before the case's setup runs.
    grid_def.ncells = 2;
    diag_set_path(dir / "ZOR_DIAG.txt");
  }
  // The path is cleared here because TearDown runs before the fixture's members are destroyed;
  // later tests in the same program then do not write into this test's directory.
  void TearDown() override { diag_set_path({}); }

  // The summary's lines; the diagnostic file must hold exactly the console text.
  Lines summary() {
    // SED_PRINT appends to the diagnostic file, so the text of the case before would still stand
    // in front and the comparison with the console would fail. Removing a file that does not exist
    // yet is no error.
    std::filesystem::remove(dir / "ZOR_DIAG.txt");
    // The capture has to be in place before the print, or the console text is lost to the test.
    ConsoleCapture con;
    SED_PRINT();
    // A mismatch is recorded without leaving the function, so the caller still gets the lines and
    // can report on them as well.
    EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"), con.output());
    return con.lines();
  }

  test::TempDir dir;
};

// Where `block` stands in `text` as consecutive lines, at line `from` or later; -1 when it
// does not.
long print_find_block(const Lines& text, const Lines& block, std::size_t from) {
  if (block.size() > text.size()) return -1;
  // The bound is written as a sum because the sizes are unsigned. With 10 lines and a block of 3
  // the last start tried is 7; when `from` is already beyond that, the loop does not run and the
  // result is -1.
  for (std::size_t i = from; i + block.size() <= text.size(); ++i)
    if (std::equal(block.begin(), block.end(), text.begin() + static_cast<long>(i)))
      return static_cast<long>(i);
  return -1;
}

// The blocks of `golden` (separated by "...") stand in `text` in this order.
bool print_has_blocks(const Lines& text, const Lines& golden) {
  // Each block is placed at its first match at or after `from`. The earliest place leaves the most
  // lines for the blocks that follow, so taking the first match never rules out an order that
  // would have fitted.
  std::size_t from = 0;
  Lines block;
  // The loop runs one step past the last golden line, so the end of the list closes the last block
  // just as a "..." does. For {"a", "b", "...", "c"} the block a, b is looked up at n = 2 and the
  // block c at n = 4.
  for (std::size_t n = 0; n <= golden.size(); ++n) {
    // The size test comes first because golden[n] must not be read at n = golden.size().
    if (n < golden.size() && golden[n] != "...") {
      block.push_back(golden[n]);
      continue;
    }
    const long at = print_find_block(text, block, from);
    if (at < 0) return false;
    from = static_cast<std::size_t>(at) + block.size();
    block.clear();
  }
  return true;
}

// The bars make blanks at the line ends visible in a failure message; some golden lines end in
// one, such as the porosity line and "  Scaling factors ".
std::string print_joined(const Lines& lines) {
  std::string t;
  for (const auto& l : lines) t += "|" + l + "|\n";
  return t;
}

// The full text for print_single_size on top of the fixture's defaults. Values that setup does not
// touch, such as the density of 2650.00 and the porosity of 0.40, come from the defaults, so a
// changed default fails here too. Blanks at line ends and the empty first line count, as the
// comparison is exact.
const Lines kSingleSizeText = {
    "",
    "Sediment Transport:             ON",
    "  Transport Model:              NET",
    "  Transport Capacity Formula:   LUND-TEVO",
    "  Timing",
    "    Transport Time Step:          60.00 sec",
    "    Morphologic Time Step:        60.00 sec",
    "    Morphology Starting Time:    0.000 hrs",
    "  Sediment Properties",
    "    Density:                    2650.00 kg/m^3",
    "    Porosity:                   0.40 ",
    "    Characteristic Diameter:      0.200   mm",
    "    Fall Velocity:              0.0245 m/s",
    "    Corey Shape Factor:         0.7000",
    "    Shields Parameter:          0.0531",
    "    Critical Shear Stress:      0.1693 Pa",
    "  Total-load Adaptation Coefficient",
    "    Method:                     CONSTANT_LENGTH",
    "    Adaptation length:          10.00 m",
    "  Hardbottom:                   OFF",
    "  Avalanching:                  OFF",
    "  Scaling factors ",
    "    Suspended Load:             1.00",
    "    Bed Load:                   1.00",
    "    Morphologic:                1.00",
    "  Bed slope effects",
    "    Diffusion coefficient:      0.10",
    "    Transport Correction:       NONE",
    "  Schmidt Number:               1.00",
    "  Inflow Loading Factor:        1.00",
    "  Concentration profile:        EXPONENTIAL",
    "   Note: Used for Total Load Correction Factor",
    "  Variable D50:                 OFF",
    "  Global Sediment Balance Log:  OFF",
    "  Numerical Methods",
    "    Matrix Solver:              GMRES",
    "    Temporal Scheme:            TWO-LEVEL",
    "    Advection Scheme:           EXPONENTIAL",
    "    Spatial Derivative Scheme:  CBGGCR",
    "    Maximum transport iterations: 20",
};

// One row of the table. The setup is a function, not a set of values, so it can run after the
// fixture has reset the globals and change just what the case is about.
struct PrintCase {
  const char* what;
  std::function<void()> setup;
  // The whole text, or (whole = false) consecutive lines of it; a line "..." stands for any
  // number of lines between two such blocks.
  Lines golden;
  // When false, the golden blocks are searched with print_has_blocks. Rows are filled by position,
  // so a row that lists absent texts has to state this flag as well.
  bool whole = false;
  Lines absent = {};  // texts no line may contain
};

// Stands in for values that could not be computed. The goldens expect a field full of asterisks
// for it, not the text NaN, so the columns after it keep their place.
constexpr float kPrintNaN = std::numeric_limits<float>::quiet_NaN();

// The table is built on the first call and kept. Building it changes no settings: the setups are
// stored and run later, one for each case, from the test body.
const std::vector<PrintCase>& print_cases() {
  static const std::vector<PrintCase> cases = {
      {"sediment transport off", [] {}, {"", "Sediment Transport:             OFF"}, true},
      {"single grain size, morphologic step the same as the transport step", print_single_size,
       kSingleSizeText, true},
      {"transport grain size with its D50 dataset",
       [] {
         print_single_size();
         sed_def.transgrain = sed_def.vard50 = true;
         // The pct entries count from 0 while bedlay counts from 1: index 6 is the seventh entry,
         // which the summary labels D50. The absent text "Coefficient:  " checks that hiding
         // method NONE prints no coefficient; its capital C keeps it from matching the line
         // "Diffusion coefficient:".
         sed_def.bedlay(1).pct[6].file = "bed.h5";
         sed_def.bedlay(1).pct[6].path = "Datasets/D50";
       },
       {"    Critical Shear Stress:      0.1693 Pa", "    Transport Grain Size Specified",
        "  Total-load Adaptation Coefficient", "...", "    Transport Correction:       NONE",
        "  Hiding and Exposure", "    Formulation                 NONE",
        "  Schmidt Number:               1.00", "  Inflow Loading Factor:        1.00",
        "  Concentration profile:        EXPONENTIAL",
        "   Note: Used for Total Load Correction Factor", "  Variable D50:                 ON",
        "    D50 Dataset File:           bed.h5", "    D50 Dataset Path:           Datasets/D50",
        "  Global Sediment Balance Log:  OFF"},
       false,
       {"Constant Grain", "WARNING", "Coefficient:  "}},
      {"constant grain size with a D50 dataset card",
       [] {
         print_single_size();
         // The warning needs both flags: a constant grain size makes the D50 dataset pointless.
         // The next case sets constgrain alone and expects no warning.
         sed_def.constgrain = sed_def.vard50 = true;
       },
       {"    Critical Shear Stress:      0.1693 Pa", "    Constant Grain Size Specified",
        "    WARNING: D50 Dataset will be Ignored", "  Total-load Adaptation Coefficient"},
       false,
       {"Transport Grain"}},
      {"constant grain size without a D50 dataset: no warning",
       [] {
         print_single_size();
         sed_def.constgrain = true;
       },
       {"    Constant Grain Size Specified", "  Total-load Adaptation Coefficient"},
       false,
       {"WARNING"}},
      {"grain size from the D50 dataset",
       [] {
         print_single_size();
         // With the three flags set together, the D50 line wins and neither of the "Specified"
         // lines may appear, which fixes the order in which the flags are tested.
         sed_def.grainfromd50 = sed_def.transgrain = sed_def.constgrain = true;
       },
       {"    Grain Size Determined from D50 Dataset", "  Total-load Adaptation Coefficient"},
       false,
       {"Specified"}},
      {"single size with SOULSBY: no Shields lines",
       [] {
         print_single_size();
         sed_def.icapac = 4;
       },
       {"  Transport Capacity Formula:   SOULSBY", "  Timing"},
       false},
      {"single size with SOULSBY: corey line straight before the adaptation",
       [] {
         print_single_size();
         // The two golden lines have to be neighbours, so nothing can stand between the shape
         // factor and the adaptation heading; the Shields parameter and the critical stress would
         // otherwise be printed there.
         sed_def.icapac = 4;
       },
       {"    Corey Shape Factor:         0.7000", "  Total-load Adaptation Coefficient"},
       false,
       {"Shields", "Critical Shear"}},
      {"size classes with LUND-TEVO: Shields columns",
       print_multi_size,
       {"    Porosity:                   0.40 ",
        "    Size   Characteristic    Fall        Shields    Critical   Corey Shape",
        "    Class   Diameter,mm   Velocity,m/s  Parameter   Stress,Pa     Factor",
        "     1        0.1000       0.0050       0.0700       0.1133       0.700",
        "     2        0.2000       0.0220       0.0531       0.1719       0.700",
        "     3        0.4000       0.0550       0.0400       0.2590       0.700",
        "  Total-load Adaptation Coefficient"},
       false},
      {"size classes with WU: no Shields columns",
       [] {
         print_multi_size();
         // Without the Shields columns the table has another heading, and the shape factor is
         // shown with four decimals (0.7000) where the wide table has three (0.700).
         sed_def.icapac = 5;
       },
       {"  Transport Capacity Formula:   WU", "  Timing",
        "    Transport Time Step:          60.00 sec",
        "    Morphologic Time Step:        60.00 sec", "    Morphology Starting Time:    0.000 hrs",
        "  Sediment Properties", "    Density:                    2650.00 kg/m^3",
        "    Porosity:                   0.40 ",
        "    Size   Characteristic    Fall      Corey Shape",
        "    Class   Diameter,mm   Velocity,m/s   Factor",
        "     1        0.1000       0.0050       0.7000",
        "     2        0.2000       0.0220       0.7000",
        "     3        0.4000       0.0550       0.7000", "  Total-load Adaptation Coefficient"},
       false,
       {"Shields", "Stress"}},
      {"class fractions of the top layer, the layer below sharing them",
       print_multi_size,
       {"  Hiding and Exposure",
        "    Formulation                 NONE",
        "  Schmidt Number:               1.00",
        "  Inflow Loading Factor:        1.00",
        "  Concentration profile:        EXPONENTIAL",
        "   Note: Used for Total Load Correction Factor",
        "  Mixing Layer",
        "    Formulation:                AUTOMATIC",
        "  Minimum Layer Thickness:      0.01",
        "  Maximum Layer Thickness:      0.50",
        "  Number of Bed Layers:          2",
        "   Bed Layers:  1 -  2",
        "    Layer Thickness Method:     CONSTANT",
        "    Layer Thickness:            0.10 m",
        "    Composition Method:         SIZE_CLASS_FRACTIONS",
        "            Lower     Upper  Characteristic  Size Class",
        "    Class  bound,mm  bound,mm  diameter,mm   Fraction,% ",
        "       1     0.071     0.141     0.100          20.00",
        "       2     0.141     0.283     0.200          50.00",
        "       3     0.283     0.566     0.400          30.00",
        "  Global Sediment Balance Log:  OFF",
        "  Numerical Methods",
        "    Matrix Solver:              GMRES",
        "    Temporal Scheme:            TWO-LEVEL",
        "    Advection Scheme:           EXPONENTIAL",
        "    Spatial Derivative Scheme:  CBGGCR",
        "    Maximum transport iterations: 20",
        "    Maximum bed iterations:     10"},
       false,
       {"Variable D50", "Coefficient:  "}},
      // Class 2 given by its limits, 0.2 and 0.4 mm, between classes given by diameters of 0.1
      // and 0.8 mm, with the diameters and limits the set-up makes: class 2 runs with
      // sqrt(0.2 x 0.4) = 0.283 mm, class 3 takes the limit sqrt(0.8 x 0.2828) = 0.476 mm below
      // it, its upper limit is 0.8^2 / 0.4757 = 1.345 mm and class 1's lower one 0.1^2 / 0.2 =
      // 0.050 mm. Class 2 shows its limits as given.
      {"a class given by its limits between classes given by diameters",
       [] {
         print_multi_size();
         auto& s = sed_def;
         // Each row holds the code idiam and then its values in mm: code 1 is followed by a
         // diameter, code 2 by a lower and an upper limit. The zeros are fillers that are not
         // copied.
         const float given[3][3] = {{1, 0.1f, 0}, {2, 0.2f, 0.4f}, {1, 0.8f, 0}};
         for (int k = 1; k <= 3; ++k) {
           auto& c = s.sedclass(k);
           c.idiam = static_cast<int>(given[k - 1][0]);
           // Just the fields that belong to the code are set, so the set-up cannot pick up a
           // diameter for a class described by its limits, or the reverse.
           if (c.idiam == 1) c.dclass = given[k - 1][1];
           if (c.idiam == 2) {
             c.dlower = given[k - 1][1];
             c.dupper = given[k - 1][2];
           }
         }
         // Works out diam and diamlim from the class descriptions above, so these must be complete
         // for the three classes first, a class's limits depending on its neighbours. The values
         // set by print_multi_size are replaced.
         SED_SIZECLASS_DIAMETERS();
         // The diameters come back in mm and the summary expects metres. Without the division 0.1
         // mm would be shown as 100.000.
         for (int k = 1; k <= 3; ++k) s.diam(k) /= 1000.0f;
         // Four limits for three classes. Limit 3 is 0.476 mm, the lower bound shown for class 3,
         // while class 2 shows the 0.400 it was given, so the bounds of these neighbours do not
         // meet in the table.
         for (int k = 1; k <= 4; ++k) s.diamlim(k) /= 1000.0f;
       },
       {"            Lower     Upper  Characteristic  Size Class",
        "    Class  bound,mm  bound,mm  diameter,mm   Fraction,% ",
        "       1     0.050     0.200     0.100          20.00",
        "       2     0.200     0.400     0.283          50.00",
        "       3     0.476     1.345     0.800          30.00"},
       false},
      {"four layers with compositions on layers 1 and 3",
       [] {
         print_multi_size();
         auto& s = sed_def;
         s.nlay = 4;
         // Grows the list of layers to the new nlay, which must be set first. The golden text
         // still shows layer 1 with its 0.10 m and its class fractions, so the resize has to keep
         // the layers already described.
         SED_BEDLAYER_RESIZE();
         // The cell fractions are resized by hand to the same number of layers. The 0.25 shows
         // nowhere in the golden lines, since layers with code 4 or 5 print no cell statistics.
         s.pbk.resize(grid_def.ncells, 3, 4, 0.25f);
         // A composition code on layer 3 starts a new group. Layers 2 and 4 have none, so they
         // join the group above them: 1 - 2 and 3 - 4.
         s.bedlay(3).icomp = 5;
         s.bedlay(3).ithick = 3;
         // The blanks at the end of the name and the path must not reach the output; the golden
         // lines stop at the last letter.
         s.bedlay(3).thickfile = "thick.h5  ";
         s.bedlay(3).thickpath = "Datasets/Thick  ";
       },
       {"  Number of Bed Layers:          4", "   Bed Layers:  1 -  2",
        "    Layer Thickness Method:     CONSTANT", "    Layer Thickness:            0.10 m",
        "    Composition Method:         SIZE_CLASS_FRACTIONS",
        "            Lower     Upper  Characteristic  Size Class",
        "    Class  bound,mm  bound,mm  diameter,mm   Fraction,% ",
        "       1     0.071     0.141     0.100          20.00",
        "       2     0.141     0.283     0.200          50.00",
        "       3     0.283     0.566     0.400          30.00", "   Bed Layers:  3 -  4",
        "    Layer Thickness Method:     LAYER_DATASET",
        "    Layer Thickness Dataset File:   thick.h5",
        "    Layer Thickness Dataset Path:   Datasets/Thick",
        "    Composition Method:         FRACTIONS_DATASET", "  Global Sediment Balance Log:  OFF"},
       false,
       {"Bed Layer: ", "Layer:  2", "Layer:  4"}},
      {"a layer with a composition of its own after layer 1: a single layer, then a range",
       [] {
         print_multi_size();
         sed_def.nlay = 3;
         SED_BEDLAYER_RESIZE();
         sed_def.pbk.resize(grid_def.ncells, 3, 3, 0.25f);
         // Layer 2 has its own composition, so layer 1 stands alone and is headed "Bed Layer:" in
         // the singular; layer 3 has none and joins layer 2 as "Bed Layers:  2 -  3".
         sed_def.bedlay(2).icomp = 5;
         sed_def.bedlay(2).ithick = 2;
         sed_def.bedlay(2).thick = 0.25f;
       },
       {"  Number of Bed Layers:          3", "   Bed Layer:  1",
        "    Layer Thickness Method:     CONSTANT", "    Layer Thickness:            0.10 m",
        "    Composition Method:         SIZE_CLASS_FRACTIONS",
        "            Lower     Upper  Characteristic  Size Class",
        "    Class  bound,mm  bound,mm  diameter,mm   Fraction,% ",
        "       1     0.071     0.141     0.100          20.00",
        "       2     0.141     0.283     0.200          50.00",
        "       3     0.283     0.566     0.400          30.00", "   Bed Layers:  2 -  3",
        "    Layer Thickness Method:     LAYER_THICKNESS", "    Layer Thickness:            0.25 m",
        "    Composition Method:         FRACTIONS_DATASET", "  Global Sediment Balance Log:  OFF"},
       false,
       {"Bed Layers:  1", "Bed Layer:  2", "Bed Layer:  3"}},
      {"no thickness given: no thickness line",
       [] {
         print_multi_size();
         // With -999 and code 0 the method reads NONE and the value line is left out. The absent
         // text has four blanks in front and a colon straight after the word, so it matches
         // neither the method line nor "  Minimum Layer Thickness:".
         sed_def.bedlay(1).thick = -999.0f;
         sed_def.bedlay(1).ithick = 0;
       },
       {"    Layer Thickness Method:     NONE"},
       false,
       {"    Layer Thickness: "}},
      {"a thickness of 1500 m widens F6.2",
       [] {
         print_multi_size();
         // 1500.00 needs seven characters and F6.2 has six. The value is written in full after a
         // blank, eight columns in place of six, which moves the unit two columns to the right.
         sed_def.bedlay(1).thick = 1500.0f;
         sed_def.bedlay(1).ithick = 1;
       },
       {"    Layer Thickness Method:     CONSTANT", "    Layer Thickness:           1500.00 m"},
       false},
      {"D50 and sigma_g: distribution summary over the computational cells",
       [] {
         print_multi_size();
         auto& l1 = sed_def.bedlay(1);
         // Code 1 switches from the class fractions to statistics of pbk over the cells. Class 1
         // has 0.3 and 0.5, giving 30.00, 50.00 and a mean of 40.00; if the ghost cell's 0.9 were
         // counted, the maximum would be 90.00 and the mean 56.67.
         l1.icomp = 1;
         l1.sigma = 1.5f;
         l1.pct[6].file = "bed.h5";
         l1.pct[6].path = "D50";
       },
       {"   Bed Layers:  1 -  2", "    Layer Thickness Method:     CONSTANT",
        "    Layer Thickness:            0.10 m", "    Composition Method:         D50_SIGMA",
        "    D50 Dataset File:           bed.h5", "    D50 Dataset Path:           D50",
        "    Geometric standard deviation: 1.500",
        "    Layer grain size distribution summary (all cells)",
        "            Lower     Upper  Characteristic   Minimum    Maximum     Mean",
        "    Class  bound,mm  bound,mm  diameter,mm   fraction,% fraction,% fraction,%",
        "       1     0.071     0.141     0.100          30.00      50.00      40.00",
        "       2     0.141     0.283     0.200          40.00      60.00      50.00",
        "       3     0.283     0.566     0.400          10.00      10.00      10.00",
        "  Global Sediment Balance Log:  OFF"},
       false},
      {"D16, D50 and D84 datasets",
       [] {
         print_multi_size();
         auto& l1 = sed_def.bedlay(1);
         l1.icomp = 2;
         const char* paths[3] = {"D16", "D50", "D84"};
         // Entry numbers counted from 1: 3 is D16, 7 is D50 and 9 is D84. One is subtracted on use
         // because pct counts from 0.
         const int entries[3] = {3, 7, 9};
         for (int m = 0; m < 3; ++m) {
           l1.pct[static_cast<std::size_t>(entries[m] - 1)].file = "pct.h5";
           l1.pct[static_cast<std::size_t>(entries[m] - 1)].path = paths[m];
         }
       },
       {"    Composition Method:         D16_D50_D84", "    D16 Dataset File:           pct.h5",
        "    D16 Dataset Path:           D16", "    D50 Dataset File:           pct.h5",
        "    D50 Dataset Path:           D50", "    D84 Dataset File:           pct.h5",
        "    D84 Dataset Path:           D84",
        "    Layer grain size distribution summary (all cells)"},
       false},
      {"D35, D50 and D90 datasets",
       [] {
         print_multi_size();
         auto& l1 = sed_def.bedlay(1);
         l1.icomp = 3;
         // Indices 5 and 9, counted from 0, are labelled D35 and D90. D50 is left without a file
         // or path, and its two lines are still expected, ending after the label's blanks: with
         // this method the three percentiles are printed whether or not they were filled in.
         l1.pct[5].file = "a.h5";
         l1.pct[5].path = "P35";
         l1.pct[9].file = "b.h5";
         l1.pct[9].path = "P90";
       },
       {"    Composition Method:         D35_D50_D90", "    D35 Dataset File:           a.h5",
        "    D35 Dataset Path:           P35", "    D50 Dataset File:           ",
        "    D50 Dataset Path:           ", "    D90 Dataset File:           b.h5",
        "    D90 Dataset Path:           P90",
        "    Layer grain size distribution summary (all cells)"},
       false},
      {"percentile datasets: the given ones in list order, 5 with a blank before it",
       [] {
         print_multi_size();
         auto& l1 = sed_def.bedlay(1);
         l1.icomp = 6;
         // The entries are filled in the order 7, 1 but expected as 1, 7, so the output has to
         // follow the list and not the order in which they were given.
         for (int m : {7, 1}) {
           auto& e = l1.pct[static_cast<std::size_t>(m - 1)];
           // Under code 6 the flag marks the entries to print; the other percentiles leave no
           // line. Codes 2 and 3 print their fixed set in the cases above without it.
           e.given = true;
           e.file = "pct.h5";
           e.path = m == 1 ? "Datasets/D05" : "Datasets/D50";
         }
       },
       {"    Composition Method:         PERCENTILES", "    D 5 Dataset File:            pct.h5",
        "    D 5 Dataset Path:            Datasets/D05", "    D50 Dataset File:            pct.h5",
        "    D50 Dataset Path:            Datasets/D50",
        "    Layer grain size distribution summary (all cells)"},
       false},
      {"repose angle 30 deg held as its tangent",
       [] {
         print_single_size();
         sed_def.avalanching = true;
         // The arctangent of 0.5774 is 30.00 degrees. The angle, the relaxation coefficient and
         // the iteration limit are expected only with avalanching on; the full single-size text
         // has none of them.
         sed_def.repose = 0.5774f;
       },
       {"  Hardbottom:                   OFF", "  Avalanching:                  ON",
        "    Repose angle:                30.00 deg", "    Relaxation coefficient:       0.10",
        "    Maximum iterations:              200", "  Scaling factors "},
       false,
       {"Avalanching:                  OFF"}},
      {"hard bottom, Bailard bed slope, Parker hiding with its coefficient, balance log",
       [] {
         print_multi_size();
         auto& s = sed_def;
         s.hardbottom = s.sedbudget = true;
         // BAILARD adds the bed-load and suspended-load coefficient lines, which are missing under
         // NONE.
         s.ibedslope = 2;
         s.ihidexp = 2;
         // PARKER is followed by this coefficient, whereas NONE and EGIAZAROFF go straight on to
         // the Schmidt number.
         s.hidexpcoef = 0.5f;
         // The three scaling factors differ from each other and from the default of 1.00, so a
         // swapped or ignored factor shows.
         s.scalesus = 0.8f;
         s.scalebed = 1.25f;
         s.morfac = 10.0f;
       },
       {"  Hardbottom:                   ON", "  Avalanching:                  OFF",
        "  Scaling factors ", "    Suspended Load:             0.80",
        "    Bed Load:                   1.25", "    Morphologic:               10.00",
        "  Bed slope effects", "    Diffusion coefficient:      0.10",
        "    Transport Correction:       BAILARD", "    Bed-load coefficient:       1.60",
        "    Susp-load coefficient:      0.02", "  Hiding and Exposure",
        "    Formulation                 PARKER", "    Coefficient:                0.50",
        "  Schmidt Number:               1.00"},
       false},
      {"Egiazaroff hiding prints no coefficient",
       [] {
         print_multi_size();
         sed_def.ihidexp = 1;
       },
       {"    Formulation                 EGIAZAROFF", "  Schmidt Number:               1.00"},
       false},
      {"adaptation by time",
       [] {
         print_single_size();
         // The adaptation code picks both the method name and the value line under it. The 2.00
         // sec is not set here but comes from the defaults.
         sed_def.iadapttot = 2;
       },
       {"    Method:                     CONSTANT_TIME",
        "    Adaptation time:             2.00 sec", "  Hardbottom:                   OFF"},
       false},
      {"adaptation length from a dataset",
       [] {
         print_single_size();
         sed_def.iadapttot = 3;
         // As with the layer datasets, blanks at the end of the name and the path are dropped in
         // the output.
         sed_def.adaptfile = "adapt.h5   ";
         sed_def.adaptpath = "Datasets/Len   ";
       },
       {"    Method:                     SPATIAL_LENGTH",
        "    Adaptation length file:     adapt.h5", "    Adaptation length path:     Datasets/Len",
        "  Hardbottom:                   OFF"},
       false},
      {"erosion and deposition lengths",
       [] {
         print_single_size();
         // This method takes two lengths, one for erosion and one for deposition. Their defaults
         // differ, 10.00 and 5.00 m, so exchanged lines would fail.
         sed_def.iadapttot = 4;
       },
       {"    Method:                     CONSTANT_EROS_DEPO_LENGTH",
        "    Erosion length:             10.00 m", "    Deposition length:           5.00 m",
        "  Hardbottom:                   OFF"},
       false},
      {"larger of bed and suspended lengths: depth factor and alpha",
       [] {
         print_single_size();
         // Codes 5 and 6 combine two lengths and so print a block each for bed load and suspended
         // load in place of a single value line.
         sed_def.iadapttot = 5;
         // The lists of codes differ between the loads: 5 means DEPTH_DEPENDANT for bed load but
         // the larger of two lengths for the total load, and 3 means CONSTANT_ALPHA for suspended
         // load but SPATIAL_LENGTH for the total load.
         sed_def.iadaptbed = 5;
         sed_def.depthfacbed = 3.0f;
         sed_def.iadaptsus = 3;
       },
       {"    Method:                     MAX_BED_SUSP_LENGTH", "  Bed-load Adaptation Coefficient",
        "    Method:                     DEPTH_DEPENDANT", "    Depth dependant factor:      3.00",
        "  Suspended-load Adaptation Coefficient ",
        "    Method:                     CONSTANT_ALPHA", "    Adaptation coefficient:      2.00",
        "  Hardbottom:                   OFF"},
       false},
      {"weighted bed and suspended lengths: time and length",
       [] {
         print_single_size();
         sed_def.iadapttot = 6;
         // Bed load by time and suspended load by length, so a block that read the other load's
         // code would print the wrong value line.
         sed_def.iadaptbed = 2;
         sed_def.iadaptsus = 1;
       },
       {"    Method:                     WGHT_AVG_BED_SUSP_LENGTH",
        "  Bed-load Adaptation Coefficient", "    Method:                     CONSTANT_TIME",
        "    Adaptation time:             2.00 sec", "  Suspended-load Adaptation Coefficient ",
        "    Method:                     CONSTANT_LENGTH",
        "    Adaptation length:          10.00 m", "  Hardbottom:                   OFF"},
       false},
      {"bed and suspended methods without a value line",
       [] {
         print_single_size();
         sed_def.iadapttot = 6;
         // For these two codes the method name is followed at once by the next heading, which the
         // consecutive golden lines check.
         sed_def.iadaptbed = 4;
         sed_def.iadaptsus = 8;
       },
       {"  Bed-load Adaptation Coefficient",
        "    Method:                     CONSTANT_EROS_DEPO_LENGTH",
        "  Suspended-load Adaptation Coefficient ", "    Method:                     XBEACH",
        "  Hardbottom:                   OFF"},
       false},
      {"constant mixing coefficient and constant total-load correction",
       [] {
         print_single_size();
         // A constant mixing coefficient takes the place of the Schmidt number line.
         sed_def.constmix = true;
         sed_def.cmixcoef = 0.5f;
         // Code 0 replaces the concentration profile and its note with the constant factor, 0.30
         // by default.
         sed_def.itlcorr = 0;
       },
       {"  Constant Mixing Coefficient:  0.50", "  Inflow Loading Factor:        1.00",
        "  Constant Total Load Correction Factor:   0.30", "  Variable D50:                 OFF"},
       false,
       {"Schmidt", "Concentration profile"}},
      {"Rouse profile",
       [] {
         print_single_size();
         sed_def.itlcorr = 2;
       },
       {"  Concentration profile:        ROUSE", "   Note: Used for Total Load Correction Factor",
        "  Variable D50:                 OFF"},
       false},
      {"EXNER: no mixing or correction lines",
       [] {
         print_single_size();
         // With EXNER the mixing and correction lines drop out, so the inflow factor follows the
         // bed slope block directly. The absent texts cover both forms of each, the constant and
         // the computed one.
         sed_def.isedmodel = 3;
       },
       {"  Transport Model:              EXNER", "...", "    Transport Correction:       NONE",
        "  Inflow Loading Factor:        1.00", "  Variable D50:                 OFF"},
       false,
       {"Schmidt", "Mixing Coefficient", "Concentration profile", "Correction Factor"}},
      {"constant mixing layer, three-level scheme, other solver and schemes",
       [] {
         print_multi_size();
         sed_def.constmixlay = true;
         sed_def.dmixlay = 0.05f;
         // A one-digit count is right-justified in its field and keeps the column of the default
         // 20. The limit for the bed iterations is a separate setting and stays at 10.
         sed_def.maxitersed = 5;
         run_def.ntlev = 2;
         // The three-level scheme adds a line with the weighting factor, which the two-level text
         // does not have.
         run_def.wtsch = 0.5f;
         solver_def.solvertype = kSolverHybrid;
         flow_def.advscheme = 6;
         der_def.ideriv = 6;
       },
       {"  Mixing Layer", "    Formulation:                CONSTANT",
        "    Thickness:                   0.05", "  Minimum Layer Thickness:      0.01", "...",
        "  Global Sediment Balance Log:  OFF", "  Numerical Methods",
        "    Matrix Solver:              HYBRID", "    Temporal Scheme:            THREE-LEVEL",
        "    Implicit Weighting Factor:    0.50", "    Advection Scheme:           CUBISTA",
        "    Spatial Derivative Scheme:  CBWLSFS", "    Maximum transport iterations:  5",
        "    Maximum bed iterations:     10"},
       false},
      // A 1 mm mixing layer over a smallest layer of 1 mm and a largest of 0.25 m: each shows
      // its own digits (F6.2 would print 0.00), the two-decimal values as before.
      {"a mixing layer of 1 mm",
       [] {
         print_multi_size();
         sed_def.constmixlay = true;
         sed_def.dmixlay = 0.001f;
         // 0.001 takes five characters and still fits the field of six, so it ends in the same
         // column as 0.05 does in the case before.
         sed_def.dbmin = 0.001f;
         sed_def.dbmax = 0.25f;
       },
       {"  Mixing Layer", "    Formulation:                CONSTANT",
        "    Thickness:                  0.001", "  Minimum Layer Thickness:     0.001",
        "  Maximum Layer Thickness:      0.25"},
       false},
      // The largest critical Shields parameter a size-class block takes, 1, for the largest
      // grain it takes, a boulder of 10 m (10000 mm; its upper limit 15000 mm): a critical
      // stress of 1 x (2650 - 1025) kg/m^3 x 9.81 m/s^2 x 10 m = 159412.5 Pa. Each value shows
      // whole: one too wide for its field takes the columns it needs after a blank.
      {"a boulder of 10 m with the largest Shields parameter",
       [] {
         print_multi_size();
         auto& s = sed_def;
         // These lines replace class 3's values after the common setup, in metres. Limit 4 is the
         // upper bound of class 3; its lower bound, limit 3, stays at 0.283 mm.
         s.diam(3) = 10.0f;
         s.diamlim(4) = 15.0f;
         s.wsfall(3) = 9.9f;
         s.thetacr(3) = 1.0f;
         // 159412.5000 has eleven characters, one more than the ten of its column, so the shape
         // factor behind it moves to the right. The value is exact in single precision, so its
         // digits can be compared as text.
         s.taucr(3) = 159412.5f;
       },
       {"    Size   Characteristic    Fall        Shields    Critical   Corey Shape",
        "    Class   Diameter,mm   Velocity,m/s  Parameter   Stress,Pa     Factor",
        "     1        0.1000       0.0050       0.0700       0.1133       0.700",
        "     2        0.2000       0.0220       0.0531       0.1719       0.700",
        "     3    10000.0000       9.9000       1.0000    159412.5000       0.700", "...",
        "    Class  bound,mm  bound,mm  diameter,mm   Fraction,% ",
        "       1     0.071     0.141     0.100          20.00",
        "       2     0.141     0.283     0.200          50.00",
        "       3     0.283   15000.000   10000.000          30.00"},
       false,
       {"*"}},
      {"a fall velocity that is not a number",
       [] {
         print_multi_size();
         sed_def.wsfall(2) = kPrintNaN;
         // An infinite stress is treated like a value that is not a number: ten asterisks, the
         // full width of the column, with the other columns of the row unchanged.
         sed_def.taucr(3) = std::numeric_limits<float>::infinity();
       },
       {"     1        0.1000       0.0050       0.0700       0.1133       0.700",
        "     2        0.2000   **********       0.0531       0.1719       0.700",
        "     3        0.4000       0.0550       0.0400   **********       0.700"},
       false,
       {"NaN", "Infinity"}},
      {"a fraction that is not a number: its mean",
       [] {
         print_multi_size();
         sed_def.bedlay(1).icomp = 1;
         sed_def.bedlay(1).sigma = 1.5f;
         // One bad cell out of two. The minimum and maximum are expected from cell 2 alone, 50.00
         // each, while the mean has no usable value because a sum with NaN is NaN. Class 2 keeps
         // its statistics, so the damage stays within its own row.
         sed_def.pbk(1, 1, 1) = kPrintNaN;
       },
       {"       1     0.071     0.141     0.100          50.00      50.00   ********",
        "       2     0.141     0.283     0.200          40.00      60.00      50.00"},
       false,
       {"NaN"}},
      {"a class fraction that is not a number",
       [] {
         print_multi_size();
         // Here the bad value sits in the layer's own fractions, which code 4 prints, and not in
         // the cell array pbk.
         sed_def.bedlay(1).frac(2) = kPrintNaN;
       },
       {"       1     0.071     0.141     0.100          20.00",
        "       2     0.141     0.283     0.200       ********",
        "       3     0.283     0.566     0.400          30.00"},
       false,
       {"NaN"}},
      {"no computational cells: no minimum, maximum or mean",
       [] {
         print_multi_size();
         // Set after print_multi_size, which sizes pbk from this count. With no cell to look at
         // there is no smallest or largest value, and the mean would divide by zero; the three
         // fields are filled with asterisks.
         grid_def.ncells = 0;
         sed_def.bedlay(1).icomp = 1;
       },
       {"       1     0.071     0.141     0.100       ********   ********   ********"},
       false,
       {"NaN"}},
  };
  return cases;
}

TEST_F(SedPrint, SummaryTextsOnTheConsoleAndInTheDiagnosticFile) {
  for (const auto& c : print_cases()) {
    SCOPED_TRACE(c.what);
    // GoogleTest runs SetUp once for the whole test, but the loop runs many cases on the same
    // globals. Calling it again clears what the previous case set, so the cases do not depend on
    // their order.
    SetUp();
    c.setup();
    const Lines text = summary();
    if (c.whole) {
      // The whole text is compared line by line, so a missing, extra or moved line fails; the
      // joined text is added to the message to make the difference readable.
      EXPECT_EQ(text, c.golden) << print_joined(text);
    } else {
      EXPECT_TRUE(print_has_blocks(text, c.golden)) << "expected consecutive lines:\n"
                                                    << print_joined(c.golden) << "in:\n"
                                                    << print_joined(text);
    }
    // Each absent text is searched as a part of a line, so a short piece such as "*" or "Shields"
    // is enough to rule out any line that holds it.
    for (const auto& a : c.absent)
      for (const auto& l : text) EXPECT_EQ(l.find(a), std::string::npos) << l;
  }
}

// The summary goes to the end of the diagnostic file and leaves what the earlier blocks wrote.
TEST_F(SedPrint, SummaryIsAppendedToTheDiagnosticFile) {
  // The file is written before the print to stand for an earlier block. This test calls SED_PRINT
  // directly because summary() removes the file first.
  test::write_file(dir / "ZOR_DIAG.txt", "Wind Forcing:                   OFF\n");
  ConsoleCapture con;
  SED_PRINT();
  // The earlier line stays in front and the summary follows with its empty first line. The
  // defaults leave sediment transport off, so the summary is just that one line.
  EXPECT_EQ(test::read_file(dir / "ZOR_DIAG.txt"),
            "Wind Forcing:                   OFF\n\nSediment Transport:             OFF\n");
  // The console shows the summary alone; the line already in the file is not repeated there.
  EXPECT_EQ(con.output(), "\nSediment Transport:             OFF\n");
}

}  // namespace
}  // namespace zor
