// Grid routines offered to the other subsystems: the grid card reader and summary, the
// projection card blocks, the Cartesian grid reader and the Cartesian/telescoping geometry, the
// cell-id check and the coordinate-system reader of PLOV grid files. The data they fill is
// grid_def (grid/grid_def.h).
#pragma once

#include <string>
#include <vector>

#include "base/array.h"
#include "grid/grid_def.h"
#include "grid/proj_def.h"
#include "util/card_file.h"

namespace zor {

// Card reader of the grid cards (GRID_FILE, BATHYMETRY_DATASET, GRID_ANGLE, ...; the horizontal
// and vertical projection blocks of the flow grid). Sets found when it claims the card.
void GRID_CARDS(const std::string& card, bool& found);

// The grid block of the run summary, on the console and in the diagnostic file.
void GRID_PRINT();

// Reads a projection block of the card file into proj; the card loop has just read the
// block's BEGIN line. Reads up to the END line; stops the run on an invalid value, on a block
// inside the block and at the end of the card file.
void PROJ_HORIZ_BLOCK(proj_type& proj);
void PROJ_VERT_BLOCK(proj_type& proj);
// The same in another card file (a parent run's), positioned after the BEGIN line.
void PROJ_HORIZ_BLOCK(CardFileState& cf, proj_type& proj);
void PROJ_VERT_BLOCK(CardFileState& cf, proj_type& proj);

// Builds the Cartesian grid from the PLOV grid file named by gridfile: active cells, sizes,
// centres, bed elevations, neighbours, ghost cells and the full/active maps.
void GRID_READ_CART();

// Builds the same from the grid file's contents: column and row edge coordinates (m from the
// origin, increasing), one cell type per full-grid cell (> 0 active), one depth per full-grid
// cell (m, positive down); full-grid cells numbered (j-1)*ncellsi + i. `source` names the
// file in error messages.
void grid_build_cart(const std::vector<float>& coordsi, const std::vector<float>& coordsj,
                     const std::vector<int>& celltypes, const std::vector<float>& depth,
                     const std::string& source);

// Completes grid_def for Cartesian and telescoping grids: areas, llec2llec, face geometry,
// regular and joint cells, face ownership, global coordinates, projection descriptions.
void GRID_GEOMETRY_CART();
// Shared by the Cartesian and the mesh geometry: stops unless the horizontal units of gridproj
// are metres; areaavg, areamin, areamax over areap(1..ncells) (with no cell the largest
// single-precision value and its negative).
void grid_check_metres();
void grid_area_stats();

// Turns n full-grid cell ids into computational-cell indices in place; stops the run at the
// first id that is not a computational cell. The lines of `where` (the file and the card that
// gave the ids) follow the message.
void CELL_ID_MAP(int n, Array1<int>& ids, const std::vector<std::string>& where = {});
void CELL_ID_MAP(int n, std::vector<int>& ids, const std::vector<std::string>& where = {});

// Fills gridproj, hprojstr and vprojstr from the coordinate data stored in the PLOV grid file.
void PROJ_READ_PLOV();

}  // namespace zor
