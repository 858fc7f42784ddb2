// Pieces of the march and of the wave-field records, callable on their own (the tests fill
// wave_def directly).
#pragma once

#include <ostream>
#include <string>

#include "base/array.h"

namespace zor {

// Local cell (i, j) of the pass of the global cell (gi, gj), by the pass's orientation.
void wave_local_cell(int gi, int gj, int& i, int& j);
// Global cell (gi, gj) of the local cell (i, j) of the pass: the inverse of wave_local_cell.
void wave_grid_cell(int i, int j, int& gi, int& gj);
// Pass cell (i, j) of value k of row r of a field file: the file lists the grid's rows top row
// first (r = 1 is the grid's row wvnj), each with the values of i = 1..wvni.
void wave_turn_cell(int r, int k, int& i, int& j);
// Depth (m) from which the bed can turn or shoal no wave of the current row's spectrum:
// half the deep-water wavelength of its lowest frequency that carries energy (the pass's
// lowest frequency when the row carries none).
float wave_deep_depth();
// Whether row r is deep water for waves whose deep-water limit is hdeep: every cell
// j = 2..nj - 1 inside the computation and at least hdeep deep.
bool wave_row_deep(int r, float hdeep);
// Whether nothing the march takes in varies along row r: every cell wet, inside the
// computation and beside no dry cell, with the same friction and mud, the depth and the
// currents the same to float rounding, the wind the same and not blowing across the march.
bool wave_row_level(int r);
// The rows 1..n of the pass that are level (wave_row_level) from the offshore row on, before
// the first structure row, the last row before one that is not level left out (they share
// the corners between them); 0 when the offshore row's spectra differ along it (nesting) or
// the pass has blocked cells. Over them the waves stay uniform along the rows.
int wave_level_rows();
// Rows a step from row i may cross over the level rows (wave_level_rows, i + 1 among them): up
// to the last before the group speed of a frequency that carries energy would vary across
// the step by more than it may in deep water (a factor 1.0197); 1 when none.
int wave_level_reach(int i);
// Whether the waves of row r, just solved, break or lose energy to breaking in any cell.
bool wave_row_breaks(int r);
// Rows the next row solve advances from row i (its march distance into stepdist); sets sticky
// once the row has a dry or breaking cell, after which every step is one row.
int wave_next_step(int i, bool& sticky);
// The sea outside the open lateral edges of the march (wave_edge_sea.cpp). Whether the edge cell
// je (1 or nj) of row i takes the offshore sea refracted to its depth (an open edge over a bed
// that slopes across it, no wind, no breaking at the cell), with the direction phi (rad, from
// the march toward +j) of the normal to the depth contours, down the bed.
bool wave_edge_refracts(int i, int je, float& phi);
// That sea for frequency f: the energy of each bin d0..nd into e[d0..nd].
void wave_edge_sea(int i, int je, float phi, int f, float* e);
// Keeps the offshore row's spectra at the two edge cells and the flux entering through the
// offshore row (after the first row is filled); counts the flux entering through the edges on
// row i; warns, once a run for each edge, when an edge brings in a share of the energy.
void wave_edge_start();
void wave_edge_tally(int i);
void wave_edge_report();
// The case's stamp line of the wave-field records.
std::string wave_stamp_record();
// The height of the case from the pass's and the second field's heights; in the seaward pass
// the period and direction combined with the first pass's; directions turned to the grid.
void wave_finalise_fields();
// One wave-field record: the stamp, then the height, period and direction blocks.
void wave_write_wavfld(std::ostream& out);
// A field block of the text outputs: one record per global row, from the last global row down
// to the first, each holding the global columns in order, 16 values to a line. The records and
// values of a block, and the local cell (i, j) of value v of record rec, by the case's `imod`.
int wave_block_records();
int wave_block_values();
void wave_block_cell(int rec, int v, int& i, int& j);
// Writes nrec records of nval values, 16 values to a line, every record on a new line;
// text(rec, v, line) appends value v of record rec to the line.
template <class Text>
void wave_write_records(std::ostream& out, int nrec, int nval, Text text) {
  std::string line;
  for (int rec = 1; rec <= nrec; ++rec) {
    line.clear();
    for (int v = 1; v <= nval; ++v) {
      text(rec, v, line);
      if (v % 16 == 0 || v == nval) {
        out << line << '\n';
        line.clear();
      }
    }
  }
}
// One block of field f in Fw.d; a direction block (is_dir) of a one-pass case is written no
// lower than -99.9.
void wave_write_block(std::ostream& out, const Array2<float>& f, int width, int dec, bool is_dir);

}  // namespace zor
