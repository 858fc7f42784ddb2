// Two gravity effects on the bed: the bed-slope term of the bed change, and avalanching of
// slopes steeper than the angle of repose.
//
// Bed-slope term. Bed load of class k is carried down the slope, a diffusion of the bed
// elevation with the class's bed-load rate as conductance:
//   qb(i,k)   = h(i) uv(i) (1 - fracsusk(i,k)) Ctk(i,k)                     (kg/m/s)
//   qb_f      = 1 / ( (1 - fintp) / qb(i) + fintp / qb(n) )   (weighted harmonic mean; 0 when
//               either rate is at most 1e-10)
//   a(i,f)    = iwet(i) iwet(n) dsxy(i,f) qb_f                = a(n, opposite face)
//   Sb(i,k)   = bsdiffcoef / areap(i) sum_f a(i,f) ( zb1(n) - zb1(i) )      (kg/m^2/s)
// Sb > 0 where the cell gains. Open-boundary faces carry nothing, nor does a face of a gate or
// weir cell, whose bed the structure holds (sed_face_carries_bed), nor a face of an exposed
// hard bottom (bed at or below the hard bottom) towards a lower cell or another exposed hard
// bottom: material can only slide onto an exposed hard bottom from a higher mobile neighbour.
// Each conductance is computed once, by the cell that owns the face, and written to both sides,
// so the term moves material between cells and adds up to 0 over a closed basin.
//
// Avalanching. Across every face between active cells (neither a gate or weir cell nor a
// rubble-mound cell, whose beds the structure holds) whose slope S = (zb(i) - zb(n)) / dcc
// exceeds the repose slope by more than 1e-5, the higher cell (when above its hard bottom)
// gives material to the lower one; each iteration removes the fraction avalrelax of the excess
// elevation difference dcc (|S| - repose) on two equal cells:
//   both cells regular (lengths L along the face normal, equal cross sizes):
//     x = 0.5 avalrelax (S -+ repose),        dz(i) = -L(n) x,        dz(n) = L(i) x
//   otherwise (areas):
//     x = avalrelax dcc (S -+ repose) / (areap(i) + areap(n)),
//                                              dz(i) = -areap(n) x,   dz(n) = areap(i) x
// so the volume one cell loses is the volume the other gains. A cell gives away no more than
// lies above its hard bottom: when the losses over all its faces would exceed zb - hardbot, every
// one of them (and the neighbour's gain with it) is scaled down to fit. Every face is visited
// once per iteration, from the cell that owns it; the iterations end when no face is too steep
// or after avalmaxiter iterations (then the line "Aval iter ... Aval # ..."). The bed elevation
// zb changes, and on a graded bed each class's change is kept (dzbkaval) for the layers to
// follow: what crosses a face is the sand the cell that gives it loses. A cell gives from the
// top of its bed as the call found it, the mixing layer and then the layers under it: in
// iteration m it has given G_m-1 of it before and gives L_m over all its faces, the slice between
// G_m-1 and G_m = G_m-1 + L_m below its top, with c_k the sediment of class k in the slice,
//   p_k(giver) = c_k(G_m-1, G_m) / L_m,
//   dz_k(i) = sum over the iterations and faces of i of dz(i) p_k(giver),
// and what a cell receives lies on top of its bed (avalgain). The slices are cut from the bed as
// the call found it, so that neither the order of the cells nor that of the faces changes what a
// class gets. Every face's exchange starts from the bed of the iteration before, so the order of
// the cells does not change the bed either.
#include <omp.h>

#include <algorithm>
#include <string>

#include "base/console.h"
#include "base/value_line.h"
#include "boundary/bnd_def.h"
#include "flow/flow_def.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"

namespace zor {

namespace {

// Bed-load rates at or below this carry no bed-slope exchange (kg/m/s).
constexpr float kMinRate = 1.0e-10f;
// A face avalanches only when steeper than the repose slope by more than this.
constexpr float kSlopeMargin = 1.0e-5f;

// ---- Bed-slope term ----

// Bed-load rate of class ks in every active cell, then the conductance of every face into
// acoef, each face from the cell that owns it.
void bed_slope_conductances(int ks) {
  const auto& g = grid_def;
  const auto& f = flow_def;
  auto& s = sed_def;
  const auto& h = f.h;
  const auto& uv = f.uv;
  const auto& iwet = f.iwet;
  const auto& Ctk = s.Ctk.column(ks);
  const auto& fsus = s.fracsusk.column(ks);
  const auto& fintp = intp_lib.fintp;
  auto& qb = s.bslopek.column(ks);
  auto& acoef = flow_def.acoef;
  const int nc = g.ncells;
#pragma omp parallel
  {
#pragma omp for schedule(static)
    for (int i = 1; i <= nc; ++i) qb(i) = h(i) * uv(i) * (1.0f - fsus(i)) * Ctk(i);
#pragma omp for schedule(static)
    for (int i = 1; i <= nc; ++i) {
      for (int j = 1; j <= g.nfaceown(i); ++j) {
        const int k = g.kfaceown(i, j);
        const int n = g.cell2cell(i, k);
        const float q_i = qb(i), q_n = n <= nc ? qb(n) : 0.0f;
        float q_f = 0.0f;
        if (q_i > kMinRate && q_n > kMinRate) {
          const float w = fintp(i, k);
          q_f = 1.0f / ((1.0f - w) / q_i + w / q_n);
        }
        const float carries = sed_face_carries_bed(i, n) ? 1.0f : 0.0f;
        const float a = static_cast<float>(iwet(i) * iwet(n)) * carries * g.dsxy(i, k) * q_f;
        acoef(i, k) = a;
        acoef(n, g.llec2llec(i, k)) = a;
      }
    }
  }
}

// No exchange through the open face of any boundary-string cell.
void close_open_boundaries() {
  const auto& b = bnd_def;
  auto& acoef = flow_def.acoef;
  for (int m = 1; m <= b.nbndstr; ++m) {
    const auto& str = b.bndstr(m);
    for (int j = 1; j <= str.ncells; ++j) acoef(str.cells(j), str.faces(j)) = 0.0f;
  }
}

// Sb of class ks from the conductances and the bed of the previous time level.
void bed_slope_source(int ks) {
  const auto& g = grid_def;
  const auto& acoef = flow_def.acoef;
  const auto& zb1 = sed_def.zb1;
  auto& Sb = sed_def.Sb.column(ks);
  const float coef = sed_def.bsdiffcoef;
  const int nc = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= nc; ++i) {
    float sum = 0.0f;
    for (int k = 1; k <= g.ncface(i); ++k) sum += acoef(i, k) * (zb1(g.cell2cell(i, k)) - zb1(i));
    Sb(i) = coef / g.areap(i) * sum;
  }
}

// ---- Avalanching ----

// The exchange form and relaxation of the faces, fixed for one call.
struct Avalanche {
  float repose;   // repose slope
  float trigger;  // slope above which a face avalanches
  float relax_r;  // relaxation of a face between two regular cells (0.5 avalrelax)
  float relax_j;  // relaxation of any other face (avalrelax)
};

// Whether the bed of cell i takes part in avalanching: not one a gate or weir holds, nor the
// sand between the rocks of a rubble mound, which the rocks hold in place.
bool slides(int i) { return !sed_bed_held(i) && sed_pore_share(i) == 1.0f; }

// The change each side of the face k owned by cell i would have from one exchange, unlimited,
// into dzbface (0 on both sides when the face is not too steep or leads to a ghost). Returns
// whether the face avalanches.
bool face_exchange(const Avalanche& av, int i, int k) {
  const auto& g = grid_def;
  auto& s = sed_def;
  const auto& zb = g.zb;
  const auto& hardbot = s.hardbot;
  auto& dzbface = s.dzbface;
  const int n = g.cell2cell(i, k);
  dzbface(i, k) = 0.0f;
  if (n > g.ncells) return false;
  const int kn = g.llec2llec(i, k);
  dzbface(n, kn) = 0.0f;
  if (!slides(i) || !slides(n)) return false;
  const float d = g.dcc(i, k);
  const float slope = (zb(i) - zb(n)) / d;
  float excess;
  if (slope > av.trigger && zb(i) > hardbot(i))
    excess = slope - av.repose;
  else if (slope < -av.trigger && zb(n) > hardbot(n))
    excess = slope + av.repose;
  else
    return false;
  if (s.avalregular(i) && s.avalregular(n)) {
    const int dir = g.idirface(i, k);
    const bool along_x = dir == kEast || dir == kWest;
    const float l_i = along_x ? g.dx(i) : g.dy(i);
    const float l_n = along_x ? g.dx(n) : g.dy(n);
    const float x = excess * av.relax_r;
    dzbface(i, k) = -l_n * x;
    dzbface(n, kn) = l_i * x;
  } else {
    const float x = d * av.relax_j * excess / (g.areap(n) + g.areap(i));
    dzbface(i, k) = -g.areap(n) * x;
    dzbface(n, kn) = g.areap(i) * x;
  }
  return true;
}

// On a graded bed, the slice of its bed that cell i gives in this iteration, `given` m below
// the depth it has given before: its composition, from the bed as the call found it (each class's
// sediment in the slice per metre of it).
void give_slice(int i, double given) {
  auto& s = sed_def;
  const double from = s.avalpeel(i), to = from + given;
  s.avalpeel(i) = to;
  for (int k = 1; k <= s.nsed; ++k) s.avalslice(i, k) = sed_slide_content(i, k, from, to) / given;
}

// On a graded bed, the change dz of cell i across one face, given by cell `giver` (i itself or
// its neighbour), shared among the classes as the giver's slice of this iteration is made up;
// what the cell receives is kept in avalgot and avalgain too.
void carry_classes(int i, int giver, float dz) {
  auto& s = sed_def;
  const auto& slice = s.avalslice;
  auto& dzk = s.dzbkaval;
  auto& gain = s.avalgain;
  const int ns = s.nsed;
  if (giver != i) s.avalgot(i) += dz;
  for (int k = 1; k <= ns; ++k) {
    const double moved = static_cast<double>(dz) * slice(giver, k);
    dzk(i, k) += moved;
    if (giver != i) gain(i, k) += moved;
  }
}

// One avalanching iteration: the exchange of every face, the share of its wanted loss each
// cell can give (what lies above its hard bottom), then the new bed. Returns the number of
// faces that avalanched.
int avalanche_iteration(const Avalanche& av) {
  const auto& g = grid_def;
  auto& s = sed_def;
  const auto& zb = grid_def.zb;
  auto& change = s.bed_change_since_start;
  const auto& zb0 = s.zb0;
  const auto& hardbot = s.hardbot;
  const auto& dzbface = s.dzbface;
  auto& scale = s.avalscale;
  const bool graded = !s.singlesize;
  const int nc = g.ncells;
  int nface = 0;
#pragma omp parallel
  {
#pragma omp for schedule(static) reduction(+ : nface)
    for (int i = 1; i <= nc; ++i)
      for (int j = 1; j <= g.nfaceown(i); ++j) nface += face_exchange(av, i, g.kfaceown(i, j));
        // Share of the wanted loss that the cell can give: 1 unless the losses over its faces
        // would cut through its hard bottom.
#pragma omp for schedule(static)
    for (int i = 1; i <= nc; ++i) {
      float loss = 0.0f;
      for (int k = 1; k <= g.ncface(i); ++k) loss -= std::min(dzbface(i, k), 0.0f);
      const float above = zb(i) - hardbot(i);
      scale(i) = loss > above ? std::max(above, 0.0f) / loss : 1.0f;
      if (!graded) continue;
      // What the cell gives over all its faces, as the next loop moves it.
      double given = 0.0;
      for (int k = 1; k <= g.ncface(i); ++k)
        if (dzbface(i, k) < 0.0f) given -= static_cast<double>(dzbface(i, k) * scale(i));
      if (given > 0.0) give_slice(i, given);
    }
    // Each face's exchange takes the share of the cell that loses across it, on both sides.
#pragma omp for schedule(static)
    for (int i = 1; i <= nc; ++i) {
      float sum = 0.0f;
      for (int k = 1; k <= g.ncface(i); ++k) {
        const float dz = dzbface(i, k);
        if (dz < 0.0f) {
          const float moved = dz * scale(i);
          sum += moved;
          if (graded) carry_classes(i, i, moved);
        } else if (dz > 0.0f) {
          const int n = g.cell2cell(i, k);
          const float moved = dz * scale(n);
          sum += moved;
          if (graded) carry_classes(i, n, moved);
        }
      }
      // The exchange adds to the bed change since the start, which the bed follows.
      const float old = zb(i);
      change(i) += sum;
      sed_bed_level_image(i);
      // Rounding of the shares never takes a cell that gave material below its hard bottom: it
      // is given the change that puts it on its hard bottom, whose image is the hard bottom.
      if (old > hardbot(i) && zb(i) < hardbot(i)) {
        change(i) = static_cast<double>(hardbot(i)) - zb0(i);
        sed_bed_level_image(i);
      }
    }
  }
  return nface;
}

}  // namespace

// Closes both sides of every face of an exposed hard bottom towards a lower cell or another
// exposed hard bottom (tested on the current bed zb). The cell's own sides first, then its
// neighbours' sides: two exposed neighbours close their common face from both cells, and
// the two passes keep their threads from writing the same side at once.
void sed_close_exposed_hard_bottom_faces() {
  const auto& g = grid_def;
  const auto& s = sed_def;
  const auto& zb = g.zb;
  const auto& hardbot = s.hardbot;
  auto& acoef = flow_def.acoef;
  const int nhb = s.nhbcell;
  auto closes = [&](int w, int k) {
    const int n = g.cell2cell(w, k);
    return zb(n) <= hardbot(n) || zb(w) > zb(n);
  };
#pragma omp parallel
  {
#pragma omp for schedule(static)
    for (int j = 1; j <= nhb; ++j) {
      const int w = s.hbcell(j);
      if (zb(w) > hardbot(w)) continue;
      for (int k = 1; k <= g.ncface(w); ++k)
        if (closes(w, k)) acoef(w, k) = 0.0f;
    }
#pragma omp for schedule(static)
    for (int j = 1; j <= nhb; ++j) {
      const int w = s.hbcell(j);
      if (zb(w) > hardbot(w)) continue;
      for (int k = 1; k <= g.ncface(w); ++k)
        if (closes(w, k)) acoef(g.cell2cell(w, k), g.llec2llec(w, k)) = 0.0f;
    }
  }
}

void BEDSLOPE() {
  for (int ks = 1; ks <= sed_def.nsed; ++ks) {
    bed_slope_conductances(ks);
    close_open_boundaries();
    sed_close_exposed_hard_bottom_faces();
    bed_slope_source(ks);
  }
}

void sed_avalanche_alloc() {
  const auto& g = grid_def;
  auto& s = sed_def;
  const int nt = std::max(g.ncellstot, 0);
  s.dzbface.resize(nt, g.nmaxfaces, 0.0f);
  s.avalscale.resize(nt, 1.0f);
  s.avalregular.resize(nt, 0);
  for (int m = 1; m <= g.ncellsreg; ++m) s.avalregular(g.idreg(m)) = 1;
  if (s.singlesize) return;
  s.dzbkaval.resize(nt, s.nsed, 0.0);
  s.avalpeel.resize(nt, 0.0);
  s.avalgot.resize(nt, 0.0);
  s.avalslice.resize(nt, s.nsed, 0.0);
  s.avalgain.resize(nt, s.nsed, 0.0);
  s.avallayers.resize(std::max(omp_get_max_threads(), 1), s.nlay + s.nsed, 0.0);
}

int sed_avalanche() {
  auto& s = sed_def;
  // The work arrays are the set-up's (sed_avalanche_alloc).
  const bool graded = !s.singlesize;
  if (graded) {
    auto& dzk = s.dzbkaval;
    auto& gain = s.avalgain;
    auto& peel = s.avalpeel;
    auto& got = s.avalgot;
    const int nc = grid_def.ncells, ns = s.nsed;
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nc; ++i) {
      peel(i) = got(i) = 0.0;
      for (int k = 1; k <= ns; ++k) {
        dzk(i, k) = 0.0;
        gain(i, k) = 0.0;
      }
    }
  }
  const Avalanche av{s.repose, s.repose + kSlopeMargin, 0.5f * s.avalrelax, s.avalrelax};
  int nface = 0;
  for (int it = 1; it <= s.avalmaxiter; ++it) {
    nface = avalanche_iteration(av);
    if (nface == 0) return it;
  }
  if (s.avalmaxiter >= 1)
    con_line(ValueLine()
                 .text("Aval iter")
                 .text(std::to_string(s.avalmaxiter))
                 .text(" Aval #")
                 .text(std::to_string(nface))
                 .str());
  return std::max(s.avalmaxiter, 0);
}

void AVALANCHE() { sed_avalanche(); }

}  // namespace zor
