// Triangular meshes in the ADCIRC grid-file layout (parent ADCIRC simulations, tidal-database
// meshes): reader, writer and the cut of a large mesh down to the elements around a box.
#pragma once

#include <string>

#include "base/array.h"

namespace zor {

// Triangular mesh: ne elements, np nodes; node coordinates x, y and the third value z of each
// node line (1..np); elems(e, 1..3) the 1-based corner node numbers of element e (1..ne).
struct TriMesh {
  int ne = 0;
  int np = 0;
  Array1<float> x, y, z;
  Array2<int> elems;
};

// Reads an ADCIRC grid file: title line, "NE NP", np node lines "k x y z", ne element lines
// "e ncorner n1 n2 n3"; what follows (boundary segments) is not read. Node and element lines
// must be numbered 1, 2, ... in order and corner numbers lie in 1..np; every error stops the
// run naming the file and the line.
void ADCIRC_GRID_READ(const std::string& file, TriMesh& mesh);

// Writes the mesh in the same layout (title in 24 columns, counts, F20.10 coordinates). Fields
// widen for numbers of more than six digits so the file always reads back.
void ADCIRC_GRID_WRITE(const std::string& file, const std::string& title, const TriMesh& mesh);

// The elements of `mesh` around the box [xmin, xmax] x [ymin, ymax]: every element whose
// bounding box meets the box widened on each side by the element's own size (the larger side
// of its bounding box), so an element that holds a small box without a corner in it is kept,
// with its neighbours of similar size. Kept nodes are renumbered 1, 2, ... in ascending mesh
// number; nodemap(new) is the mesh number of each kept node. `mesh` is not changed.
void SUBGRID_EXTRACT(const TriMesh& mesh, float xmin, float xmax, float ymin, float ymax,
                     TriMesh& sub, Array1<int>& nodemap);

}  // namespace zor
