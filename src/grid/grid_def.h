// The flow grid: the one description of cells, faces, ghost cells and their geometry that every
// subsystem reads. Cartesian grids (PLOV grid file), telescoping grids (text file) and
// unstructured meshes (2dm file) are all turned into these arrays.
//
// Filled once at start-up: GRID_DEFAULTS, the grid cards (with the projection blocks), one grid
// reader, one geometry routine. Read-only afterwards, except the bed arrays zb, zbk, dzbx, dzby,
// which the flow initialisation completes and the sediment step updates when the bed changes.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "base/array.h"
#include "grid/proj_def.h"

namespace zor {

// The null value: what a dry or inactive cell holds in the model's output datasets (their
// "nullvalue" property), in the level eta of a dry cell, and in the full-grid and node copies
// of cell values where no active or wet cell gives one.
inline constexpr float kNullValue = -999.0f;

// Face directions on Cartesian and telescoping grids (idirface), in the grid frame.
inline constexpr int kNorth = 1;  // +y
inline constexpr int kEast = 2;   // +x
inline constexpr int kSouth = 3;  // -y
inline constexpr int kWest = 4;   // -x

// The axis a face's outward unit normal (nx, ny) lies along, the one test of "a face along x"
// for every grid kind: y for a north or south face (a face along x, |ny| > 0.999), x for an
// east or west face (a face along y, |nx| > 0.999), oblique for a mesh face more than 2.56
// degrees (acos 0.999) off both axes. Cartesian and telescoping faces are never oblique.
enum class NormalAxis { x, y, oblique };
inline NormalAxis face_axis(float nx, float ny) {
  if (std::fabs(ny) > 0.999f) return NormalAxis::y;
  if (std::fabs(nx) > 0.999f) return NormalAxis::x;
  return NormalAxis::oblique;
}

// A nodestring of a mesh: nnode node ids (the terminating id stored as its absolute value),
// nedge = nnode - 1 edges.
struct nodestring_type {
  int nedge = 0;
  int nnode = 0;
  Array1<int> node;
};

// Scratch of the dataset readers (dset_read.cpp) for one record, kept so that the per-step
// reads of wave fields allocate nothing (size_dset_read_scratch).
struct DsetReadScratch {
  Array1<float> scal;  // (ncellsfull)
  Array2<float> vec;   // (ncellsfull, 2), components adjacent
  std::vector<double> times;
};

// Cell and face numbering, shown on a 3 x 2 Cartesian grid whose full-grid cell [2] is
// inactive. Full-grid numbers n = (j-1)*ncellsi + i (columns fastest) in brackets; active
// numbers 1..ncells in file order; ghost cells gN follow, ncells+1..ncellstot, in the order of
// their active cell and, within it, of its faces 1 north, 2 east, 3 south, 4 west:
//
//               g12          g14          g16
//          +------------+------------+------------+
//     g13  |  [4]   3   |  [5]   4   |  [6]   5   |  g17        face 1 (north, +y)
//          +------------+------------+------------+                  |
//      g8  |  [1]   1   | [2] g6 g11 |  [3]   2   |  g9     4 -------+------- 2
//          |            |  g15       |            |       (west)     |     (east, +x)
//          +------------+------------+------------+             face 3 (south, -y)
//               g7                        g10
//
//   ncellsfull = 6, ncells = 5, ncellstot = 17. The inactive cell [2] holds three ghosts:
//   g6 east of cell 1, g11 west of cell 2 and g15 south of cell 4.
//   cell2cell(1, 1..4) = (3, 6, 7, 8); cell2cell(4, 1..4) = (14, 5, 15, 3).
//   idactive(0..6) = (0, 1, 0, 2, 3, 4, 5); idfull(1..5) = (1, 3, 4, 5, 6).
//   A ghost's only link is the face back to its cell: g6 lies east of cell 1, so
//   cell2cell(6, 4) = 1 and its other faces hold 0.
//   cell2cell(cell2cell(i,k), llec2llec(i,k)) = i for every face of every active cell.
//   Per-face arrays are (ncellstot, nmaxfaces), the face index fastest, so the faces of one
//   cell lie together; on Cartesian and telescoping grids only the rows of active cells are
//   filled (ghost rows hold 0 except the link back).
//
// Face geometry of face k of cell i with neighbour nb = cell2cell(i,k), in the grid frame:
//
//        +-------------------+
//        |                   |      (fnx, fny)  outward unit normal
//        |     i  o-----r--->|--->  r = (rx, ry) from the centre of i to the point of the face
//        |                   |         line straight across from the centre of nb;
//        |                   |         rn = part of r along the normal, rp = r - rn
//        +-------------------+      ds  face length, dn  centre distance along the normal,
//                                   dcc straight centre distance, dsxy = ds/dn
struct GridDef {
  // ---- Grid type, files and settings (grid cards) ----
  int igridtype = 0;          // 0 Cartesian, 1 telescoping, 2 unstructured mesh
  std::string gridfile;       // grid file (GRID_FILE); default "<card dir><base>_grid.h5"
  std::string telfile;        // telescoping grid file (TELESCOPING)
  std::string telcard;        // "line N of <card file>" of the TELESCOPING card; empty when the
                              // file is the default one beside the card file
  std::string depthpath;      // path of the depth dataset in the grid file
  std::string depthcard;      // "line N of <card file>" of the BATHYMETRY_DATASET card, or empty
  std::string depthfile;      // file named on BATHYMETRY_DATASET; the depth is read from gridfile,
                              // and the reader warns when the two differ
  std::string celltypespath;  // path whose group holds the CellTypes property
  std::string cellatfile, cellatpath;  // per-cell latitudes (CELL_LATITUDES)
  std::string cellonfile, cellonpath;  // per-cell longitudes (CELL_LONGITUDES)
  float gridangle = 0.0f;  // deg, counter-clockwise from the global x axis to the grid x axis
  float xorigin = 0.0f;    // m, global x of the grid origin
  float yorigin = 0.0f;    // m, global y of the grid origin
  float avglat = 0.0f;     // deg, average latitude
  int igridmod = 0;        // grid modification number (wave-coupling caches compare it)

  // ---- Counts ----
  int ncellsfull = 0;    // cells of the grid file, inactive ones included (mesh: nodes)
  int ncellsi = 0;       // columns of a Cartesian grid
  int ncellsj = 0;       // rows of a Cartesian grid
  int ncells = 0;        // active (computational) cells
  int ncellstot = 0;     // ncells plus ghost cells: extent of every per-cell array
  int nnodes = 0;        // mesh nodes; 0 on other grids
  int ncellsreg = 0;     // regular cells
  int ncellsjnt = 0;     // joint cells (a neighbour differs in size by more than 20 %)
  int ncellspoly = 0;    // polygon cells; 0 on Cartesian and telescoping grids
  int nmaxfaces = 4;     // largest ncface: second extent of every per-face array
  int nstencx = 2;       // largest x-derivative stencil of a regular cell (neighbours)
  int nstency = 2;       // largest y-derivative stencil of a regular cell (neighbours)
  int nmaxcellnode = 4;  // largest number of cells around a mesh node
  // An unstructured mesh: all its cells are polygon cells, and no other grid kind has one.
  bool is_mesh() const { return ncellspoly > 0; }

  // ---- Cell arrays (1..ncellstot) ----
  Array1<float> x, y;              // cell centre (m) in the grid frame; on a mesh the centroid
                                   // in the mesh file's coordinates, which far from their
                                   // origin are coarse in single precision: take differences
                                   // of centres from centre_x, centre_y (below), distances
                                   // across a face from dcc, rx, ry
  Array1<float> dx, dy;            // cell size (m) along x and y (Cartesian, telescoping)
  float half_cell_x = 0.0f;        // half the smallest dx and dy, once the flow first asks
  float half_cell_y = 0.0f;        // (half_smallest_cell); 0 until then
  Array1<float> areap;             // cell area (m^2)
  Array1<float> xglobal, yglobal;  // cell centre in the global projection
  Array1<float> zb;                // bed elevation (m, positive up) = -depth
  Array1<int> ncface;              // number of faces of the cell
  Array1<int> icol, jrow;          // column and row of an active Cartesian cell; 0 on ghosts
  Array1<float> dzbx, dzby;        // bed slopes dzb/dx, dzb/dy
  Array1<int> nfaceown;            // number of faces the cell owns
  Array1<int> nxface, nyface;      // of them the east/west and the north/south ones

  // Mesh: the centroid in double precision (ghosts too); empty on the other grids, whose x, y
  // are exact.
  Array1<double> xcentre, ycentre;

  // ---- Per-face arrays (1..ncellstot, 1..nmaxfaces) ----
  Array2<int> cell2cell;   // cell across face k (active or ghost)
  Array2<int> idirface;    // direction 1..4 of face k (Cartesian, telescoping)
  Array2<int> llec2llec;   // number of the same face seen from the neighbour
  Array2<float> zbk;       // bed elevation at the face
  Array2<float> ds;        // face length (m)
  Array2<float> dcc;       // distance between the two cell centres (m)
  Array2<float> fnx, fny;  // outward unit normal
  Array2<float> dn;        // centre distance along the normal (m)
  Array2<float> dnx, dny;  // fnx*dn, fny*dn
  Array2<float> rx, ry;    // cell centre to the face's reference point
  Array2<float> rnx, rny;  // part of (rx, ry) along the normal
  Array2<float> rpx, rpy;  // part of (rx, ry) along the face
  Array2<float> dsx, dsy;  // ds*fnx, ds*fny
  Array2<float> dsxy;      // ds/dn, geometric factor of a diffusive face conductance
  Array2<int> kfaceown;    // face numbers owned by the cell, 1..nfaceown(i)
  Array2<int> kxface;      // owned east/west face numbers, 1..nxface(i)
  Array2<int> kyface;      // owned north/south face numbers, 1..nyface(i)

  // ---- Cell lists and maps ----
  // Cell ids. A cell id given by the user (cell strings of boundaries, cells of structures) is
  // a full-grid cell number, turned into an active number through idactive:
  //   Cartesian, telescoping: the cell's number in the grid file, inactive cells included;
  //                           idactive has extent 0..ncellsfull.
  //   mesh:                   the element number of the 2dm file. Every element is a
  //                           computational cell, so idactive(0..ncells) and
  //                           idfull(1..ncells) are the identity (idactive(0) = 0).
  //                           ncellsfull is the number of nodes there and sizes full-grid
  //                           datasets only (one value per node); it is not idactive's extent.
  Array1<int> idactive;  // active number of a full-grid cell; 0 inactive; entry 0 is 0, so a
                         // neighbour number 0 maps to no cell
  Array1<int> idfull;    // full-grid number of each active cell (first ncells entries)
  Array1<int> idreg;     // regular cells, increasing (1..ncellsreg)
  Array1<int> idjnt;     // joint cells, increasing (1..ncellsjnt)

  // ---- Whole-grid area statistics over the active cells ----
  float areaavg = 0.0f;
  float areamin = 0.0f;
  float areamax = 0.0f;

  // ---- Mesh-only arrays (not allocated on Cartesian and telescoping grids) ----
  Array1<float> xnode, ynode;            // node coordinates (m) as the file gives them
  Array1<double> xnoded, ynoded;         // the same in double precision: the mesh geometry is
                                         // computed from them, shifted to a local origin, so
                                         // small cells far from the origin stay accurate
  Array1<float> zbnode;                  // node bed elevation (m, positive up)
  Array2<int> cell2node;                 // (ncellstot, nmaxfaces) nodes of each cell
  Array2<int> node2cell;                 // (nnodes, nmaxcellnode) cells around each node
  Array1<int> nncell;                    // (nnodes) entries of node2cell per node
  int nnodestr = 0;                      // number of nodestrings
  std::vector<nodestring_type> nodestr;  // nodestring n is nodestr[n - 1]

  // ---- Direction tables ----
  // idiropp(d): opposite direction of d; dirsign(d): sign of the outward normal of d along
  // its axis.
  Array1<int> idiropp = Array1<int>(4);
  Array1<float> dirsign = Array1<float>(4);

  // ---- Coordinate system of the flow grid ----
  proj_type gridproj;    // filled by the projection blocks of the grid cards
  std::string hprojstr;  // horizontal system description for save-point headers
  std::string vprojstr;  // vertical system description

  // ---- Scratch of the dataset readers, sized by size_dset_read_scratch ----
  DsetReadScratch dsetread;
};
inline GridDef grid_def;

// Cell centre i in double precision, for differences between centres: on a projected mesh
// (northings of millions of metres, where single precision steps by half a metre) the centroid
// as the geometry computed it, on the other grids the stored centre, which their geometry
// forms exactly. A difference of two centres is then the geometry's to its rounding, and on
// Cartesian and telescoping grids, rounded to single precision, the difference of x or y.
inline double centre_x(int i) {
  const auto& g = grid_def;
  return g.xcentre.size() >= i ? g.xcentre(i) : static_cast<double>(g.x(i));
}
inline double centre_y(int i) {
  const auto& g = grid_def;
  return g.ycentre.size() >= i ? g.ycentre(i) : static_cast<double>(g.y(i));
}

// The side of face k of cell i (neighbour nb, the same face numbered l there) whose value a
// one-sided skewness correction carries along the face, on a Cartesian or telescoping grid:
//
//        +-----------+-----+        A large cell i meets two small cells on its east side.
//        |           |  n1 |        Each small cell spans its whole face, so the normal line
//        |     i  o  +-----+        through the face centre passes through its centre; the
//        |           |  n2 |        large cell's centre lies off that line by its offset
//        +-----------+-----+        rp(i,k) (= y(n2) - y(i) on the face to n2).
//
// The larger cell along the face (size: dy on east and west faces, dx on north and south ones)
// is the one carried, by its offset rp (rpy or rpx): a choice made by the geometry alone, not by
// which of the two cells owns the face, so the mirror image of a grid gets the mirror image of
// the scheme. Cells of one size along a face have aligned centres and carry nothing, nor does a
// face whose larger cell has no offset.
enum class SkewSide { none, own, neighbour };
inline SkewSide skew_side(int i, int k, int nb, int l, const Array2<float>& rp,
                          const Array1<float>& size) {
  constexpr float kNoOffset = 1.0e-6f;  // m, an offset below this is alignment
  if (size(i) > size(nb) && std::fabs(rp(i, k)) > kNoOffset) return SkewSide::own;
  if (size(nb) > size(i) && std::fabs(rp(nb, l)) > kNoOffset) return SkewSide::neighbour;
  return SkewSide::none;
}

// Resets grid_def to its defaults: counts 0, nmaxfaces 4, nstencx = nstency = 2,
// nmaxcellnode 4, the direction tables, grid type 0, angle, origin, latitude and
// modification number 0, blank dataset paths and descriptions, gridproj LOCAL in metres with
// zone 0. The grid and telescoping file names set by the run control are kept.
// The first call of the flow initialisation, before any card is read.
void GRID_DEFAULTS();

// Zero-gradient ghost layer of a cell array whose ghost entries carry no boundary data of their
// own: every ghost cell takes the value of the active cell it belongs to (a ghost's only link),
// so a face loop can interpolate across a ghost face like any other. In parallel over the active
// cells; each ghost has one owner, so no two threads write one entry. Several arrays are
// filled in the same pass over the cells.
template <class... More>
void fill_ghosts_from_cells(Array1<float>& a, More&... more) {
  const auto& g = grid_def;
  const int ncells = g.ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) {
      const int nb = g.cell2cell(i, k);
      if (nb > ncells) {
        a(nb) = a(i);
        ((more(nb) = more(i)), ...);
      }
    }
}

// Copies between active-cell arrays (1..ncellstot) and full-grid arrays (1..ncellsfull),
// visiting the full-grid cells in increasing order. For Cartesian and telescoping grids only:
// the full grid of a mesh is its nodes, reached through the node weights, and the four copies
// stop the run with an "ERROR: " on a mesh.
//
// MAP_TO_FULL: dst is first set to kNullValue everywhere; then dst(n) = src(idactive(n)) for every
// active full-grid cell n, with mode 1 always and with any other mode only when the cell is
// wet (iwet(i) = 1, the flow's wet mask). dst is resized to ncellsfull.
void MAP_TO_FULL(const Array1<int>& iwet, const Array1<float>& src, Array1<float>& dst, int mode);
// The same for a vector: dst(n, c) for full-grid cell n and component c = 1, 2, the component
// index fastest (the two components of one cell lie next to each other); dst is resized to
// (ncellsfull, 2).
void MAP_TO_FULL_VEC(const Array1<int>& iwet, const Array1<float>& srcx, const Array1<float>& srcy,
                     Array2<float>& dst, int mode);
// dst(idactive(n)) = src(n) for every active full-grid cell n; other dst values unchanged.
void MAP_TO_ACTIVE(const Array1<float>& src, Array1<float>& dst);
// dstx(i) = src(n,1), dsty(i) = src(n,2) for the same pairs (src laid out as MAP_TO_FULL_VEC's
// dst).
void MAP_TO_ACTIVE_VEC(const Array2<float>& src, Array1<float>& dstx, Array1<float>& dsty);

}  // namespace zor
