// Graded telescoping grids of any size, as telescoping grid files: horizontal bands of square
// cells, each band one refinement level (cell size size0 / 2^level) finer or coarser than the
// band below it, or equal. Where two bands of different levels meet, each coarse cell has two
// half-size neighbours across the band edge (the 2:1 rule of telescoping grids):
//
//      +--+--+--+--+--+--+--+--+   band 2, level 2
//      +--+--+--+--+--+--+--+--+
//      +-----+-----+-----+-----+   band 1, level 1
//      |     |     |     |     |
//      +-----+-----+-----+-----+
//      |           |           |   band 0, level 0 (ncols0 = 2 columns of size0)
//      +-----------+-----------+
//
// Cells are numbered band by band from the south, each band row by row from the south-west,
// all active (depth 1 m), every grid edge closed by ghost cells.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zor::test {

struct GradedBands {
  int ncols0 = 1;           // columns of a level-0 band
  double size0 = 1.0;       // cell size of level 0 (m)
  std::vector<int> levels;  // level of each band, south to north; neighbours differ by <= 1
  std::vector<int> rows;    // rows of each band
};

// Cells of the grid.
inline int graded_cell_count(const GradedBands& b) {
  int n = 0;
  for (std::size_t k = 0; k < b.levels.size(); ++k) n += (b.ncols0 << b.levels[k]) * b.rows[k];
  return n;
}

// The telescoping grid file of the bands (layout of GRID_READ_TEL).
inline std::string graded_tel_text(const GradedBands& b) {
  const int nb = static_cast<int>(b.levels.size());
  std::vector<int> first(static_cast<std::size_t>(nb) + 1, 1);  // number of each band's 1st cell
  for (int k = 0; k < nb; ++k) first[k + 1] = first[k] + (b.ncols0 << b.levels[k]) * b.rows[k];
  const auto cols = [&](int k) { return b.ncols0 << b.levels[k]; };
  const auto id = [&](int k, int r, int c) { return first[k] + r * cols(k) + c; };
  std::string text = "graded telescoping grid\n0 0 0 " + std::to_string(first[nb] - 1) + "\n";
  text.reserve(static_cast<std::size_t>(first[nb]) * 64);
  double y0 = 0.0;
  char line[256];
  for (int k = 0; k < nb; ++k) {
    const int l = b.levels[k], nc = cols(k), nr = b.rows[k];
    const double s = b.size0 / static_cast<double>(1 << l);
    for (int r = 0; r < nr; ++r) {
      for (int c = 0; c < nc; ++c) {
        int nbr[8] =
            {};  // slots: N west, N east, E north, E south, S east, S west, W south, W north
        if (c + 1 < nc) nbr[2] = id(k, r, c + 1);
        if (c > 0) nbr[7] = id(k, r, c - 1);
        if (r + 1 < nr) {
          nbr[0] = id(k, r + 1, c);
        } else if (k + 1 < nb) {
          const int ln = b.levels[k + 1];
          if (ln == l) nbr[0] = id(k + 1, 0, c);
          if (ln == l + 1) {
            nbr[0] = id(k + 1, 0, 2 * c);
            nbr[1] = id(k + 1, 0, 2 * c + 1);
          }
          if (ln == l - 1) nbr[0] = id(k + 1, 0, c / 2);
        }
        if (r > 0) {
          nbr[5] = id(k, r - 1, c);
        } else if (k > 0) {
          const int lp = b.levels[k - 1], last = b.rows[k - 1] - 1;
          if (lp == l) nbr[5] = id(k - 1, last, c);
          if (lp == l + 1) {
            nbr[4] = id(k - 1, last, 2 * c + 1);
            nbr[5] = id(k - 1, last, 2 * c);
          }
          if (lp == l - 1) nbr[5] = id(k - 1, last, c / 2);
        }
        std::snprintf(line, sizeof line, "%d %.10g %.10g %.10g %.10g %d %d %d %d %d %d %d %d 1\n",
                      id(k, r, c), (c + 0.5) * s, y0 + (r + 0.5) * s, s, s, nbr[0], nbr[1], nbr[2],
                      nbr[3], nbr[4], nbr[5], nbr[6], nbr[7]);
        text += line;
      }
    }
    y0 += nr * s;
  }
  return text;
}

// Bands of levels 0 1 2 3 2 1 0, each m level-0 rows high: ncols0 * m * 106 cells, the
// coarsest 64 times the area of the finest.
inline GradedBands graded_channel(int ncols0, int m, double size0) {
  GradedBands b;
  b.ncols0 = ncols0;
  b.size0 = size0;
  b.levels = {0, 1, 2, 3, 2, 1, 0};
  for (int l : b.levels) b.rows.push_back(m << l);
  return b;
}

}  // namespace zor::test
