// Grid cards of the flow card file and the grid block of the run summary.
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/list_read.h"
#include "util/quantity.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

// Handles one card if it belongs to the grid and stores its values in grid_def. found is set to
// true first and reset only in the last branch, so a caller can tell that the card is not a grid
// card. Names are compared exactly as written here. In the file and path cards, word takes the
// first item of the line and is not used further.
void GRID_CARDS(const std::string& card, bool& found) {
  auto& g = grid_def;
  found = true;
  std::string word;
  if (card == "GRID_MODIFICATION_NUMBER") {
    read_card_values(card, {&word, &g.igridmod});
  } else if (card == "GRID_FILE") {
    std::string name;
    read_card_values(card, {&word, &name});
    g.gridfile = complete_name(name);
    // A 2dm extension (any case) selects the unstructured mesh.
    std::string ext = FILEEXT(g.gridfile);
    LOWERCASE(ext);
    // Only the first three characters count, and an extension that is shorter or empty simply does
    // not match. Any other extension leaves igridtype as it stands.
    if (ext.compare(0, 3, "2dm") == 0) g.igridtype = 2;
  } else if (is_one_of(card, {"TELESCOPING", "TELESCOPING_FILE"})) {
    std::string name;
    read_card_values(card, {&word, &name});
    g.telfile = complete_name(name);
    // Named on a card, the file must be there: the grid reader checks when it reads.
    g.telcard =
        "line " + std::to_string(card_current_line_number()) + " of " + card_file.path.string();
  } else if (card == "BATHYMETRY_DATASET") {
    // The depth is always read from the grid file; the named file is kept only to warn when
    // it is another one.
    std::string file;
    read_card_values(card, {&word, &file, &g.depthpath});
    g.depthfile = complete_name(file);
    g.depthcard =
        "line " + std::to_string(card_current_line_number()) + " of " + card_file.path.string();
  } else if (card == "GRID_CELL_TYPES") {
    read_card_values(card, {&word, &g.celltypespath});
  } else if (card == "GRID_ANGLE") {
    // The card gives the orientation clockwise; the grid keeps it counter-clockwise.
    float value = 360.0f - g.gridangle;
    // value starts from the present angle turned to the card's sense, so if it is left unchanged
    // the conversion below gives the same angle back.
    int status = 0;
    CARD_VALUE_UNITS("deg", "deg", value, status);
    // A card angle of 30 is stored as 330, and 0 is stored as 360, not reduced to 0.
    g.gridangle = 360.0f - value;
  } else if (card == "GRID_ORIGIN_X") {
    int status = 0;
    CARD_VALUE_UNITS("m", "m", g.xorigin, status);
  } else if (card == "GRID_ORIGIN_Y") {
    int status = 0;
    CARD_VALUE_UNITS("m", "m", g.yorigin, status);
  } else if (card == "CELL_LATITUDES") {
    CARD_DATASET(run_def.mpfile, run_def.flowpath, g.cellatfile, g.cellatpath);
  } else if (card == "CELL_LONGITUDES") {
    CARD_DATASET(run_def.mpfile, run_def.flowpath, g.cellonfile, g.cellonpath);
  } else if (is_one_of(card, {"AVERAGE_LATITUDE", "LATITUDE_AVERAGE"})) {
    int status = 0;
    CARD_VALUE_UNITS("deg", "deg", g.avglat, status);
    // The check comes after the read, so it sees the value in degrees.
    card_value_range(kLatitudes, g.avglat);
  } else if (card == "AVERAGE_LONGITUDE") {
    // Accepted and ignored.
  } else if (is_one_of(card, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
    PROJ_HORIZ_BLOCK(g.gridproj);
  } else if (is_one_of(card, {"VERTICAL_PROJECTION_BEGIN", "VERT_PROJ_BEGIN"})) {
    // Both projection blocks fill the same gridproj, each for its own part.
    PROJ_VERT_BLOCK(g.gridproj);
  } else {
    // Nothing in grid_def has been changed when this is reached.
    found = false;
  }
}

// Builds the grid block of the summary as a list of lines and hands it over in one call at the
// end. The cell counts are taken straight from grid_def, so the grid must have been read and built
// before this runs.
void GRID_PRINT() {
  const auto& g = grid_def;
  std::string dir, base, ext;
  FILEPARTS(g.gridfile, dir, base, ext);
  std::vector<std::string> lines;
  lines.push_back("");
  lines.push_back("Grid ");
  // The directory is left out; only the base name and extension are shown.
  lines.push_back("  Grid File:                   " + std::string(" ") + base + "." + ext);
  lines.push_back("  Depth Dataset:               " + std::string(" ") +
                  std::string(trim_trailing(g.depthpath)));
  // Orientation and origin are printed for Cartesian and telescoping grids only; a mesh, type 2,
  // skips them.
  if (g.igridtype < 2) {
    // This is the stored counter-clockwise angle, so a GRID_ANGLE card of 30 shows up here as 330.
    lines.push_back("  Orientation:                 " + fmt_F_whole(g.gridangle, 8, 3) + " deg");
    lines.push_back("  x-Origin:                    " + fmt_F_whole(g.xorigin, 13, 3) + " m");
    lines.push_back("  y-Origin:                    " + fmt_F_whole(g.yorigin, 13, 3) + " m");
  }
  lines.push_back("  Average Latitude:            " + fmt_F_whole(g.avglat, 6, 2) + " deg");
  // The total includes ghost cells. A Cartesian grid of two active cells side by side has six open
  // sides, hence six ghosts, and prints 8 total and 2 active.
  lines.push_back("  Total cells:                 " + fmt_I_whole(g.ncellstot, 7));
  lines.push_back("  Active cells:                " + fmt_I_whole(g.ncells, 7));
  if (g.igridtype == 1) {
    lines.push_back("  Telescoping:                  ON");
    lines.push_back("  Regular cells:              " + fmt_I_whole(g.ncellsreg, 7));
    lines.push_back("  Joint cells:                " + fmt_I_whole(g.ncellsjnt, 7));
  } else {
    // A mesh takes this branch too, not just a plain Cartesian grid.
    lines.push_back("  Telescoping:                  OFF");
  }
  const auto& p = g.gridproj;
  // Looks up a name by its index. An index below zero or past the end of the table yields an empty
  // string instead of reading outside it.
  auto word = [](const auto& table, int index) {
    return index >= 0 && index < static_cast<int>(table.size())
               ? std::string(table[static_cast<std::size_t>(index)])
               : std::string();
  };
  lines.push_back("  Horizontal Projection");
  lines.push_back("    Coordinate System:          " + word(projnames, p.hsystem));
  // A local coordinate system prints neither datum nor zone, but its units still follow.
  if (p.hsystem != kSysLocal) {
    lines.push_back("    Datum:                      " + word(datumnames, p.hdatum));
    lines.push_back("    Zone:                       " + fmt_I_whole(p.zone, 4));
  }
  lines.push_back("    Units:                      " + word(unitnames, p.hunits));
  report(lines);
}

}  // namespace zor
