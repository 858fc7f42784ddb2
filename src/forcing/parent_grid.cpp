// The grid of a parent run of this model, read into the parent record: cell centres and sizes
// in the parent grid's own frame (metres from its origin, along its axes), the faces of each
// cell with their directions and neighbours, and an active flag per cell. Cells are numbered
// as the parent's solution records number their values.
//
// Face directions: 1 north, 2 east, 3 south, 4 west. A Cartesian parent has the four faces in
// that order, each leading to the next cell of the ni x nj layout (0 beyond the edge):
//
//            k + ni
//              |1
//   k - 1 -4-  k  -2- k + 1          cell k = (j - 1) ni + i, i fastest
//              |3
//            k - ni
#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/input_files.h"
#include "forcing/nest.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_pv_handles.h"
#include "plov/plov_binding.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "util/string_lib.h"

namespace zor {

namespace {

[[noreturn]] void bad_tel_line(const std::string& file, int line, const std::string& text,
                               const std::string& what) {
  fatal_stop({"ERROR: " + what, fmt::format("  Parent grid {}, line {}: {}", file, line, text)},
             ToDiag::no);
}

[[noreturn]] void plov_failure(const std::string& what, const std::string& path,
                               const std::string& file) {
  fatal_stop({"ERROR: Could not read " + what + " \"" + path + "\" of parent grid file " + file},
             ToDiag::no);
}

void allocate_cells(parent_sim_type& par, int npts, int nmaxfaces) {
  par.npts = npts;
  par.x.resize(npts);
  par.y.resize(npts);
  par.dx.resize(npts);
  par.dy.resize(npts);
  par.ncface.resize(npts);
  par.iactive.resize(npts);
  par.cell2cell.resize_bounds(1, npts, 1, nmaxfaces, 0);
  par.idirface.resize_bounds(1, npts, 1, nmaxfaces, 0);
}

}  // namespace

void PARENT_GRID_READ(parent_sim_type& par) {
  const std::string file(trim_trailing(par.grdfile));
  std::error_code ec;
  RecordReader in;
  if (std::filesystem::is_regular_file(file, ec)) in.open(file, "parent-tel");
  if (!in.is_open()) {
    fatal_stop({" ERROR: Parent grid: ", file, "   not found.",
                "   Make sure path is assigned to parent grid."},
               ToDiag::no, " Press any key to continue.");
  }
  register_input_file(file);

  // The first line is a title; every later line is held to the item rules as it is read.
  std::string text;
  if (!in.next_free_line(text))
    bad_tel_line(file, 1, "", "The parent grid file ends before its cell count");
  auto next_line = [&](const char* what) {
    if (!in.next_line(text)) bad_tel_line(file, in.line_number() + 1, "", what);
  };
  // A record is one line taken whole: after its values the line holds no number (one too many,
  // or a decimal comma that split a value) and no units word. False when the line holds fewer
  // values than the record or one that is not a number.
  auto take = [&](std::initializer_list<RecordTarget> targets, const RecordEnd& end) {
    return in.take_line(targets, end.record, end) == RecordReader::items_ok;
  };
  next_line("The parent grid file ends before its cell count");
  float r1 = 0.0f, r2 = 0.0f, r3 = 0.0f;
  int npts = -1;
  if (!take({&r1, &r2, &r3, &npts}, RecordEnd::record_line("The cell count record")) || npts < 1)
    bad_tel_line(file, in.line_number(), text, "Could not read the cell count of the parent grid");

  in.count_begins(npts, "cells");
  allocate_cells(par, npts, 6);
  // The eight neighbour slots, two per side: north, north, east, east, south, south, west,
  // west; every non-zero slot is the cell's next face.
  constexpr int kSlotDir[8] = {1, 1, 2, 2, 3, 3, 4, 4};
  RecordEnd cell = RecordEnd::record_line("Cell record");
  for (int k = 1; k <= npts; ++k) {
    if (!in.next_line(text)) in.count_short(k - 1);
    const int line = in.line_number();
    cell.number = k;
    int id = 0;
    float x = 0.0f, y = 0.0f, dx = 0.0f, dy = 0.0f, depth = 0.0f;
    int nb[8] = {};
    if (!take({&id, &x, &y, &dx, &dy, &nb[0], &nb[1], &nb[2], &nb[3], &nb[4], &nb[5], &nb[6],
               &nb[7], &depth},
              cell))
      bad_tel_line(file, line, text,
                   "A parent grid cell line needs a number, x, y, dx, dy, eight neighbours and "
                   "the depth");
    // A cell's number is its place in the file: a cell line written twice or left out puts
    // every later cell in another cell's place.
    if (id != k)
      bad_tel_line(file, line, text,
                   fmt::format("Cell line {} holds cell number {}; the cells are numbered 1 to {} "
                               "in the order of their lines",
                               k, id, npts));
    par.x(k) = x;
    par.y(k) = y;
    par.dx(k) = dx;
    par.dy(k) = dy;
    int nf = 0;
    for (int s = 0; s < 8; ++s) {
      if (nb[s] == 0) continue;
      if (nb[s] < 0 || nb[s] > npts)
        bad_tel_line(
            file, line, text,
            fmt::format("Neighbour {} is not a cell of the parent grid (1 to {})", nb[s], npts));
      if (++nf > 6) bad_tel_line(file, line, text, "A parent grid cell has more than six faces");
      par.cell2cell(k, nf) = nb[s];
      par.idirface(k, nf) = kSlotDir[s];
    }
    par.ncface(k) = nf;
    par.iactive(k) = std::fabs(depth + 999.0f) > 0.0001f ? 1 : 0;
  }
  in.count_end();
  par.nactive = 0;
  for (int k = 1; k <= npts; ++k) par.nactive += par.iactive(k);
}

void PARENT_GRID_DSETS(parent_sim_type& par) {
  const std::string file(trim_trailing(par.grdfile));
  const std::string types(trim_trailing(par.celltypespath));
  if (types.empty()) {
    fatal_stop({"ERROR: The parent control file names no GRID_CELL_TYPES",
                "  Parent control file: " + std::string(trim_trailing(par.ctlfile)),
                "  Parent grid file: " + file},
               ToDiag::no);
  }
  PvFile f(file);
  if (!f.ok()) {
    fatal_stop({"ERROR: Could not open the parent grid file as a PLOV file:", file}, ToDiag::no);
  }
  register_input_file(file);

  // The cell types lie in the group of celltypespath up to its last "/", the column and row
  // edges in the grid's group, its first component (the file's root when there is no "/").
  const auto last = types.rfind('/');
  const std::string typesgroup = last == std::string::npos ? std::string() : types.substr(0, last);
  // The property is the path's last component, as written (CellTypes, or a second set of types).
  const std::string typesname = last == std::string::npos ? types : types.substr(last + 1);
  const auto first = types.find('/');
  const std::string gridgroup = first == std::string::npos ? std::string() : types.substr(0, first);

  int npts = 0, ni = 0, nj = 0, status = 0;
  PvGroup tg(f.id(), typesgroup);
  if (!tg.ok()) plov_failure("the cell-types group", typesgroup, file);
  PV_GET_PROPERTY_LENGTH(tg.id(), typesname, npts, status);
  if (status < 0 || npts < 1) plov_failure("the cell types", types, file);
  std::vector<int> celltypes(static_cast<std::size_t>(npts));
  PV_READ_PROPERTY_INT(tg.id(), typesname, npts, celltypes, status);
  if (status < 0) plov_failure("the cell types", types, file);

  PvGroup gg(f.id(), gridgroup);
  if (!gg.ok()) plov_failure("the grid group", gridgroup, file);
  PV_GET_PROPERTY_LENGTH(gg.id(), "CoordsI", ni, status);
  if (status < 0) plov_failure("the column edges", gridgroup + "/CoordsI", file);
  PV_GET_PROPERTY_LENGTH(gg.id(), "CoordsJ", nj, status);
  if (status < 0) plov_failure("the row edges", gridgroup + "/CoordsJ", file);
  if (ni < 1 || nj < 1 || static_cast<long long>(ni) * nj != npts) {
    fatal_stop({"MAPPING ERROR: Grid structure is not understood by this code",
                fmt::format("  Parent grid file {}: {} x {} columns and rows, {} cell types", file,
                            ni, nj, npts)},
               ToDiag::no);
  }
  // Edges with CoordsI(0) = CoordsJ(0) = 0 in front.
  std::vector<float> ci(static_cast<std::size_t>(ni) + 1, 0.0f);
  std::vector<float> cj(static_cast<std::size_t>(nj) + 1, 0.0f);
  PV_READ_PROPERTY_FLOAT(gg.id(), "CoordsI", ni, std::span<float>(ci).subspan(1), status);
  if (status < 0) plov_failure("the column edges", gridgroup + "/CoordsI", file);
  PV_READ_PROPERTY_FLOAT(gg.id(), "CoordsJ", nj, std::span<float>(cj).subspan(1), status);
  if (status < 0) plov_failure("the row edges", gridgroup + "/CoordsJ", file);
  // The same rules as for the run's own grid.
  const std::span<const float> edgesi = std::span<const float>(ci).subspan(1);
  const std::span<const float> edgesj = std::span<const float>(cj).subspan(1);
  check_read_values(edgesi, 1, kGridCoordinates, file, "property " + gridgroup + "/CoordsI");
  check_read_values(edgesj, 1, kGridCoordinates, file, "property " + gridgroup + "/CoordsJ");
  check_grid_edges(edgesi, file, "property " + gridgroup + "/CoordsI", "column edges");
  check_grid_edges(edgesj, file, "property " + gridgroup + "/CoordsJ", "row edges");

  allocate_cells(par, npts, 4);
  par.nactive = 0;
  for (int j = 1; j <= nj; ++j) {
    for (int i = 1; i <= ni; ++i) {
      const int k = (j - 1) * ni + i;
      par.dx(k) = ci[i] - ci[i - 1];
      par.dy(k) = cj[j] - cj[j - 1];
      par.x(k) = ci[i] - par.dx(k) / 2.0f;
      par.y(k) = cj[j] - par.dy(k) / 2.0f;
      const int type = celltypes[static_cast<std::size_t>(k - 1)];
      par.iactive(k) = type > 0 ? 1 : type;
      if (type > 0) ++par.nactive;
      par.ncface(k) = 4;
      for (int f = 1; f <= 4; ++f) par.idirface(k, f) = f;
      par.cell2cell(k, 1) = j < nj ? k + ni : 0;
      par.cell2cell(k, 2) = i < ni ? k + 1 : 0;
      par.cell2cell(k, 3) = j > 1 ? k - ni : 0;
      par.cell2cell(k, 4) = i > 1 ? k - 1 : 0;
    }
  }
}

}  // namespace zor
