// Horizontal eddy viscosity of the depth-averaged flow.
//
// Each call sets the cell viscosity vis from the turbulence model, adjusts the cells next to
// dry cells and walls and the wet cells squeezed between dry cells, and carries the result to
// the faces as visk, the diffusion coefficient of the momentum equations.
//
// Bottom-generated part cb u* h: depth mean of the parabolic profile, cb = kappa/6 (Elder 1959).
// Mixing length: Prandtl (1925).
// Subgrid strain-rate part: Smagorinsky (1963).
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "boundary/feature.h"
#include "coupling/steer_def.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/intp_face_lib.h"
#include "physics/feature.h"
#include "structures/feature.h"
#include "util/run_def.h"

namespace zor {

namespace {

constexpr float kDryVis = 1.0e-6f;  // viscosity of dry cells under the strain-rate models

// Scratch of the serial passes' cells: the flow module's, sized by size_flow_scratch.
EddyVisWork& work = flow_def.eddyviswork;

bool has_wall_face(int i) {
  const auto& g = grid_def;
  const auto& iwet = flow_def.iwet;
  for (int k = 1; k <= g.ncface(i); ++k) {
    const int j = g.cell2cell(i, k);
    if (iwet(j) == 0 || j > g.ncells) return true;
  }
  return false;
}

// Gathers the wall and narrow cells in parallel, and counts the dry cells. Each thread takes one
// contiguous range of cells, so concatenating the threads' cells in thread order keeps the
// increasing order.
void gather_cells(int& nwallcells, int& nnarrowcells, int& ndry) {
  const auto& g = grid_def;
  const auto& iwet = flow_def.iwet;
  const auto& iwetdry2 = flow_def.iwetdry2;
  const int nc = g.ncells;
  if (work.wallcells.size() != nc) {
    work.wallcells.resize(nc, 0);
    work.narrowcells.resize(nc, 0);
    work.wallvis.resize(nc, 0.0f);
    work.narrowvis.resize(nc, 0.0f);
  }
  if (work.behindvis.size() != g.ncellstot) work.behindvis.resize(g.ncellstot, 0.0f);
  // Sized once for as many threads as the machine has, so that a later change of the thread
  // count allocates nothing.
  const int maxthr = std::max(omp_get_max_threads(), omp_get_num_procs());
  if (static_cast<int>(work.nwall.size()) < maxthr + 1) {
    work.nwall.assign(maxthr + 1, 0);
    work.nnarrow.assign(maxthr + 1, 0);
  }
#pragma omp parallel
  {
    const int nthr = omp_get_num_threads(), t = omp_get_thread_num();
    const int lo = 1 + static_cast<int>(static_cast<long long>(nc) * t / nthr);
    const int hi = static_cast<int>(static_cast<long long>(nc) * (t + 1) / nthr);
    int nw = 0, nn = 0, nd = 0;
    for (int i = lo; i <= hi; ++i) {
      nw += iwet(i) == 1 && has_wall_face(i) ? 1 : 0;
      nn += iwetdry2(i) == 1 ? 1 : 0;
      nd += iwet(i) == 0 ? 1 : 0;
    }
    work.nwall[t + 1] = nw;
    work.nnarrow[t + 1] = nn;
#pragma omp single
    ndry = 0;
#pragma omp atomic
    ndry += nd;
#pragma omp barrier
#pragma omp single
    {
      work.nwall[0] = work.nnarrow[0] = 0;
      for (int s = 1; s <= nthr; ++s) {
        work.nwall[s] += work.nwall[s - 1];
        work.nnarrow[s] += work.nnarrow[s - 1];
      }
    }
    int mw = work.nwall[t], mn = work.nnarrow[t];
    for (int i = lo; i <= hi; ++i) {
      if (iwet(i) == 1 && has_wall_face(i)) work.wallcells(++mw) = i;
      if (iwetdry2(i) == 1) work.narrowcells(++mn) = i;
    }
#pragma omp single
    {
      nwallcells = work.nwall[nthr];
      nnarrowcells = work.nnarrow[nthr];
    }
  }
}

// Model step over the computational cells, one loop per model and wave variant. With
// S^2 = 2 (ux^2 + vy^2) + (uy + vx)^2, u* the bed friction velocity, Cd the drag coefficient,
// U the current speed, h the depth and W the wave part (inline or given waves only):
//   0 CONSTANT       nu = c0                                            (no waves, no limit)
//   1 FALCONER       nu = min(c0 + cb Cd U h + W, vismax)               (wet and dry cells)
//   2 PARABOLIC      nu = min(c0 + cb u* h + W, vismax)                 (wet and dry cells)
//   3 SUBGRID-WU     nu = min(c0 + sqrt((cb u* h)^2 + cvisharea2 S^2) + W, vismax)
//   4 MIXING-LENGTH  nu = min(c0 + sqrt((cb u* h)^2 + (0.41 lm)^4 S^2) + W, vismax),
//                    lm = min(dwall, cvishor h)
//   5 SUBGRID        nu = min(c0 + cb u* h + cvisharea |S| + W, vismax)
//   W = cviswav Hs Uorb + cvisbrk h (max(D, 1e-15) / rho)^0.33333
// Models 3 to 5 give dry cells 1e-6 m^2/s.
template <int kModel, bool kWaves>
void model_step() {
  const auto& g = grid_def;
  const auto& hd = hydro_def;
  auto& f = flow_def;
  const auto& fr = fric_def;
  const auto& sd = steer_def;
  const float c0 = hd.cviscon, cb = hd.cvisbot, chor = hd.cvishor, numax = hd.vismax;
  const float ch = hd.cvisharea, ch2 = hd.cvisharea2;
  const float cw = hd.cviswav, cbrk = hd.cvisbrk, rhow = hd.rhow;
  constexpr float kappa = 0.41f;
  const int nc = g.ncells;
  auto& vis = f.vis;
  const auto& h = f.h;
  const auto wave = [&](int i) {
    return cw * sd.Whgt(i) * sd.Worb(i) +
           cbrk * h(i) * std::pow(std::max(sd.Wdiss(i), 1.0e-15f) / rhow, 0.33333f);
  };
  const auto strain2 = [&](int i) {
    const float sxy = f.duy(i) + f.dvx(i);
    return 2.0f * (f.dux(i) * f.dux(i) + f.dvy(i) * f.dvy(i)) + sxy * sxy;
  };
  if constexpr (kModel == 0) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nc; ++i) vis(i) = c0;
  } else if constexpr (kModel == 1 || kModel == 2) {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nc; ++i) {
      float nu;
      if constexpr (kModel == 1)
        nu = c0 + cb * fr.cfrict(i) * f.uv(i) * h(i);
      else
        nu = c0 + cb * fr.ustar(i) * h(i);
      if constexpr (kWaves) nu += wave(i);
      vis(i) = std::min(nu, numax);
    }
  } else {
#pragma omp parallel for schedule(static)
    for (int i = 1; i <= nc; ++i) {
      if (f.iwet(i) != 1) {
        vis(i) = kDryVis;
        continue;
      }
      const float bot = cb * fr.ustar(i) * h(i);
      float nu;
      if constexpr (kModel == 3) {
        nu = c0 + std::sqrt(bot * bot + ch2 * strain2(i));
      } else if constexpr (kModel == 4) {
        const float lm = std::min(f.dwall(i), chor * h(i));
        const float kl = kappa * lm;
        const float kl2 = kl * kl;
        nu = c0 + std::sqrt(bot * bot + kl2 * kl2 * strain2(i));
      } else {
        nu = c0 + bot + ch * std::sqrt(strain2(i));
      }
      if constexpr (kWaves) nu += wave(i);
      vis(i) = std::min(nu, numax);
    }
  }
}

template <int kModel>
void model_step_waves(bool waves) {
  if (waves)
    model_step<kModel, true>();
  else
    model_step<kModel, false>();
}

// Wall step. A wet cell next to a dry or ghost cell takes the viscosity of its cells across
// from that wall (the faces of the opposite direction; c0 when there is none), and the cell
// behind the wall gets the same value. On grids with polygon cells the cell behind the wall
// takes the wet cell's value instead, and the wet cell keeps its own.
//
// Every value is formed from the field as the model step left it, never from one the step has
// just set, and a cell with several wall faces takes the mean of their values, a dry cell
// behind the walls of several wet cells the mean of theirs (a ghost cell lies behind one face
// of one cell): the result does not depend on the order of the cells or of their faces. Swept in
// place in increasing order, with the last wall face of a cell deciding, a cell took its
// neighbour's new value or its old one as the numbering had visited them, and its last face in
// face order (north before south): on flats symmetric north-south, a bank cell opened by the
// front beside a telescoping joint took the new value of the coarse cell south of it, and its
// mirror image the old one of the coarse cell north of it, 16 % apart; the two cells' levels
// parted by 3.8e-6 m in one step, and within a tide the front opened cells on one side only.
//
// The value of the wall face k of wet cell i.
float wall_face_value(int i, int k) {
  const auto& g = grid_def;
  const auto& vis = flow_def.vis;
  const float c0 = hydro_def.cviscon;
  if (g.is_mesh()) return vis(i);
  const int opp = g.idiropp(g.idirface(i, k));
  int nopp = 0;
  float sum = 0.0f;
  for (int m = 1; m <= g.ncface(i); ++m) {
    if (g.idirface(i, m) != opp) continue;
    ++nopp;
    sum += vis(g.cell2cell(i, m)) - c0;
  }
  return c0 + sum / (static_cast<float>(nopp) + 1e-15f);
}

bool is_wall_face(int i, int k) {
  const auto& g = grid_def;
  const int j = g.cell2cell(i, k);
  return flow_def.iwet(j) == 0 || j > g.ncells;
}

// `ndry` dry computational cells; the pass over them is skipped where there are none.
void wall_step(int nwallcells, int ndry) {
  if (nwallcells == 0) return;
  const auto& g = grid_def;
  const auto& iwet = flow_def.iwet;
  auto& vis = flow_def.vis;
  auto& wallvis = work.wallvis;
  auto& behind = work.behindvis;
  const int nc = g.ncells;
  const bool mesh = g.is_mesh();
#pragma omp parallel
  {
    // The new values, from the field as it stands.
#pragma omp for schedule(static)
    for (int m = 1; m <= nwallcells; ++m) {
      const int i = work.wallcells(m);
      int n = 0;
      float sum = 0.0f;
      for (int k = 1; k <= g.ncface(i); ++k) {
        if (!is_wall_face(i, k)) continue;
        const float v = wall_face_value(i, k);
        const int j = g.cell2cell(i, k);
        if (j > nc) behind(j) = v;
        ++n;
        sum += v;
      }
      wallvis(m) = mesh ? vis(i) : sum / static_cast<float>(n);
    }
    if (ndry > 0) {
#pragma omp for schedule(static)
      for (int j = 1; j <= nc; ++j) {
        if (iwet(j) != 0) continue;
        int n = 0;
        float sum = 0.0f;
        for (int m = 1; m <= g.ncface(j); ++m) {
          const int i = g.cell2cell(j, m);
          if (i > nc || iwet(i) != 1) continue;
          ++n;
          sum += wall_face_value(i, g.llec2llec(j, m));
        }
        behind(j) = n > 0 ? sum / static_cast<float>(n) : vis(j);
      }
    }
    // Then set.
#pragma omp for schedule(static)
    for (int m = 1; m <= nwallcells; ++m) {
      const int i = work.wallcells(m);
      vis(i) = wallvis(m);
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int j = g.cell2cell(i, k);
        if (j > nc) vis(j) = behind(j);
      }
    }
    if (ndry > 0) {
#pragma omp for schedule(static)
      for (int j = 1; j <= nc; ++j)
        if (iwet(j) == 0) vis(j) = behind(j);
    }
  }
}

// Narrow-cell step: a wet cell between dry cells takes the mean viscosity of its wet
// neighbours (c0 without any), all from the field the wall step left, so that the order of
// the cells does not matter (swept in place, a narrow cell took the new value of a narrow
// neighbour visited before it and the old one of a neighbour visited after).
void narrow_step(int nnarrowcells) {
  if (nnarrowcells == 0) return;
  const auto& g = grid_def;
  const auto& iwet = flow_def.iwet;
  auto& vis = flow_def.vis;
  auto& nv = work.narrowvis;
  const float c0 = hydro_def.cviscon;
#pragma omp parallel
  {
#pragma omp for schedule(static)
    for (int m = 1; m <= nnarrowcells; ++m) {
      const int i = work.narrowcells(m);
      int nw = 0;
      float sw = 0.0f;
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int j = g.cell2cell(i, k);
        nw += iwet(j);
        sw += static_cast<float>(iwet(j)) * (vis(j) - c0);
      }
      nv(m) = c0 + sw / (static_cast<float>(nw) + 1e-15f);
    }
#pragma omp for schedule(static)
    for (int m = 1; m <= nnarrowcells; ++m) vis(work.narrowcells(m)) = nv(m);
  }
}

}  // namespace

void FLOW_EDDYVIS() {
  // The model and the wave variant are chosen once per call; another index leaves the cell
  // values of the previous call.
  const bool waves = run_def.runmode >= 3;
  switch (hydro_def.iturb) {
    case 0:
      model_step<0, false>();
      break;
    case 1:
      model_step_waves<1>(waves);
      break;
    case 2:
      model_step_waves<2>(waves);
      break;
    case 3:
      model_step_waves<3>(waves);
      break;
    case 4:
      model_step_waves<4>(waves);
      break;
    case 5:
      model_step_waves<5>(waves);
      break;
    default:
      break;
  }
  BND_GHOST_COPY(flow_def.vis);
  int nwallcells = 0, nnarrowcells = 0, ndry = 0;
  gather_cells(nwallcells, nnarrowcells, ndry);
  wall_step(nwallcells, ndry);
  narrow_step(nnarrowcells);
  INTP_CELL2FACE(flow_def.iwet, flow_def.vis, 3, flow_def.visk);
  STRUCT_EDDYVIS();
}

}  // namespace zor
