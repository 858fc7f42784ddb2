// Telescoping grid reader: a Cartesian grid whose cells may be split into halves against a
// neighbour, read from a text file.
//
// File layout (free format, values separated by blanks or commas):
//   line 1            any text (skipped)
//   line 2            three reals (not used; origin and angle come from the grid cards), then
//                     the number of cells in the file
//   one line per cell an integer (not used: cells are numbered by their order in the file),
//                     centre x, y and sizes dx, dy (m, grid frame), eight neighbour numbers
//                     (file order; 0 none), the depth (m, positive down; -999 inactive)
//
// The neighbour slots run clockwise round the cell, two per side:
//
//            1     2                slot  side   half    face direction
//         +-----+-----+             1     north  west    1
//       8 |           | 3           2     north  east    1
//         +           +             3     east   north   2
//       7 |           | 4           4     east   south   2
//         +-----+-----+             5     south  east    3
//            6     5                6     south  west    3
//                                   7     west   south   4
//                                   8     west   north   4
//
// A side with one neighbour of equal or larger size names it in either slot and leaves the other
// 0. Faces of a cell are numbered in slot order, skipping empty slots; a cell has at most six.
#pragma once

namespace zor {

// Builds the active cells, their faces (one or two per side), the ghost cells (full or half
// size) and the full/active maps of grid_def from the file named by grid_def.telfile. Stops the
// run, naming the file and line, on a line that cannot be read, a neighbour number outside
// 0..ncells-in-file, a cell of zero or negative size, a cell with more than six faces and a
// grid without an active cell; stops on an active cell whose faces all lead to ghost cells.
void GRID_READ_TEL();

}  // namespace zor
