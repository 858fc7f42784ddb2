// Solver table, defaults, storage and the offered solver block reader.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "grid/grid_def.h"
#include "solvers/csr_lib.h"
#include "solvers/ilu_lib.h"
#include "solvers/solver_def.h"
#include "util/card_block.h"
#include "util/card_file.h"
#include "util/list_read.h"

namespace zor {

namespace {

const char* const kSolverNames[9] = {"ADI",      "GAUSS-SEIDEL", "GAUSS-SEIDEL-SOR",
                                     "BICGSTAB", "GMRES",        "HYBRID",
                                     "SIP",      "ICCG",         "ICCGSTAB"};

bool is_krylov_type(int t) { return t >= kSolverBiCGSTAB && t <= kSolverHybrid; }

}  // namespace

void SOLVER_DEFAULTS() {
  auto& sd = solver_def;
  sd = SolverDef{};
  sd.solvernames.resize_bounds(0, 8, std::string{});
  for (int t = 0; t <= 8; ++t) sd.solvernames(t) = kSolverNames[t];
  sd.solvertype = kSolverGMRES;
  sd.lfil = 8;
  sd.droptol = 0.001f;
  sd.permtol = 0.5f;
  sd.solverset.resize(4);
  const float relax[4] = {0.8f, 1.0f, 0.8f, 0.8f};
  for (int r = 1; r <= 4; ++r) sd.solverset(r).relax = relax[r - 1];
}

bool solver_grid_is_five_point() {
  const auto& g = grid_def;
  if (g.igridtype != 0 || g.ncellsjnt > 0 || g.nmaxfaces != 4) return false;
  for (int i = 1; i <= g.ncells; ++i) {
    if (g.ncface(i) != 4) return false;
    // The south and west neighbours form the lower triangle: numbered below the cell, or
    // ghosts. North and east neighbours are numbered above it, or ghosts.
    const int n = g.cell2cell(i, 1), e = g.cell2cell(i, 2);
    const int s = g.cell2cell(i, 3), w = g.cell2cell(i, 4);
    if (s < 1 || w < 1 || n < 1 || e < 1) return false;
    if (s >= i && s <= g.ncells) return false;
    if (w >= i && w <= g.ncells) return false;
    if (n <= i || e <= i) return false;
  }
  return true;
}

void SOLVER_WORK_ALLOC() {
  auto& sd = solver_def;
  const auto& g = grid_def;
  if (sd.csr_ready) ilu_work_alloc();
  if (sd.nwork == g.ncellstot && sd.ap.size() == std::max(g.ncells, 0)) return;
  // Sized once per grid; a solve never allocates after this.
  const int nt = std::max(g.ncellstot, 0);
  const int nc = std::max(g.ncells, 0);
  sd.ap.resize(nc);
  sd.kv.resize(4, nc);
  for (auto* w : {&sd.w1, &sd.w2, &sd.w3, &sd.w4, &sd.w5, &sd.w6, &sd.w7}) w->resize(nt);
  sd.nwork = g.ncellstot;
  sd.five_point = solver_grid_is_five_point();
  solver_colour_cells();
}

// Cells in increasing order, each taking the lowest colour that none of its active neighbours
// has yet; a neighbour is a cell across a face of either of the two (the connectivity is taken
// both ways, so a list that names a neighbour on one side only still separates the two). On
// a Cartesian grid numbered row by row this is the red-black (chequerboard) colouring; on any
// grid it needs at most one colour more than the largest number of neighbours of a cell.
void solver_colour_cells() {
  auto& sd = solver_def;
  const auto& g = grid_def;
  const int n = std::max(g.ncells, 0);
  // Neighbour lists of the active cells in compressed form, both directions.
  std::vector<int> start(n + 2, 0), nb;
  auto for_links = [&](auto&& fn) {
    for (int i = 1; i <= n; ++i)
      for (int k = 1; k <= g.ncface(i); ++k) {
        const int j = g.cell2cell(i, k);
        if (j >= 1 && j <= n && j != i) fn(i, j);
      }
  };
  for_links([&](int i, int j) {
    ++start[i + 1];
    ++start[j + 1];
  });
  for (int i = 1; i <= n; ++i) start[i + 1] += start[i];
  nb.resize(start[n + 1]);
  std::vector<int> fill(start.begin(), start.end());
  for_links([&](int i, int j) {
    nb[fill[i]++] = j;
    nb[fill[j]++] = i;
  });

  std::vector<int> colour(n + 1, 0), seen(1, 0);  // seen(c): last cell that found colour c
  int nc = 0;
  for (int i = 1; i <= n; ++i) {
    for (int p = start[i]; p < start[i + 1]; ++p) seen[colour[nb[p]]] = i;  // colour 0: none yet
    int c = 1;
    while (c <= nc && seen[c] == i) ++c;
    if (c > nc) {
      nc = c;
      seen.push_back(0);
    }
    colour[i] = c;
  }

  sd.ncolours = nc;
  sd.colourstart.resize(nc + 1, 0);
  for (int i = 1; i <= n; ++i) ++sd.colourstart(colour[i]);
  int first = 1;
  for (int c = 1; c <= nc + 1; ++c) {
    const int count = c <= nc ? sd.colourstart(c) : 0;
    sd.colourstart(c) = first;
    first += count;
  }
  sd.colourcells.resize(n);
  std::vector<int> next(nc + 1);
  for (int c = 1; c <= nc; ++c) next[c] = sd.colourstart(c);
  for (int i = 1; i <= n; ++i) sd.colourcells(next[colour[i]]++) = i;
}

void SOLVER_ALLOC() {
  auto& sd = solver_def;

  // Fix the solver type in force before any storage is sized, so that a replacement always
  // finds the storage it needs.
  const int t0 = sd.solvertype;
  if (t0 == kSolverADI) {
    warn({"WARNING: Solver type ADI solves no system", "  GAUSS-SEIDEL is used instead"});
    sd.solvertype = kSolverGaussSeidel;
  } else if (t0 >= kSolverSIP && t0 <= kSolverICCGSTAB && !solver_grid_is_five_point()) {
    warn({fmt::format("WARNING: Solver type {} needs a Cartesian grid without joint cells",
                      sd.solvernames(t0)),
          "  GMRES is used instead"});
    sd.solvertype = kSolverGMRES;
  } else if (t0 < 0 || t0 > 8) {
    warn({fmt::format("WARNING: Unknown solver type {}", t0), "  GMRES is used instead"});
    sd.solvertype = kSolverGMRES;
  }

  SOLVER_WORK_ALLOC();
  if (!is_krylov_type(sd.solvertype)) return;
  sd.lfil = (sd.solvertype == kSolverGMRES) ? 8 : 35;
  solver_csr_alloc();
}

void solver_csr_alloc() {
  auto& sd = solver_def;
  csr_forget_links();
  const auto& g = grid_def;
  const int nt = std::max(g.ncellstot, 0);
  const int nc = std::max(g.ncells, 0);
  const int nf = g.nmaxfaces;
  sd.aa.resize(nt * (nf + 1), 0.0f);
  sd.ia.resize(nc + 1);
  sd.ja.resize(std::max(40 * nt, nc * (nf + 1)));
  sd.diagpos.resize(nc);
  sd.lowerface.resize(nc, nf);
  sd.upperface.resize(nc, nf);
  sd.csrpos.resize_bounds(1, nc, 0, nf, 0);
  sd.nupper.resize(nc);
  sd.nlower.resize(nc);
  // The shared factor set has room for 40 entries per cell. The equations' own sets hold
  // every entry the fill allows (lfil L and lfil - 1 U entries per row), within that room;
  // HYBRID solves only the pressure correction by a Krylov solver.
  const int room = std::max(40 * nt, nc + 1);
  ilu_factors_alloc(sd.ilu[0], room, false);
  const long long full = 2LL * std::max(sd.lfil, 1) * nc + 1;
  const int own = static_cast<int>(std::min<long long>(room, full));
  const int nown = sd.solvertype == kSolverHybrid ? 1 : 3;
  for (int e = 1; e <= 3; ++e) ilu_factors_alloc(sd.ilu[e], e <= nown ? own : 0, e <= nown);
  ilu_work_alloc();
  CSR_PATTERN();
  sd.csr_ready = true;
}

void SOLVER_BLOCK_READ(solver_set_type& rec) {
  const auto& names = solver_def.solvernames;
  CardBlock block({"SOLVER_END"});
  std::string word;
  while (block.next(word)) {
    const std::string& line = card_current_line();
    auto read = [&](ListTarget value) {
      std::string card;
      if (list_read(line, {&card, value}) != 0)
        fatal_stop({fmt::format("ERROR: Could not read line {} of {}", card_current_line_number(),
                                card_file.path.string()),
                    "  " + line});
    };
    if (word == "MATRIX_SOLVER" || word == "SOLVER_TYPE") {
      std::string name;
      read(&name);
      for (int t = 0; t <= 8; ++t) {
        if (name == names(t)) {
          rec.isolver = t;
          break;
        }
      }
    } else if (word == "RELAXATION") {
      read(&rec.relax);
    } else if (word == "SUCCESSIVE_OVER_RELAXATION_CONSTANT" || word == "SOR_CONSTANT" ||
               word == "SOR") {
      read(&rec.sorconst);
    } else if (word == "ITERATIONS") {
      read(&rec.niter);
      rec.niter0 = rec.niter;
    }
  }
}

}  // namespace zor
