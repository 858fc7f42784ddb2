// Boundary strings from boundary-ID files: the cells of a string and the face of each cell
// that opens to the ghost cell behind the boundary.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/fatal.h"
#include "base/input_files.h"
#include "forcing/feature.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "plov/plov_binding.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// The file named by the card and its ID, as the last lines of a message; a string of a PLOV
// file is named by its group path instead of the ID.
std::vector<std::string> with_source(std::vector<std::string> lines, const std::string& file,
                                     int id, const std::string& path = {}) {
  lines.push_back(fmt::format("  Boundary ID file: {}", file));
  if (path.empty())
    lines.push_back(fmt::format("  Boundary ID: {}", id));
  else
    lines.push_back(fmt::format("  Boundary ID path: {}", path));
  return lines;
}

[[noreturn]] void invalid_string_type(const std::string& file, int id, int strtype) {
  fatal_stop(with_source({"ERROR: Invalid boundary string type",
                          fmt::format("  String type: {} (1 cell string, 2 node string)", strtype)},
                         file, id),
             ToDiag::no);
}

// The ID number the ID text holds ("3" of a "bid" or "2dm" reference).
int id_from_text(const std::string& file, const std::string& idtext) {
  int v = 0;
  const std::vector<ListItem> items = list_items(idtext);
  if (items.empty() || items[0].null || !list_parse(items[0].text, v))
    fatal_stop({"ERROR: Could not read the Boundary ID number",
                fmt::format("  Boundary ID file: {}", file),
                fmt::format("  ID text: \"{}\"", trim_trailing(idtext))},
               ToDiag::no);
  return v;
}

bool is_open(int c, int k) { return grid_def.cell2cell(c, k) > grid_def.ncells; }

// Whether face k of cell c continues the string of its neighbour nb: nb has an open face in
// the same direction, or on a mesh an open face that shares a node with it.
bool continues_string(int c, int k, int nb) {
  const auto& g = grid_def;
  const bool mesh = g.igridtype == 2;
  auto node = [&](int cell, int face) {
    return g.cell2node(cell, face > g.ncface(cell) ? 1 : face);
  };
  for (int k2 = 1; k2 <= g.ncface(nb); ++k2) {
    if (!is_open(nb, k2)) continue;
    if (!mesh) {
      if (g.idirface(nb, k2) == g.idirface(c, k)) return true;
      continue;
    }
    const int a = node(c, k), b = node(c, k + 1);
    const int p = node(nb, k2), q = node(nb, k2 + 1);
    if (a == p || a == q || b == p || b == q) return true;
  }
  return false;
}

// Whether cells a and b of a cell string follow each other along the boundary: they share a
// face, or they touch at a corner, as the cells of a boundary that runs diagonally over a
// Cartesian grid in steps do (on a mesh: they share a node).
bool string_neighbours(int a, int b) {
  const auto& g = grid_def;
  for (int k = 1; k <= g.ncface(a); ++k)
    if (g.cell2cell(a, k) == b) return true;
  if (g.igridtype == 2) {
    for (int k = 1; k <= g.ncface(a); ++k)
      for (int m = 1; m <= g.ncface(b); ++m)
        if (g.cell2node(a, k) == g.cell2node(b, m)) return true;
    return false;
  }
  // Rectangles that touch along an edge or at a corner; the tolerance takes up the rounding of
  // single-precision centres and sizes.
  const float ex = 0.5f * (g.dx(a) + g.dx(b)), ey = 0.5f * (g.dy(a) + g.dy(b));
  const float tol = 1.0e-3f * std::min({g.dx(a), g.dx(b), g.dy(a), g.dy(b)});
  return std::fabs(g.x(a) - g.x(b)) <= ex + tol && std::fabs(g.y(a) - g.y(b)) <= ey + tol;
}

// Full-grid id of computational cell c, the number the file gave.
int full_id(int c) {
  const auto& g = grid_def;
  return c >= 1 && c <= g.idfull.size() ? g.idfull(c) : c;
}

// A cell string (computational cells, in string order) must run from cell to neighbouring
// cell along the edge of the grid and name each cell once: a gap, a repeated cell or a cell
// inside the grid (no face open to the outside, so no face the boundary can act on) would
// silently drop cells or turn the string's faces, and with them a flux boundary's inflow
// direction.
void check_cell_string(int n, const Array1<int>& cells, const std::string& file, int id,
                       const std::string& path = {}) {
  std::unordered_map<int, int> first;  // cell -> first position in the string
  for (int s = 1; s <= n; ++s) {
    const auto [at, fresh] = first.emplace(cells(s), s);
    if (!fresh)
      fatal_stop(with_source({"ERROR: Cell listed twice in a boundary cell string",
                              fmt::format("  Cell {} at positions {} and {} of the string",
                                          full_id(cells(s)), at->second, s)},
                             file, id, path),
                 ToDiag::no);
  }
  for (int s = 1; s <= n; ++s) {
    const int c = cells(s);
    bool open = false;
    for (int k = 1; k <= grid_def.ncface(c) && !open; ++k) open = is_open(c, k);
    if (!open)
      fatal_stop(with_source({"ERROR: Boundary cell string holds a cell inside the grid",
                              fmt::format("  Cell {} (position {} of the string) has no face on "
                                          "the edge of the grid",
                                          full_id(c), s)},
                             file, id, path),
                 ToDiag::no);
  }
  for (int s = 2; s <= n; ++s)
    if (!string_neighbours(cells(s - 1), cells(s)))
      fatal_stop(with_source({"ERROR: Consecutive cells of a boundary cell string are not "
                              "neighbours",
                              fmt::format("  Cells {} and {} (positions {} and {} of the string) "
                                          "share no face or corner",
                                          full_id(cells(s - 1)), full_id(cells(s)), s - 1, s)},
                             file, id, path),
                 ToDiag::no);
}

void require_mesh(const std::string& file, int id) {
  const auto& g = grid_def;
  if (g.igridtype != 2 || g.nnodes < 1)
    fatal_stop(with_source({"ERROR: Node strings need an unstructured mesh",
                            "  The grid of this run has no mesh nodes"},
                           file, id),
               ToDiag::no);
}

// A resolved string must hold at least one open face.
void require_open_faces(int ncells, const std::string& file, int id, const std::string& path = {}) {
  if (ncells < 1)
    fatal_stop(with_source({"ERROR: Boundary string has no open face",
                            "  None of its cells lies on the edge of the grid"},
                           file, id, path),
               ToDiag::no);
}

}  // namespace

// The file: the number of strings alone on its first line, then each string: the number of its
// ids alone on a line, then that many ids over as many lines as they need, each string from a
// new line. The counts govern what follows them (RecordReader::count_begins): a string or an id
// too few or too many, a line written twice, a number after a count, stops the run naming the
// file and the line; so do the strings after the wanted one, whose ids are passed over unread.
void BNDID_TEXT_READ(const std::string& file_in, int id, int& n, Array1<int>& ids) {
  const std::string file(trim_trailing(file_in));
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    fatal_stop({"ERROR: Could not find the Boundary ID file:", file}, ToDiag::no);
  RecordReader in;
  if (!in.open(file, "bid"))
    fatal_stop({"ERROR: Could not read Boundary ID File:", file}, ToDiag::no);
  register_input_file(file);
  int nstr = 0;
  if (in.read_values(&nstr, 1, "the number of strings",
                     RecordEnd::record_line("The first line of the Boundary ID file", 0,
                                            "It holds the number of strings alone")) !=
      RecordReader::ok)
    fatal_stop(with_source({"ERROR: Could not read Boundary ID File:", file,
                            "  The file holds no number of strings"},
                           file, id),
               ToDiag::no);
  if (id > nstr)
    fatal_stop(with_source({"ERROR: Boundary ID number is larger than the number of ",
                            "  strings in the Boundary ID File:", file},
                           file, id),
               ToDiag::no);
  if (nstr < 1 || id < 1)
    fatal_stop(with_source({"ERROR: Could not read Boundary ID File:", file}, file, id),
               ToDiag::no);
  const int strings_line = in.line_number();
  in.count_begins(nstr, "strings");
  std::vector<int> v;
  for (int s = 1; s <= nstr; ++s) {
    // Every string the first line counts must be in the file, those after the one wanted too: a
    // shorter file was cut or its count is wrong, and its strings cannot be trusted.
    if (in.at_end()) in.count_short(s - 1);
    int count = 0;
    const std::string counts = fmt::format("The count line of string {}", s);
    if (in.read_values(&count, 1, fmt::format("the id count of string {}", s),
                       RecordEnd::record_line(counts, 0,
                                              "It holds the string's number of ids "
                                              "alone")) != RecordReader::ok)
      in.count_short(s - 1);
    if (count < 0)
      fatal_stop(
          with_source({"ERROR: Could not read Boundary ID File:", file,
                       fmt::format("  String {} has {} ids (line {})", s, count, in.line_number())},
                      file, id),
          ToDiag::no);
    const std::string what = fmt::format("ids of string {}", s);
    in.count_begins(count, what);
    // The ids of the wanted string and those before it are read as numbers; after it only the
    // layout matters.
    const bool read = s <= id;
    v.assign(static_cast<std::size_t>(read ? count : 0), 0);
    int got = 0;
    const auto status =
        in.read_items(count, what,
                      [&](int k, const std::string& text) {
                        if (read && !list_parse(text, v[static_cast<std::size_t>(k)])) return false;
                        got = k + 1;
                        return true;
                      },
                      false, nullptr,
                      {fmt::format("The ids of string {}", s),
                       fmt::format("The string counts {} {} on line {}", count,
                                   count == 1 ? "id" : "ids", in.line_number())});
    if (status == RecordReader::bad_item)
      fatal_stop(with_source({"ERROR: Could not read Boundary ID File:", file,
                              fmt::format("  Line {}: \"{}\" is not an integer ({})",
                                          in.line_number(), in.bad_item_text(), what)},
                             file, id),
                 ToDiag::no);
    if (status != RecordReader::items_ok) in.count_short(got);
    in.count_begins(nstr, "strings", strings_line);
    if (s != id) continue;
    ids.resize(count);
    for (int m = 1; m <= count; ++m) ids(m) = v[static_cast<std::size_t>(m - 1)];
    n = count;
  }
  in.count_end();
}

void BNDID_PLOV_READ(const std::string& file_in, const std::string& path_in, int& n,
                     Array1<int>& ids) {
  const std::string file(trim_trailing(file_in));
  const std::string path(trim_trailing(path_in));
  hid_t fid = -1, gid = -1, hs = 0;
  auto close = [&] {
    int st = 0;
    if (gid >= 0) PV_CLOSE_GROUP(gid, st);
    if (fid >= 0) PV_CLOSE_FILE(fid, st);
    gid = fid = -1;
  };
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) PV_OPEN_FILE(file, 1, fid, hs);
  register_input_file(file);
  if (!std::filesystem::exists(file, ec) || hs < 0) {
    fid = -1;
    fatal_stop({"ERROR: Could not open PLOV Boundary ID File:", file, " Check the input and rerun"},
               ToDiag::no, " Press any key to continue.");
  }
  PV_OPEN_GROUP(fid, path, gid, hs);
  if (hs < 0) {
    gid = -1;
    close();
    fatal_stop({"ERROR: Incorrect Boundary ID Path", "File " + file, "Path " + path,
                " Check the input and rerun"},
               ToDiag::no, " Press any key to continue.");
  }
  int count = 0, st = 0;
  PV_GET_PROPERTY_LENGTH(gid, "Cells", count, st);
  Array1<int> v(std::max(count, 0));
  if (st >= 0 && count > 0)
    PV_READ_PROPERTY_INT(gid, "Cells", count, std::span<int>(v.data(), v.size()), st);
  close();
  if (st < 0 || count < 0)
    fatal_stop({"ERROR: Could not read the property Cells of the Boundary ID Path", "File " + file,
                "Path " + path},
               ToDiag::no);
  ids = std::move(v);
  n = count;
}

void NODESTRING_CELLS(int m, const Array1<int>& nodes, int& ncells, Array1<int>& cells,
                      Array1<int>& faces, const std::string& file, int id) {
  const auto& g = grid_def;
  if (m < 2)
    fatal_stop(with_source({"ERROR: A node string needs at least two nodes",
                            fmt::format("  The string has {} node(s)", std::max(m, 0))},
                           file, id),
               ToDiag::no);
  require_mesh(file, id);
  ncells = m - 1;
  cells.resize(ncells, 0);
  faces.resize(ncells, 0);
  for (int e = 1; e <= ncells; ++e) {
    const int a = nodes(e), b = nodes(e + 1);
    bool found = false;
    if (a >= 1 && a <= g.nnodes && b >= 1 && b <= g.nnodes) {
      for (int j = 1; j <= g.nncell(a) && !found; ++j) {
        const int c = g.node2cell(a, j);
        if (c < 1 || c > g.ncells) continue;
        const int nf = g.ncface(c);
        for (int k = 1; k <= nf; ++k) {
          const int p = g.cell2node(c, k), q = g.cell2node(c, k == nf ? 1 : k + 1);
          if ((p == a && q == b) || (p == b && q == a)) {
            cells(e) = c;
            faces(e) = k;
            found = true;
            break;
          }
        }
      }
    }
    if (!found)
      fatal_stop(with_source({"ERROR: Node string edge is not a face of an active cell",
                              fmt::format("  Nodes {} and {} (edge {} of the string)", a, b, e)},
                             file, id),
                 ToDiag::no);
  }
}

void CELLSTRING_FACES(int& ncells, Array1<int>& cells, Array1<int>& faces) {
  const auto& g = grid_def;
  const int n = ncells;
  std::vector<int> pc, pf;
  for (int s = 1; s <= n; ++s) {
    const int c = cells(s);
    for (int k = 1; k <= g.ncface(c); ++k) {
      if (!is_open(c, k)) continue;
      // An end cell keeps the open faces that continue the string of its inner neighbour.
      if (n >= 2 && s == 1 && !continues_string(c, k, cells(2))) continue;
      if (n >= 2 && s == n && !continues_string(c, k, cells(n - 1))) continue;
      pc.push_back(c);
      pf.push_back(k);
    }
  }
  ncells = static_cast<int>(pc.size());
  cells.resize(ncells);
  faces.resize(ncells);
  for (int m = 1; m <= ncells; ++m) {
    cells(m) = pc[static_cast<std::size_t>(m - 1)];
    faces(m) = pf[static_cast<std::size_t>(m - 1)];
  }
}

void BNDID_RESOLVE(const std::string& bidfile, const std::string& bidpath, int strtype, int& id,
                   int& ncells, Array1<int>& cells, Array1<int>& faces) {
  const std::string file(trim_trailing(bidfile));
  std::string ext = FILEEXT(file);
  LOWERCASE(ext);

  if (ext == "h5") {
    if (strtype == 2)
      fatal_stop({"ERROR: Only cellstrings allowed in *.h5 files", "  File: " + file, ""},
                 ToDiag::no, "");
    int n = 0;
    Array1<int> ids;
    BNDID_PLOV_READ(file, bidpath, n, ids);
    if (strtype != 1) invalid_string_type(file, id, strtype);
    CELL_ID_MAP(n, ids,
                {fmt::format("  Cell string file: {}, path: {}", file, trim_trailing(bidpath))});
    check_cell_string(n, ids, file, id, std::string(trim_trailing(bidpath)));
    ncells = n;
    cells = std::move(ids);
    CELLSTRING_FACES(ncells, cells, faces);
    require_open_faces(ncells, file, id, std::string(trim_trailing(bidpath)));
  } else if (ext == "bid") {
    if (id == 0) id = id_from_text(file, bidpath);
    int n = 0;
    Array1<int> ids;
    BNDID_TEXT_READ(file, id, n, ids);
    if (strtype == 1) {
      CELL_ID_MAP(n, ids, {fmt::format("  Cell string file: {}, ID: {}", file, id)});
      check_cell_string(n, ids, file, id);
      ncells = n;
      cells = std::move(ids);
      CELLSTRING_FACES(ncells, cells, faces);
    } else if (strtype == 2) {
      NODESTRING_CELLS(n, ids, ncells, cells, faces, file, id);
    } else {
      invalid_string_type(file, id, strtype);
    }
  } else if (ext == "2dm") {
    if (strtype == 1)
      fatal_stop({"", "ERROR: Only nodestrings allowed in *.2dm files", "  File: " + file, ""},
                 ToDiag::no, "");
    if (id == 0) id = id_from_text(file, bidpath);
    const auto& g = grid_def;
    if (id < 1 || id > g.nnodestr)
      fatal_stop(with_source({"ERROR: Boundary ID does not exist",
                              fmt::format("  The mesh has {} node string(s)", g.nnodestr)},
                             file, id),
                 ToDiag::no, " Press any key to continue.");
    const nodestring_type& ns = g.nodestr[static_cast<std::size_t>(id - 1)];
    if (strtype != 2) invalid_string_type(file, id, strtype);
    NODESTRING_CELLS(ns.nnode, ns.node, ncells, cells, faces, file, id);
  } else if (file.empty() && strtype == 1 && ncells > 0) {
    // Full-grid ids given directly.
    CELL_ID_MAP(ncells, cells);
    check_cell_string(ncells, cells, file, id);
    CELLSTRING_FACES(ncells, cells, faces);
  } else if (file.empty() || (strtype != 1 && strtype != 2)) {
    invalid_string_type(file, id, strtype);
  } else {
    fatal_stop({"ERROR: Unsupported Boundary ID File type", "  File must be *.h5, *.2dm, or *.bid",
                "  File: " + file},
               ToDiag::no);
  }
  require_open_faces(ncells, file, id);
}

}  // namespace zor
