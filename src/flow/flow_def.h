// The flow state shared by the hydrodynamic core and the transport models: current and previous
// time levels, the storage of one linear system, the momentum and pressure-correction sources,
// the pressure-correction work arrays, the gradients and the eddy viscosity. The grid
// operators, the discretisation and the solvers read none of it directly: their callers hand
// them what they need (the wet mask, the face fluxes and coefficients, the skewness switch).
//
// Per-cell arrays have extent ncellstot (computational cells 1..ncells first, then the ghost
// cells); per-face arrays (ncellstot, nmaxfaces), entry (i,k) for face k of cell i:
//
//          cell2cell(i,1)
//            +-------+
//            |   k=1 |
//  (i,4) k=4 |   i   | k=2 (i,2)     flux(i,k) > 0: water leaves cell i through face k
//            |   k=3 |               acoef(i,k): coefficient of the neighbour across face k
//            +-------+
//          cell2cell(i,3)
//
// p is 9.81 x the water-surface elevation (m^2/s^2). HYDRO_ALLOC creates the arrays with the
// initial values given beside them (0 unless said otherwise); HYDRO_DEALLOC releases them.
#pragma once

#include <algorithm>
#include <vector>

#include "base/array.h"

namespace zor {

// Scratch of the wetting and drying (wetdry.cpp), per cell (ncellstot).
struct WetDryWork {
  Array1<int> fail;                  // cells that fail a removal rule in the first test
  Array1<int> inlist;                // 1 while the cell is on the work list
  Array1<int> mark;                  // connection mark of the ponding fill
  Array1<int> list;                  // work list (removal re-tests, flood fill, newly wetted cells)
  Array1<int> front;                 // dry cells that water beside them reaches this step
  int nfront = 0;                    // how many of them (none: no face rule of the front acts)
  Array1<float> unew, vnew, visnew;  // new values of the newly wetted cells, per list entry
};

// Scratch of the step's volume closure (flow_volume.cpp), per cell (ncellstot).
struct VolumeWork {
  Array1<double> out, in;  // outflow and inflow of each cell (m^3/s)
  Array1<float> theta;     // share of its outflow a cell gives (1 for ghost cells)
  Array1<float> pores;     // share of a cell open to the water (rubble-mound porosity, else 1)
  // The sweeps in flow order: the cells whose share is below 1, the number of their givers
  // each still waits for (-1 once visited), the cells ready to visit (capacity ncellstot), and
  // what the structures bring in and take out at the shares of the sweep before.
  std::vector<int> limited, ready;
  Array1<int> waiting;
  Array1<double> moved_in, moved_out;
};

// Scratch of the eddy viscosity (physics/eddyvis.cpp): the cells that need its serial passes,
// in increasing order: wet cells with a wall face (a dry or ghost neighbour) and the cells
// flagged as wet between dry cells (iwetdry2); per cell (ncells) and per thread.
struct EddyVisWork {
  Array1<int> wallcells, narrowcells;
  // New values of the wall cells (by their place in wallcells), of the cells behind walls (by
  // cell number) and of the narrow cells (by their place in narrowcells): each pass forms them
  // all from the field as it stood, then sets them.
  Array1<float> wallvis, behindvis, narrowvis;
  std::vector<int> nwall, nnarrow;  // per thread, then the offsets of each thread's cells
};

// The index of the dry cells of the wall distance (physics/distance2wall.cpp), rebuilt when the
// wet flags or the dry cells' geometry change; its vectors reserved for every cell
// (reserve_for), so that a rebuild allocates nothing.
struct WallIndex {
  // Dry cells as last indexed: flags of every cell, and the dry cells' positions and areas.
  int ncellstot = -1;
  std::vector<int> wet;
  std::vector<int> dry;  // dry cell numbers in increasing order
  std::vector<float> dryx, dryy, dryarea;
  // Bucket grid over the dry cells' bounding box, row-major, nbx x nby buckets of side bs.
  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0, bs = 1.0;
  int nbx = 0, nby = 0;
  std::vector<int> start;         // first entry of each bucket, nbx*nby + 1 offsets
  std::vector<int> cell;          // cell number per entry, grouped by bucket
  std::vector<float> ex, ey, eh;  // its centre and half-width
  std::vector<float> bhalf;       // largest half-width per bucket
  float halfmax = 0.0f;
  double margin = 0.0;    // rounding allowance of the pruning tests (m)
  std::vector<int> slot;  // scratch of the fill
  // Room for nt cells (ncellstot), all of them dry.
  void reserve_for(int nt) {
    const auto n = static_cast<std::size_t>(std::max(nt, 0));
    wet.reserve(n + 1);
    for (auto* v : {&dry, &cell, &slot}) v->reserve(n);
    for (auto* v : {&dryx, &dryy, &dryarea, &ex, &ey, &eh}) v->reserve(n);
    start.reserve(2 * n + 2);
    bhalf.reserve(2 * n + 1);
  }
};

struct FlowDef {
  // ---- Wet flags, per cell ----
  Array1<int> iwet;      // 1 wet, 0 dry, ghost cells included (initial 1)
  Array1<int> iwet1;     // iwet of the previous time level (initial 1)
  Array1<int> iwetdry2;  // 1 for a wet cell with two or more dry neighbours

  // ---- Current level, per cell ----
  Array1<float> u, v;  // depth-averaged velocity (m/s), solved by equations 2 and 3
  Array1<float> p;     // 9.81 x water level (m^2/s^2)
  Array1<float> h;     // total depth (m), at least hmin
  Array1<float> eta;   // water level of the finished step (m), kNullValue in dry cells
  Array1<float> uv;    // current speed (m/s)
  Array1<float> pp;    // pressure correction (m^2/s^2), solved by equation 1

  // ---- Per face ----
  // acoef holds one cell system at a time; SOLVE reads it and leaves it as it is. In one outer
  // iteration of the flow step it holds the momentum system (shared by u and v) from
  // COEFFSOURCESINK_UV and BOUND_UV through the u and v solves into the first loop of
  // COEFSOURCESINK_PP, which reads it and then overwrites it with the pressure-correction
  // system; that one stays through BOUND_PP, its solve and PVFC. A transport step (salinity,
  // sediment) then assembles and solves its own system in it.
  Array2<float> flux;   // volume flux (m^3/s), positive out of the cell
  Array2<float> pk;     // p at the face
  Array2<float> hk;     // water depth at the face (m)
  Array2<float> acoef;  // neighbour coefficient of the linear system being assembled
  Array2<float> visk;   // eddy viscosity (or diffusivity) at the face (m^2/s)
  Array2<float> visk0;  // face eddy viscosity of the flow at the end of the step

  // ---- Previous time levels ----
  Array1<float> u1, v1, p1, h1;
  Array2<float> flux1;
  Array1<float> u2, v2, p2, h2;  // only with the three-level time scheme
  Array2<float> flux2;           // only with the three-level time scheme
  // The level the flow's step ended at (only with the three-level time scheme): a bed that
  // moves after the flow's step displaces water and moves p from it (keep_step_level).
  Array1<float> pstep;
  // The level two back as the last step left it (three levels), from which the step's own p2
  // takes its share of the memory (set_step_share).
  Array1<float> pmem;
  // How many of flux1, flux2 hold the fluxes that ended a step of this run (0 at the start
  // and after a hot start, which keeps no face fluxes).
  int nfluxlevels = 0;

  // ---- Gradients, per cell ----
  Array1<float> dpx, dpy;            // gradient of p (m/s^2)
  Array1<float> dux, duy, dvx, dvy;  // velocity gradients (1/s)
  Array1<float> dppx, dppy;          // gradient of pp

  // ---- Linear-system and source arrays, per cell ----
  Array1<float> su, sv;          // sources: u (and pressure correction, transport), v
  Array1<float> sp;              // diagonal source of the system being assembled
  Array1<float> spu, spv;        // diagonal sources of the u and v systems
  Array1<float> su0, sv0, sp0;   // momentum source parts fixed during a step
  Array1<float> supp0, spp0;     // pressure-correction source parts fixed during a step
  Array1<float> rspp, rsu, rsv;  // per-cell residuals of the p', u and v systems
  Array1<float> apred;           // predictor storage coefficient (ncells elements)

  // ---- Pressure-correction work arrays, per cell ----
  Array1<float> dcoef;       // pressure-gradient coefficient of u (s/m)
  Array1<float> anbratio;    // neighbour sum over relaxed diagonal
  Array1<float> omanbratio;  // 1 - anbratio, formed without cancellation (initial 1)
  Array1<float> uhat, vhat;  // pseudo-velocities (m/s)
  Array1<float> duhatx, duhaty, dvhatx, dvhaty;
  Array1<float> dcoefx, dcoefy;
  Array2<float> ppskew;  // deferred skewness term per face of the pressure correction

  // ---- Scratch of the step, sized by size_flow_scratch ----
  WetDryWork wetdrywork;
  VolumeWork volumework;
  // 1 at a cell whose continuity a structure changes: its faces keep the level whole
  // (water_level_gradient).
  Array1<int> structcells;
  // 1 at a cell whose outflow is given this outer iteration (an intake of a flux boundary, a
  // structure's cell): the correction keeps its level's storage below its bed.
  Array1<int> givendraw;
  // The wet cells whose iterate holds no water, in increasing order (capacity ncells).
  std::vector<int> unheld;
  std::vector<float> unheldshare;  // the share of each of them in a sweep of the cut
  // The eddy viscosity's wall and narrow cells, and the wall distance's index of the dry cells
  // (the latter reserved only for the mixing-length model, which alone asks the distance).
  EddyVisWork eddyviswork;
  WallIndex wallindex;

  // ---- Turbulence ----
  Array1<float> vis;    // eddy viscosity (m^2/s)
  Array1<float> dwall;  // distance to the nearest dry cell (m), only for MIXING-LENGTH (1e8)

  // ---- Allocated by the hydrodynamic initialisation ----
  Array1<float> fc;      // Coriolis parameter (1/s)
  Array1<float> us, vs;  // wave mass-flux velocity (m/s)
  // Predicted depth (m) and velocity (m/s) of the explicit predictor, allocated with the flow
  // arrays (0 until a prediction fills them).
  Array1<float> hpred, upred, vpred;
  // End of the step on a mesh: how far each cell's velocity lies from the one its face fluxes
  // give (m/s; 0 where not every face of the cell carries water): scratch of VELFACE_ETA.
  Array1<float> dufaces, dvfaces;
  // Turbulent stress products vis h du/dx, vis h dv/dx, vis h du/dy, vis h dv/dy of the
  // cross-diffusion terms: scratch, allocated with the flow arrays.
  Array1<float> visdux, visdvx, visduy, visdvy;
  Array1<float> lat;  // cell latitudes (degrees), only while they are read

  // ---- Numerical settings of the face values and the advection ----
  // Skewness correction of face values and transport fluxes (card SKEWNESS_CORRECTION).
  bool skewcor = true;
  // Advection scheme code 0-8 (NONE, HYBRID, POWERLAW, EXPONENTIAL, HLPA, GAMMA, CUBISTA,
  // ALVSMART, HOAB).
  int advscheme = 3;
  // Outer-iteration counter of the current flow step.
  int iterout = 0;
  // The reduction of the first residual at which the Krylov solves of the current step stop:
  // the solvers' kSolveReduction, or further where a drying front's rules can act (flow_imp.cpp,
  // choose_solve_reduction).
  float solvereduction = 0.001f;
  // Steps whose outflow shares stopped at their sweep limit before their end (the first is
  // reported).
  int sharecapsteps = 0;
};
inline FlowDef flow_def;

}  // namespace zor
