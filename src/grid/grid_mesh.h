// Unstructured meshes: the 2dm reader, the connectivity steps it runs, and the mesh geometry.
//
// The mesh file is always the card file's directory and base name followed by ".2dm"; the
// GRID_FILE card only selects the mesh type by its extension. Lines of the file (first word the
// card, compared exactly; other cards such as the mesh header or material lines are skipped):
//   ND  id x y depth              a node (depth positive down; zbnode = -depth)
//   E3T id n1 n2 n3 [...]         a triangle
//   E4Q id n1 n2 n3 n4 [...]      a quadrilateral
//   NS  id id ... -id             a nodestring: 10 node ids on every line but the last, which
//                                 ends the string with a negative id (its absolute value is
//                                 the last node)
//
// Numbering (see also grid_def.h): cells 1..ncells are the elements, by element id; ghost
// cells follow, first one per nodestring edge (strings in file order), then one per boundary
// face still without a neighbour (cells in order, faces in order). Face k of a cell joins its
// node k to node k+1, the last face closing the polygon; a ghost cell has one face, joining its
// nodes 1 and 2, back to the cell it borders:
//
//                 g
//          n3           n4        cells 1 (n1 n2 n3) and 2 (n2 n4 n3): face 2 of cell 1
//            +----------+         (n2 -> n3) is face 3 of cell 2 (n3 -> n2), so
//            | \    2   |         cell2cell(1,2) = 2 and llec2llec(1,2) = 3.
//         g  |   \      |  g      Each of the four outer faces gets a ghost g behind it,
//            |  1  \    |         mirrored through the face by the geometry.
//            +----------+
//          n1     g     n2
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zor {

// Connectivity files the mesh reader writes beside the mesh when its caller asks for them
// (the output cards decide): "_node2cell.txt", "_cell2node.txt" and "_cell2cell.txt".
struct MeshDumps {
  bool node2cell = false;
  bool cell2node = false;
  bool cell2cell = false;
};

// Reads the mesh file and builds cells, nodes, nodestrings, ghost cells and connectivity. Stops
// the run, naming the file and the line, on a missing or empty file, a line that cannot be
// read, node or element ids out of range or given twice, a nodestring line that neither ends
// the string nor holds 10 ids, an element with a repeated node, elements that overlap or a
// quadrilateral whose sides cross (mesh_overlap), and element kinds it does not read (E4R,
// E5J); a node id out of sequence is a warning. Writes the dumps asked for.
void GRID_READ_2DM(const MeshDumps& dumps);

// The connectivity steps of the reader, in the order it calls them.
// One ghost cell per nodestring edge, numbered right after the cells.
void MESH_STRING_GHOSTS();
// Cells around every node (ghost cells included, in increasing index); node2cell's second
// extent nmaxcellnode is the largest count found. Writes "_node2cell.txt" when write_dump.
void MESH_NODE2CELL(bool write_dump);
// The neighbour across every face, searched among the cells around the face's start node.
void MESH_CELL2CELL();
// One ghost cell behind every face still without a neighbour. Writes "_cell2node.txt" when
// write_cell2node and "_cell2cell.txt" when write_cell2cell.
void MESH_BOUNDARY_GHOSTS(bool write_cell2node, bool write_cell2cell);
// The number of each face as seen from its neighbour; stops when the neighbour does not list
// the face (a nodestring edge inside the mesh, on no cell, or shared by two strings).
void MESH_LLEC2LLEC();

// Centres, areas, bed elevations and face geometry of the mesh cells, mirrored ghost cells,
// area statistics and face ownership. Writes "_geo.txt" when write_geo.
void GRID_GEOMETRY_2DM(bool write_geo);

// Where the mesh came from, for messages: the file and the line of each cell (elements by
// element id, nodestring ghosts by the line of the edge's first node; 0 for boundary ghosts).
// Set by the reader; empty for a mesh built in memory.
struct MeshSource {
  std::string file;
  std::vector<int> cellline;  // index = cell number
};
inline MeshSource mesh_source;

// "<card directory><card base name><suffix>": the mesh file (".2dm") and the dumps.
std::filesystem::path mesh_file_name(const std::string& suffix);

// " at line L of mesh file F" for cell i when its line is known, else " of mesh file F".
std::string mesh_cell_where(int i);

// Writes the lines to a new file beside `file` and renames it into place, so a dump is never
// left half-written; stops the run when the file cannot be written.
void mesh_dump_write(const std::filesystem::path& file, const std::vector<std::string>& lines);

}  // namespace zor
