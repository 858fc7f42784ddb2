// Open boundaries of the flow grid: one record per boundary string in one list per kind, the
// parent simulations of nested boundaries, the list of every boundary string and the
// closed-boundary (wall) faces.
//
//        wall face (i, f)                    open face (i, faces(k)) of a string
//   +-----------+- - - - -+           +-----------+- - - - -+
//   |           |         |           |           |         |
//   |     i   f |   g     |           |  cells(k) |   g     |   g: ghost cell across the
//   |           |  (wall) |           |           | (open)  |      face, g > ncells
//   +-----------+- - - - -+           +-----------+- - - - -+
//
// A ghost cell behind no boundary string closes the grid: the face leading to it is a wall
// face, listed in wallcell/wallface.
//
// Kinds (the code is kept in bndstr):
//   1 flux                          fluxbnd        6 cross-shore                 xshorebnd
//   2 tidal or harmonic level       tidebnd        7 nested level                nestwsebnd
//   3 single level (constant/curve) wsebnd         8 nested level and velocity   nestwsevelbnd
//   4 one level series per cell     mwsebnd        9 tidal-database level        tdbwsebnd
//   5 level and velocity per cell   mwsevelbnd    10 tidal-database level + vel. tdbwsevelbnd
//
// Code outside a kind's own routines reaches the records through bnd_kind_records (the one
// table from a kind to its record list) and the loops built on it: over kinds, over the
// strings of bndstr (each tagged with its kind and its record), and the append of a record.
// Each loop calls a routine overloaded on the record type, so a kind's work stays with it.
//
// Units inside the records: levels m, velocities m/s in the grid frame, series times hours
// from the start of the run, constituent speeds rad/h, phases, equilibrium arguments, lags and
// the tidal incident direction radians; the flux inflow direction stays in degrees (grid
// frame). -999 marks a direction not given. Per-cell arrays run over the string cells
// 1..ncells in string order; two-dimensional series are (time, cell), constituent tables
// (cell, constituent). Between the card reader and the boundary initialisation, inflowdir,
// incdir, gradx and grady hold the card's values (degrees and gradients in the global frame),
// and tidal constituents only their names, amplitudes and phases: the grid angle and the start
// year may be given after the boundary blocks.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/array.h"
#include "grid/proj_def.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "util/series_times.h"

namespace zor {

inline constexpr int kBndFlux = 1;
inline constexpr int kBndTidal = 2;
inline constexpr int kBndWse = 3;
inline constexpr int kBndMwse = 4;
inline constexpr int kBndMwsevel = 5;
inline constexpr int kBndXshore = 6;
inline constexpr int kBndNestWse = 7;
inline constexpr int kBndNestWsevel = 8;
inline constexpr int kBndTdbWse = 9;
inline constexpr int kBndTdbWsevel = 10;
inline constexpr int kBndKinds = 10;

// The kind's name in messages ("Flux" of "Flux boundary"); "Open" for no kind.
inline const char* bnd_kind_name(int kind) {
  static constexpr const char* kNames[kBndKinds] = {"Flux",
                                                    "Tidal",
                                                    "Water level",
                                                    "Multiple water level",
                                                    "Multiple water level and velocity",
                                                    "Cross-shore",
                                                    "Nested water level",
                                                    "Nested water level and velocity",
                                                    "Tidal-database water level",
                                                    "Tidal-database water level and velocity"};
  return kind >= 1 && kind <= kBndKinds ? kNames[kind - 1] : "Open";
}

inline constexpr float kBndNotGiven = -999.0f;

// The string part every record starts with: where its string is given and, after the
// initialisation, its cells and the open face of each.
struct bnd_string_fields {
  int id = 0;           // boundary-ID number of the string in its boundary-ID file
  int strtype = 1;      // 1 cell string, 2 node string of a 2dm mesh
  std::string bidfile;  // boundary-ID file (h5, 2dm or bid)
  std::string bidpath;  // ID text of the string as written on the card
  std::string name;     // the boundary's NAME in its block ("" when it gives none)
  // Where the card file gives the boundary, for messages: its block's first line, its string
  // card and its forcing line (or the one card line of an older boundary card).
  std::vector<std::string> origin;
  int line = 0;  // the first line of its block (or its card) in the card file
  int ncells = 0;
  Array1<int> cells;  // active cell numbers in string order
  Array1<int> faces;  // open face (1..ncface) of each; ghost = cell2cell(cells(k), faces(k))
};

// How messages name a boundary: the NAME its block gives, with its string's id ("River
// (string 2)"), or the id alone when the block gives no name.
inline std::string bnd_label(const bnd_string_fields& r) {
  const std::string id = std::to_string(r.id);
  return r.name.empty() ? id : r.name + " (string " + id + ")";
}

// Kind 1: a total discharge spread over the string's faces.
struct flux_bnd_type : bnd_string_fields {
  int fluxtype = 2;                // 1 constant, 2 curve
  int npts = 0;                    // points of the flux curve (0 for a constant)
  int ipt = 1;                     // search index into the curve
  float conveyance = 0.667f;       // depth exponent of the flux distribution
  float inflowdir = kBndNotGiven;  // inflow direction, degrees, grid frame
  float fluxcur = 0.0f;            // flux at the current time (ramp applied), m^3/s
  std::int64_t warnstep = -1;      // flow step of the last flux-distribution warning
  bool dryshare = false;           // a river whose cells are all dry: shared over them
  double shortfall = 0.0;          // m^3 an intake could not draw, summed over the run
  std::int64_t shortsteps = 0;     // flow steps in which it drew less than asked
  float fluxconst = 0.0f;          // constant flux (m^3/s for the boundary after set-up)
  Array1<double> times;            // hours
  Array1<float> values;            // flux (m^3/s for the boundary after set-up)
  int units = 0;                   // given as 0 m^3/s per cell, 1 m^3/s for the boundary, 2 ft^3/s
  int order = 1;                   // temporal interpolation order 1..3
  int smoothwidth = 0;
  int smoothiter = 0;
  std::string datafile;
  std::string datapath;
};

// Kind 2: tidal constituents (nodal factors and equilibrium arguments, time from 1 January of
// the start year) or harmonic components (time from the start of the run).
struct tidal_bnd_type : bnd_string_fields {
  bool tidal = true;
  int ncons = 0;
  Array1<float> amp;              // m
  Array1<double> speed;           // rad/h
  Array1<double> phase;           // rad
  Array1<float> nodalf;           // tidal only
  Array1<double> eqarg;           // rad, tidal only
  Array1<std::string> conname;    // tidal only
  double incdir = kBndNotGiven;   // incident direction, rad, grid frame
  Array2<double> lag;             // (cell, constituent) phase shift, rad
  Array2<double> coslag, sinlag;  // cos and sin of lag, made once by the per-step evaluation
  float gradx = 0.0f;             // level gradient along grid x, m/m
  float grady = 0.0f;
  double offset = 0.0;     // m
  Array1<float> eta0;      // start level of each cell (ramp base)
  Array1<float> wsebc;     // level of each cell at the current time
  Array1<float> gradterm;  // gradx dx + grady dy from the middle cell, m
  Array1<float> wseadj;    // level adjusted along the string (when adjust)
  bool adjust = true;
};

// Kind 3: one level, constant or from a curve.
struct wse_bnd_type : bnd_string_fields {
  int npts = 0;  // 0: the constant is used
  int ipt = 1;
  float wseconst = 0.0f;
  double offset = 0.0;
  float gradx = 0.0f;
  float grady = 0.0f;
  Array1<float> eta0;
  Array1<float> wsebc;
  Array1<float> gradterm;
  Array1<float> wseadj;
  Array1<double> times;
  Array1<float> values;
  int order = 2;
  int smoothwidth = 0;
  int smoothiter = 0;
  std::string datafile;
  std::string datapath;
  bool adjust = true;
};

// Kind 4: one level series per string cell.
struct mwse_bnd_type : bnd_string_fields {
  int npts = 0;
  int ipt = 1;
  double offset = 0.0;
  Array1<float> wsebc;
  Array1<float> eta0;
  Array1<double> times;
  Array2<float> values;  // (time, cell)
  int order = 2;
  int smoothwidth = 0;
  int smoothiter = 0;
  std::string wsefile;
  std::string wsepath;
};

// Kind 5: level and velocity series per string cell, on the same times.
struct mwsevel_bnd_type : bnd_string_fields {
  int npts = 0;
  int ipt = 1;
  double offset = 0.0;
  Array1<float> wsebc, eta0;
  Array1<float> ubc, ubc0;
  Array1<float> vbc, vbc0;
  Array1<double> times;
  Array2<float> uvalues;    // (time, cell)
  Array2<float> vvalues;    // (time, cell)
  Array2<float> wsevalues;  // (time, cell)
  int order = 2;
  int smoothwidth = 0;
  int smoothiter = 0;
  std::string wsefile, wsepath;
  std::string velfile, velpath;
};

// Kind 6: cross-shore boundary, its level and velocities integrated along the string.
struct xshore_bnd_type : bnd_string_fields {
  Array1<float> xswse;
  Array1<float> xsu;
  Array1<float> xsv;
  // 1 where the string's level is imposed in this outer iteration (every cell of the string
  // that was wet when the iteration began), 0 at its dry cells, whose faces pass nothing:
  // decided once per iteration by the momentum boundary terms, read by the correction and the
  // face fluxes.
  Array1<int> levelface;
  // Ghost cell whose level starts the string's levels: that of a level boundary on the string's
  // first cell or a cell beside it, else the ghost of the string's own first face; 0 until the
  // first integration looks it up.
  int seaghost = 0;
};

// Kind 7: level from a parent simulation.
struct nest_wse_bnd_type : bnd_string_fields {
  nest_wse_bnd_type() { strtype = 0; }
  Array1<float> xbnd, ybnd;  // cell centres, global horizontal coordinates
  int order = 1;             // the block reader stores 2 unless the block sets it
  Array1<double> wsetimes;   // (order + 1) model hours of the held parent records
  bool wseloaded = false;    // the window holds its first order + 1 records
  double offset = 0.0;       // added to the parent's level, m
  Array1<float> eta0;
  Array1<float> wsebc;
  Array1<float> wsecur;    // parent level + offset at the model time, before the ramp
  bool wsekept = false;    // wsecur restored from a hot-start file: the first load keeps it
  Array2<float> wsenest;   // (cell, order + 1); -999 where a record gives the cell no value
  int nintp = 0;           // parent points per cell: 4 this model, 3 ADCIRC
  Array2<int> intpidx;     // (cell, 0..nintp): count used, then parent point numbers
  Array2<float> intpcoef;  // (cell, nintp)
  bool wseout = false;
  std::string wseseries;   // level series file when wseout
  Array1<int> gapflag;     // (cell) 0 valid, 1 to fill along the string, 2 dry without value
  Array1<float> gapval;    // (cell) level at the model time before the gap fill
  bool gapwarned = false;  // the warning about cells left without a level has been given
  int parent = 0;          // index into parentsim
};

// Kind 8: level and velocity from a parent simulation; the level part is kind 7's.
struct nest_wsevel_bnd_type : nest_wse_bnd_type {
  int velorder = 1;
  Array1<float> ubc0, ubc;
  Array2<float> unest;  // (cell, velorder + 1), parent frame as read
  Array1<float> vbc0, vbc;
  Array2<float> vnest;
  Array1<double> veltimes;
  bool velloaded = false;
  float velangle = 0.0f;  // deg: parent currents turned into the grid frame by this angle
  bool velout = false;
  std::string velseries;     // velocity series file when velout
  Array1<float> velscratch;  // (2 ncells) one series record
};

// An ADCIRC solution file (fort.63, fort.64) of one parent, open and read forward.
struct adcirc_stream {
  std::shared_ptr<RecordReader> in;  // null until the first read
  std::string file;
  int line = 0;           // lines read so far
  double lasttime = 0.0;  // time of the last record read, s
  SeriesTimes times;      // the record times read so far (s), each after the one before
  bool quiet = false;     // a read through at the set-up: no warning about the values
};

// Line numbers of the flow card file where a PARENT block gave each parent value (0: never
// given); blocks naming one parent may repeat a value but not change it.
struct parent_card_lines {
  int ctlfile = 0, proj = 0, wse = 0, vel = 0, start = 0;
};

// A parent simulation shared by the nested boundaries that name it.
struct parent_sim_type {
  int ptype = 0;  // 1 this model, 2 ADCIRC
  bool readvel = false;
  int order = 1;
  int velorder = 1;
  int wserec = 0;
  int velrec = 0;
  double tscale = 0.0;       // hours per unit of the parent's record times
  double startjd = -999.0;   // start of the parent run, day number
  double toffset = -999.0;   // parent start minus this run's start, hours
  Array1<double> wsetimes;   // (order + 1)
  Array1<double> veltimes;   // (velorder + 1)
  Array2<float> wsebuf;      // (npts, order + 1)
  Array2<float> ubuf, vbuf;  // (npts, velorder + 1), parent frame
  int npts = 0;
  Array1<int> iactive;
  std::string ctlfile;
  std::string grdfile;
  std::string wsefile, wsepath;
  std::string velfile, velpath;
  std::string celltypespath;
  bool telgrid = false;
  proj_type proj;
  int nactive = 0;
  int nmaxfaces = 0;
  float xorigin = 0.0f, yorigin = 0.0f;
  float angle = 0.0f;               // deg, counter-clockwise, as the flow grid's gridangle
  Array2<int> cell2cell, idirface;  // (npts, nmaxfaces)
  Array1<int> ncface;
  int nelem = 0;
  Array2<int> elems;
  Array1<float> dx, dy;
  Array1<float> x, y;
  Array1<float> depth;

  // Reading state kept by the nesting routines.
  adcirc_stream wsestream, velstream;         // ADCIRC parents
  Array1<double> wsefiletimes, velfiletimes;  // PLOV parents: every stored time, read once
  Array1<float> wserecbuf, urecbuf, vrecbuf;  // (npts) one record as read
  std::vector<float> uvrecbuf;                // (2 npts) one velocity record as the file holds it
  bool startgiven = false;  // a PARENT block gave a date (startjd) or relative start (toffset)
  parent_card_lines lines;  // where the PARENT blocks gave the values
};

// Kind 9: level from a global tidal database.
struct tdb_wse_bnd_type : bnd_string_fields {
  tdb_wse_bnd_type() { strtype = 0; }
  Array1<float> xbnd, ybnd;
  double offset = 0.0;
  Array1<float> wsebc;
  Array1<float> wseadj;
  Array1<float> eta0;
  int ntc = 0;  // names on the CONSTITUENTS card
  Array1<std::string> tcnames;
  int ncons = 0;         // database constituents of the boundary
  Array2<float> amp;     // (cell, constituent), m
  Array2<double> phase;  // (cell, constituent), rad
  Array1<float> nodalf;
  Array1<double> eqarg;  // rad
  Array1<double> speed;  // rad/h
  Array1<std::string> conname;
  std::string dbname;
  std::string dbpath;
  proj_type proj;
  bool wseout = false;
  int smoothiter = -999;
  int smoothwidth = -999;
};

// Kind 10: level and currents from a global tidal database.
struct tdb_wsevel_bnd_type : bnd_string_fields {
  tdb_wsevel_bnd_type() { strtype = 0; }
  Array1<float> xbnd, ybnd;
  double offset = 0.0;
  Array1<float> eta0;
  Array1<float> wseadj;
  Array1<float> wsebc;
  Array1<float> ubc0, ubc;
  Array1<float> vbc0, vbc;
  int ntc = 0;
  Array1<std::string> tcnames;
  int ncons = 0;
  Array2<float> amp;      // (cell, constituent), m
  Array2<float> uamp;     // eastward current, m/s
  Array2<float> vamp;     // northward current, m/s
  Array2<double> phase;   // rad
  Array2<double> uphase;  // rad
  Array2<double> vphase;  // rad
  Array1<float> nodalf;
  Array1<double> eqarg;
  Array1<double> speed;
  Array1<std::string> conname;
  std::string dbname;
  std::string dbpath;
  proj_type proj;
  bool wseout = false;
  bool velout = false;
  int smoothiter = -999;
  int smoothwidth = -999;
  float vecangle = 0.0f;  // rad, database currents into the grid frame
};

// One boundary string of any kind: a copy of its record's cells and open faces.
struct bnd_str_type {
  int code = 0;  // kind 1..10
  int rec = 0;   // number of the string's record within its kind
  int ncells = 0;
  Array1<int> cells;
  Array1<int> faces;
};

struct BndDef {
  int nfluxbnd = 0;
  Array1<flux_bnd_type> fluxbnd;
  int ntidebnd = 0;
  Array1<tidal_bnd_type> tidebnd;
  int nwsebnd = 0;
  Array1<wse_bnd_type> wsebnd;
  int nmwsebnd = 0;
  Array1<mwse_bnd_type> mwsebnd;
  int nmwsevelbnd = 0;
  Array1<mwsevel_bnd_type> mwsevelbnd;
  int nxshorebnd = 0;
  Array1<xshore_bnd_type> xshorebnd;
  int nnestwsebnd = 0;
  Array1<nest_wse_bnd_type> nestwsebnd;
  int nnestwsevelbnd = 0;
  Array1<nest_wsevel_bnd_type> nestwsevelbnd;
  int ntdbwsebnd = 0;
  Array1<tdb_wse_bnd_type> tdbwsebnd;
  int ntdbwsevelbnd = 0;
  Array1<tdb_wsevel_bnd_type> tdbwsevelbnd;

  int nparentsim = 0;
  Array1<parent_sim_type> parentsim;

  // The older single-line tidal cards have been read.
  bool tread = false;
  bool tide_read = false;

  // Every boundary string of every kind, in kind order 1..10, each kind in record order.
  int nbndstr = 0;
  Array1<bnd_str_type> bndstr;

  // Closed boundary faces: face wallface(n) of computational cell wallcell(n), whose
  // neighbour is a ghost cell behind no boundary string; ascending cell, then face order.
  int nwallface = 0;
  Array1<int> wallcell;
  Array1<int> wallface;

  // Work arrays of the along-string level set-up and the cross-shore current: the forcing of
  // each string entry and its set-up, sized at set-up to the longest string.
  Array1<float> bndfx, bndfy, bndsetup;

  // Work arrays of the tidal and harmonic strings' update: the amplitude times the cosine and
  // the sine of each constituent's phase at the current time, grown to the most constituents.
  std::vector<double> camp, samp;
};
inline BndDef bnd_def;

// Appends one record with the defaults of its type to `recs` and increments the count n; the
// records already there keep their contents. The caller fills recs(n).
template <class T>
void bnd_grow(Array1<T>& recs, int& n) {
  Array1<T> grown(n + 1);
  for (int k = 1; k <= n; ++k) grown(k) = std::move(recs(k));
  recs = std::move(grown);
  ++n;
}

// The one table from a kind to its records: calls f(recs, n) with the record list of `kind`
// and its count (const when b is); any other code calls nothing. A new kind adds its record
// list to BndDef and one line here; the loops over kinds and strings below then reach it.
template <class Def, class F>
void bnd_kind_records(Def& b, int kind, F&& f) {
  // clang-format off
  switch (kind) {
    case kBndFlux: f(b.fluxbnd, b.nfluxbnd); break;
    case kBndTidal: f(b.tidebnd, b.ntidebnd); break;
    case kBndWse: f(b.wsebnd, b.nwsebnd); break;
    case kBndMwse: f(b.mwsebnd, b.nmwsebnd); break;
    case kBndMwsevel: f(b.mwsevelbnd, b.nmwsevelbnd); break;
    case kBndXshore: f(b.xshorebnd, b.nxshorebnd); break;
    case kBndNestWse: f(b.nestwsebnd, b.nnestwsebnd); break;
    case kBndNestWsevel: f(b.nestwsevelbnd, b.nnestwsevelbnd); break;
    case kBndTdbWse: f(b.tdbwsebnd, b.ntdbwsebnd); break;
    case kBndTdbWsevel: f(b.tdbwsevelbnd, b.ntdbwsevelbnd); break;
    default: break;
  }
  // clang-format on
}

// Calls f(kind, recs, n) for every kind in kind order 1..kBndKinds.
template <class Def, class F>
void bnd_each_kind(Def& b, F&& f) {
  for (int kind = 1; kind <= kBndKinds; ++kind)
    bnd_kind_records(b, kind, [&](auto& recs, auto& n) { f(kind, recs, n); });
}

// Calls f(rec, str) for every string str of the list bndstr whose kind lies in first..last,
// in list order (kind order, each kind in record order), rec being the string's record.
template <class Def, class F>
void bnd_each_string(Def& b, int first, int last, F&& f) {
  for (int s = 1; s <= b.nbndstr; ++s) {
    const auto& str = b.bndstr(s);
    if (str.code < first || str.code > last) continue;
    bnd_kind_records(b, str.code, [&](auto& recs, auto&) { f(recs(str.rec), str); });
  }
}

// Calls f(rec, str) for every string of the list bndstr, in list order.
template <class Def, class F>
void bnd_each_string(Def& b, F&& f) {
  bnd_each_string(b, 1, kBndKinds, std::forward<F>(f));
}

// The record list of records of type T and its count.
template <class T>
struct bnd_list {
  Array1<T>& recs;
  int& n;
};
template <class T>
bnd_list<T> bnd_records(BndDef& b) {
  Array1<T>* recs = nullptr;
  int* n = nullptr;
  bnd_each_kind(b, [&](int, auto& r, int& c) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(r)>, Array1<T>>) {
      recs = &r;
      n = &c;
    }
  });
  return {*recs, *n};
}

// Appends one record with the defaults of type T to its kind's list and returns it.
template <class T>
T& bnd_append(BndDef& b) {
  auto list = bnd_records<T>(b);
  bnd_grow(list.recs, list.n);
  return list.recs(list.n);
}

}  // namespace zor
