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

// A text file read as free-format lists: each read starts on a new line and takes items
// over as many lines as it needs; the rest of its last line is ignored.
class BidFile {
 public:
  BidFile(std::string file, int id) : file_(std::move(file)), id_(id), cursor_(file_) {
    // Every line is held to the item rules as it is read.
    RecordReader in;
    if (!in.open(file_, "bid"))
      fatal_stop({"ERROR: Could not read Boundary ID File:", file_}, ToDiag::no);
    register_input_file(file_);
    std::string line;
    while (in.next_line(line)) lines_.push_back(line);
  }

  // The next `count` integers.
  std::vector<int> read(int count, const std::string& what) {
    std::vector<int> v;
    left_over_.clear();
    left_count_ = 0;
    v.reserve(static_cast<std::size_t>(std::clamp(count, 0, 1 << 16)));
    while (static_cast<int>(v.size()) < count) {
      if (next_ >= lines_.size())
        fatal_stop(with_source({"ERROR: Could not read Boundary ID File:", file_,
                                fmt::format("  The file ends before {} {} are read", count, what),
                                last_line()},
                               file_, id_),
                   ToDiag::no);
      cursor_.load(lines_[next_], static_cast<int>(next_) + 1);
      ++next_;
      while (cursor_.more() && static_cast<int>(v.size()) < count) {
        const auto& it = cursor_.next();
        int x = 0;
        // The last id must end its word: "102,5" is no id (a decimal comma).
        const bool cut = cursor_.last_goes_on() && static_cast<int>(v.size()) + 1 == count;
        if (it.null || cut || !list_parse(it.text, x))
          fatal_stop(with_source(
                         {"ERROR: Could not read Boundary ID File:", file_,
                          fmt::format("  Line {}: \"{}\" is not an integer ({})", next_,
                                      cut ? item_word(cursor_.items(), cursor_.pos() - 1) : it.text,
                                      what)},
                         file_, id_),
                     ToDiag::no);
        v.push_back(x);
      }
      if (static_cast<int>(v.size()) == count) note_left_over();
    }
    return v;
  }

  // Passes over the next `count` items without reading them as numbers; false when the file
  // ends first.
  bool skip(int count) {
    int got = 0;
    left_over_.clear();
    left_count_ = 0;
    while (got < count) {
      if (next_ >= lines_.size()) return false;
      cursor_.load(lines_[next_], static_cast<int>(next_) + 1);
      ++next_;
      const int need = count - got;
      got += static_cast<int>(cursor_.items().size());
      if (got >= count) {
        cursor_.seek(static_cast<std::size_t>(need));
        note_left_over();
      }
    }
    return true;
  }

  // After a read or skip: the first number left on its last line after its items ("" when
  // none), and that line's number and text.
  const std::string& left_over() const { return left_over_; }
  int left_over_count() const { return left_count_; }
  int line_number() const { return static_cast<int>(next_); }
  const std::string& line_text() const { return lines_[next_ - 1]; }

  // The first line left that begins with a number (0 when none; blank lines and lines that
  // begin with a word are let be).
  int next_number_line() const {
    for (std::size_t m = next_; m < lines_.size(); ++m)
      if (!list_number_after(list_items(lines_[m]), 0).empty()) return static_cast<int>(m) + 1;
    return 0;
  }
  const std::string& text_of(int line) const { return lines_[static_cast<std::size_t>(line) - 1]; }
  const std::string& file() const { return file_; }
  int id() const { return id_; }

  // True when nothing but blank lines is left.
  bool at_end() {
    while (next_ < lines_.size() && list_items(lines_[next_]).empty()) ++next_;
    return next_ >= lines_.size();
  }

  // Stops the run: the first line announced nstr strings, the file holds fewer; string s is the
  // first one missing or cut short.
  [[noreturn]] void short_of(int nstr, int s, bool cut) const {
    fatal_stop(with_source({"ERROR: Boundary ID File holds fewer strings than its first line "
                            "announces:",
                            file_,
                            fmt::format("  First line: {} strings; the file {} string {}", nstr,
                                        cut ? "ends inside" : "ends before", s),
                            last_line()},
                           file_, id_),
               ToDiag::no);
  }

 private:
  // The file's last line that holds an item, for a stop at the file's end.
  std::string last_line() const {
    std::size_t last = lines_.size();
    while (last > 0 && list_items(lines_[last - 1]).empty()) --last;
    if (last == 0) return "  The file holds no value";
    return fmt::format("  Its last line is line {}: \"{}\"", last, lines_[last - 1]);
  }

  std::string file_;
  int id_;
  // The first number after the items taken of the line (the cursor's), and the numbers that
  // follow in a row.
  void note_left_over() {
    left_over_ = cursor_.first_left_over();
    left_count_ = 0;
    if (left_over_.empty()) return;
    const std::vector<ListItem>& items = cursor_.items();
    for (std::size_t m = cursor_.pos(); m < items.size(); ++m) {
      int x = 0;
      if (items[m].null) continue;
      if (!list_parse(items[m].text, x)) break;
      ++left_count_;
    }
  }
  LineCursor cursor_;  // the items of the line read last

  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::string left_over_;
  int left_count_ = 0;
};

// The stops of a Boundary ID file whose counts disagree with its lines: the count line of a
// string (or the file's first line) holds more than its count, the ids of a string run on past
// its count, or lines of ids follow the last string. Each would drop ids, or read ids as the
// next string's count (a line written twice does that).
[[noreturn]] void bid_count_stop(const BidFile& in, const std::string& what, int line,
                                 const std::string& text) {
  // A decimal comma ("21,5") splits an id in two: its rule is the cause, not the count's.
  const bool comma = holds_decimal_comma(list_items(text));
  fatal_stop(
      with_source({"ERROR: " + what, fmt::format("  Line {} of {}: \"{}\"", line, in.file(), text),
                   comma ? std::string("  ") + kDecimalCommaRule
                         : std::string("  A string is a line holding its number of ids alone, "
                                       "then that many ids; a line written twice, or a count "
                                       "below the ids, shows here")},
                  in.file(), in.id()),
      ToDiag::no);
}

// The line a read or skip ended on holds no number after what it took. A units word there is
// no count's fault: it stops as after any record's values (the ids are taken as written).
void bid_line_used(const BidFile& in, const std::string& what) {
  const std::string& left = in.left_over();
  if (left.empty()) return;
  double x = 0.0;
  if (!list_parse(left, x)) {
    // The line read again through the record reader, its items before the word taken as a
    // record of that line: its end check names the word.
    RecordReader again;
    again.open(in.file(), "bid");
    std::string line;
    for (int m = 0; m < in.line_number(); ++m) again.next_line(line);
    const auto& items = again.line_items();
    std::size_t k = 0;
    while (k < items.size() && items[k].text != left) ++k;
    const std::string what = "A line of the Boundary ID file";
    again.take_line(
        static_cast<int>(k), what, [](int, const std::string&) { return true; },
        RecordEnd::record_line(what));
  }
  bid_count_stop(in, what, in.line_number(), in.line_text());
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
// cell and name each cell once: a gap or a repeated cell would silently drop cells or turn the
// string's faces, and with them a flux boundary's inflow direction.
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

void BNDID_TEXT_READ(const std::string& file_in, int id, int& n, Array1<int>& ids) {
  const std::string file(trim_trailing(file_in));
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    fatal_stop({"ERROR: Could not find the Boundary ID file:", file}, ToDiag::no);
  BidFile in(file, id);
  const int nstr = in.read(1, "string count")[0];
  bid_line_used(in, fmt::format("The first line of the Boundary ID file gives {} strings and "
                                "more numbers after the count",
                                nstr));
  if (id > nstr)
    fatal_stop(with_source({"ERROR: Boundary ID number is larger than the number of ",
                            "  strings in the Boundary ID File:", file},
                           file, id),
               ToDiag::no);
  if (nstr < 1 || id < 1)
    fatal_stop(with_source({"ERROR: Could not read Boundary ID File:", file}, file, id),
               ToDiag::no);
  // Every string the first line announces must be in the file, also those after the one
  // wanted: a shorter file was cut or its count is wrong, and its strings cannot be trusted.
  auto string_count = [&](int s) {
    if (in.at_end()) in.short_of(nstr, s, false);
    const int count = in.read(1, "id count")[0];
    if (count < 0)
      fatal_stop(with_source({"ERROR: Could not read Boundary ID File:", file,
                              fmt::format("  String {} has {} ids", s, count)},
                             file, id),
                 ToDiag::no);
    bid_line_used(in, fmt::format("The count line of string {} of the Boundary ID file holds "
                                  "more numbers than its count {}",
                                  s, count));
    return count;
  };
  const auto more_ids = [&](int s, int count) {
    return fmt::format("String {} of the Boundary ID file counts {} ids, but {} more follow them",
                       s, count, in.left_over_count());
  };
  for (int s = 1; s <= nstr; ++s) {
    const int count = string_count(s);
    if (s > id) {  // after the wanted string only the layout matters
      if (!in.skip(count)) in.short_of(nstr, s, true);
      bid_line_used(in, more_ids(s, count));
      continue;
    }
    std::vector<int> v = in.read(count, fmt::format("ids of string {}", s));
    bid_line_used(in, more_ids(s, count));
    if (s < id) continue;
    ids.resize(count);
    for (int m = 1; m <= count; ++m) ids(m) = v[static_cast<std::size_t>(m - 1)];
    n = count;
  }
  if (const int line = in.next_number_line(); line > 0)
    bid_count_stop(in,
                   fmt::format("The Boundary ID file holds more than the {} strings its first "
                               "line counts",
                               nstr),
                   line, in.text_of(line));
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
