// Sediment module data: the settings of the sediment cards with their defaults, the size-class
// and bed-layer tables the cards and blocks fill, the per-class properties, the sediment
// boundary and source series, and every per-cell state and work array of the sediment set-up
// and step.
//
// Shapes: "cells" is ncellstot (active cells, then ghost cells), indices from 1. Arrays per
// cell and class are ClassArray: indexed (i, ks) like the others, but each class is one
// contiguous cell vector, column(ks), which goes to the solver and the gradient routines
// without a copy. Arrays per cell, class and layer, and per cell and layer, are Array3 and
// Array2 (last index fastest).
//
// Arrays are empty until the sediment initialisation allocates them (only when sediment
// transport is on); the tables sedclass and bedlay are empty until a card or block sizes them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "base/array.h"

namespace zor {

// One sediment size class as the cards and the size-class block give it.
struct sed_class_type {
  std::string name;       // name of the class (10 characters at most)
  int idiam = 0;          // diameter given by: 0 nothing, 1 characteristic diameter, 2 limits
  float dclass = -1.0f;   // characteristic diameter (mm)
  float dlower = -1.0f;   // lower diameter limit (mm)
  float dupper = -1.0f;   // upper diameter limit (mm)
  int ifall = 0;          // fall velocity: 0 not given, 1 value, 2 Soulsby, 3 Wu
  float wsvalue = -1.0f;  // given fall velocity (m/s)
  int icrit = 0;          // incipient motion: 0 not given, 1 Shields, 2 stress, 3 Soulsby, 4 Wu
  float shields = -1.0f;  // given critical Shields parameter
  float tcrit = -1.0f;    // given critical shear stress (Pa)
  float shapefac = 0.7f;  // Corey shape factor
  // The class's block gave its own Corey shape factor; without, the class takes that of
  // SEDIMENT_COREY_SHAPE_FACTOR, whether the card comes before or after the class.
  bool ownshape = false;
  // The place of a size-class block that gave both DIAMETER and DIAMETER_LIMITS ("" if none).
  std::string both_diameters;
  // The card or block line that gave the diameter (or the limits), that chose the fall velocity
  // and that chose the threshold of motion, for the set-up's messages ("" when no card did):
  // "  Line <n> of <card file>: <the line>".
  std::string diamplace, fallplace, critplace;
};

// One percentile-diameter dataset of a bed layer (entry m belongs to percentiles[m - 1]).
struct PercentileEntry {
  float value = 0.0f;    // not set by the input
  std::string file;      // dataset file
  std::string path;      // dataset path
  bool given = false;    // a dataset was named for this percentile
  Array1<float> dcells;  // diameter per cell (mm) read from the dataset by the bed set-up
};

// One bed layer as the cards and the bed-layer block give it.
struct bed_layer_type {
  int ithick = 0;          // thickness: 0 not given, 1 constant, 2 LAYER_THICKNESS, 3 dataset
  float thick = -999.0f;   // constant thickness (m)
  std::string thickfile;   // thickness dataset file
  std::string thickpath;   // thickness dataset path
  bool specified = false;  // set by a block or by a composition card
  // Composition input: 0 NONE, 1 D50_SIGMA, 2 D16_D50_D84, 3 D35_D50_D90,
  // 4 SIZE_CLASS_FRACTIONS, 5 FRACTIONS_DATASET, 6 PERCENTILES
  int icomp = 0;
  Array1<float> frac;                     // fraction of each size class (nsed), empty until given
  float sigma = -999.0f;                  // geometric standard deviation of the grain sizes
  std::array<PercentileEntry, 11> pct{};  // percentile datasets, one per entry of percentiles
  // Set by the bed set-up for a layer without its own: the layer whose thickness it takes, and
  // the layer whose start composition it takes (0: its own, or none above).
  int thickfrom = 0;
  int compfrom = 0;
};

// One sediment inflow or source series of a cell string.
struct sed_bnd_type {
  int ncells = 0;        // cells of the string
  Array1<int> cells;     // cell ids (ncells)
  Array1<int> faces;     // boundary face of each cell (ncells)
  int ntimes = 0;        // series entries
  int imode = 0;         // 1 total rate, 2 rate per class; 3 and 4 the same for a source string
  Array1<double> times;  // series times (h)
  Array2<float> rates;   // rates (ntimes, nsed) (kg/s); total rate in column 1 for modes 1, 3
  std::string label;     // how messages name the string
  int bndkind = 0;       // kind and record of the flow boundary it rides on (0: a card string)
  int bndrec = 0;
  bool short_warned = false;  // a step that brought in less than the series has been warned
};

// ipercentile(p) for p = 1..99: the position of p in SedDef::percentiles, 0 when not listed.
inline Array1<int> percentile_positions();

// Scratch of the water a moving bed displaces (sed_step.cpp), per cell (ncells) and per wet
// region; the cell arrays sized by size_displaced_work at SED_INIT.
struct DisplacedWork {
  Array1<float> d_old;       // water held over the bed of the step (m)
  Array1<double> put;        // water the cell's bed put out into the water around it (m^3)
  Array1<int> region;        // the wet region a wet cell belongs to (0: none)
  Array1<int> list;          // flood-fill list
  std::vector<double> lift;  // per region: the rise of its level (m)
  std::vector<double> sand;  // per region and class: sand carried out of emptied cells (kg b)
  std::vector<double> held;  // per region: the water put out, then the water held (m^3)
  std::vector<double> area, shallowest;  // per region: of its cells that hold water
  // per region, three levels: the memory of the cells a bed emptied (m^3) and the salt of the
  // water they held two levels back (ppt m^3)
  std::vector<double> trend, trend_salt;
  // What the rounding of the levels left of the water the regions were to take, handed to the
  // next step's lift (m^3)
  double unplaced = 0.0;
};

struct SedDef {
  // ---- Switches and models ----
  bool sedtrans = false;  // sediment transport on (CALC_SEDIMENT_TRANSPORT)
  int isedmodel = 1;      // transport model: 1 NET, 2 A-D, 3 EXNER
  int icapac = 1;         // capacity formula: 1 LUND-TEVO, 2 VAN_RIJN, 3 WATANABE, 4 SOULSBY, 5 WU
  // Hiding and exposure: -1 not given, 0 NONE, 1 EGIAZAROFF, 2 PARKER, 3 WU, 4 ASHIDA_MICHIUE,
  // 5 HAYASHI
  int ihidexp = -1;
  float hidexpcoef = -1.0f;  // hiding and exposure coefficient, -1 not given
  int iconcprof = 1;  // concentration profile: 1 EXPONENTIAL, 2 ROUSE, 3 LUND-TEVO, 4 VAN_RIJN
  // Total-load correction: 0 constant factor, 1 exponential-type profile, 2 Rouse-type profile
  int itlcorr = 1;
  float tlcorrconst = 0.3f;   // constant total-load correction factor (mode 0)
  int ibedslope = -1;         // bed-slope correction: -1 not given, 0 NONE, 1 DEY, 2 BAILARD, 3 WU
  bool bedslopeterm = true;   // bed-slope diffusion term applied
  float bsdiffcoef = 0.1f;    // bed-slope diffusion coefficient
  float bsbedcoef = 1.6f;     // bed-load bed-slope coefficient, within [0, 4]
  float bssuscoef = 0.02f;    // suspended-load bed-slope coefficient, within [0, 0.06]
  bool wavesedtrans = false;  // wave-induced sediment transport (WAVE_INDUCED_SED_TRANS)
  bool sedcoupling = true;    // SEDIMENT_COUPLING
  bool sedbudget = false;     // global sediment balance log
  bool hardbottom = false;    // a hard-bottom dataset gives at least one cell
  bool avalanching = false;   // slopes steeper than the repose angle avalanche
  bool constmix = false;      // constant mixing coefficient cmixcoef in place of schmidt
  bool singlesize = true;     // the bed is treated as one size class
  bool constmixlay = false;   // constant mixing-layer thickness (off: automatic)
  bool wavconst = false;      // constant waves given on sediment cards (run mode 5)
  bool vard50 = false;        // variable D50 from a D50 dataset
  bool transgrain = false;    // a transport grain size is given
  bool grainfromd50 = false;  // the grain size comes from the D50 dataset
  bool constgrain = false;    // a constant grain size is given

  // ---- Sediment properties and transport parameters ----
  int nsed = 0;                // size classes (rows of sedclass)
  std::string nsedplace;       // the card line that set nsed last ("" none), for messages
  float rhosed = 2650.0f;      // sediment density (kg/m^3)
  std::string rhosedplace;     // the SEDIMENT_DENSITY card line ("" none), for messages
  float poros = 0.4f;          // bed porosity
  float coreysf = 0.7f;        // Corey shape factor of the classes without one, within [0.1, 1]
  float awatanabe = 0.5f;      // coefficient A of the Watanabe capacity
  float schmidt = 1.0f;        // Schmidt number of the sediment diffusion
  float cmixcoef = 0.0f;       // constant mixing coefficient (m^2/s)
  float scalebed = 1.0f;       // bed-load scaling factor
  float scalesus = 1.0f;       // suspended-load scaling factor
  float scaleonshore = 1.0f;   // scaling of the onshore transport
  float scaleoffshore = 1.0f;  // scaling of the offshore transport
  float scalewaveasym = 1.0f;  // scaling of the wave-asymmetry transport
  float scaleroller = 1.0f;    // scaling of the roller transport
  float scaleundertow = 1.0f;  // scaling of the undertow transport
  int maxitersed = 20;         // outer iterations of the sediment step, never below 5
  // Fall-velocity formula of SEDIMENT_FALL_VELOCITY_FORMULA (0 none, 2 Soulsby, 3 Wu): the
  // classes that exist when the card is read take it, and every class made later starts
  // with it; its card line ("" none), for messages.
  int ifalldefault = 0;
  std::string falldefaultplace;

  // ---- Morphology and avalanching ----
  float morfac = 1.0f;       // morphologic acceleration factor, never below 0
  float tmorphstart = 0.0f;  // model time from which the bed changes (h)
  bool morphramp = false;    // CALC_MORPH_DURING_RAMP ON: the bed changes from the end of the ramp
  std::string morphstartplace;  // the MORPH_START_TIME card line that set tmorphstart, for messages
  bool calcmorph = false;       // the bed changes in the current step (set by the step)
  float repose = 32.0f;    // repose angle (deg) while the cards are read; its tangent after set-up
  int avalmaxiter = 200;   // avalanching iterations
  float avalrelax = 0.1f;  // avalanching relaxation coefficient

  // ---- Adaptation (method codes index the adaptation word tables) ----
  // Total load: 1 CONSTANT_LENGTH, 2 CONSTANT_TIME, 3 SPATIAL_LENGTH, 4 CONSTANT_EROS_DEPO_LENGTH,
  // 5 MAX_BED_SUSP_LENGTH, 6 WGHT_AVG_BED_SUSP_LENGTH
  int iadapttot = 1;
  float lentot = 10.0f;      // adaptation length (m)
  float lenerostot = 10.0f;  // erosion length (m)
  float lendepotot = 5.0f;   // deposition length (m)
  float ttot = 2.0f;         // adaptation time (s)
  std::string adaptfile;     // file of a spatially varying adaptation length
  std::string adaptpath;     // its dataset path
  // Suspended load: 1 CONSTANT_LENGTH, 2 CONSTANT_TIME, 3 CONSTANT_ALPHA,
  // 4 CONSTANT_EROS_DEPO_LENGTH, 5 ARMANINI_DISILVIO, 6 LIN, 7 GALLAPPATTI, 8 XBEACH
  int iadaptsus = 1;
  float lensus = 10.0f;      // adaptation length (m)
  float lenerossus = 10.0f;  // erosion length (m)
  float lendeposus = 5.0f;   // deposition length (m)
  float tsus = 2.0f;         // adaptation time (s)
  float alphasus = 2.0f;     // adaptation coefficient, never below 0
  // Bed load: 1 CONSTANT_LENGTH, 2 CONSTANT_TIME, 3 SPATIAL_LENGTH, 4 CONSTANT_EROS_DEPO_LENGTH,
  // 5 DEPTH_DEPENDANT
  int iadaptbed = 1;
  float lenbed = 10.0f;       // adaptation length (m)
  float lenerosbed = 10.0f;   // erosion length (m)
  float lendepobed = 5.0f;    // deposition length (m)
  float tbed = 2.0f;          // adaptation time (s)
  float depthfacbed = 10.0f;  // depth factor of the depth-dependent method, at least 0.1

  // ---- Bed layers ----
  int nlay = 0;           // bed layers (rows of bedlay)
  int nlayin = 0;         // layers given by count or thickness list; last bed-layer block read
  float dmixlay = 0.01f;  // constant mixing-layer thickness (m)
  float dbmin = 0.01f;    // minimum bed-layer thickness (m)
  float dbmax = 0.5f;     // maximum bed-layer thickness (m)
  std::string fracfile;   // bed fractional composition dataset file
  std::string fracpath;   // its dataset path
  std::string hbfile;     // hard-bottom elevation dataset file
  std::string hbpath;     // its dataset path

  // ---- Boundary inflow, cell strings and constant waves ----
  int isedinflow = 1;               // inflow condition: 1 capacity (CLEAR_WATER, CAPACITY), 2 rate
  float qsedinflow = 0.0f;          // inflow transport rate
  float sedloadfac = 1.0f;          // inflow loading factor
  int nsedbnd = 0;                  // flux cell strings; then every boundary record with a series
  std::string sedbndfile;           // file of the flux cell strings (the last card's)
  Array1<std::string> sedbndpath;   // dataset path of each flux cell string, in card order
  Array1<std::string> sedbndfiles;  // file of each flux cell string, from its own card ("" none)
  int nsedsrc = 0;                  // source cell strings
  std::string sedsrcfile;           // file of the source cell strings (the last card's)
  Array1<std::string> sedsrcpath;   // dataset path of each source cell string, in card order
  Array1<std::string> sedsrcfiles;  // file of each source cell string, from its own card
  Array1<std::string> sedsrcplace;  // card line of each source cell string, for messages
  float hconst = 0.08f;             // constant wave height (m)
  float tconst = 1.5f;              // constant wave period (s)
  float dconst = 0.0f;              // constant wave direction (deg)

  // ---- Internal values no card changes ----
  int iadaptopt = 1;     // option of the adaptation-coefficient computation
  float dbmid = 0.025f;  // smallest deposit that becomes a layer of its own (m)
  int maxiterbed = 10;   // bed iterations (printed)
  float tolsed = 1e-8f;  // tolerance of the concentration residual Ctk_res
  float tolbed = 1e-8f;  // tolerance of the bed-composition change errpbk
  // Grain-size percentiles a bed-layer dataset may give; entry m is at [m - 1].
  static constexpr std::array<int, 11> percentiles = {5, 10, 16, 20, 30, 35, 50, 65, 84, 90, 95};
  // Position 1..11 in percentiles of each percentile number p = 1..99, 0 for the others.
  Array1<int> ipercentile = percentile_positions();

  // ---- Derived scalars set by the initialisation ----
  float solidfrac = 0.0f;     // 1 - poros
  float gred = 0.0f;          // reduced gravity (rhosed / rhow - 1) 9.81 (m/s^2)
  float dstarfac = 0.0f;      // gred^(1/3) / viscos^(2/3), so that dstar = diam dstarfac (1/m)
  float awatrg = 0.0f;        // awatanabe / (rhow 9.81)
  float scalesusroll = 0.0f;  // scalesus scaleonshore scaleroller
  float scalebedasym = 0.0f;  // scaleonshore scalebed scalewaveasym
  float scalesusund = 0.0f;   // scalesus scaleoffshore scaleundertow
  float scalebedund = 0.0f;   // scalebed scaleoffshore scaleundertow
  double budgetcum = 0.0;     // net sediment volume out through the open boundaries (m^3)
  // The load through the open faces in this step (m^3), taken when the concentration equation's
  // solve ends (sed_budget_take_boundary_load), and whether it has been taken for the step.
  double budgetload = 0.0;
  bool budgetload_taken = false;
  // Global sediment budget: whether a budgeted step has been made, and the sediment volume the
  // water held before the first one (m^3), from which the cumulative storage counts
  bool budgetstarted = false;
  double budgetstore0 = 0.0;
  // The bed change since the start (bed_change_since_start) of each active cell before the first
  // budgeted step, from which the cumulative bed terms count: 0 after a cold start, the change an
  // earlier run made after a start from the bed of its file.
  Array1<double> budgetbed0;
  // The budget by size class on a graded bed (nsed each; sized at the first budgeted step): the
  // load of each class through the open faces in the step (m^3, taken with budgetload), the
  // sediment of each class in the bed layers before the step changed them (m^3 of solid
  // sediment, to the depth of the layers then), and each class's storage change, net efflux,
  // gain of the layers and balance in the step and its balance since the first budgeted step.
  Array1<double> budgetloadk, budgetlayers0;
  Array1<double> budgetstoragek, budgeteffluxk, budgetbedk, budgetbalancek, budgetcbalancek;
  // Per-class sums of the budget's blocks of cells (64 blocks, nsed).
  Array2<double> budgetblocks;
  // Labels of the size classes in the names of the per-class datasets ("01" for class 1).
  static constexpr std::array<std::string_view, 20> classlabel = {
      "01", "02", "03", "04", "05", "06", "07", "08", "09", "10",
      "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};

  // ---- Bed set-up ----
  // Per entry of percentiles: the bed composition gives that percentile, so the output writes
  // its grain diameter
  std::array<bool, 11> pctout{};
  int npctgiven = 0;  // percentile datasets of the layer being set up

  // ---- Outer-iteration measures of the sediment step ----
  float Ctk_res = 0.0f;       // largest rms concentration residual over the classes
  float errpbk = 0.0f;        // bed-composition change of the iteration
  float Ctk_res_prev = 0.0f;  // Ctk_res at the last convergence test of the step
  float errpbk_prev = 0.0f;   // errpbk at the last convergence test of the step

  // ---- Input tables ----
  Array1<sed_class_type> sedclass;  // size classes (nsed rows), sorted by diameter
  Array1<bed_layer_type> bedlay;    // bed layers (nlay rows), layer 1 on top

  // ---- Sediment boundary and source series ----
  Array1<sed_bnd_type> sedbnd;  // series records (nsedrec)
  int nsedrec = 0;              // nsedbnd + nsedsrc
  Array2<float> sedbndrate;     // current rate of each record and class (nsedrec, nsed) (kg/s)
  // Per boundary string (nbndstr): a step whose faces brought in less than the inflow rate
  // card has been warned
  std::vector<char> inflow_short_warned;
  // Per cell (ncellstot, filled at the ghosts of the open faces): 1 where the water entering
  // through the face brings a prescribed rate (a series or INFLOW_RATE), which the face carries
  // in by advection alone; sized by the first inflow step
  std::vector<char> inflow_rate_ghost;

  // ---- Per class (nsed) ----
  Array1<float> diam;     // characteristic diameter (m; mm during the bed set-up)
  Array1<float> dstar;    // dimensionless grain size
  Array1<float> wsfall;   // fall velocity (m/s)
  Array1<float> corey;    // Corey shape factor
  Array1<float> thetacr;  // critical Shields parameter
  Array1<float> taucr;    // critical bed shear stress (Pa)
  // Per class limit (nsed + 1), ascending: limits (m; mm during the bed set-up) and their
  // natural logarithms
  Array1<float> diamlim, lndiamlim;

  // ---- Per cell (ncellstot) ----
  Array1<float> d50, d90;            // median and 90th-percentile diameter of the top layer (m)
  Array1<float> Ct;                  // total concentration (kg/m^3)
  Array1<float> Ctstar;              // total capacity concentration (kg/m^3)
  Array1<float> fracsus;             // suspended share of the total load, 0..1
  Array1<float> sedstep1, sedstep2;  // work arrays of the sediment step
  Array1<float> qtx, qty;            // total-load transport (kg/m/s)
  // Bed change since the previous level (m of sand, its thickness as on open bed; the bed
  // elevation rises by dzb / pore_share)
  Array1<float> dzb;
  Array1<float> zb1;  // bed elevation at the previous level (m; an image)
  Array1<float> zb0;  // bed elevation at the start of the run (m)
  // The water a bed change moved in the step, for the salinity that follows: per wet cell the
  // water it took from (> 0) or gave to (< 0) the water of its wet region, net of its own bed's
  // (m^3), and that region (1..moved_regions; 0 for a cell in none). All 0 in a step whose bed
  // moved no water.
  Array1<double> moved_water;
  Array1<int> moved_region;
  int moved_regions = 0;
  // Three levels: what the cells' level two back takes from the memory of the cells a bed
  // emptied (g m, added to the level two back at the level shift), and the salt that memory's
  // water holds, per unit area (ppt m). All 0 in a step whose bed emptied no cell.
  Array1<float> moved_trend;
  Array1<double> moved_trend_salt;
  // Bed change since the start of the run, now and at the previous level (m). The steps add
  // their change here in double, where no change rounds away, and the bed elevation is its
  // image zb = zb0 + the change (zb1 of the previous level), made by sed_bed_images and its
  // per-cell form wherever the change moves; added to zb in single precision, a change below
  // half a unit in the last place of zb would be lost although the water has already given or
  // taken its sediment.
  Array1<double> bed_change_since_start, bed_change_since_start_prev;
  Array1<float> alphat;                        // total-load adaptation coefficient
  Array1<float> adlentot, adlenbed, adlensus;  // adaptation lengths (m), by iadapttot
  Array1<float> hardbot;    // hard-bottom elevation (m), -999 where there is none
  Array1<float> resCtk;     // residual of the last class solved
  Array1<float> resCtkmax;  // largest resCtk over the classes in the current outer iteration
  Array1<float> wsref;      // reference fall velocity of the adaptation coefficient (m/s)
  // Active cells with a hard bottom (nhbcell), in increasing full-grid order
  int nhbcell = 0;
  Array1<int> hbcell;

  // ---- Per cell and class (ncellstot, nsed), each class contiguous ----
  ClassArray<float> Ctk, Ctk1, Ctk2;  // concentration (kg/m^3) now, previous, two back
  ClassArray<float> btk, btk1, btk2;  // total-load correction factor now, previous, two back
  ClassArray<float> Ctkstar;          // capacity used in the concentration equation (kg/m^3)
  // 1 for a cell whose bed a gate or weir holds (every cell of either, of both kinds), 0
  // elsewhere: the water over it exchanges nothing with that bed, and no transport of the bed
  // (bed slope, wave-related, avalanching) crosses its faces, so that its bed does not change.
  // Empty: no cell is held (sed_bed_held).
  Array1<int> held_bed;
  // The share of a cell's volume open to the water and the sand: the porosity of a rubble
  // mound in its cells, where both fill the pores between the rocks, 1 elsewhere. The water of
  // a mound cell holds pore_share h C / b per unit area, and a metre of sand (its thickness as
  // on open bed, dzb) raises the bed by 1 / pore_share. Empty: 1 everywhere (sed_pore_share).
  Array1<float> pore_share;
  ClassArray<float> CtstarP;   // capacity from the capacity formula (kg/m^3)
  ClassArray<float> fracsusk;  // suspended share of each class's capacity load, 0..1
  ClassArray<float> capltk1, capltk2, sedtotk1, sedtotk2;  // work arrays of the sediment step
  ClassArray<float> Sb;                                    // bed source term (kg/m^2/s)
  // Bed source that gives back to the bed what the solve left of the concentration equation,
  // the sediment the water gained beside the exchange (kg/m^2/s; during the solve of a class its
  // assembled source su); 0 in dry cells
  ClassArray<float> Sres;
  // Sand the water entering a dry cell through its open boundary faces brings in the step, which
  // the cell lays on its bed (kg/m^2/s); 0 in every other cell
  ClassArray<float> inflow_laid;
  ClassArray<float> bslopek;       // bed-load rate of the bed-slope term (kg/m/s)
  ClassArray<float> varsigma;      // correction factor of the critical shear stress, 1 none
  ClassArray<float> dzbk;          // bed change of each class (m)
  ClassArray<float> pbk1;          // image of mixing_fraction_prev (see the bed layers' state)
  ClassArray<double> pbkwork;      // fractions exchanged between layers 1 and 2 in the step
  ClassArray<float> dCtkx, dCtky;  // gradient of Ctk (kg/m^4)
  ClassArray<float> crefk;         // reference concentration (volumetric)
  ClassArray<float> epsk;          // sediment diffusivity (m^2/s)
  // Wave-related transport along the wave direction (kg/m/s): scaled by the top-layer
  // fraction (Qws) and potential (wavsedk); allocated when wavesedtrans is on
  ClassArray<float> Qws, wavsedk;

  // ---- Per thread (rows) and class ----
  // The mixing-layer fractions of the cell whose Wu hiding factors the thread computes (sized by
  // the set-up when the hiding formula is WU)
  Array2<float> pbkwu;
  // The sorting of the mixing layer (BEDCHANGESORT): each class's terms N_k / D_k and E_k / D_k
  // and its relaxed new fraction in the cell the thread works on (sized by the set-up of a
  // graded bed)
  Array2<double> sortwork;

  // ---- Per cell and face (ncellstot, nmaxfaces) ----
  Array2<float> dzbface;  // bed change across each face in one avalanching iteration (m)

  // ---- The bed layers' state (ncellstot cells) ----
  // The layers are kept in double, so that a step's exchange with the mixing layer, however
  // small against a layer, is not rounded away and the sediment of each class in the layers
  // changes by exactly the class's bed change. The set-up, the start-file readers and the
  // steps write this state only; db, db1, pbk (below) and pbk1 are its single-precision images,
  // which the formulas taking single precision and the output read. sed_bed_images makes them
  // (after a start, at the end of the step, at the level shift), and the sorting makes the
  // mixing layer's fractions' image cell by cell as it changes them (sed_mixing_image).
  //
  // The mixing layer (layer 1): its thickness of the step (cells; m), set before the outer
  // iterations (MIXING_LAYER), and the fraction of each class (cells, nsed, each class one
  // contiguous cell vector), now and at the previous level. During the outer iterations the
  // fractions are the sorting's iterate; after them their balance with the step's bed change
  // (a cell that dries keeps the sorting's).
  Array1<double> mixing_thickness, mixing_thickness_prev;
  ClassArray<double> mixing_fraction, mixing_fraction_prev;
  // The layers as the layer bookkeeping holds them: the thickness of every layer (cells, nlay;
  // m), now and at the previous level, and the fraction of each class in the layers under the
  // mixing layer (cells, nsed, layers 2 .. nlay). Layer 1's thickness here is the mixing
  // layer's that the layers under it were last balanced with: while the bed does not change
  // (before the morphology starts) the mixing layer's thickness of the step moves on and the
  // layers wait, and their next balance takes the whole move of the mixing layer's bottom.
  Array2<double> layer_thickness, layer_thickness_prev;
  Array3<double> layer_fraction;

  // ---- Images of the layers' state: per cell and layer (ncellstot, nlay) ----
  Array2<float> db, db1;  // layer thickness now and at the previous level (m)

  // ---- Images of the layers' state: per cell, class and layer (ncellstot, nsed, nlay) ----
  Array3<float> pbk;  // fraction of each class in each layer; layer 1 is the mixing layer

  // ---- Avalanching work arrays ----
  // Work arrays of avalanching (ncellstot), sized with dzbface: the share of its wanted loss a
  // cell can give in one iteration (what lies above its hard bottom), and 1 for a regular cell
  // (a face between two regular cells exchanges by lengths, any other face by areas)
  Array1<float> avalscale;
  Array1<int> avalregular;
  // On a graded bed, the bed change of each class that the avalanching of the step gave each
  // cell (ncellstot, nsed; m): what crosses a face is the sand the giving cell loses, from the
  // top of its bed as the avalanching found it (the mixing layer, then the layers under it)
  ClassArray<double> dzbkaval;
  // On a graded bed: the depth of its bed (as the avalanching found it) that each cell has given
  // so far and the thickness it has received (ncellstot; m), the composition of the slice it
  // gives in the current iteration and what it received of each class (ncellstot, nsed; slice
  // fractions, m)
  Array1<double> avalpeel, avalgot;
  ClassArray<double> avalslice, avalgain;
  // The layer thicknesses of the cell one thread works on while its layers follow a slide
  // (rows: threads, nlay)
  Array2<double> avallayers;

  // ---- Scratch of the bed's displaced water, sized by size_displaced_work ----
  DisplacedWork displaced;
};
inline SedDef sed_def;

inline Array1<int> percentile_positions() {
  Array1<int> pos(99, 0);
  for (int m = 1; m <= static_cast<int>(SedDef::percentiles.size()); ++m)
    pos(SedDef::percentiles[static_cast<std::size_t>(m - 1)]) = m;
  return pos;
}

}  // namespace zor
