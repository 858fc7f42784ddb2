// Telescoping grid reader: cells, faces, ghost cells and full/active maps from the text file.
#include "grid/grid_tel_read.h"

#include <fmt/format.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/array.h"
#include "base/console.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "base/input_files.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_def.h"
#include "util/list_read.h"
#include "util/math_const.h"
#include "util/record_read.h"

namespace zor {

namespace {

constexpr int kSlots = 8;          // neighbour slots per cell, two per side
constexpr int kMaxFaces = 6;       // faces a telescoping cell may have
constexpr int kGhostMarker = -99;  // a slot that becomes a ghost cell

// Face direction of slot s: 1 north (slots 1, 2), 2 east (3, 4), 3 south (5, 6), 4 west (7, 8).
int slot_direction(int s) { return (s + 1) / 2; }
// The other slot of the same side.
int partner_slot(int s) { return s % 2 == 1 ? s + 1 : s - 1; }

// Centre offsets of a half-size ghost in slot s, in units of the cell's dx and dy: the quarter
// of the side the slot covers, three quarters of a cell width out.
constexpr float kHalfGhostX[kSlots] = {-0.25f, 0.25f, 0.75f, 0.75f, 0.25f, -0.25f, -0.75f, -0.75f};
constexpr float kHalfGhostY[kSlots] = {0.75f, 0.75f, 0.25f, -0.25f, -0.75f, -0.75f, -0.25f, 0.25f};
// Centre offsets of a full-size ghost one cell across the side of direction d (1..4).
constexpr float kFullGhostX[4] = {0.0f, 1.0f, 0.0f, -1.0f};
constexpr float kFullGhostY[4] = {1.0f, 0.0f, -1.0f, 0.0f};

[[noreturn]] void tel_error(const std::string& file, int line, const std::string& what) {
  fatal_stop({"ERROR: " + what + " at line " + std::to_string(line) + " of telescoping grid file " +
              file});
}

// The sides of a telescoping cell (m): from 1 mm, below which a face's length and the cell's
// area lose their digits in single precision, to the extent of any grid (kGridCoordinates).
constexpr ReadRange kTelCellSizes{"A cell size", kGridCoordinates.limit, 1.0e-3f};

// Stops at a value of cell record h (file line `line`) outside `range`, naming the value.
void tel_check(const std::string& file, int line, int h, const char* name, float v,
               const ReadRange& range) {
  if (in_range(range, v)) return;
  fatal_stop({fmt::format("ERROR: Value {:g} of {} of cell {} is out of range at line {} of "
                          "telescoping grid file {}",
                          v, name, h, line, file),
              "  " + range_rule(range)});
}

// Reads the next line that is not blank, held to the item rules; false at the end of the file.
bool next_line(RecordReader& in, std::string& line) {
  while (in.next_line(line))
    if (line.find_first_not_of(" \t") != std::string::npos) return true;
  return false;
}

// Takes the values of the line read last into `targets` as a record of that line named
// `record`: false when the line holds fewer values or one that is not a number; a number or a
// units word left after them stops the run.
bool take_line(RecordReader& in, std::initializer_list<RecordTarget> targets,
               const RecordEnd& record) {
  return in.take_line(targets, record.record, record) == RecordReader::items_ok;
}

// The values of the file, per full-grid cell h = 1..n (index 0 unused and zero).
struct TelFile {
  int n = 0;
  Array1<float> x, y, dx, dy, depth;
  Array2<int> nb;         // (n, 8) neighbour numbers by slot
  std::vector<int> line;  // file line of cell h (index h)
};

TelFile read_tel_file(const std::string& file) {
  register_input_file(file);
  RecordReader in;
  if (!in.open(file, "tel-grid")) {
    fatal_stop({"ERROR: Could not open telescoping grid file " + file});
  }
  TelFile t;
  std::string text;
  if (!in.next_free_line(text)) tel_error(file, 1, "Missing header line");
  if (!next_line(in, text)) tel_error(file, in.line_number() + 1, "Missing cell count line");
  int lineno = in.line_number();
  float skip1 = 0, skip2 = 0, skip3 = 0;
  int n = -1;
  if (!take_line(in, {&skip1, &skip2, &skip3, &n}, RecordEnd::record_line("The cell count record")))
    tel_error(file, lineno, "Could not read three reals and the cell count in \"" + text + "\"");
  if (n < 0) tel_error(file, lineno, "Negative cell count " + std::to_string(n));
  in.count_begins(n, "cells");

  t.n = n;
  t.x.resize_bounds(0, n, 0.0f);
  t.y.resize_bounds(0, n, 0.0f);
  t.dx.resize_bounds(0, n, 0.0f);
  t.dy.resize_bounds(0, n, 0.0f);
  t.depth.resize_bounds(0, n, 0.0f);
  t.nb.resize(n, kSlots, 0);
  t.line.assign(static_cast<std::size_t>(n) + 1, 0);
  RecordEnd cell = RecordEnd::record_line("Cell record");
  for (int h = 1; h <= n; ++h) {
    if (!next_line(in, text)) in.count_short(h - 1);
    lineno = in.line_number();
    cell.number = h;
    int id = 0;
    int s[kSlots] = {};
    if (!take_line(in,
                   {&id, &t.x(h), &t.y(h), &t.dx(h), &t.dy(h), &s[0], &s[1], &s[2], &s[3], &s[4],
                    &s[5], &s[6], &s[7], &t.depth(h)},
                   cell)) {
      tel_error(file, lineno,
                "Could not read the cell number, x, y, dx, dy, eight neighbours and the depth in "
                "\"" +
                    text + "\"");
    }
    // A cell's number is its place in the file: a cell line written twice or left out puts
    // every later cell in another cell's place.
    if (id != h)
      tel_error(file, lineno,
                "Cell line " + std::to_string(h) + " holds cell number " + std::to_string(id) +
                    "; the cells are numbered 1 to " + std::to_string(n) +
                    " in the order of their lines (a cell line written twice or left out?)");
    // A land cell (depth -999) reaches no computation: only its depth is looked at.
    tel_check(file, lineno, id, "depth", t.depth(h), kGridDepths);
    if (!(std::fabs(t.depth(h) + 999.0f) < 1e-15f)) {
      tel_check(file, lineno, id, "x", t.x(h), kGridCoordinates);
      tel_check(file, lineno, id, "y", t.y(h), kGridCoordinates);
      tel_check(file, lineno, id, "dx", t.dx(h), kTelCellSizes);
      tel_check(file, lineno, id, "dy", t.dy(h), kTelCellSizes);
    }
    for (int m = 0; m < kSlots; ++m) {
      if (s[m] < 0 || s[m] > n) {
        tel_error(file, lineno,
                  "Neighbour number " + std::to_string(s[m]) + " outside 0.." + std::to_string(n));
      }
      t.nb(h, m + 1) = s[m];
    }
    t.line[static_cast<std::size_t>(h)] = lineno;
  }
  in.count_end();
  return t;
}

}  // namespace

void GRID_READ_TEL() {
  auto& g = grid_def;
  const std::string& file = g.telfile;
  g.nmaxfaces = kMaxFaces;
  g.nstencx = 4;
  g.nstency = 4;

  // 1. The file's values.
  TelFile t = read_tel_file(file);
  const int nfull = t.n;
  g.ncellsfull = nfull;
  g.idactive.resize_bounds(0, nfull, 0);

  // A cell whose depth is -999 is land (not active).
  std::vector<char> wet(static_cast<std::size_t>(nfull) + 1, 0);
  for (int h = 1; h <= nfull; ++h) wet[h] = !(std::fabs(t.depth(h) + 999.0f) < 1e-15f);
  auto land = [&](int n) { return n >= 1 && !wet[n]; };
  auto active = [&](int n) { return n >= 1 && wet[n]; };

  // 2. Active numbering and ghost marking. Per side, with A and B the numbers in its two slots:
  //    no neighbour, or land only    -> first slot a ghost marker, second 0 (one full ghost);
  //    one active cell and one land  -> the land slot a ghost marker (one half-size ghost);
  //    otherwise                     -> unchanged.
  int nact = 0, nghost = 0;
  for (int h = 1; h <= nfull; ++h) {
    if (!wet[h]) continue;
    g.idactive(h) = ++nact;
    if (!(t.dx(h) > 0.0f) || !(t.dy(h) > 0.0f)) {
      tel_error(file, t.line[h],
                "Cell size dx = " + std::to_string(t.dx(h)) + ", dy = " + std::to_string(t.dy(h)) +
                    " is not positive");
    }
    for (int side = 0; side < 4; ++side) {
      int& a = t.nb(h, 2 * side + 1);
      int& b = t.nb(h, 2 * side + 2);
      const bool none = (a == 0 || land(a)) && (b == 0 || land(b));
      if (none) {
        a = kGhostMarker;
        b = 0;
        ++nghost;
      } else if (active(a) && land(b)) {
        b = kGhostMarker;
        ++nghost;
      } else if (land(a) && active(b)) {
        a = kGhostMarker;
        ++nghost;
      }
    }
    int nface = 0;
    for (int s = 1; s <= kSlots; ++s) {
      const int v = t.nb(h, s);
      nface += v == kGhostMarker || active(v);
    }
    if (nface > kMaxFaces) {
      tel_error(file, t.line[h],
                "Cell with " + std::to_string(nface) + " faces (at most " +
                    std::to_string(kMaxFaces) + ")");
    }
  }
  if (nact == 0) {
    fatal_stop({"ERROR: Telescoping grid file " + file + " has no active cell"});
  }
  g.ncells = nact;
  g.ncellstot = nact + nghost;
  const int nt = g.ncellstot;

  // 3. Cell and face arrays of the active and ghost cells.
  g.idfull.resize(nt, 0);
  g.ncface.resize(nt, 0);
  g.cell2cell.resize(nt, kMaxFaces, 0);
  g.idirface.resize(nt, kMaxFaces, 0);
  g.zb.resize(nt, 0.0f);
  g.zbk.resize(nt, kMaxFaces, 0.0f);
  g.x.resize(nt, 0.0f);
  g.y.resize(nt, 0.0f);
  g.dx.resize(nt, 0.0f);
  g.dy.resize(nt, 0.0f);

  // 4. Cells and faces in slot order; each ghost marker becomes the next ghost cell, linked
  //    back to its cell through the face opposite to the slot's direction.
  int gh = g.ncells;
  for (int h = 1; h <= nfull; ++h) {
    const int k = g.idactive(h);
    if (k == 0) continue;
    g.x(k) = t.x(h);
    g.y(k) = t.y(h);
    g.dx(k) = t.dx(h);
    g.dy(k) = t.dy(h);
    g.idfull(k) = h;
    g.zb(k) = -t.depth(h);
    int c = 0;
    for (int s = 1; s <= kSlots; ++s) {
      const int v = t.nb(h, s);
      const int d = slot_direction(s);
      if (v == kGhostMarker) {
        ++c;
        ++gh;
        g.cell2cell(k, c) = gh;
        g.idirface(k, c) = d;
        g.ncface(gh) = 4;
        g.cell2cell(gh, (d + 1) % 4 + 1) = k;  // opposite of 1, 2, 3, 4 is 3, 4, 1, 2
        g.zb(gh) = g.zb(k);
        if (t.nb(h, partner_slot(s)) >= 1) {
          g.dx(gh) = 0.5f * g.dx(k);
          g.dy(gh) = 0.5f * g.dy(k);
          g.x(gh) = g.x(k) + kHalfGhostX[s - 1] * g.dx(k);
          g.y(gh) = g.y(k) + kHalfGhostY[s - 1] * g.dy(k);
        } else {
          g.dx(gh) = g.dx(k);
          g.dy(gh) = g.dy(k);
          g.x(gh) = g.x(k) + kFullGhostX[d - 1] * g.dx(k);
          g.y(gh) = g.y(k) + kFullGhostY[d - 1] * g.dy(k);
        }
      } else if (v >= 1 && g.idactive(v) >= 1) {
        ++c;
        g.cell2cell(k, c) = g.idactive(v);
        g.idirface(k, c) = d;
      }
    }
    g.ncface(k) = c;
  }

  // 5. Every marker must have become a ghost cell.
  if (gh != g.ncellstot)
    fatal_stop({"ERROR reading telescoping file " + file,
                "  " + std::to_string(gh - g.ncells) + " of its " +
                    std::to_string(g.ncellstot - g.ncells) +
                    " ghost-cell markers lie on active cells: the neighbour lists contradict "
                    "each other"},
               ToDiag::yes, "");

  // 6. An active cell whose faces all lead to ghost cells has no flow path.
  const float a = g.gridangle * kDegToRad;
  const float sa = std::sin(a), ca = std::cos(a);
  for (int k = 1; k <= g.ncells; ++k) {
    bool isolated = true;
    for (int f = 1; f <= g.ncface(k); ++f) isolated = isolated && g.cell2cell(k, f) > g.ncells;
    if (!isolated) continue;
    const float xg = g.xorigin + g.x(k) * ca - g.y(k) * sa;
    const float yg = g.yorigin + g.x(k) * sa + g.y(k) * ca;
    fatal_stop({"ERROR: Invalid ocean cell at id=" + fmt_I(g.idfull(k), 6),
                "   Coordinates: " + fmt_G(xg, 15, 7) + " " + fmt_G(yg, 15, 7)},
               ToDiag::yes, " Press <RETURN> to continue...");
  }
}

}  // namespace zor
