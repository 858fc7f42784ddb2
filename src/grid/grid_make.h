// Writing Cartesian grid files: the grid-maker tool's core, also used by tests and examples to
// make grids of any size.
//
// File layout (PLOV), for a grid group named <name>:
//   <name>                      GRID group
//   <name>/CoordsI, CoordsJ     east edges of the columns, north edges of the rows (m)
//   <name>/PROPERTIES/CellTypes one type per cell, columns fastest from the south-west
//                               corner: 1 active, 0 inactive
//   <name>/Datasets/Depth       scalar dataset, one time step (0 h): depth per cell (m,
//                               positive down)
//   <name>/Datasets/<dataset>   further scalar datasets laid out like the depth (roughness,
//                               stem density, ...), one time step (0 h)
// The cards that read it: GRID_FILE <file>, BATHYMETRY_DATASET <file> "<name>/Datasets/Depth",
// GRID_CELL_TYPES "<name>/PROPERTIES/CellTypes".
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zor {

struct CartGridDescription {
  std::string name = "Grid";
  std::vector<double> coordsi;  // ncellsi increasing edges
  std::vector<double> coordsj;  // ncellsj increasing edges
  std::vector<int> celltypes;   // ncellsi * ncellsj
  std::vector<float> depth;     // ncellsi * ncellsj
  // Further per-cell scalar datasets: name under <name>/Datasets/ and ncellsi * ncellsj values.
  std::vector<std::pair<std::string, std::vector<float>>> datasets;
};

// Checks the grid description and writes the file: first into a new file beside it, renamed into
// place once complete, so an existing file is never left half-written. Returns "" on success, else
// the reason.
std::string grid_write_cart_file(const std::filesystem::path& file,
                                 const CartGridDescription& desc);

// The three card lines that read a file written by grid_write_cart_file.
std::vector<std::string> grid_cart_cards(const std::string& file, const std::string& name);

// The grid-maker command (arguments without the program name); prints its usage or errors on
// the console and returns the program's exit status.
//   --out FILE           grid file to write (required); an existing file is replaced only
//                        with --force
//   --ni N --nj N        columns and rows (required)
//   --dx D --dy D        cell width and height in m (required)
//   --name NAME          grid group name (default Grid)
//   --depth D0           depth (m, positive down) at the origin (default 1)
//   --slope-x SX         depth change per m eastward (default 0)
//   --slope-y SY         depth change per m northward (default 0):
//                        depth = D0 + SX x + SY y at each cell centre
//   --depth-file FILE    text file of ni * nj depths instead (blanks, commas or line ends
//                        between values; rows from the south, columns from the west);
//                        -999 marks an inactive cell
//   --dataset NAME SRC   also write the scalar dataset <name>/Datasets/NAME: SRC is one number
//                        for every cell or a text file laid out like the depth file; may be
//                        given more than once
int grid_make_main(const std::vector<std::string>& args);

}  // namespace zor
