// Sediment state shared with the run control: switches, size classes and the time levels that
// the level shift and the solver-failure dump read.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/array.h"

namespace zor {

// One bed-layer block of the cards.
struct bed_layer_type {
  float geostd = 0.0f;  // geometric standard deviation of the grain sizes
  int icomp = 0;        // composition input of the layer; 2 = D16_D50_D84
};

struct SedDef {
  bool sedtrans = false;   // sediment transport on (CALC_SEDIMENT_TRANSPORT)
  bool wavconst = false;   // constant waves given on sediment cards
  bool calcmorph = false;  // the bed is updated from the sediment balance
  bool singlesize = true;  // the bed is treated as one size class
  int nsed = 1;            // size classes
  int nlay = 1;            // bed layers
  int itlcorr = 0;         // total-load correction mode; > 0 keeps btk levels
  int isedmodel = 0;       // transport model 1 NET, 2 A-D, 3 EXNER and the others without capacity
  // Wave-induced sediment transport (WAVE_INDUCED_SED_TRANS)
  bool wavesedtrans = false;
  // Formulas and bed layers of the cards
  int ihidexp = 0;                // hiding and exposure formula, 1..5
  int icapac = 0;                 // transport capacity formula, 1..5
  float mixlaythk = 0.0f;         // mixing-layer thickness (m)
  float maxlaythk = 0.0f;         // maximum bed-layer thickness (m)
  Array1<bed_layer_type> bedlay;  // bed-layer blocks
  // Per cell (1..ncellstot)
  Array1<float> zb1;                    // bed elevation at the previous level (m)
  Array1<float> alphat;                 // adaptation coefficient
  Array1<float> dzb;                    // bed change (m)
  Array1<float> Ct, fracsus, qtx, qty;  // total load (kg/m^3), its suspended share, transport
  Array1<float> Ctstar;                 // total capacity concentration (kg/m^3)
  Array1<float> hardbot;                // hard-bottom elevation (m), -999 where there is none
  Array1<float> zb0;                    // bed elevation at the start of the run (m)
  // Largest residual of the class concentration equations in the current outer iteration of
  // the sediment step
  Array1<float> resCtkmax;
  // Median and 90th-percentile grain diameter per cell (m)
  Array1<float> d50, d90;
  // Per cell and class (ncellstot, nsed)
  Array2<float> Ctk, Ctk1, Ctk2;  // concentration (kg/m^3) now, previous, two back
  Array2<float> btk, btk1, btk2;  // total-load correction factors
  Array2<float> Ctkstar, CtstarP, Sb, dzbk, varsigma;
  Array2<float> fracsusk;  // suspended share of each class's transport, 0..1
  Array2<float> pbk1;      // top-layer fractions at the previous level
  // Wave-related transport of each class along the wave direction (kg/m/s), allocated when
  // wavesedtrans is on
  Array2<float> Qws;
  // Per cell, class and layer (ncellstot, nsed, nlay)
  Array3<float> pbk;  // fractions
  // Per cell and layer (ncellstot, nlay)
  Array2<float> db, db1;  // layer thickness now and before (m)
  // Per class
  Array1<float> wsfall;  // fall velocity (m/s)
  Array1<float> diam;    // characteristic diameter (m)
  // Per class bound (nsed + 1): bound diameters (m) and their natural logarithms
  Array1<float> diamlim, lndiamlim;

  // Grain-size percentiles a bed-composition input may give, and the labels of the size
  // classes in the names of the per-class datasets ("01" for class 1). Entry k is at [k - 1].
  static constexpr std::array<int, 11> percentiles = {5, 10, 16, 20, 30, 35, 50, 65, 84, 90, 95};
  static constexpr std::array<std::string_view, 20> classlabel = {
      "01", "02", "03", "04", "05", "06", "07", "08", "09", "10",
      "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};
  // Per entry of percentiles: the bed composition gives that percentile, so the output writes
  // its grain diameter; set by the bed set-up
  std::array<bool, 11> pctout{};

  // ---- added by sedcards, to fold ----
  // One size class of the cards and blocks (diameters in mm, as given).
  struct sed_class_type {
    std::string name;        // name of the class
    int idiam = 0;           // 0 not given, 1 characteristic diameter, 2 diameter limits
    float dclass = -1.0f;    // characteristic diameter (mm)
    float dlower = -1.0f;    // lower diameter limit (mm)
    float dupper = -1.0f;    // upper diameter limit (mm)
    int ifall = 0;           // fall velocity: 0 not given, 1 value, 2 Soulsby, 3 Wu
    float wsvalue = -1.0f;   // given fall velocity (m/s)
    int icrit = 0;           // incipient motion: 0 not given, 1 Shields, 2 stress, 3 Soulsby, 4 Wu
    float shields = -1.0f;   // given critical Shields parameter
    float tcrit = -1.0f;     // given critical shear stress (Pa)
    float shapefac = 0.7f;   // Corey shape factor
  };
  Array1<sed_class_type> sedclass;  // size classes, nsed rows once sized
  // Bed-layer fields the cards write (bed_layer_type is to carry them; see bedlayx)
  struct pct_entry_type {
    float value = 0.0f;
    std::string file, path;
    bool given = false;
  };
  struct bed_layer_x {
    int ithick = 0;            // 0 not given, 1 constant, 2 LAYER_THICKNESS, 3 dataset
    float thick = -999.0f;     // constant thickness (m)
    std::string thickfile, thickpath;
    bool specified = false;    // specified by a block or a composition card
    int icomp = 0;             // composition input, codes of the composition table
    Array1<float> frac;        // fraction of each size class
    float sigma = -999.0f;     // geometric standard deviation
    std::array<pct_entry_type, 11> pct{};  // percentile datasets, entry k at [k - 1]
  };
  Array1<bed_layer_x> bedlayx;  // stands for bedlay until bed_layer_type has these fields
  float hidexpcoef = -1.0f;
  int iconcprof = 1;
  float tlcorrconst = 0.3f;
  int ibedslope = -1;
  bool bedslopeterm = true;
  float bsdiffcoef = 0.1f, bsbedcoef = 1.6f, bssuscoef = 0.02f;
  bool sedcoupling = true, sedbudget = false, hardbottom = false, avalanching = false;
  bool constmix = false, constmixlay = false, vard50 = false, transgrain = false;
  bool grainfromd50 = false, constgrain = false;
  float rhosed = 2650.0f, poros = 0.4f, coreysf = 0.7f, awatanabe = 0.5f;
  float schmidt = 1.0f, cmixcoef = 0.0f, scalebed = 1.0f, scalesus = 1.0f;
  float scaleonshore = 1.0f, scaleoffshore = 1.0f, scalewaveasym = 1.0f, scaleroller = 1.0f,
        scaleundertow = 1.0f;
  int maxitersed = 20;
  float morfac = 1.0f, tmorphstart = 0.0f, repose = 32.0f;
  int avalmaxiter = 200;
  float avalrelax = 0.1f;
  int iadapttot = 1;
  float lentot = 10.0f, lenerostot = 10.0f, lendepotot = 5.0f, ttot = 2.0f;
  std::string adaptfile, adaptpath;
  int iadaptsus = 1;
  float lensus = 10.0f, lenerossus = 10.0f, lendeposus = 5.0f, tsus = 2.0f, alphasus = 2.0f;
  int iadaptbed = 1;
  float lenbed = 10.0f, lenerosbed = 10.0f, lendepobed = 5.0f, tbed = 2.0f, depthfacbed = 10.0f;
  int nlayin = 0;
  float dmixlay = 0.01f, dbmin = 0.01f, dbmax = 0.5f;
  std::string fracfile, fracpath, hbfile, hbpath;
  int isedinflow = 1;
  float qsedinflow = 0.0f, sedloadfac = 1.0f;
  int nsedbnd = 0;
  std::string sedbndfile;
  Array1<std::string> sedbndpath;
  int nsedsrc = 0;
  std::string sedsrcfile;
  Array1<std::string> sedsrcpath;
  float hconst = 0.08f, tconst = 1.5f, dconst = 0.0f;
};
inline SedDef sed_def;

}  // namespace zor
