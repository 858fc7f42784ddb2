// Wetting and drying: which cells take part in the flow computation.
//
// A cell is wet when its water depth h = p/g - zb reaches the drying depth hmin. After this
// depth test the ghost cells follow their boundaries (dry behind a wall, the interior cell's
// flag on an open boundary), the structures set the flags of their own cells, and wet cells
// that cannot carry flow are removed:
//   - with narrow channels allowed: every wet cell without a wet neighbour;
//   - otherwise (Cartesian and telescoping grids) also one- and two-cell-wide slivers of
//     shallow water, by six rules on the face directions;
//   - without water ponding: every wet area connected to no open boundary and no structure.
// A dry cell then has its level on its bed if it stood below it.
//
// Each removal rule only ever dries cells, and a cell that meets a rule still meets it when
// more of its neighbours are dry. Whatever the order in which cells are visited, repeating the
// rules until nothing changes therefore ends with the same cells wet: the largest set of wet
// cells none of which meets a rule. The code tests every wet cell once against the flags of the
// depth test (a parallel pass), dries the ones that fail, and then re-tests only the cells
// within reach of a removed one, from a work list.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/fatal.h"
#include "boundary/feature.h"
#include "flow/feature.h"
#include "flow/flow_lib.h"
#include "flow/wet_state.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "physics/feature.h"
#include "structures/feature.h"
#include "util/gravity.h"
#include "util/run_def.h"

namespace zor {

namespace {

// Scratch of the wetting and drying: the flow module's, sized by size_flow_scratch.
WetDryWork& work = flow_def.wetdrywork;

// ---- Removal rules ----

// Narrow channels allowed: a wet cell without any wet neighbour cannot carry flow.
struct IsolatedCell {
  static constexpr int reach = 1;  // the rule reads the neighbours' flags
  bool operator()(int i) const {
    const auto& g = grid_def;
    const auto& iwet = flow_def.iwet;
    for (int k = 1; k <= g.ncface(i); ++k)
      if (iwet(g.cell2cell(i, k)) == 1) return false;
    return true;
  }
};

// Narrow channels not allowed (face directions 1 N, 2 E, 3 S, 4 W):
//   1. fewer than two wet neighbours;
//   2. wet neighbours along one axis only, and h < 5 hmin;
//   3-6. h < 2 hmin on the edge of a strip at most two cells wide: no wet neighbour on the
//        near side and none two cells away on the far side (north, south, east and west
//        edges). An edge rule on three sides only (no southern edge) dried a strip's
//        northern row where its mirror image north-south kept the southern one: an east-west
//        strip whose shallower row (below 2 hmin) lay to the north dried whole (its other row,
//        below 5 hmin, then by rule 2), while the same strip with that row to the south stayed
//        wet. The flats of the drying tests, symmetric north-south, on a telescoping grid under
//        a tide of levels (three levels, 300 s steps, drying depth 0.01 m, 36 h) parted by
//        6.6e-4 m with three edges, 6.3e-6 m with four.
struct SliverCell {
  static constexpr int reach = 2;  // rules 3-5 read the neighbours of neighbours
  float hmin5, hmin2;
  // Wet neighbours of i across direction dnear, plus the wet neighbours across dfar of each
  // neighbour across dfar. A ghost cell has no faces of its own to look across: the water of
  // an open boundary goes on beyond it, so a wet ghost counts for its far side too (behind a
  // wall the ghost is dry), and a cell that a level boundary has just opened is not taken
  // for a sliver against the sea.
  static int edge_count(int i, int dnear, int dfar) {
    const auto& g = grid_def;
    const auto& iwet = flow_def.iwet;
    int s = 0;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int d = g.idirface(i, k), n = g.cell2cell(i, k);
      if (d == dnear) s += iwet(n);
      if (d == dfar && n > g.ncells) s += iwet(n);
      if (d != dfar || n > g.ncells) continue;
      for (int m = 1; m <= g.ncface(n); ++m)
        if (g.idirface(n, m) == dfar) s += iwet(g.cell2cell(n, m));
    }
    return s;
  }
  bool operator()(int i) const {
    const auto& g = grid_def;
    const auto& iwet = flow_def.iwet;
    const float h = flow_def.h(i);
    int nw = 0, nns = 0, nwe = 0;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int w = iwet(g.cell2cell(i, k));
      const int d = g.idirface(i, k);
      nw += w;
      if (d == kNorth || d == kSouth) nns += w;
      if (d == kEast || d == kWest) nwe += w;
    }
    if (nw < 2) return true;
    if ((nns == 0 || nwe == 0) && h < hmin5) return true;
    if (!(h < hmin2)) return false;
    return edge_count(i, kNorth, kSouth) == 0 || edge_count(i, kSouth, kNorth) == 0 ||
           edge_count(i, kEast, kWest) == 0 || edge_count(i, kWest, kEast) == 0;
  }
};

// Pushes onto the work list every wet computational cell within `reach` face steps of cell c
// that is not on it yet.
void push_around(int c, int reach, int& nlist) {
  const auto& g = grid_def;
  const auto& iwet = flow_def.iwet;
  auto push = [&](int n) {
    if (n < 1 || n > g.ncells || iwet(n) != 1 || work.inlist(n) == 1) return;
    work.inlist(n) = 1;
    work.list(++nlist) = n;
  };
  for (int k = 1; k <= g.ncface(c); ++k) {
    const int n = g.cell2cell(c, k);
    push(n);
    if (reach < 2 || n > g.ncells) continue;
    for (int m = 1; m <= g.ncface(n); ++m) push(g.cell2cell(n, m));
  }
}

// Dries wet computational cells that meet the rule until none does.
template <class Rule>
void remove_cells(const Rule& rule) {
  const int nc = grid_def.ncells;
  auto& iwet = flow_def.iwet;
  auto& fail = work.fail;
  // Every wet cell against the flags as they stand. A cell that fails still fails once others
  // are dried, so all of them are dried together.
  int nfail = 0;
#pragma omp parallel for schedule(static) reduction(+ : nfail)
  for (int i = 1; i <= nc; ++i) {
    fail(i) = iwet(i) == 1 && rule(i) ? 1 : 0;
    nfail += fail(i);
  }
  if (nfail == 0) return;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i)
    if (fail(i) == 1) iwet(i) = 0;
  // Only the wet cells near a dried one can fail now: re-test them until none is left.
  int nlist = 0;
  for (int i = 1; i <= nc; ++i)
    if (fail(i) == 1) push_around(i, Rule::reach, nlist);
  while (nlist > 0) {
    const int i = work.list(nlist--);
    work.inlist(i) = 0;
    if (iwet(i) == 1 && rule(i)) {
      iwet(i) = 0;
      push_around(i, Rule::reach, nlist);
    }
  }
}

// Dries every wet cell (ghost cells included) that no chain of wet cells joins to a boundary
// string or a structure. The mark starts on the wet cells of the strings and their ghost
// cells and on the structure cells, and spreads from computational cells to wet neighbours.
void dry_unconnected() {
  const auto& g = grid_def;
  const auto& b = bnd_def;
  auto& iwet = flow_def.iwet;
  auto& mark = work.mark;
  const int nt = g.ncellstot;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nt; ++i) mark(i) = 0;
  for (int s = 1; s <= b.nbndstr; ++s) {
    const auto& str = b.bndstr(s);
    for (int j = 1; j <= str.ncells; ++j) {
      const int c = str.cells(j);
      const int gh = g.cell2cell(c, str.faces(j));
      mark(c) = iwet(c);
      mark(gh) = iwet(gh);
    }
  }
  STRUCT_COPYFLAG(iwet, mark);
  // Flood fill from the marked computational cells.
  auto& list = work.list;
  int nlist = 0;
  for (int i = 1; i <= g.ncells; ++i)
    if (mark(i) == 1) list(++nlist) = i;
  while (nlist > 0) {
    const int i = list(nlist--);
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      if (iwet(n) != 1 || mark(n) == 1) continue;
      mark(n) = 1;
      if (n <= g.ncells) list(++nlist) = n;
    }
  }
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nt; ++i)
    if (iwet(i) == 1 && mark(i) == 0) iwet(i) = 0;
}

// A dry cell holds no water: its level stands on its bed, never below it, at the present and
// the previous time levels:
//   p = max(p, g zb),  p1 = max(p1, g zb)  (and p2 with the three-level scheme).
// The storage term of the continuity equation of a cell that the wetting front opens,
// (p - p1) A / (g dt), then counts only the water that comes in; from a level below the bed
// the first inflow would go to filling the gap up to the bed and be lost. A level above the
// bed (water shallower than the drying depth) is kept.
void dry_cells_on_bed() {
  const auto& zb = grid_def.zb;
  auto& f = flow_def;
  const auto& iwet = f.iwet;
  auto& p = f.p;
  auto& p1 = f.p1;
  auto& p2 = f.p2;
  const int nc = grid_def.ncells;
  const bool three = p2.size() >= nc;
  auto& pmem = f.pmem;
  const bool mem = pmem.size() >= nc;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    if (iwet(i) != 0) continue;
    const float p_bed = kGrav * zb(i);
    p(i) = std::max(p(i), p_bed);
    p1(i) = std::max(p1(i), p_bed);
    if (three) p2(i) = std::max(p2(i), p_bed);
    if (mem) pmem(i) = std::max(pmem(i), p_bed);
  }
}

// Newly wetted cells (wet now, dry at the previous time level) start from their neighbours:
//   u = sum(u_nb) / nw / 1.25,  v = sum(v_nb) / nw / 1.25,  vis = sum(vis_nb) / nw,
// the sums over all neighbours, nw the number of wet ones. Each pass reads the values at its
// start and carries the wet water's values one cell further into a group of newly wetted cells;
// the passes are a start value, not a solve, and stop at kNewlyWettedPasses on purpose: the
// fixed point of the damped mean, u = mean(u_nb) / 1.25, is no velocity the water has (it falls
// off geometrically with the distance from the group's edge). The wetting front moves by one
// cell per attempt at a step (wet_the_front), so a group more than five cells across arises
// only where many cells pass the depth test in one step, and its inner cells start from still
// water. The momentum solve then sets every velocity.
constexpr int kNewlyWettedPasses = 5;

void start_newly_wetted() {
  const auto& g = grid_def;
  auto& f = flow_def;
  const auto& iwet = f.iwet;
  const auto& iwet1 = f.iwet1;
  const int nc = g.ncells;
  int nnew = 0;
#pragma omp parallel for schedule(static) reduction(+ : nnew)
  for (int i = 1; i <= nc; ++i) nnew += iwet(i) == 1 && iwet1(i) == 0 ? 1 : 0;
  if (nnew == 0) return;
  auto& list = work.list;
  nnew = 0;
  for (int i = 1; i <= nc; ++i)
    if (iwet(i) == 1 && iwet1(i) == 0) list(++nnew) = i;
  auto& u = f.u;
  auto& v = f.v;
  auto& vis = f.vis;
  for (int pass = 1; pass <= kNewlyWettedPasses; ++pass) {
#pragma omp parallel for schedule(static)
    for (int m = 1; m <= nnew; ++m) {
      const int i = list(m);
      float su = 0.0f, sv = 0.0f, svis = 0.0f;
      int nw = 0;
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int n = g.cell2cell(i, k);
        su += u(n);
        sv += v(n);
        svis += vis(n);
        nw += iwet(n);
      }
      const float wsum = static_cast<float>(nw) + 1e-15f;
      work.unew(m) = su / wsum / 1.25f;
      work.vnew(m) = sv / wsum / 1.25f;
      work.visnew(m) = svis / wsum;
    }
#pragma omp parallel for schedule(static)
    for (int m = 1; m <= nnew; ++m) {
      const int i = list(m);
      u(i) = work.unew(m);
      v(i) = work.vnew(m);
      vis(i) = work.visnew(m);
    }
  }
}

// Faces whose wet state changed since the previous time level (a face is wet when both its
// cells are). A face that dried carries no flux and no viscosity; a face that wetted gets
//   flux = ds hk (w U_n + (1 - w) U_i),  visk = w vis_n + (1 - w) vis_i,
// U the cell velocities normal to the face, w = fintp the neighbour's interpolation weight.
// Each face is set once, by its owner, on both of its sides.
void reset_changed_faces() {
  const auto& g = grid_def;
  auto& f = flow_def;
  const auto& iwet = f.iwet;
  const auto& iwet1 = f.iwet1;
  const auto& fintp = intp_lib.fintp;
  const int nc = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    for (int j = 1; j <= g.nfaceown(i); ++j) {
      const int k = g.kfaceown(i, j);
      const int n = g.cell2cell(i, k), kn = g.llec2llec(i, k);
      const int wet_now = iwet(i) * iwet(n);
      if (wet_now == iwet1(i) * iwet1(n)) continue;
      float q = 0.0f, vk = 0.0f;
      if (wet_now == 1) {
        const float w = fintp(i, k);
        q = face_flux_from_velocities(i, k, n);
        vk = w * f.vis(n) + (1.0f - w) * f.vis(i);
      }
      f.flux(i, k) = q;
      f.flux(n, kn) = -q;
      f.visk(i, k) = vk;
      f.visk(n, kn) = vk;
    }
  }
}

}  // namespace

void FLOW_WETDRY() {
  const auto& g = grid_def;
  const auto& b = bnd_def;
  const auto& hd = hydro_def;
  auto& f = flow_def;
  auto& iwet = f.iwet;

  // Depth test over all cells, ghost cells included; h never falls below hmin.
  const int nt = g.ncellstot;
  const float hmin = hd.hmin;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nt; ++i) {
    const bool wet = passes_depth_test(f.p(i), g.zb(i), hmin);
    f.h(i) = wet ? depth_of(f.p(i), g.zb(i)) : hmin;
    iwet(i) = wet ? 1 : 0;
  }
  // Ghost cells: dry behind walls; on boundary strings the flag of their interior cell.
  for (int j = 1; j <= b.nwallface; ++j) iwet(g.cell2cell(b.wallcell(j), b.wallface(j))) = 0;
  for (int s = 1; s <= b.nbndstr; ++s) {
    const auto& str = b.bndstr(s);
    for (int j = 1; j <= str.ncells; ++j)
      iwet(g.cell2cell(str.cells(j), str.faces(j))) = iwet(str.cells(j));
  }
  STRUCT_GATE_STATE();

  if (hd.narrowchan)
    remove_cells(IsolatedCell{});
  else
    remove_cells(SliverCell{hd.hmin5, hd.hmin2});
  if (!hd.ponding) dry_unconnected();
  dry_cells_on_bed();

  // Wet cells with two or more dry neighbours (Cartesian and telescoping grids only).
  if (!g.is_mesh()) {
    auto& iwetdry2 = f.iwetdry2;
    const int nc = g.ncells;
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nc; ++i) {
      int ndry = 0;
      for (int k = 1; k <= g.ncface(i); ++k) ndry += 1 - iwet(g.cell2cell(i, k));
      iwetdry2(i) = iwet(i) == 1 && ndry >= 2 ? 1 : 0;
    }
  }
  start_newly_wetted();
  if (hd.iturb == 4) DISTANCE2WALL(f.dwall);
  reset_changed_faces();
}

// A dry cell keeps its own level during a step (its pressure correction is zero), so water can
// only reach it across a face that opens at the start of a step. The face opens when the level
// of a neighbour that passes the depth test stands at least hmin above the dry cell's bed: the
// cell then starts the step with the drying depth, p = g (zb + hmin), which the depth test of
// FLOW_WETDRY finds wet, and the water comes in through the face in the outer iterations.
// A cell of a level boundary string opens in the same way when the string's level stands hmin
// above its bed.
// Every cell is judged on the levels as they stand on entry, so the result does not depend on
// the order of the visits. Run once per attempt at a step, before FLOW_WETDRY: each call moves
// the front by one cell.
//
// With three levels a dry cell's level goes on changing during a step by the scheme's memory of
// its last change: the closure sets a cell that no water crosses to p* = (c1 p1 - c2 p2) / c
// (level_with_no_transfer), above p1 where the cell was filling when it dried. Where p* passes
// the depth test, the cell would end the step dry while holding the drying depth; it starts the
// step at p* (or the front's level, if higher) instead, so that the depth test finds it wet and
// it joins the flow with the water the scheme gives it. Its storage term still counts
// from p1 and p2: the start level is only the first iterate. (Left dry, such cells rose past the
// drying depth on a shelf draining over a weir, 0.0503 m at a drying depth of 0.05 m.)
void wet_the_front() {
  const auto& g = grid_def;
  auto& f = flow_def;
  auto& front = work.front;
  const int nc = g.ncells;
  const float hmin = hydro_def.hmin;
  const auto wet = [&](int i) { return passes_depth_test(f.p(i), g.zb(i), hmin); };
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    front(i) = 0;
    if (wet(i)) continue;
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int n = g.cell2cell(i, k);
      if (n <= nc && wet(n) && passes_depth_test(f.p(n), g.zb(i), hmin)) front(i) = 1;
    }
  }
  // A level boundary stands behind its cells like a wet neighbour: the string's level of this
  // step opens a dry cell once it stands the drying depth over the cell's bed, so a tidal flat
  // whose boundary cells dried at low water floods again with the next tide.
  bnd_each_string(bnd_def, [&](const auto& rec, const bnd_str_type& str) {
    if constexpr (requires { rec.wsebc; }) {
      for (int j = 1; j <= str.ncells; ++j) {
        const int i = str.cells(j);
        if (!wet(i) && passes_depth_test(kGrav * rec.wsebc(j), g.zb(i), hmin)) front(i) = 1;
      }
    }
  });
  const bool three = run_def.ntlev != 1;
  int opened = 0;
#pragma omp parallel for schedule(static) reduction(+ : opened)
  for (int i = 1; i <= nc; ++i) {
    opened += front(i);
    const bool dry = !wet(i);
    const float p_rest = three && dry ? static_cast<float>(level_with_no_transfer(i)) : 0.0f;
    const bool filled = three && dry && passes_depth_test(p_rest, g.zb(i), hmin);
    if (front(i) == 0 && !filled) continue;
    // The level of the drying depth, raised by rounding steps until the depth test passes.
    float p = kGrav * (g.zb(i) + hmin);
    while (!passes_depth_test(p, g.zb(i), hmin)) p = std::nextafter(p, HUGE_VALF);
    f.p(i) = filled ? std::max(p, p_rest) : p;
  }
  work.nfront = opened;
}

void levels_read_onto_bed(const std::string& file) {
  const auto& zb = grid_def.zb;
  auto& f = flow_def;
  const int nc = grid_def.ncells;
  int nbelow = 0;
  for (int i = 1; i <= nc; ++i) {
    const float p_bed = kGrav * zb(i);
    if (f.p(i) < p_bed) {
      ++nbelow;
      f.p(i) = p_bed;
      f.eta(i) = zb(i);
    }
    f.p1(i) = std::max(f.p1(i), p_bed);
  }
  if (nbelow == 1)
    warn({" WARNING: 1 cell has a water level below its bed in " + file,
          "  It starts dry, with the water level on the bed"});
  else if (nbelow > 1)
    warn({" WARNING: " + std::to_string(nbelow) + " cells have a water level below their bed in " +
              file,
          "  They start dry, with the water level on the bed"});
}

// A record shows the state the step ended with, by the rule of the depth test: a cell is wet
// when the water it holds reaches the drying depth. A cell its step computed wet but left with
// less (one an intake emptied to its bed among them) is dry in the record, as the next step's
// depth test will find it; its level, depth and velocity are not shown. The water it still
// holds stays in the model's state, and every budget sums that state, not the record's flags.
// A cell the step kept dry is dry in the record whatever it holds: it took no part in the step.
// A ghost cell keeps its flag.
bool wet_at_record(int i) {
  return cell_wet(i) && (i > grid_def.ncells || passes_depth_test(flow_def.p(i), grid_def.zb(i)));
}

// A serial pass: it runs once per record, which may be written from a forked process where no
// thread team can start.
void record_wet_flags(Array1<int>& wet) {
  const int nt = grid_def.ncellstot;
  for (int i = 1; i <= nt; ++i) wet(i) = wet_at_record(i) ? 1 : 0;
}

void FLOW_POND() { dry_unconnected(); }

}  // namespace zor
