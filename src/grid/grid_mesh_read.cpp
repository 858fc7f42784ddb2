// The 2dm mesh reader: two passes over the file, the first counting (so every array is made
// once at its final size), the second storing nodes and elements; then the connectivity.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/input_files.h"
#include "grid/feature.h"
#include "grid/grid_def.h"
#include "grid/grid_mesh.h"
#include "grid/mesh_overlap.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "util/string_lib.h"

namespace zor {

namespace {

constexpr int kIdsPerStringLine = 10;  // node ids on a nodestring line that goes on

[[noreturn]] void mesh_error(const std::string& file, int line, const std::string& what) {
  fatal_stop({"ERROR: " + what + " at line " + std::to_string(line) + " of mesh file " + file});
}

// Reads the file line by line through the record reader of the text inputs (every line held to
// the item rules), numbering every line from 1, and hands each line with its first word (empty
// for a blank line) to the visitor.
class MeshLines {
 public:
  explicit MeshLines(const std::string& file) { rd_.open(file, "mesh"); }
  bool open() const { return rd_.is_open(); }
  bool next() {
    if (!rd_.next_line(text_)) return false;
    const std::vector<ListItem>& items = rd_.line_items();
    card_.assign(items.empty() ? std::string_view() : std::string_view(items.front().text));
    return true;
  }
  const std::string& text() const { return text_; }
  const std::string& card() const { return card_; }
  int lineno() const { return rd_.line_number(); }
  // The items of the line.
  const std::vector<ListItem>& items() { return rd_.line_items(); }
  // Takes the line as a record of n items (the card word first) through `take`, named `record`
  // in the stop of a line that holds more: false when the line holds fewer or take refused one.
  template <class Take>
  bool take(int n, Take&& item, std::string_view record) {
    return rd_.take_line(n, record, item, RecordEnd::record_line(std::string(record))) ==
           RecordReader::items_ok;
  }

 private:
  RecordReader rd_;
  std::string text_, card_;
};

// A nodestring as read: its ids (the terminator as its absolute value) and the line of each.
struct StringRead {
  std::vector<int> ids;
  std::vector<int> lines;
};

// Reads one nodestring starting at the NS line in `in`. A line that does not end the string
// holds exactly 10 ids and is followed by another NS line; the string ends at its first
// negative id from the second id on (ids after it on that line are not read).
StringRead read_nodestring(MeshLines& in, const std::string& file) {
  StringRead s;
  for (;;) {
    const std::vector<ListItem>& items = in.items();
    int on_line = 0;
    for (std::size_t t = 1; t < items.size(); ++t) {
      int id = 0;
      if (!list_parse(items[t].text, id)) {
        mesh_error(file, in.lineno(),
                   "Could not read node id \"" + items[t].text + "\" of a nodestring");
      }
      ++on_line;
      const bool ends = id < 0 && !s.ids.empty();
      s.ids.push_back(ends ? -id : id);
      s.lines.push_back(in.lineno());
      if (ends) return s;
    }
    if (on_line != kIdsPerStringLine) {
      mesh_error(file, in.lineno(),
                 "Nodestring line holds " + std::to_string(on_line) +
                     " node ids without ending the string with a negative id (a line that "
                     "goes on holds 10)");
    }
    const int last = in.lineno();
    if (!in.next() || in.card() != "NS") {
      mesh_error(file, last + 1,
                 "Nodestring continued from line " + std::to_string(last) +
                     " but the next line is not an NS line");
    }
  }
}

// What the counting pass finds.
struct MeshCounts {
  int nnodes = 0;
  int ncells = 0;
  int nmaxfaces = 3;
  std::vector<StringRead> strings;
};

MeshCounts count_pass(const std::string& file) {
  MeshLines in(file);
  if (!in.open()) fatal_stop({"ERROR: Could not open mesh file " + file});
  MeshCounts c;
  bool any_line = false;
  while (in.next()) {
    any_line = true;
    const std::string& card = in.card();
    if (card == "ND") {
      ++c.nnodes;
    } else if (card == "E3T") {
      ++c.ncells;
    } else if (card == "E4Q") {
      ++c.ncells;
      c.nmaxfaces = std::max(c.nmaxfaces, 4);
    } else if (card == "E4R" || card == "E5J") {
      mesh_error(file, in.lineno(),
                 "Element kind " + card + " is not read (only E3T and E4Q elements)");
    } else if (card == "NS") {
      c.strings.push_back(read_nodestring(in, file));
    }
  }
  if (!any_line) fatal_stop({"ERROR: Mesh file " + file + " is empty"});
  if (c.ncells == 0) {
    fatal_stop({"ERROR: Mesh file " + file + " has no elements (E3T or E4Q lines)"});
  }
  return c;
}

// The reading pass: nodes and elements, each id checked against the counts and against ids
// given before.
void read_pass(const std::string& file, std::vector<int>& nodeline) {
  auto& g = grid_def;
  MeshLines in(file);
  if (!in.open()) fatal_stop({"ERROR: Could not open mesh file " + file});
  int nd = 0;
  auto& cellline = mesh_source.cellline;
  while (in.next()) {
    const std::string& card = in.card();
    const int line = in.lineno();
    if (card == "ND") {
      int j = 0;
      double x = 0.0, y = 0.0, depth = 0.0;
      const bool read = in.take(
          5,
          [&](int k, const std::string& text) {
            return k == 0 || (k == 1 ? list_parse(text, j)
                                     : list_parse(text, k == 2   ? x
                                                        : k == 3 ? y
                                                                 : depth));
          },
          "Node record");
      if (!read)
        mesh_error(file, line,
                   "Could not read the node id, x, y and depth in \"" + in.text() + "\"");
      ++nd;
      if (j < 1 || j > g.nnodes) {
        mesh_error(file, line,
                   "Node id " + std::to_string(j) + " outside 1.." + std::to_string(g.nnodes));
      }
      if (nodeline[static_cast<std::size_t>(j)] != 0) {
        mesh_error(file, line,
                   "Node id " + std::to_string(j) + " given again (first at line " +
                       std::to_string(nodeline[static_cast<std::size_t>(j)]) + ")");
      }
      if (j != nd) {
        warn({"WARNING: Node id " + std::to_string(j) + " out of sequence (expected " +
              std::to_string(nd) + ") at line " + std::to_string(line) + " of mesh file " + file});
      }
      nodeline[static_cast<std::size_t>(j)] = line;
      g.xnoded(j) = x;
      g.ynoded(j) = y;
      g.xnode(j) = static_cast<float>(x);
      g.ynode(j) = static_cast<float>(y);
      g.zbnode(j) = -static_cast<float>(depth);
    } else if (card == "E3T" || card == "E4Q") {
      const int n = card == "E3T" ? 3 : 4;
      int i = 0;
      int nodes[4] = {};
      // An element line may end with its material id, one number after the node ids; a word
      // there is a comment, unless it names a unit, which the reader refuses.
      const std::vector<ListItem>& items = in.items();
      const auto material = static_cast<std::size_t>(n) + 2;
      double id = 0.0;
      const bool has_material = material < items.size() && !items[material].quoted &&
                                list_parse(items[material].text, id);
      const bool read = in.take(
          static_cast<int>(has_material ? material + 1 : material),
          [&](int k, const std::string& text) {
            return k == 0 || k > n + 1 || list_parse(text, k == 1 ? i : nodes[k - 2]);
          },
          "Element record");
      if (!read) {
        mesh_error(file, line,
                   "Could not read the element id and " + std::to_string(n) + " node ids in \"" +
                       in.text() + "\"");
      }
      if (i < 1 || i > g.ncells) {
        mesh_error(file, line,
                   "Element id " + std::to_string(i) + " outside 1.." + std::to_string(g.ncells));
      }
      if (cellline[static_cast<std::size_t>(i)] != 0) {
        mesh_error(file, line,
                   "Element id " + std::to_string(i) + " given again (first at line " +
                       std::to_string(cellline[static_cast<std::size_t>(i)]) + ")");
      }
      for (int k = 0; k < n; ++k) {
        if (nodes[k] < 1 || nodes[k] > g.nnodes) {
          mesh_error(file, line,
                     "Node id " + std::to_string(nodes[k]) + " of element " + std::to_string(i) +
                         " outside 1.." + std::to_string(g.nnodes));
        }
        for (int m = 0; m < k; ++m) {
          if (nodes[m] == nodes[k]) {
            mesh_error(file, line,
                       "Element " + std::to_string(i) + " names node " + std::to_string(nodes[k]) +
                           " twice");
          }
        }
        g.cell2node(i, k + 1) = nodes[k];
      }
      g.ncface(i) = n;
      cellline[static_cast<std::size_t>(i)] = line;
    } else if (card == "NS") {
      // Read in the counting pass; its continuation lines are NS lines too.
    }
  }
}

// The elements must cover the mesh's area once: an element over others (a node id lost, the
// material id read as a node, or one mistyped) or a quadrilateral whose sides cross stops the
// run naming the lines.
void check_elements_cover_once(const std::string& file) {
  const auto& g = grid_def;
  MeshPolygons m;
  m.x.assign(g.xnoded.data(), g.xnoded.data() + g.nnodes);
  m.y.assign(g.ynoded.data(), g.ynoded.data() + g.nnodes);
  m.nodes.resize(static_cast<std::size_t>(g.ncells));
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k)
      m.nodes[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)] = g.cell2node(i, k);
  const MeshOverlap o = mesh_overlap(m);
  const auto line = [](int i) { return mesh_source.cellline[static_cast<std::size_t>(i)]; };
  if (o.kind == MeshOverlap::Kind::crossed)
    mesh_error(file, line(o.a),
               "Element " + std::to_string(o.a) +
                   " has sides that cross each other (its nodes do not go round it in order)");
  if (o.kind == MeshOverlap::Kind::overlap)
    fatal_stop({"ERROR: Elements " + std::to_string(o.a) + " and " + std::to_string(o.b) +
                    " of mesh file " + file + " overlap",
                "  Element " + std::to_string(o.a) + " at line " + std::to_string(line(o.a)) +
                    ", element " + std::to_string(o.b) + " at line " + std::to_string(line(o.b)),
                "  Each point of a mesh lies in one element: check the node ids of both lines "
                "(a node id lost, or one mistyped)"});
}

}  // namespace

void GRID_READ_2DM(const MeshDumps& dumps) {
  auto& g = grid_def;
  // The file GRID_FILE names when it names a mesh; a run whose mesh no card names reads the
  // card file's base name with ".2dm".
  std::string ext = FILEEXT(g.gridfile);
  LOWERCASE(ext);
  const std::string file =
      ext.compare(0, 3, "2dm") == 0 ? g.gridfile : mesh_file_name(".2dm").string();
  mesh_source = MeshSource{};
  mesh_source.file = file;
  register_input_file(file);

  // 1-3. Counting pass.
  MeshCounts c = count_pass(file);
  g.nmaxfaces = c.nmaxfaces;
  g.nnodes = c.nnodes;
  g.ncells = c.ncells;
  g.ncellspoly = c.ncells;
  g.ncellsreg = 0;
  g.ncellsjnt = 0;

  // The nodestrings, their ids checked now that the node count is known.
  int nedges = 0;
  g.nodestr.clear();
  for (const StringRead& s : c.strings) {
    nodestring_type ns;
    ns.nnode = static_cast<int>(s.ids.size());
    ns.nedge = ns.nnode - 1;
    ns.node.resize(ns.nnode, 0);
    for (int m = 1; m <= ns.nnode; ++m) {
      const int id = s.ids[static_cast<std::size_t>(m - 1)];
      if (id < 1 || id > g.nnodes) {
        mesh_error(file, s.lines[static_cast<std::size_t>(m - 1)],
                   "Node id " + std::to_string(id) + " of a nodestring outside 1.." +
                       std::to_string(g.nnodes));
      }
      ns.node(m) = id;
    }
    nedges += ns.nedge;
    g.nodestr.push_back(std::move(ns));
  }
  g.nnodestr = static_cast<int>(g.nodestr.size());

  // 4. Arrays at their size before the boundary ghosts.
  g.ncellstot = g.ncells + nedges;
  g.cell2node.resize(g.ncellstot, g.nmaxfaces, 0);
  g.ncface.resize(g.ncellstot, 0);
  for (auto* a : {&g.xnode, &g.ynode, &g.zbnode}) a->resize(g.nnodes, 0.0f);
  for (auto* a : {&g.xnoded, &g.ynoded}) a->resize(g.nnodes, 0.0);
  mesh_source.cellline.assign(static_cast<std::size_t>(g.ncellstot) + 1, 0);

  // 5. Reading pass. Every count was matched by one line, and no id came twice, so every node
  //    and every element is now set.
  std::vector<int> nodeline(static_cast<std::size_t>(g.nnodes) + 1, 0);
  read_pass(file, nodeline);
  check_elements_cover_once(file);
  int j = g.ncells;
  for (const StringRead& s : c.strings)
    for (std::size_t l = 0; l + 1 < s.ids.size(); ++l) mesh_source.cellline[++j] = s.lines[l];

  // 6. Connectivity.
  MESH_STRING_GHOSTS();
  MESH_NODE2CELL(dumps.node2cell);
  MESH_CELL2CELL();
  MESH_BOUNDARY_GHOSTS(dumps.cell2node, dumps.cell2cell);
  MESH_NODE2CELL(dumps.node2cell);
  MESH_LLEC2LLEC();
  mesh_source.cellline.resize(static_cast<std::size_t>(g.ncellstot) + 1, 0);

  // 7. Full-grid datasets of a mesh hold one value per node; cell ids are element numbers.
  g.ncellsfull = g.nnodes;
  g.idactive.resize_bounds(0, g.ncells, 0);
  g.idfull.resize(g.ncells, 0);
  for (int i = 1; i <= g.ncells; ++i) {
    g.idactive(i) = i;
    g.idfull(i) = i;
  }
}

}  // namespace zor
