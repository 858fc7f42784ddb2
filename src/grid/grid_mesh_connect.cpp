// Mesh connectivity: nodestring and boundary ghost cells, cells around nodes, neighbours across
// faces, face numbers seen from the neighbour, and the three connectivity dumps.
#include <algorithm>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/fatal.h"
#include "base/fortran_format.h"
#include "base/input_files.h"
#include "grid/grid_def.h"
#include "grid/grid_mesh.h"
#include "util/run_def.h"

namespace zor {

namespace fs = std::filesystem;

namespace {

// Node count of cell i as a polygon for the neighbour search: its faces for a computational
// cell, the two nodes of its face for a ghost cell.
int polygon_nodes(int i) {
  const auto& g = grid_def;
  // A ghost cell has ncface 1 but two nodes in its cell2node row, so looping to ncface would miss
  // the second node and the ghost would never match a face.
  return i <= g.ncells ? g.ncface(i) : 2;
}

// Integers separated by one blank.
std::string int_line(int first, const Array2<int>& a, int row, int n) {
  std::string s = std::to_string(first);
  for (int k = 1; k <= n; ++k) s += " " + std::to_string(a(row, k));
  return s;
}

}  // namespace

fs::path mesh_file_name(const std::string& suffix) {
  return fs::path(run_def.flowpath + run_def.flowname + suffix);
}

// cellline is indexed by cell number, so entry 0 is unused. An index outside the table, or a
// stored line of 0, gives the text without a line number.
std::string mesh_cell_where(int i) {
  const auto& cl = mesh_source.cellline;
  const int line = i >= 1 && i < static_cast<int>(cl.size()) ? cl[static_cast<std::size_t>(i)] : 0;
  const std::string file = mesh_source.file.empty() ? std::string("(in memory)") : mesh_source.file;
  return line > 0 ? " at line " + std::to_string(line) + " of mesh file " + file
                  : " of mesh file " + file;
}

void mesh_dump_write(const fs::path& file, const std::vector<std::string>& lines) {
  check_not_input_file(file, "the mesh dump output");
  // The temporary name differs only by its suffix, so it lies in the same directory and the rename
  // replaces the target in one step.
  fs::path partial = file;
  partial += ".partial";
  bool ok = false;
  {
    std::ofstream out(partial, std::ios::trunc);
    for (const std::string& l : lines) out << l << '\n';
    // Closing flushes the last buffered lines, so the stream state is read only afterwards; a disk
    // that fills up during the flush then counts as a failure.
    out.close();
    ok = static_cast<bool>(out);
  }
  std::error_code ec;
  if (ok) fs::rename(partial, file, ec);
  if (!ok || ec) {
    fs::remove(partial, ec);
    fatal_stop({"ERROR: Could not write " + file.string()});
  }
}

// Works in place: ncellstot must already count one ghost per nodestring edge, and cell2node and
// ncface must have rows for them. With 10 cells and a first string of nodes 5, 8, 9, ghost 11 gets
// (5, 8) and ghost 12 gets (8, 9).
void MESH_STRING_GHOSTS() {
  auto& g = grid_def;
  for (int i = g.ncells + 1; i <= g.ncellstot; ++i) g.ncface(i) = 0;
  int j = g.ncells;
  for (const nodestring_type& s : g.nodestr) {
    for (int l = 1; l <= s.nedge; ++l) {
      ++j;
      g.cell2node(j, 1) = s.node(l);
      g.cell2node(j, 2) = s.node(l + 1);
      g.ncface(j) = 1;
    }
  }
}

void MESH_NODE2CELL(bool write_dump) {
  auto& g = grid_def;
  // Count first, so the table is as wide as the busiest node needs.
  g.nncell.resize(g.nnodes, 0);
  for (int i = 1; i <= g.ncellstot; ++i)
    for (int j = 1; j <= polygon_nodes(i); ++j) ++g.nncell(g.cell2node(i, j));
  int widest = 1;
  for (int w = 1; w <= g.nnodes; ++w) widest = std::max(widest, g.nncell(w));
  g.nmaxcellnode = widest;
  g.node2cell.resize(g.nnodes, widest, 0);
  // The counts are cleared to serve as fill positions in the second pass, which brings them back
  // to the same totals.
  g.nncell.fill(0);
  for (int i = 1; i <= g.ncellstot; ++i) {
    for (int j = 1; j <= polygon_nodes(i); ++j) {
      const int w = g.cell2node(i, j);
      // Cells are visited in increasing order, so each row comes out sorted, with nodestring
      // ghosts after the elements. MESH_CELL2CELL relies on this order.
      g.node2cell(w, ++g.nncell(w)) = i;
    }
  }
  if (write_dump) {
    std::vector<std::string> lines = {"j,(node2cell(j,i),i=1,nncell(j))"};
    for (int w = 1; w <= g.nnodes; ++w) {
      std::string s = fmt_I(w, 6);
      for (int m = 1; m <= g.nncell(w); ++m) s += fmt_I(g.node2cell(w, m), 8);
      lines.push_back(std::move(s));
    }
    mesh_dump_write(mesh_file_name("_node2cell.txt"), lines);
  }
}

// Needs the table from MESH_NODE2CELL. Because nodestring ghosts come last in each row, a ghost on
// a face replaces an element found there earlier. A face where nothing is found stays 0, which
// MESH_BOUNDARY_GHOSTS takes as open.
void MESH_CELL2CELL() {
  auto& g = grid_def;
  g.cell2cell.resize(g.ncellstot, g.nmaxfaces, 0);
  for (int i = 1; i <= g.ncellstot; ++i) {
    const int n = polygon_nodes(i);
    for (int j = 1; j <= n; ++j) {
      const int c = g.cell2node(i, j);
      const int d = g.cell2node(i, j == n ? 1 : j + 1);
      // The cell across face c -> d holds both nodes; the last one found wins.
      for (int m = 1; m <= g.nncell(c); ++m) {
        const int e = g.node2cell(c, m);
        if (e == i) continue;
        const int f = polygon_nodes(e);
        for (int l = 1; l <= f; ++l)
          if (g.cell2node(e, l) == d) g.cell2cell(i, j) = e;
      }
    }
  }
}

// For cells 1 (n1 n2 n3) and 2 (n2 n4 n3) without nodestrings, two of the six faces match each
// other and nopen is 4. Cell 1 then gets ghosts 3 and 4, cell 2 gets ghosts 5 and 6.
void MESH_BOUNDARY_GHOSTS(bool write_cell2node, bool write_cell2cell) {
  auto& g = grid_def;
  int nopen = 0;
  for (int i = 1; i <= g.ncells; ++i)
    for (int k = 1; k <= g.ncface(i); ++k) nopen += g.cell2cell(i, k) == 0;

  if (nopen > 0) {
    // Grow the three arrays, keeping their rows.
    const int old = g.ncellstot;
    const int nt = old + nopen;
    const int nf = g.nmaxfaces;
    Array2<int> c2c(nt, nf, 0), c2n(nt, nf, 0);
    Array1<int> ncf(nt, 0);
    for (int i = 1; i <= old; ++i) {
      ncf(i) = g.ncface(i);
      for (int k = 1; k <= nf; ++k) {
        c2c(i, k) = g.cell2cell(i, k);
        c2n(i, k) = g.cell2node(i, k);
      }
    }
    int m = old;
    for (int i = 1; i <= g.ncells; ++i) {
      for (int k = 1; k <= ncf(i); ++k) {
        // A face that already has an element or a nodestring ghost behind it keeps it.
        if (c2c(i, k) != 0) continue;
        ++m;
        c2c(i, k) = m;
        ncf(m) = 1;
        c2c(m, 1) = i;
        c2n(m, 1) = c2n(i, k);
        c2n(m, 2) = c2n(i, k == ncf(i) ? 1 : k + 1);
      }
    }
    g.cell2cell = std::move(c2c);
    g.cell2node = std::move(c2n);
    g.ncface = std::move(ncf);
    // The new total is set together with the grown arrays, since the dumps below and
    // MESH_LLEC2LLEC loop up to it.
    g.ncellstot = m;
  }

  if (write_cell2node) {
    std::vector<std::string> lines = {"i,(cell2node(i,j),j=1,ncface(i))"};
    for (int i = 1; i <= g.ncellstot; ++i)
      lines.push_back(int_line(i, g.cell2node, i, polygon_nodes(i)));
    mesh_dump_write(mesh_file_name("_cell2node.txt"), lines);
  }
  if (write_cell2cell) {
    std::vector<std::string> lines = {"i,(cell2cell(i,j),j=1,ncface(i))"};
    for (int i = 1; i <= g.ncellstot; ++i)
      lines.push_back(int_line(i, g.cell2cell, i, g.ncface(i)));
    mesh_dump_write(mesh_file_name("_cell2cell.txt"), lines);
  }
}

// Run last, when the boundary ghosts exist. If a nodestring edge lies between cells 1 and 2, both
// point to ghost 3, but the ghost keeps only cell 2, so the search for cell 1 fails and ghost 3 is
// blamed.
void MESH_LLEC2LLEC() {
  auto& g = grid_def;
  g.llec2llec.resize(g.ncellstot, g.nmaxfaces, 0);
  for (int j = 1; j <= g.ncellstot; ++j) {
    for (int k = 1; k <= g.ncface(j); ++k) {
      const int d = g.cell2cell(j, k);
      int found = 0;
      // A nodestring ghost on no cell still has neighbour 0 here, which is no valid row; it falls
      // through to the stop.
      if (d >= 1)
        for (int l = 1; l <= g.ncface(d); ++l)
          if (g.cell2cell(d, l) == j) found = l;
      if (found == 0) {
        // Name the nodestring edge when one of the two is a nodestring ghost: that is where
        // such a fault lies. Otherwise the cell itself.
        const int blame = j > g.ncells ? j : (d > g.ncells ? d : j);
        const std::string what =
            blame > g.ncells ? "ERROR: Nodestring edge (ghost cell " + std::to_string(blame) +
                                   ") lies inside the mesh, on no cell, or on another nodestring"
                             : "ERROR: Face " + std::to_string(k) + " of element " +
                                   std::to_string(j) + " is not listed by the cell across it";
        fatal_stop(
            {what + mesh_cell_where(blame),
             "Problem in deriving llec2llec at " + std::to_string(j) + " " + std::to_string(k)});
      }
      // The stop above ends the run, so a stored value is at least 1 and GRID_GEOMETRY_2DM can use
      // it directly as a face index.
      g.llec2llec(j, k) = found;
    }
  }
}

}  // namespace zor
