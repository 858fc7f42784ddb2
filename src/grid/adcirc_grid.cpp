#include "grid/adcirc_grid.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/fatal.h"
#include "base/input_files.h"
#include "grid/dset_read_lib.h"
#include "grid/geom_text.h"
#include "grid/mesh_overlap.h"
#include "util/list_read.h"
#include "util/record_read.h"

namespace zor {

namespace {

constexpr std::string_view kPrompt = " Press any key to continue.";

std::string trim_name(const std::string& s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// The records of an ADCIRC grid file, read by the one record reader of the text inputs: each
// record starts on a new line and takes its values from as many lines as it needs; values are
// separated by blanks, tabs or commas. The reader holds every line to the item rules, and the
// record's last line to nothing after its values but a comment (a number or a units word left
// there stops the run naming the record, the file and the line).
class AdcircGridLines {
 public:
  explicit AdcircGridLines(const std::string& file) : file_(file) { rd_.open(file, "adcirc-grid"); }
  bool is_open() const { return rd_.is_open(); }
  int line_number() const { return rd_.line_number(); }

  // Skips one whole line (the title).
  void skip_line(std::string_view what) {
    if (!rd_.next_free_line(title_)) end_of_file(what);
  }

  // Reads the n values of one record as texts; `record` and `number` name it in the stop of a
  // line that holds more ("Node record 3").
  void record(int n, std::string_view what, std::string_view record, int number,
              std::vector<std::string>& items) {
    items.resize(static_cast<std::size_t>(n));
    // The texts keep their room from record to record: a large mesh costs no allocation a line.
    const auto status = rd_.read_items(
        n, what,
        [&](int k, const std::string& text) {
          items[static_cast<std::size_t>(k)].assign(text);
          return true;
        },
        false, nullptr, end_named(record, number));
    if (status != RecordReader::items_ok) end_of_file(what);
  }

  // Numbers are read whole by the one number reader of the inputs (a real may carry a Fortran
  // D exponent).
  int to_int(const std::string& t, std::string_view what) const {
    int v = 0;
    if (!list_parse(t, v)) bad_value(t, what, "an integer");
    return v;
  }

  float to_real(const std::string& t, std::string_view what) const {
    float v = 0.0f;
    if (!list_parse(t, v)) bad_value(t, what, "a real number");
    return v;
  }
  // The same for a value of node `node` held to `range`.
  float to_real(const std::string& t, std::string_view what, int node,
                const ReadRange& range) const {
    const float v = to_real(t, what);
    if (!in_range(range, v))
      stop_line_value(fmt::format("The {} of node {}", what.substr(5), node), t, file_,
                      rd_.line_number(), rd_.last_line(), range_rule(range));
    return v;
  }

  // After the element records: the element count of line `count_line` governs them, and what
  // follows is the boundary lists, which begin with a line of one number (the count of open
  // boundaries, a comment after it), notes that begin with a word, or the end of the file. A line
  // of more numbers there (an element line written twice) is an element more than the count.
  void elements_end(int ne, int count_line) {
    rd_.count_begins(ne, "elements", count_line);
    rd_.count_end(RecordReader::begins_with_count);
  }

  [[noreturn]] void fail(const std::string& first, const std::string& detail) const {
    fatal_stop({geom_text::line(first), geom_text::line(detail),
                geom_text::line(fmt::format("File: {}  line {}", file_, rd_.line_number()))},
               ToDiag::no, kPrompt);
  }

 private:
  [[noreturn]] void end_of_file(std::string_view what) const {
    fatal_stop(
        {geom_text::line("ERROR: Unexpected end of ADCIRC Grid File:"), geom_text::line(file_),
         geom_text::line(fmt::format("after line {}, reading {}", rd_.line_number(), what))},
        ToDiag::no, kPrompt);
  }
  [[noreturn]] void bad_value(const std::string& t, std::string_view what,
                              std::string_view kind) const {
    fail("ERROR: Could not read ADCIRC Grid File:",
         fmt::format("'{}' is not {} ({})", t, kind, what));
  }

  // The end of record `number` named `record` (the name's text is kept from record to record).
  const RecordEnd& end_named(std::string_view record, int number) {
    if (end_.record != record) end_.record.assign(record);
    end_.number = number;
    return end_;
  }

  std::string file_;
  RecordReader rd_;
  std::string title_;
  RecordEnd end_ = RecordEnd::record_line({});
};

// The elements must cover the mesh's area once (mesh_overlap): an element over others, as an
// element line with a mistyped node makes, stops the run naming both lines.
void adcirc_elements_cover_once(const std::string& file, const std::vector<float>& x,
                                const std::vector<float>& y, const std::vector<int>& corners,
                                const std::vector<int>& lines) {
  MeshPolygons m;
  m.x.assign(x.begin(), x.end());
  m.y.assign(y.begin(), y.end());
  m.nodes.resize(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    m.nodes[i] = {corners[3 * i], corners[3 * i + 1], corners[3 * i + 2], 0};
  const MeshOverlap o = mesh_overlap(m);
  if (o.kind != MeshOverlap::Kind::overlap) return;
  const auto line = [&](int e) { return lines[static_cast<std::size_t>(e - 1)]; };
  fatal_stop({geom_text::line(
                  fmt::format("ERROR: Elements {} and {} of ADCIRC Grid File overlap", o.a, o.b)),
              geom_text::line(file),
              geom_text::line(fmt::format("Element {} at line {}, element {} at line {}", o.a,
                                          line(o.a), o.b, line(o.b))),
              geom_text::line("Each point of a mesh lies in one element: check the node numbers "
                              "of both lines")},
             ToDiag::no, kPrompt);
}

}  // namespace

void ADCIRC_GRID_READ(const std::string& file_name, TriMesh& mesh) {
  const std::string file = trim_name(file_name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    fatal_stop({geom_text::line("ERROR: Could not find ADCIRC Grid File:"), geom_text::line(file)},
               ToDiag::no, kPrompt);
  }
  AdcircGridLines rd(file);
  if (!rd.is_open())
    fatal_stop({geom_text::line("ERROR: Could not open ADCIRC Grid File:"), geom_text::line(file)},
               ToDiag::no, kPrompt);
  std::vector<std::string> it;
  rd.skip_line("the title");
  rd.record(2, "the element and node counts", "Count record", 1, it);
  const int count_line = rd.line_number();
  const int ne = rd.to_int(it[0], "number of elements");
  const int np = rd.to_int(it[1], "number of nodes");
  if (ne < 0 || np < 0)
    rd.fail("ERROR: Invalid element or node count in ADCIRC Grid File",
            fmt::format("NE = {}, NP = {}", ne, np));
  // Values are collected as they are read, so a corrupt count ends at the end of the file
  // rather than in a huge allocation.
  std::vector<float> x, y, z;
  for (int k = 1; k <= np; ++k) {
    rd.record(4, "a node line", "Node record", k, it);
    const int id = rd.to_int(it[0], "node number");
    if (id != k)
      rd.fail(fmt::format("ERROR: Invalid node ID at {}", k),
              fmt::format("node line {} carries the number {}", k, id));
    // Coordinates and depths are held to the ranges of every grid's.
    x.push_back(rd.to_real(it[1], "node x", k, kGridCoordinates));
    y.push_back(rd.to_real(it[2], "node y", k, kGridCoordinates));
    z.push_back(rd.to_real(it[3], "node depth", k, kGridDepths));
  }
  std::vector<int> corners, lines;
  for (int i = 1; i <= ne; ++i) {
    rd.record(5, "an element line", "Element record", i, it);
    lines.push_back(rd.line_number());
    const int id = rd.to_int(it[0], "element number");
    rd.to_int(it[1], "number of corners");
    if (id != i) {
      rd.fail(fmt::format("ERROR: Invalid cell ID at {}", i),
              fmt::format("element line {} carries the number {}", i, id));
    }
    for (int c = 1; c <= 3; ++c) {
      const int n = rd.to_int(it[1 + c], "corner node number");
      if (n < 1 || n > np)
        rd.fail(fmt::format("ERROR: Invalid node number in element {}", i),
                fmt::format("corner {} is node {}, outside 1..{}", c, n, np));
      corners.push_back(n);
    }
  }
  rd.elements_end(ne, count_line);
  adcirc_elements_cover_once(file, x, y, corners, lines);
  mesh = TriMesh{};
  mesh.ne = ne;
  mesh.np = np;
  mesh.x.resize(np);
  mesh.y.resize(np);
  mesh.z.resize(np);
  for (int k = 1; k <= np; ++k) {
    mesh.x(k) = x[k - 1];
    mesh.y(k) = y[k - 1];
    mesh.z(k) = z[k - 1];
  }
  mesh.elems.resize(ne, 3);
  for (int i = 1; i <= ne; ++i)
    for (int c = 1; c <= 3; ++c) mesh.elems(i, c) = corners[3 * (i - 1) + (c - 1)];
}

void ADCIRC_GRID_WRITE(const std::string& file_name, const std::string& title,
                       const TriMesh& mesh) {
  namespace fs = std::filesystem;
  const fs::path file = trim_name(file_name);
  check_not_input_file(file, "the ADCIRC grid output");
  fs::path tmp = file;
  tmp += ".part";
  {
    std::ofstream out(tmp, std::ios::out | std::ios::trunc);
    if (!out)
      fatal_stop({geom_text::line("ERROR: Could not create ADCIRC Grid File:"),
                  geom_text::line(file.string())},
                 ToDiag::no, kPrompt);
    std::string t = title.substr(0, std::min<std::size_t>(title.size(), 24));
    t.resize(24, ' ');
    out << t << '\n';
    // NP keeps at least one blank in front of it, whatever its number of digits.
    const int wnp = std::max(6, static_cast<int>(fmt::formatted_size("{}", mesh.np)) + 1);
    out << fmt::format("{:>6}{:>{}}\n", mesh.ne, mesh.np, wnp);
    for (int k = 1; k <= mesh.np; ++k)
      out << fmt::format("{:>6} {:20.10f} {:20.10f} {:20.10f}\n", k, mesh.x(k), mesh.y(k),
                         mesh.z(k));
    for (int i = 1; i <= mesh.ne; ++i)
      out << fmt::format("{:>6} {:>3} {:>6} {:>6} {:>6}\n", i, 3, mesh.elems(i, 1),
                         mesh.elems(i, 2), mesh.elems(i, 3));
    out.close();
    if (!out)
      fatal_stop({geom_text::line("ERROR: Could not write ADCIRC Grid File:"),
                  geom_text::line(file.string())},
                 ToDiag::no, kPrompt);
  }
  std::error_code ec;
  fs::rename(tmp, file, ec);
  if (ec)
    fatal_stop({geom_text::line("ERROR: Could not write ADCIRC Grid File:"),
                geom_text::line(file.string())},
               ToDiag::no, kPrompt);
}

void SUBGRID_EXTRACT(const TriMesh& mesh, float xmin, float xmax, float ymin, float ymax,
                     TriMesh& sub, Array1<int>& nodemap) {
  const int ne = mesh.ne, np = mesh.np;
  std::vector<char> keep_node(static_cast<std::size_t>(np) + 1, 0);
  std::vector<int> kept;  // kept elements, ascending
  for (int i = 1; i <= ne; ++i) {
    float exmin = mesh.x(mesh.elems(i, 1)), exmax = exmin;
    float eymin = mesh.y(mesh.elems(i, 1)), eymax = eymin;
    for (int c = 2; c <= 3; ++c) {
      const int n = mesh.elems(i, c);
      exmin = std::min(exmin, mesh.x(n));
      exmax = std::max(exmax, mesh.x(n));
      eymin = std::min(eymin, mesh.y(n));
      eymax = std::max(eymax, mesh.y(n));
    }
    const float size = std::max(exmax - exmin, eymax - eymin);
    const bool meets = exmin <= xmax + size && exmax >= xmin - size && eymin <= ymax + size &&
                       eymax >= ymin - size;
    if (!meets) continue;
    kept.push_back(i);
    for (int c = 1; c <= 3; ++c) keep_node[mesh.elems(i, c)] = 1;
  }
  std::vector<int> newnum(static_cast<std::size_t>(np) + 1, 0);
  int nps = 0;
  for (int k = 1; k <= np; ++k)
    if (keep_node[k]) newnum[k] = ++nps;
  sub = TriMesh{};
  sub.ne = static_cast<int>(kept.size());
  sub.np = nps;
  nodemap.resize(nps);
  sub.x.resize(nps);
  sub.y.resize(nps);
  sub.z.resize(nps);
  for (int k = 1; k <= np; ++k) {
    if (!newnum[k]) continue;
    nodemap(newnum[k]) = k;
    sub.x(newnum[k]) = mesh.x(k);
    sub.y(newnum[k]) = mesh.y(k);
    sub.z(newnum[k]) = mesh.z(k);
  }
  sub.elems.resize(sub.ne, 3);
  for (int k = 1; k <= sub.ne; ++k)
    for (int c = 1; c <= 3; ++c) sub.elems(k, c) = newnum[mesh.elems(kept[k - 1], c)];
}

}  // namespace zor
