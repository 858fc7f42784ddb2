// Routines the sediment files share: the resize rules of the size-class and bed-layer tables
// and the readers of the two card blocks that fill them.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "base/array.h"
#include "discretisation/advection_weights.h"
#include "flow/flow_def.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "util/gravity.h"
#include "util/quantity.h"

namespace zor {

// Largest concentration and capacity the sediment step carries (kg/m^3): it clips every
// concentration and caps every capacity to it.
inline constexpr float kMaxConcentration = 200.0f;

// von Karman's constant.
inline constexpr float kKappa = 0.4f;
// Breaker index: depth-limited waves are no higher than this fraction of the depth.
inline constexpr float kBreakerIndex = 0.78f;

// Brings sedclass to nsed rows: the first rows keep all their contents, added rows take the
// defaults of sed_class_type, the fall-velocity formula of SEDIMENT_FALL_VELOCITY_FORMULA when
// one was read and the Corey shape factor of SEDIMENT_COREY_SHAPE_FACTOR (no rows for
// nsed <= 0).
void SED_SIZECLASS_RESIZE();
// Raises nlay from 0 to 1, then brings bedlay to nlay rows the same way (each layer keeps its
// fraction list).
void SED_BEDLAYER_RESIZE();

// The characteristic diameter (mm) of a size class as its cards give it: DIAMETER when given,
// else the geometric mean sqrt(lower upper) of its DIAMETER_LIMITS; -1 when it has neither.
inline float sed_class_diameter(const sed_class_type& c) {
  if (c.dclass > 0.0f || c.idiam != 2) return c.dclass;
  return std::sqrt(c.dlower * c.dupper);
}

// SEDIMENT_SIZE_CLASS_BEGIN ... SEDIMENT_SIZE_CLASS_END: one new size class; the table is
// then sorted by characteristic diameter (sed_class_diameter). Called on the BEGIN card; reads the
// card file on to the END card.
void SED_SIZECLASS_BLOCK();
// BED_LAYER_BEGIN ... BED_LAYER_END: one bed layer (the next in turn, or the one its
// BED_LAYER_NUMBER line names).
void SED_BEDLAYER_BLOCK();

// ---- Bounds of the values of sediment cards and block lines ----
// A grain diameter (mm) of a card, block line or percentile dataset is at least 1e-4 mm, the
// finest clay (0.1 micrometre; smaller particles are colloids that stay in the water), and at
// most 1e4 mm, a boulder of 10 m: far larger ones overflow the grain-size formulas (D*^3).
inline constexpr float kMinGrainDiameterMm = kGrainDiameters.lowest;
inline constexpr float kMaxGrainDiameterMm = kGrainDiameters.limit;
inline constexpr const char* kGrainDiameterRule =
    "A grain diameter must be at least 0.0001 mm (the finest clay) and at most 10000 mm (a "
    "boulder of 10 m)";
inline bool sed_diameter_ok(float d_mm) {
  return d_mm >= kMinGrainDiameterMm && d_mm <= kMaxGrainDiameterMm;
}
// A fall velocity (m/s) of a card or size-class block is above 0 and at most 100 m/s: the
// largest grain taken, a boulder of 10 m, settles at about 15 m/s; a value far beyond it is a
// mistyped or wrongly scaled input.
inline constexpr float kFastestFall = 100.0f;
inline constexpr const char* kFallVelocityRule =
    "A fall velocity must be above 0 m/s and at most 100 m/s";
inline bool sed_fall_velocity_ok(float w) { return w > 0.0f && w <= kFastestFall; }
// A bed-layer thickness (m) is above 0 and at most 1e4 m.
inline constexpr float kMaxLayerThickness = 1.0e4f;
inline constexpr const char* kLayerThicknessRule =
    "A bed-layer thickness must be above 0 m and at most 10000 m";
inline bool sed_thickness_ok(float t) { return t > 0.0f && t <= kMaxLayerThickness; }
// A size-class fraction is the class's share of the bed layer, 0 to 1 (a value far above 1
// would take the whole layer once the fractions are scaled to a sum of 1): kClassFractions.
inline constexpr const char* kClassFractionRule =
    "A size class fraction must lie between 0 and 1 (its share of the bed: 20 % is 0.2)";
inline bool sed_fraction_ok(float f) { return in_range(kClassFractions, f); }

// A list card (SEDIMENT_SIZE_CLASS_DIAMETERS, SEDIMENT_SIZE_CLASS_FRACTIONS, a block's
// FRACTIONS) at `place` gives n values, not one per size class defined before it: stops the
// run with "ERROR: Number of sediment classes is defined incorrectly", the card that set the
// number of classes and the fix.
[[noreturn]] void sed_class_count_stop(const std::string& card, int n, const std::string& place);

// An option word of a sediment card or block line that selects nothing: a "WARNING: " naming
// the word, the card and its line; the setting keeps its value.
void sed_unknown_option(const std::string& card, const std::string& word);

// A file named on a sediment card or block line: as given when it exists there, else in the
// card file's directory (run_def.flowpath) when it exists there; otherwise as given, for the
// set-up to report.
std::string sed_input_file(const std::string& name);

// Record 1 of a scalar dataset onto the active cells (DATASET_READ_SCAL); a file read without
// error joins the run's list of input files, so that no output ever replaces it. With `range`
// the values that reach a cell are held to the quantity's range (a fraction to 0 .. 1), else
// to any dataset's.
void sed_read_scal(const std::string& file, const std::string& path, Array1<float>& values,
                   int& status, const ReadRange* range = nullptr);

// ---- Steps of the sediment initialisation ----

// Bed set-up: the number of classes and layers, the class diameters and limits, the layers'
// state (fractions of every layer, layer thicknesses; sed_layers_start), d50, d90 and pctout.
// Multi-size beds finish with diam and diamlim in metres and lndiamlim set.
void SED_BED_SETUP();
// Multi-size bed: the class diameters diam (nsed) and limits diamlim (nsed + 1), both already
// allocated, in mm from the size-class table.
void SED_SIZECLASS_DIAMETERS();
// Single-size bed: diam (nsed) in m from class 1, or from the mean d50 (m) of the active cells
// when no size class was given (creating one class and one layer).
void SED_SINGLESIZE_DIAMETER();
// Class limits (n + 1) evenly spaced in logarithm over the log-normal distributions of median
// d50 (active cells, mm) and geometric standard deviation sigma_g.
void SIZECLASS_LIMITS_LOGNORMAL(int n, const Array1<float>& d50, float sigma_g,
                                Array1<float>& limits);
// Fall velocity, dimensionless grain size, Corey factor and incipient motion of every class.
void SED_CLASS_PROPERTIES();
// Percentile datasets of bed layer j into the fractions of that layer (diameters in mm).
void SED_PERCENTILE_FRACTIONS(int j);
// Stops the run: a percentile dataset named on the cards cannot be read.
[[noreturn]] void PCT_DATASET_MISSING_STOP(const std::string& file, const std::string& path);
// Fractions of every class in layers 1 .. nlay - 1 from the bed fractional composition dataset.
void BEDFRAC_FRACTIONS_DATASET();
// Hard-bottom elevations of the cells the hard-bottom dataset gives.
void SED_HARDBOTTOM();
// Warns once for a step whose bed change cut a cell below its hard bottom.
void sed_hard_bottom_check();
// Sediment inflow and source series of the boundary strings and the sediment cell strings.
void SED_SOURCES_READ();
// The table of suspended-load velocity factors of the total-load correction mode (itlcorr 1:
// exponential profile, otherwise Rouse) into susprof_def, computed on the table's axes.
void SUSPROF_TABLE_INIT();

// ---- The sediment step ----

// Assembles the total-load concentration system of size class ks into the flow's acoef, su
// and sp (every active cell), with fn the face weighting of the advection scheme; sets
// Ctkstar(:, ks), the concentration 0 of dry cells and the ghosts behind dry faces of wet cells.
void COEFFSOURCESINK_C(ApFunction fn, int ks);
// The three-level equation's storage of class ks in cell i at concentration c less the water's
// real change (kg/m^2): (ctl - 1) S - (ctl1 - 1) S1 + ctl2 S2 with S = h c / btk, S1 and S2 the
// previous levels' h1 Ctk1 / btk1 and h2 Ctk2 / btk2. 0 in a cell dry now or at the previous
// level (a cell that has just wetted stores S alone). For a step of the three-level scheme only.
double sed_three_level_lag(int i, int ks, float c);
// Diffusion conductance D = eps hk ds/dn (m^3/s) of a face in the concentration equation of a
// class, eps = (visk0 / schmidt + cmixcoef) ((1 - w) X_i + w X_nb): rsch = 1 / schmidt, X_i
// and X_nb the suspended shares of the class in the cell and its neighbour, w the neighbour's
// linear weight. The assembly and the budget's open faces share it.
inline float sed_face_diffusion(float visk0, float rsch, float cmix, float fs_i, float fs_nb,
                                float w, float hk, float dsxy) {
  const float fs = (1.0f - w) * fs_i + w * fs_nb;
  return (visk0 * rsch + cmix) * fs * hk * dsxy;
}
// Open-boundary terms of class ks (inflow concentration or zero gradient at every string
// face, the face coefficient cleared, ghost values written), then the structures' terms.
void SED_BNDTERMS(int ks);
// After the solve of class ks: the sand of the class the water entering each dry cell through
// its open boundary faces brings in the step, (sum over those faces of -F C_ghost) / A
// (kg/m^2/s), into inflow_laid(:,ks) for the cell's bed; 0 in the other cells of the strings.
void sed_inflow_onto_dry_cells(int ks);
// Capacity CtstarP of every class times 0.7 at each hard-bottom cell whose bed after the
// current bed change (zb1 + dzb) lies below its hard bottom.
void SED_HARDBOTTOM_CAPAC();
// Capacity concentrations of the ghost cells behind the inflow faces of the open boundaries
// (SEDIMENT_INFLOW_BC; SEDIMENT_INFLOW_TRANSPORT_RATE in kg/m/s over the string's length),
// then, for every inflow series (kg/s), the rate at the model time carried by the water
// entering through the string's faces, with the specified and the carried total on the
// console (the carried one also in the diagnostic file), and a warning the first time a
// string brings in less than its rate. Once per sediment step, after the capacities and
// before the adaptation coefficient.
void SED_INFLOW();
// The ghost cell g stands behind an open face whose entering water brings a prescribed rate
// (a series or INFLOW_RATE): the face carries it in by advection alone, with no diffusion
// beside it, so that what enters is the rate.
inline bool inflow_carries_rate(int g) {
  const auto& m = sed_def.inflow_rate_ghost;
  return g >= 1 && g <= static_cast<int>(m.size()) && m[static_cast<std::size_t>(g - 1)] != 0;
}
// Total-load adaptation coefficient alphat of every active cell by iadapttot (0 in dry
// cells); the combined methods also update adlenbed, adlensus and adlentot.
void ADAPTCOEF();
// Bed-load adaptation length adlenbed of every active cell by iadaptbed.
void ADAPTLENBED();
// Suspended-load adaptation length adlensus of every active cell by iadaptsus, with ws the
// reference fall velocity of each cell (m/s).
void ADAPTLENSUS(const Array1<float>& ws);
// Suspended-load adaptation coefficient after Armanini and di Silvio, the reference level from
// a logarithmic profile over the roughness of d90 (m); within [0.1, 30].
float SUSALPHA_LOGPROF(float h, float d90, float ws, float ustar);
// The same for a given roughness height z0 (m).
float SUSALPHA_LOGPROF2(float h, float z0, float ws, float ustar);
// Suspended-load adaptation coefficient after Lin; within [0.1, 30].
float SUSALPHA_LOGRATIO(float ws, float ustar);
// Suspended-load adaptation time (s) after Gallappatti, at least 0.2 s (0.2 s when the speed
// uv or the shear velocity ustar is 0).
float SUSTIME_GALLAPPATTI(float h, float uv, float ws, float ustar);
// Whether a gate or weir holds the bed of cell i (sed_def.held_bed).
inline bool sed_bed_held(int i) {
  const auto& held = sed_def.held_bed;
  return i <= held.size() && held(i) != 0;
}
// The share of cell i's volume open to the water and the sand (sed_def.pore_share).
inline float sed_pore_share(int i) {
  const auto& share = sed_def.pore_share;
  return i <= share.size() ? share(i) : 1.0f;
}
// The water cell i held at the previous level (m), max(0, p1/g - zb1), zb1 the bed of that
// level; at the current level it is the flow's water_held(i) over the current bed. The suspended
// sediment of a wet cell is this depth times its concentration (over the total-load correction
// factor), not the flow's depth, which never falls below the drying depth: a wet cell at the
// drying depth may hold less, and the sediment stored on the larger depth would be sand nobody
// brought.
inline float sed_held_depth_prev(int i) { return held_depth_of(flow_def.p1(i), sed_def.zb1(i)); }
// The adaptation coefficient with which the water of cell i exchanges sediment with its bed:
// alpha_t, or 0 over a bed that a gate or weir holds (the load passes over the structure). The
// concentration equation and every bed change take the exchange with it.
inline float sed_exchange_alpha(int i) { return sed_bed_held(i) ? 0.0f : sed_def.alphat(i); }
// Whether the bed transport across the face between cells i and n moves sand: not where either
// bed is held by a gate or weir.
inline bool sed_face_carries_bed(int i, int n) { return !sed_bed_held(i) && !sed_bed_held(n); }
// Exchange coefficient of a cell with the bed in the concentration equation, A alpha_t w_s
// (m^3/s), formed as the equation forms it.
inline float sed_exchange_coefficient(float area, float alphat, float ws) {
  return area * (alphat * ws);
}
// Deposition rate per unit area (kg/m^2/s) the water gives the bed at concentration c and
// capacity cstar, with the equation's exchange coefficient, in double.
inline double sed_bed_exchange(float area, float alphat, float ws, float c, float cstar) {
  return static_cast<double>(sed_exchange_coefficient(area, alphat, ws)) *
         (static_cast<double>(c) - cstar) / area;
}
// The capacity of a class that the exchange of a graded cell may use while the bed changes: at
// most what lets the water, even clear (C = 0), take from the bed in the step no more of the
// class than `content` (m of bed, what the mixing layer holds of it) and what the bed source
// S_b = sb (kg/m^2/s) brings,
//   X (g / A) C*  <=  bulk content + X S_b,      X = morfac dt,  bulk = rho_s (1 - n),
// with g / A the exchange coefficient per unit area as the bed change forms it (see
// sed_bed_exchange). Where the exchange takes nothing (X g / A = 0) or the limit lies at or
// above cap, cap itself; the limit is rounded down, so that the bed change in double never
// takes more than the content.
inline float sed_capacity_within_supply(float cap, float area, float alphat, float ws, double X,
                                        double bulk, double content, float sb) {
  const double rate = X * static_cast<double>(sed_exchange_coefficient(area, alphat, ws)) / area;
  if (!(rate > 0.0)) return cap;
  const double limit = std::max((bulk * content + X * sb) / rate, 0.0);
  if (!(limit < cap)) return cap;
  float f = static_cast<float>(limit);
  if (static_cast<double>(f) > limit) f = std::nextafter(f, 0.0f);
  return f;
}
// Bed change dzb of a single-size bed from the exchange with the water column, in every cell.
void BEDCHANGE();
// ---- The bed layers' state and its images ----

// The fraction of class k in layer l of cell i in the layers' state: the mixing layer's for
// l = 1, those of the layers under it otherwise.
inline double& sed_layer_fraction(int i, int k, int l) {
  auto& s = sed_def;
  return l == 1 ? s.mixing_fraction(i, k) : s.layer_fraction(i, k, l);
}
// Sizes the layers' state of ncells cells, nsed classes and nlay layers, all 0: the mixing
// layer's fractions, those of layers 2 .. nlay and the thicknesses of the nlay layers.
void sed_layers_alloc(int ncells, int nsed, int nlay);
// The single-precision images of the bed's state (sed_def): the bed elevation zb (the grid's)
// from the bed change since the start and db, pbk of the layers, of every cell (current); zb1
// from the change's previous level and db1, pbk1 (previous); or both (all). One parallel loop
// over the cells; nothing is allocated.
enum class BedImages { current, previous, all };
void sed_bed_images(BedImages which);
// The image zb(i) = zb0(i) + bed_change_since_start(i) of cell i: a loop that changes the bed
// change cell by cell makes it in its own loop over the cells.
void sed_bed_level_image(int i);
// The image pbk(i, :, 1) of the mixing layer's fractions of cell i: the sorting makes it cell
// by cell in its own loop over the cells as it changes them.
void sed_mixing_image(int i);
// A start of the layers, after the set-up or a start-file reader has written the mixing
// layer's fractions and the layers' thicknesses and fractions: the mixing layer's thickness is
// layer 1's, the previous level is the current one, and the images (sized to the state) are
// made.
void sed_layers_start();
// The layers' state from their single-precision images as a file keeps them (thicknesses
// (cells, nlay) and fractions (cells, nsed, nlay), shaped as db and pbk): each value widened
// to double, the mixing layer's thickness and fractions from layer 1's. Where the shapes
// differ, the common part.
void sed_layers_from_images(const Array2<float>& db, const Array3<float>& pbk);
// The fractions of every layer of the state in one array shaped as pbk (layer 1 the mixing
// layer's), as a file keeps them; and the state from such an array.
void sed_layer_fractions_get(Array3<double>& all);
void sed_layer_fractions_set(const Array3<double>& all);

// The bed's state from bed elevations as a file or a caller gives them, `now` and at the
// previous level `prev` (a start has one level: both the same): the bed change since the start
// and its previous level, sized to zb, are the elevation less zb0 (0 where there is no zb0,
// `now` where `prev` is shorter), and the images zb and zb1 follow them.
void sed_bed_from_elevations(const Array1<float>& now, const Array1<float>& prev);
// The same from the images zb and zb1 as they stand (a caller or a file wrote them).
void sed_bed_change_from_bed();

// Bed change dzb, dzbk of a graded bed with the new mixing-layer fractions (mixing_fraction
// and its image pbk(:,:,1)), the fractions pbkwork of the material crossing the bottom of the
// mixing layer, and the largest fraction change folded into errpbk. A cell that dries in the step
// lays its suspended load on its bed; other dry cells: no change.
void BEDCHANGESORT();
// After the outer iterations on a graded bed: dzbk, dzb from the water's exchange with each
// class in the last iteration (then STRUCT_SEDBED), and the mixing layer's fractions
// (mixing_fraction) and the exchange fractions pbkwork from the balance of that change. Dry
// cells: no change.
void sed_bed_takes_exchange();
// Thicknesses and fractions of layers 2 .. nlay (layer_thickness, layer_fraction) after the
// step's exchange with the mixing layer: layer 2 absorbs it, splits or merges with the layers
// below.
void BEDGRAD();
// sed_bed_takes_exchange and BEDGRAD in one pass over the cells after the exchange, with the
// same results: the step's bed update after the outer iterations on a graded bed.
void sed_bed_takes_exchange_into_layers();
// After avalanching on a graded bed (sed_bed_takes_exchange before it, while the bed changes):
// the layers of every cell the avalanching moved follow its whole bed change, the water's
// exchange and the slide: the cell lost the top avalpeel of its bed as the avalanching found it
// and gained avalgain of each class on top; the other cells' layers follow the exchange alone
// (BEDGRAD) while the bed changes.
void sed_layers_follow_avalanche();
// Sediment of class k (m) in the bed of cell i between `from` and `to` m below its top, the bed
// as the avalanching of the step finds it: the mixing layer after the water's exchange, then the
// layers under it (the bed under the bottom layer going on with its composition).
double sed_slide_content(int i, int k, double from, double to);

// ---- The sediment step's driver ----

// One convergence test of the outer iterations (see sed_converged).
struct SedConvergenceInput {
  int iter = 1;            // the iteration just made
  int maxit = 20;          // the iteration limit
  bool singlesize = true;  // single-size bed: the concentration residual alone decides
  float ctk_res = 0.0f;    // largest rms concentration residual of the iteration
  float errpbk = 0.0f;     // bed-composition change of the iteration
  float tolctk = 1.0e-8f;  // tolerance of ctk_res
  float tolpbk = 1.0e-8f;  // tolerance of errpbk
};
// Whether the outer iterations end after this iteration. The test is made from iteration
// maxit / 2 on, or earlier once ctk_res < 1e-12. Single-size bed: converged when ctk_res is
// within its tolerance, or changed by at most 1e-8 or 1 % since the last failed test (cp).
// Graded bed: the concentration and the bed-composition tests both hold at one of three
// stages (tolerances; absolute changes 1e-7 and 1e-6; relative changes of 1 %). A failed test
// stores the values in cp and ep; both start at 0 in each step.
bool sed_converged(const SedConvergenceInput& in, float& cp, float& ep);
// The progress and report line: five blanks, the iteration in 10 columns, a blank, then each
// residual as E13.4 followed by a blank (errpbk only when asked).
std::string sed_iteration_line(int iter, float ctk_res, float errpbk, bool with_errpbk);
// Before the solve of class ks: the assembled source su of its equation, kept in Sres(:,ks)
// for sed_after_class_solve.
void sed_keep_source(int ks);
// After the solve of class ks: the largest residual of each cell over the classes so far
// (class 1 starts the maxima of the iteration); the concentrations, ghost cells included,
// clipped to [0, 200] kg/m^3; then the bed source Sres(:,ks) (kg/m^2/s) that gives back to the
// bed what is left of the class's equation at the final concentrations, less, under three
// levels, the lag of its storage behind the water's real content (sed_three_level_lag) over
// dt: the sediment the water really gained beside the exchange with the bed; 0 in dry cells.
void sed_after_class_solve(int ks);
// The three phases of SED_IMP, in order: the per-step formulas and the header line; the outer
// iterations (returns the number made); the bed and depth update after them.
void sed_formula_phase();
int sed_outer_iterations();
void sed_after_iterations(int n);

// ---- Wave-related transport and the cell dump ----

// The wave-related transport Qws = wavsedk pbk(:,:,1) of every class, its convergence added to
// Sb (a cell that exports loses bed); flow_def.acoef serves as work space for the faces.
void SED_WAVE_TRANSPORT();
// The state of cell i for size class ks, after a large bed change there.
void SED_CELL_DUMP(int i, int ks);

// ---- The graded bed, the totals and the budget ----

// Bed-slope corrections of the critical shear stress (DEY, before the capacity) and of the
// loads (BAILARD, after it); the mixing-layer thickness (mixing_thickness) of every cell.
void BEDSLOPECOR_DEY();
void BEDSLOPECOR_BAILARD();
void MIXING_LAYER();
void SED_TOTAL();
// The totals Ct and Ctstar of SED_TOTAL alone, from the classes' concentrations and capacities.
void sed_total_concentrations();
void SED_STEP_STAT();
void SED_BUDGET();
// The load the concentration equation carried through the open faces in this step, taken for
// the budget while the concentrations are still those the equation solved: the bed change and
// avalanching that follow deepen or fill cells beside the boundaries and scale their
// concentrations. SED_BUDGET takes it from the open faces at its own call where nothing took it.
void sed_budget_take_boundary_load();
void SED_GHOST_BED();

// ---- The bed-slope term and avalanching ----

// Bed-slope term Sb of every class: downslope diffusion of the bed of the previous time level
// zb1, with the face bed-load rate (weighted harmonic mean of h uv (1 - fracsusk) Ctk, kept in
// bslopek) as conductance. No exchange across open-boundary faces, faces to dry cells, or
// faces of an exposed hard bottom (zb <= hardbot) towards a lower cell or another exposed hard
// bottom. flow_def.acoef serves as work space for the faces.
void BEDSLOPE();
// Moves bed material across every face steeper than the repose slope (by more than 1e-5) until
// none is, or for avalmaxiter iterations (then the console line "Aval iter"); changes zb and
// bed_change_since_start, and on a graded bed keeps each class's change in dzbkaval (the material
// crossing a face is the slice the giver loses from the top of its bed as the call found it,
// sed_slide_content) for the layers. A cell gives away no more than lies above its hard bottom.
void AVALANCHE();
// AVALANCHE, returning the iterations it made (the last one finds no face too steep, unless
// the limit stopped it).
int sed_avalanche();
// Closes both sides, in flow_def.acoef, of every face of an exposed hard bottom (bed zb at or
// below the hard bottom) towards a lower cell or another exposed hard bottom: such a bed gives
// nothing away (the bed-slope and the wave-related terms).
void sed_close_exposed_hard_bottom_faces();
// Sizes the avalanching work arrays dzbface, avalscale and avalregular on the grid in grid_def,
// and on a graded bed dzbkaval, avalpeel, avalslice, avalgain and avallayers.
void sed_avalanche_alloc();

// ---- Point formulas of a graded bed ----

// Egiazaroff's hiding and exposure factor of grains of diameter dk in a bed of mean diameter
// dm: (log10 19 / log10(19 dk / dm))^2, 1 at dk = dm (unbounded; the routine bounds it).
float EGIAZAROFF_FACTOR(float dk, float dm);
// Parker's factor (dm / dk)^m of grains of diameter dk in a bed of median dm.
float PARKER_FACTOR(float dk, float dm, float m);
// Wu's factor (ph / pe)^m of class k (1-based) among n classes of diameters d[0..n-1] and
// fractions p[0..n-1]: ph and pe the probabilities of being hidden and exposed; 1 when every
// fraction is 0.
float WU_HIDEXP_FACTOR(int n, std::span<const float> d, int k, std::span<const float> p, float m);
// Columns of a thread's row of pbkwu for nsed classes: the classes and a cache line of floats
// after them, so that the rows of two threads never share a cache line.
inline int sed_pbkwu_width(int nsed) { return nsed + 16; }
// Sizes pbkwu for the threads a parallel loop may take (one row each; Wu's hiding factors run
// on at most that many threads); resizes only when the class count or the thread limit has
// changed. The set-up calls it when the hiding formula is WU.
void sed_pbkwu_fit();
// Columns of a thread's row of sortwork for nsed classes: three values per class and a cache
// line of doubles after them.
inline int sed_sortwork_width(int nsed) { return 3 * nsed + 8; }
// Sizes sortwork for the threads a parallel loop may take (one row each; the sorting runs on
// at most that many threads); resizes only when the class count or the thread limit has
// changed. The set-up of a graded bed calls it.
void sed_sortwork_fit();
// Dey's factor of the critical shear stress on a bed sloping by sl along the current (positive
// where the bed rises downstream) and st across it, tanphi the repose slope:
// (1 + sl / tanphi)^0.75 (1 - |st| / tanphi)^0.37, never below 0.1, and 0.1 where
// sl <= -tanphi or |st| >= tanphi.
float DEY_SLOPE_FACTOR(float sl, float st, float tanphi);

// ---- Totals, step statistics, budget and the ghost bed at the end of the step
//   SED_TOTAL      per active cell the totals over the classes: Ct, Ctstar, fracsus (0 where
//                  Ct is 0) and the total-load transport qtx, qty (0 in dry cells), with the
//                  wave-related transport along the wave direction when wavesedtrans is on;
//   SED_STEP_STAT  the step statistics line on the console and in the diagnostic file;
//   SED_BUDGET     the six budget lines of the step on the console and in the diagnostic file;
//   SED_GHOST_BED  the bed change of every open-boundary cell copied to its ghost cell, whose
//                  bed elevation follows it (a ghost's bed at the start is its cell's, so the
//                  ghost's bed is its cell's).

// The step statistics line: "   Ct(" I6 ")=" F9.5 ", dzb(" I6 ")=" F9.5, and for more than
// one class ", dpbk(" I6 ")=" F9.5: over the wet active cells the largest Ct, the dzb of
// largest magnitude and the change pbk1 - pbk of largest magnitude of a mixing-layer fraction,
// signs kept, each with its cell (its full-grid id when the grid has regular cells). Each
// starts at 0 in cell 1; ties go to the lowest cell.
std::string sed_step_stat_line();
// The terms of the global sediment budget (m^3 of solid sediment): this step's and those since
// the first budgeted step (the storage) or since the start (the bed, the efflux).
struct SedBudget {
  double storage = 0, efflux = 0, erosion = 0, deposition = 0, balance = 0;
  double cstorage = 0, cefflux = 0, cerosion = 0, cdeposition = 0, cbalance = 0;
  double pe = 0, cpe = 0;  // percent mass errors of the step and cumulative
};
// Computes the budget of the step just made; adds its efflux to budgetcum and, at the first
// call of the run, keeps the water's storage before the step in budgetstore0.
SedBudget sed_budget_terms();
// The six budget lines, every number as a blank and ES10.3.
std::vector<std::string> sed_budget_lines(const SedBudget& r);
// On a graded bed, before the step's bed change reaches the layers: keeps the sediment of each
// class in the bed layers (budgetlayers0) for the budget by size class.
void sed_budget_take_layers();
// The budget by size class of the step sed_budget_terms computed (a graded bed): a heading, a
// column heading and one line per class, the class as I7 and every number as a blank and
// ES10.3; none for a single size.
std::vector<std::string> sed_budget_class_lines();

// ---- Total-load correction ----

// Total-load correction factor btk of every active cell and class (1 in dry cells), within
// [0.1, 1]: the suspended share at the velocity factor of a log profile with the exponential
// (BTKLOGEXP, diffusivity vis / schmidt + cmixcoef) or the Rouse (BTKLOGROUSE) concentration
// profile, the bed share at the bed-load velocity.
void BTKLOGEXP();
void BTKLOGROUSE();
// Bed-load particle velocity (m/s) of grains of diameter d under the stress tau over the
// critical stress taucr, gred the reduced gravity: 1.64 sqrt(gred d max(tau / taucr - 1, 1e-15)).
float BEDLOAD_VELOCITY(float gred, float tau, float taucr, float d);
// Bilinear look-up of the suspended-load velocity factor at the relative roughness a and the
// exponential-profile parameter c = ws h / eps, or the Rouse number z, in the table
// SUSPROF_TABLE_INIT built. Beyond an axis (or at a position that is not a number: the first
// node) the end value.
float SUSPROF_LOOKUP_EXP(float a, float c);
float SUSPROF_LOOKUP_ROUSE(float a, float z);
// The suspended-load velocity factor in [0.1, 1] of a log profile over the relative roughness
// a (0 < a < 1/30) with the exponential concentration profile exp(-c z / h), c > 0, in closed
// form; and with the Rouse profile of Rouse number z >= 0, by quadrature. They build the tables.
double susprof_exp_closed_form(double a, double c);
double susprof_rouse_quadrature(double a, double z);

}  // namespace zor
