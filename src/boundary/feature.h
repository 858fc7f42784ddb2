// Entry points of the open-boundary conditions called by the flow initialisation and the flow
// step, with the boundary data.
#pragma once

#include <string>
#include <vector>

#include "base/array.h"
#include "boundary/bnd_def.h"

namespace zor {

// ---- Records and cards (start-up) ----

void BND_DEFAULTS();
// Append one record with its defaults to the list of its kind (the caller fills the last).
void BC_GROW_FLUX();
void BC_GROW_TIDAL();
void BC_GROW_WSE();
void BC_GROW_MWSE();
void BC_GROW_MWSEVEL();
void BC_GROW_XSHORE();
void BC_GROW_NESTWSE();
void BC_GROW_NESTWSEVEL();
void BC_GROW_TDBWSE();
void BC_GROW_TDBWSEVEL();
void BC_GROW_PARENT();

// Claims BOUNDARY_BEGIN (found stays true) and reads the block, and the single-line boundary
// cards with their constituent lists; leaves other cards.
void BND_CARDS(const std::string& card, bool& found);

// Values of one PARENT sub-block. startjd (a day number) or toffset (hours after this run's
// start) is the start the block gave, the other -999: the boundary initialisation completes
// them against the run's start date. A line number 0 marks a value the block did not give.
struct ParentBlockValues {
  std::string ctlfile, grdfile;
  proj_type proj;
  std::string wsefile, wsepath;
  std::string velfile, velpath;
  double startjd = -999.0;
  double toffset = -999.0;
  parent_card_lines lines;
  int grdline = 0;
};

// Values collected from one BOUNDARY block before its record is appended.
struct BndBlockValues {
  int begin_line = 0;  // line of BOUNDARY_BEGIN in the card file
  std::string name;    // the block's NAME ("" when it gives none)
  std::string bidfile, bidpath;
  int id = -999;
  int strtype = -999;
  int kind = -999;
  // FLUX
  int fluxtype = 2;
  float fluxconst = 0.0f;
  int units = 0;
  std::string fluxfile, fluxpath;
  float inflowdir = kBndNotGiven;  // as given on the card, degrees, global frame
  float conveyance = 0.667f;
  int fluxorder = 1;
  int smoothwidth = 0, smoothiter = 0;
  // WSE
  bool tidal = true;
  float wseconst = 0.0f;
  double offset = 0.0;
  float gradx = 0.0f, grady = 0.0f;  // as given, global frame
  int wseorder = 2;
  std::string wsefile, wsepath;
  bool wseout = false;
  bool adjust = true;
  // VEL
  int velorder = 1;
  std::string velfile, velpath;
  bool velout = false;
  // TIDAL_CONSTITUENTS or HARMONIC: amplitudes m, speeds deg/h, phases deg as given
  int ncons = 0;
  Array1<std::string> conname;
  Array1<float> amp;
  Array1<double> phase;
  Array1<double> speed;
  double incdir = kBndNotGiven;  // as given, degrees, global frame
  // PARENT
  bool parent_seen = false;
  ParentBlockValues parent;
  // TIDAL_DATABASE
  bool tdb_seen = false;
  int ntc = 0;
  Array1<std::string> tcnames;
  std::string dbname, dbpath;
  proj_type dbproj;
  int tdbsmoothiter = -999, tdbsmoothwidth = -999;
  // The lines that give the boundary its forcing, whatever the order of its sub-blocks: the
  // block is one statement, decided at its end (sub-blocks of modifiers change no forcing).
  enum class Source { constant, curve, data, tidal, harmonic, nest, database };
  struct ForcingLine {
    Source source = Source::constant;
    bool names_block = false;  // WSE_NEST, WSE_CONSTITUENTS ...: another sub-block's forcing
    int line = 0;              // in the card file (0: no such line)
    std::string text;          // the line as written
  };
  std::vector<ForcingLine> flux, level, vel;
  ForcingLine string_line;  // the CELLSTRING or NODESTRING line
  // The first begin lines of the FLUX, WSE and VEL sub-blocks and the WSE_GRADIENTS line.
  ForcingLine flux_block, wse_block, vel_block, gradients;
};

// Reads one BOUNDARY block from the line after BOUNDARY_BEGIN and appends its record.
void BND_BLOCK_CARDS();
// Sub-block readers: each reads from the line after its begin word to its end word. A line
// that gives the boundary a forcing (a level, a velocity, a discharge) is kept in the block's
// flux, level or vel lines, a second one that does not go with it stops the run naming both
// lines; the block decides its kind from them at its end, whatever the order of its sub-blocks.
void BND_FLUX_BLOCK(BndBlockValues& blk);
void BND_WSE_BLOCK(BndBlockValues& blk);
void BND_VEL_BLOCK(BndBlockValues& blk);
void BND_TIDAL_BLOCK(BndBlockValues& blk);
void BND_HARMONIC_BLOCK(BndBlockValues& blk);
// TIDAL_DATABASE sub-block: changes only the values its lines give. CONSTITUENTS n names
// (names cut to 6 characters; a second list replaces the first with a warning), NAME (first
// 10 characters, as written), PATH (a "/" appended when it ends in no separator), a
// horizontal projection block, SMOOTHING_ITERATIONS, SMOOTHING_WIDTH (odd values raised by
// one).
void BND_TIDEDB_BLOCK(int& ntc, Array1<std::string>& tcnames, std::string& dbname,
                      std::string& dbpath, proj_type& proj, int& smoothiter, int& smoothwidth);
// PARENT sub-block: changes only the values its lines give; the water-level order is the
// block's (shared with the WSE sub-block's TIME_INTERP_ORDER), clamped to 1..3.
void BND_PARENT_BLOCK(ParentBlockValues& par, int& order);
// Fills a blank parent grid or control file name from the other and stops the run when a name
// is invalid or a file does not exist.
void BND_PARENT_FILES(std::string& grdfile, std::string& ctlfile);
// Attaches a nested boundary of kind 7 or 8 to the parent of its grid file (appending one when
// none is listed yet) and returns the parent's index.
int BND_PARENT_ATTACH(const BndBlockValues& blk, int kind);
// A parent's start: startjd (day number) and toffset (hours after this run's start) from the
// date or relative start its PARENT blocks gave, else from its card file's date cardjd (-999:
// none). A date needs this run's start date; a parent without any start stops the run.
void BND_PARENT_TIMES(parent_sim_type& p, double cardjd);
// Parents (grids, frames, times, windows) and nested boundaries (strings, coordinates,
// interpolation tables, buffers) made ready; the parents' grid tables freed afterwards.
void BND_NEST_INIT();
// Tidal-database boundaries: strings, coordinates, buffers and constituents.
void BND_TDB_INIT();

// ---- Initialisation ----

// Resolves the strings, loads and prepares the forcing, builds bndstr and the wall faces.
void BND_INIT();
// The list of every boundary string (bndstr, kind order) and the wall-face lists, from the
// records' resolved strings: the last two steps of BND_INIT.
void BND_STRING_LISTS();
// The list of every boundary string (bndstr): each record's string tagged with its kind and its
// number within its kind, in kind order 1..10, each kind in record order.
void BND_STRING_LIST();
// Appends one string to bndstr as entry n + 1 (bndstr must have room for it).
void BND_CELL_LIST(int& n, int code, int ncells, const Array1<int>& cells,
                   const Array1<int>& faces);
// Forcing of one record of kinds 1..6 once its string is resolved: card directions, gradients
// and constituents into the grid frame and the start year, series read and smoothed, units,
// per-cell arrays.
void BND_FLUX_SETUP(flux_bnd_type& r);
void BND_TIDAL_SETUP(tidal_bnd_type& r);
void BND_WSE_SETUP(wse_bnd_type& r);
void BND_MWSE_SETUP(mwse_bnd_type& r);
void BND_MWSEVEL_SETUP(mwsevel_bnd_type& r);
void BND_XSHORE_SETUP(xshore_bnd_type& r);
// A direction given on a card (degrees, global frame, the way the flow goes or the tide comes
// from) in the grid frame: 90 - gridangle - value, brought once into 0..360.
float bnd_card_direction(float value);
// The "Boundaries" block of the run summary, on the console and in the diagnostic file.
void BND_PRINT();

// ---- Per flow step ----

void BND_UPDATE();        // boundary values at the current model time
void FLUX_DISTRIBUTE();   // total flux of each flux boundary over its cells
void FLUXBND_FACEFLUX();  // face fluxes of the flux and cross-shore boundary faces
// Once the step's face fluxes are final: each intake's outflow passed against the one asked;
// the shortfall (m^3) summed per boundary, a warning at its first step short.
void fluxbnd_record_shortfall();
// At the end of the run: the shortfall of every intake that drew less than asked.
void fluxbnd_shortfall_summary();

// Constituent levels of the tidal strings at model time t (hours from the start of the run),
// t0 the start's hours from 1 January of its year; the boundary update and the steering's tide
// level both evaluate them here. A tidal or harmonic string first gets its per-constituent terms
//   camp_k = a_k cos phi_k,  samp_k = a_k sin phi_k
//   tidal:    a_k = f_k A_k,  phi_k = w_k (t + t0) + V_k - g_k
//   harmonic: a_k = A_k,      phi_k = w_k t - g_k
// (camp, samp grown to ncons; the cosines and sines of the phase lags made once), then cell j's
// sum_k a_k cos(phi_k + lag_jk) from them (no lag when the string has no incident direction).
void BND_TIDAL_TERMS(tidal_bnd_type& b, double t, double t0, std::vector<double>& camp,
                     std::vector<double>& samp);
double BND_TIDAL_CELL_SUM(const tidal_bnd_type& b, int j, const std::vector<double>& camp,
                          const std::vector<double>& samp);
// sum_k f_k A_jk cos(w_k tt + V_k - g_jk) of cell j of a tidal-database string, tt = t + t0.
double BND_TDB_LEVEL_SUM(const tdb_wse_bnd_type& b, int j, double tt);
double BND_TDB_LEVEL_SUM(const tdb_wsevel_bnd_type& b, int j, double tt);
// The middle cell of a string of n cells, the cell whose values stand for the string.
inline int bnd_middle_cell(int n) { return n / 2 > 1 ? n / 2 : 1; }
// The tide level (m) standing for the open boundaries at th hours of model time with the ramp
// r: the mean over every water-level string (tidal, harmonic, single level, level series,
// tidal database; kinds 2, 3, 4, 5, 9 and 10) of its forced level at its middle cell, blended
// with that cell's start level, (1 - r) eta0 + r v(th); 0 without a water-level string. Leaves
// the boundaries' values and series positions as they are.
float bnd_tide_level(double th, double r);

// Boundary, dry-cell and wall-friction terms of the momentum systems; forms spu and spv.
void BOUND_UV();
void BND_UV_FLUX(int n, const Array1<int>& cells, const Array1<int>& faces);
void BND_UV_WSE(int n, const Array1<int>& cells, const Array1<int>& faces);
void BND_UV_WSEVEL(int n, const Array1<int>& cells, const Array1<int>& faces,
                   const Array1<float>& ub, const Array1<float>& vb);
// Boundary and dry-cell terms of the pressure-correction system.
void BOUND_PP();
// Fixed level eb(k) in the ghost cell across faces(k) of cells(k).
void BND_PP_WSE(int n, const Array1<int>& cells, const Array1<int>& faces, const Array1<float>& eb);
// Ghost velocities carrying the unit discharge of boundary cells(j) across faces(j),
// j = 1..n.
void BND_GHOST_FLUX(int n, const Array1<int>& cells, const Array1<int>& faces);
// Copies a cell value of every boundary-string cell into the ghost cell across its open face.
void BND_GHOST_COPY(Array1<float>& a);

// Level along a string adjusted for the local wave, wind and pressure forcing (ea from eb).
void BND_WSE_INTEGRATE(int n, const Array1<int>& cells, const Array1<int>& faces,
                       const Array1<float>& eb, Array1<float>& ea);
// Along-string forcing at cell i, m^2/s^2.
float BND_FORCING_X(int i);
float BND_FORCING_Y(int i);
// Cross-shore strings: boundary velocities and levels from the local forcing.
void BND_WAVE_VELOCITY();
void BND_XSHORE_WSE();
// Sizes the work arrays of the two routines above for strings of up to n cells (at set-up;
// a later call with n no larger allocates nothing).
void bnd_work_reserve(int n);

}  // namespace zor
