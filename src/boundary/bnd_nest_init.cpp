// Set-up of the parent simulations, the nested boundaries and the tidal-database boundaries.
//
// A parent of this model keeps its cells in its own grid frame (relative to its origin, along
// its axes); the boundary points go from the flow grid's coordinate system into the parent's
// and then through the parent's origin and angle. An ADCIRC parent's nodes go into the flow
// grid's coordinate system. Parent record times become model hours as t * tscale + toffset.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "boundary/bnd_text.h"
#include "boundary/feature.h"
#include "forcing/feature.h"
#include "grid/adcirc_grid.h"
#include "grid/grid_def.h"
#include "grid/intp_coef_lib.h"
#include "grid/proj_def.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

constexpr float kTaper = 1.0e6f;  // m: a point beyond this from every parent point gets weight 0

bool unset(double v) { return std::fabs(v + 999.0) < 1.0e-4; }
bool local_proj(const proj_type& p) { return p.hdatum == kDatumLocal || p.hsystem == kSysLocal; }
bool same_horizontal(const proj_type& a, const proj_type& b) {
  return a.hdatum == b.hdatum && a.hsystem == b.hsystem && a.zone == b.zone && a.hunits == b.hunits;
}

using bnd_text::lower_ext;

bool run_has_date() { return run_def.iyrstart != 0; }

[[noreturn]] void no_start(const parent_sim_type& p) {
  fatal_stop({"ERROR: The start of the parent simulation is not known",
              fmt::format("  Parent control file: {}", trim_trailing(p.ctlfile)),
              "  Give STARTING_DATE_TIME or RELATIVE_START_TIME in its PARENT block"});
}

}  // namespace

void BND_PARENT_TIMES(parent_sim_type& p, double cardjd) {
  if (!p.startgiven) {
    if (unset(cardjd)) no_start(p);
    p.startjd = cardjd;
    p.toffset = -999.0;
  }
  if (!unset(p.startjd)) {
    if (!run_has_date())
      fatal_stop({"ERROR: The parent simulation is given a start date but this run is not",
                  fmt::format("  Parent control file: {}", trim_trailing(p.ctlfile)),
                  "  Give STARTING_DATE_TIME for this run, or RELATIVE_START_TIME for the "
                  "parent"});
    p.toffset = (p.startjd - run_def.jdaystart) * 24.0;
  } else {
    p.startjd = run_def.jdaystart + p.toffset / 24.0;
  }
}

namespace {

void parent_setup(parent_sim_type& p) {
  if (lower_ext(p.ctlfile).starts_with("zrcards")) {
    p.ptype = 1;
    double cardjd = -999.0;
    PARENT_CARDS_READ(p, cardjd);
    if (p.telgrid) {
      p.nmaxfaces = 6;
      PARENT_GRID_READ(p);
    } else {
      p.nmaxfaces = 4;
      PARENT_GRID_DSETS(p);
    }
    p.tscale = 1.0;
    BND_PARENT_TIMES(p, cardjd);
  } else {
    p.ptype = 2;
    p.nmaxfaces = 3;
    TriMesh mesh;
    ADCIRC_GRID_READ(std::string(trim_trailing(p.grdfile)), mesh);
    p.npts = mesh.np;
    p.nactive = mesh.np;
    p.nelem = mesh.ne;
    p.x = std::move(mesh.x);
    p.y = std::move(mesh.y);
    p.elems = std::move(mesh.elems);
    if (local_proj(p.proj)) {
      warn({"WARNING: No horizontal projection defined for ADCIRC grid",
            "   Assuming Geographic, NAD83, Degrees"});
      const int zone = p.proj.zone;
      PROJ_DEFAULTS(p.proj);
      p.proj.zone = zone;
      p.proj.hdatum = kDatumNad83;
      p.proj.hsystem = kSysGeographic;
      p.proj.hunits = kUnitDegrees;
    }
    if (!same_horizontal(p.proj, grid_def.gridproj))
      PROJ_CONVERT(p.proj, grid_def.gridproj, p.x, p.y);
    p.tscale = 1.0 / 3600.0;
    BND_PARENT_TIMES(p, -999.0);
  }
  p.wsetimes.resize(p.order + 1);
  p.wsebuf.resize(p.npts, p.order + 1);
  p.wserecbuf.resize(p.npts);
  if (p.readvel) {
    p.veltimes.resize(p.velorder + 1);
    p.ubuf.resize(p.npts, p.velorder + 1);
    p.vbuf.resize(p.npts, p.velorder + 1);
    p.urecbuf.resize(p.npts);
    p.vrecbuf.resize(p.npts);
    p.uvrecbuf.resize(2 * static_cast<std::size_t>(std::max(p.npts, 0)));
  }
}

// The series file of a boundary: the whole ID in its name, in the card file's directory.
std::string series_name(const char* stem, int id) {
  return std::string(trim_trailing(run_def.flowpath)) + fmt::format("{}{}.tsd", stem, id);
}

// String, coordinates, buffers and interpolation table of one nested boundary.
void nest_setup(nest_wse_bnd_type& r) {
  auto& b = bnd_def;
  if (r.parent < 1 || r.parent > b.nparentsim)
    fatal_stop({"ERROR: A nested boundary has no PARENT block",
                fmt::format("  Boundary ID file: {}  ID text: {}", trim_trailing(r.bidfile),
                            trim_trailing(r.bidpath))});
  BNDID_RESOLVE(r.bidfile, r.bidpath, r.strtype, r.id, r.ncells, r.cells, r.faces);
  const int n = r.ncells;
  r.xbnd.resize(n);
  r.ybnd.resize(n);
  for (int k = 1; k <= n; ++k) {
    r.xbnd(k) = grid_def.xglobal(r.cells(k));
    r.ybnd(k) = grid_def.yglobal(r.cells(k));
  }
  const parent_sim_type& p = b.parentsim(r.parent);
  r.order = std::min(r.order, p.order);
  r.wsetimes.resize(r.order + 1);
  r.wsebc.resize(n);
  r.wsecur.resize(n);
  r.gapflag.resize(n);
  r.gapval.resize(n);
  r.eta0.resize(n);
  r.wsenest.resize(n, r.order + 1);
  r.nintp = p.ptype == 1 ? 4 : 3;
  r.intpidx.resize_bounds(1, n, 0, r.nintp);
  r.intpcoef.resize(n, r.nintp);
  if (p.ptype == 1) {
    // The boundary points in the parent's coordinate system, then its grid frame.
    Array1<float> xp = r.xbnd, yp = r.ybnd;
    if (!same_horizontal(grid_def.gridproj, p.proj) &&
        !(local_proj(grid_def.gridproj) && local_proj(p.proj)))
      PROJ_CONVERT(grid_def.gridproj, p.proj, xp, yp);
    ParentGrid g;
    g.ncells = p.npts;
    g.x0 = p.xorigin;
    g.y0 = p.yorigin;
    g.theta = p.angle;
    g.xc = &p.x;
    g.yc = &p.y;
    g.dx = &p.dx;
    g.dy = &p.dy;
    g.cell2cell = &p.cell2cell;
    g.idirface = &p.idirface;
    g.ncface = &p.ncface;
    INTP_COEF_MESH2BND(g, n, xp, yp, kTaper, r.intpidx, r.intpcoef);
  } else {
    INTP_COEF_MESH2PTS_EXTRAP(p.nelem, p.npts, p.x, p.y, p.elems, n, r.xbnd, r.ybnd, kTaper,
                              r.intpidx, r.intpcoef);
  }
  if (r.wseout) r.wseseries = series_name("Nest_bnd_wse", r.id);
}

void nestvel_setup(nest_wsevel_bnd_type& r) {
  nest_setup(r);
  const int n = r.ncells;
  const parent_sim_type& p = bnd_def.parentsim(r.parent);
  r.velorder = std::min(r.velorder, p.velorder);
  r.veltimes.resize(r.velorder + 1);
  r.ubc.resize(n);
  r.ubc0.resize(n);
  r.vbc.resize(n);
  r.vbc0.resize(n);
  r.unest.resize(n, r.velorder + 1);
  r.vnest.resize(n, r.velorder + 1);
  // Parent currents are stored along the parent's axes (an ADCIRC parent: east and north).
  r.velangle = grid_def.gridangle - (p.ptype == 1 ? p.angle : 0.0f);
  r.velscratch.resize(2 * n);
  if (r.velout) r.velseries = series_name("Nest_bnd_vel", r.id);
}

// Two boundaries writing series under one ID would write one file.
void check_series_ids() {
  auto& b = bnd_def;
  // Level series: both kinds share the file name.
  const int n7 = b.nnestwsebnd, n8 = b.nnestwsevelbnd;
  for (int i = 1; i <= n7 + n8; ++i)
    for (int j = i + 1; j <= n7 + n8; ++j) {
      const nest_wse_bnd_type& a = i <= n7 ? b.nestwsebnd(i) : b.nestwsevelbnd(i - n7);
      const nest_wse_bnd_type& c = j <= n7 ? b.nestwsebnd(j) : b.nestwsevelbnd(j - n7);
      if (a.wseout && c.wseout && a.id == c.id)
        fatal_stop({fmt::format("ERROR: Two nested boundaries with ID {} write level series", a.id),
                    "  Their series files would be one file; give them different IDs"});
    }
  for (int i = 1; i <= n8; ++i)
    for (int j = i + 1; j <= n8; ++j) {
      const auto& a = b.nestwsevelbnd(i);
      const auto& c = b.nestwsevelbnd(j);
      if (a.velout && c.velout && a.id == c.id)
        fatal_stop(
            {fmt::format("ERROR: Two nested boundaries with ID {} write velocity series", a.id),
             "  Their series files would be one file; give them different IDs"});
    }
}

}  // namespace

void BND_NEST_INIT() {
  auto& b = bnd_def;
  for (int p = 1; p <= b.nparentsim; ++p) parent_setup(b.parentsim(p));
  for (int k = 1; k <= b.nnestwsebnd; ++k) nest_setup(b.nestwsebnd(k));
  for (int k = 1; k <= b.nnestwsevelbnd; ++k) nestvel_setup(b.nestwsevelbnd(k));
  check_series_ids();
  // Only the per-step interpolation remains: the parents' grid tables go.
  for (int p = 1; p <= b.nparentsim; ++p) {
    auto& par = b.parentsim(p);
    if (par.ptype == 1) {
      par.cell2cell.clear();
      par.idirface.clear();
      par.ncface.clear();
      par.dx.clear();
      par.dy.clear();
      par.iactive.clear();
    } else {
      par.elems.clear();
    }
  }
}

namespace {

// The cells and faces of a tidal-database string and the global positions of its cells.
template <class Rec>
void resolve_string(Rec& r) {
  BNDID_RESOLVE(r.bidfile, r.bidpath, r.strtype, r.id, r.ncells, r.cells, r.faces);
  r.xbnd.resize(r.ncells);
  r.ybnd.resize(r.ncells);
  for (int j = 1; j <= r.ncells; ++j) {
    r.xbnd(j) = grid_def.xglobal(r.cells(j));
    r.ybnd(j) = grid_def.yglobal(r.cells(j));
  }
}

}  // namespace

void BND_TDB_INIT() {
  auto& b = bnd_def;
  for (int k = 1; k <= b.ntdbwsebnd; ++k) {
    auto& r = b.tdbwsebnd(k);
    resolve_string(r);
    const int n = r.ncells;
    r.wsebc.resize(n);
    r.wseadj.resize(n);
    r.eta0.resize(n);
    TIDEDB_BND_INIT(r);
  }
  for (int k = 1; k <= b.ntdbwsevelbnd; ++k) {
    auto& r = b.tdbwsevelbnd(k);
    resolve_string(r);
    const int n = r.ncells;
    for (auto* a : {&r.wsebc, &r.eta0, &r.wseadj, &r.ubc, &r.ubc0, &r.vbc, &r.vbc0}) a->resize(n);
    if (r.dbname.starts_with("LEPROVOST") || r.dbname.starts_with("FES"))
      fatal_stop({"", "ERROR: Invalid Boundary Specified",
                  "  Cannot use the LEPROVOST, FES952 or FES2004 tidal databases",
                  "  These databases do not contain velocities.",
                  "  Either change the boundary condition or select",
                  "  a the tidal database which contains current velocities",
                  "  such as EC2001 or ENPAC2003", ""},
                 ToDiag::no, "    Press any key to continue.");
    TIDEDB_BND_INIT(r);
  }
}

}  // namespace zor
