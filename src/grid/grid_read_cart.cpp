// Reading a Cartesian grid from its PLOV grid file.
//
// The file holds, for a grid of ncellsi columns and ncellsj rows:
//   <grid>/CoordsI, <grid>/CoordsJ   east edges of the columns and north edges of the rows (m
//                                    from the origin), in the grid's group: depthpath up to
//                                    its first "/"
//   celltypespath                    integer property, one type per full-grid cell (> 0
//                                    active): Grid/PROPERTIES/CellTypes, or another set of
//                                    types beside it, read by the name the path ends in
//   depthpath                        scalar dataset, time step 1: depth per full-grid cell
//                                    (m, positive down)
// A coordinate or the depth of an active cell that is not finite or lies beyond its range
// (kGridCoordinates, kGridDepths), and edges that do not rise from above 0, stop the run naming
// the file, the item, the entry and the value.
#include <filesystem>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/input_files.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/grid_pv_handles.h"
#include "plov/plov_binding.h"

namespace zor {

namespace {

[[noreturn]] void missing(const std::string& what, const std::string& path,
                          const std::string& file) {
  fatal_stop({"ERROR: Could not read " + what + " \"" + path + "\" of grid file " + file});
}

// The depth dataset, and the grid's group, which is the depth path's first component, both come
// from the BATHYMETRY_DATASET card: a path mistyped there is named with the card's line.
[[noreturn]] void missing_from_depth_path(const std::string& what, const std::string& path,
                                          const std::string& file) {
  const auto& g = grid_def;
  const std::string card = g.depthcard.empty() ? "" : " (" + g.depthcard + ")";
  fatal_stop({"ERROR: Could not read " + what + " \"" + path + "\" of grid file " + file,
              "  The grid's group is the first component of the depth dataset's path \"" +
                  g.depthpath + "\" of card BATHYMETRY_DATASET" + card,
              "  Check the path: the grid's group holds CoordsI and CoordsJ, and the depth "
              "dataset lies in it"});
}

// Whether two names denote the same file.
bool same_file(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

}  // namespace

void GRID_READ_CART() {
  auto& g = grid_def;
  const std::string file = g.gridfile;
  g.nmaxfaces = 4;
  g.nstencx = 2;
  g.nstency = 2;

  if (g.depthpath.empty())
    fatal_stop({"ERROR: No BATHYMETRY_DATASET card names the depth dataset of grid file " + file});
  if (g.celltypespath.empty())
    fatal_stop({"ERROR: No GRID_CELL_TYPES card names the cell types of grid file " + file});
  if (!g.depthfile.empty() && !same_file(g.depthfile, file)) {
    warn({"WARNING: BATHYMETRY_DATASET names the file " + g.depthfile,
          "  The depth is read from the grid file " + file});
  }

  PvFile f(file);
  if (!f.ok()) fatal_stop({"ERROR: Could not open grid file " + file});
  register_input_file(file);

  // The cell-types group is celltypespath up to its last "/", the grid's group depthpath up
  // to its first "/" (both blank, meaning the root, when the path has no "/").
  const auto last = g.celltypespath.rfind('/');
  const std::string typesgroup =
      last == std::string::npos ? std::string() : g.celltypespath.substr(0, last + 1);
  const std::string typesname =
      last == std::string::npos ? g.celltypespath : g.celltypespath.substr(last + 1);
  const auto first = g.depthpath.find('/');
  const std::string gridgroup =
      first == std::string::npos ? std::string() : g.depthpath.substr(0, first + 1);

  PvGroup types(f.id(), typesgroup);
  if (!types.ok()) missing("the cell-types group", typesgroup, file);
  int nfull = 0, ni = 0, nj = 0, status = 0;
  PV_GET_PROPERTY_LENGTH(types.id(), typesname, nfull, status);
  if (status < 0) missing("the cell types", g.celltypespath, file);
  // The depth dataset first: a mistyped path most often names no dataset at all.
  if (!PvGroup(f.id(), g.depthpath).ok())
    missing_from_depth_path("the depth dataset", g.depthpath, file);
  PvGroup grid(f.id(), gridgroup);
  if (!grid.ok()) missing_from_depth_path("the grid group", gridgroup, file);
  PV_GET_PROPERTY_LENGTH(grid.id(), "CoordsI", ni, status);
  if (status < 0) missing_from_depth_path("the column coordinates", gridgroup + "CoordsI", file);
  PV_GET_PROPERTY_LENGTH(grid.id(), "CoordsJ", nj, status);
  if (status < 0) missing_from_depth_path("the row coordinates", gridgroup + "CoordsJ", file);

  if (static_cast<long long>(ni) * nj != nfull) {
    fatal_stop({"MAPPING ERROR: Grid structure is not understood by this code",
                "  Grid file " + file + ": " + std::to_string(ni) + " x " + std::to_string(nj) +
                    " columns and rows, " + std::to_string(nfull) + " cell types in \"" +
                    g.celltypespath + "\""},
               ToDiag::no);
  }

  std::vector<float> coordsi(static_cast<std::size_t>(ni)), coordsj(static_cast<std::size_t>(nj));
  std::vector<float> depth(static_cast<std::size_t>(nfull));
  std::vector<int> celltypes(static_cast<std::size_t>(nfull));
  PV_READ_PROPERTY_FLOAT(grid.id(), "CoordsI", ni, coordsi, status);
  if (status < 0) missing("the column coordinates", gridgroup + "CoordsI", file);
  PV_READ_PROPERTY_FLOAT(grid.id(), "CoordsJ", nj, coordsj, status);
  if (status < 0) missing("the row coordinates", gridgroup + "CoordsJ", file);
  {
    PvGroup dset(f.id(), g.depthpath);
    if (!dset.ok()) missing("the depth dataset", g.depthpath, file);
    PV_READ_SCALAR_VALUES_AT_INDEX(dset.id(), 1, nfull, depth, status);
    if (status < 0) missing("time step 1 of the depth dataset", g.depthpath, file);
  }
  PV_READ_PROPERTY_INT(types.id(), typesname, nfull, celltypes, status);
  if (status < 0) missing("the cell types", g.celltypespath, file);
  // Every edge bounds some cell; the depth of a cell that takes no part is never used.
  check_read_values(coordsi, 1, kGridCoordinates, file, "property " + gridgroup + "CoordsI");
  check_read_values(coordsj, 1, kGridCoordinates, file, "property " + gridgroup + "CoordsJ");
  check_read_values(depth, 1, kGridDepths, file, "dataset " + g.depthpath + ", time step 1",
                    celltypes);
  check_grid_edges(coordsi, file, "property " + gridgroup + "CoordsI", "column edges");
  check_grid_edges(coordsj, file, "property " + gridgroup + "CoordsJ", "row edges");

  grid_build_cart(coordsi, coordsj, celltypes, depth, file);
}

}  // namespace zor
