// The depth of a pass made fit for the march, and what the march reads besides it: the cell
// flags, the depths at the cell corners, the smallest depth of each row, the rows from which
// the depth stops being uniform across the grid, and the leading run of deep, regular rows.
//
// Pass layout: row i = 1 is the offshore boundary the waves enter through, the march runs
// along i; j runs across, the cells j = 1 and j = nj form the two lateral edges. A cell is wet
// when its depth is above 0.
//
//        j = 1     2    ...   nj-1    nj
//   i=1  [ 2 ]  [ 1 ]  ...   [ 1 ]  [ 2 ]    offshore row: always wet
//   i=2  [ 2 ]  [ 1 ]  ...   [ 1 ]  [ 2 ]
//   ...                                       codes of a wet grid without walls
//
// Node (i, j) is the corner shared by the cells i-1..i, j-1..j; there are (ni+1) x (nj+1) nodes.
// The pass's ni x nj cells are those of its depth field, which the case set-up shapes for the
// pass (a turned grid exchanges the two counts).
#include <algorithm>
#include <cmath>

#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {

namespace {

// Depth of dry land in a pass, and the smallest depth of a wet cell (m).
constexpr float kDryLand = -2.0002f;
constexpr float kMinWet = 0.01f;

}  // namespace

void wave_depth_cleanup() {
  auto& w = wave_def;
  auto& d = w.wvdcase;
  const int ni = d.size(1), nj = d.size(2);

  // Dry land gets one marker depth; depths between -0.01 and 0 stay as they are (dry).
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i)
      if (d(i, j) <= -0.01f) d(i, j) = kDryLand;

  // The offshore row stays wet.
  for (int j = 1; j <= nj; ++j) d(1, j) = std::max(kMinWet, d(1, j));

  // A shallow cell of the last row between two cells that are not dry land takes their mean.
  for (int j = 2; j <= nj - 1; ++j)
    if (d(ni, j) < kMinWet && d(ni, j + 1) >= 0.0f && d(ni, j - 1) >= 0.0f)
      d(ni, j) = std::max(kMinWet, 0.5f * (d(ni, j + 1) + d(ni, j - 1)));

  // Corners of the last row beside a dry cell dry up.
  if (nj >= 2) {
    if (d(ni, nj) > 0.0f && d(ni, nj - 1) <= 0.0f) d(ni, nj) = 0.0f;
    if (d(ni, 1) > 0.0f && d(ni, 2) <= 0.0f) d(ni, 1) = 0.0f;
  }

  // A lateral edge cell beside a cell shallower than 1 cm dries up.
  if (nj >= 2)
    for (int i = 2; i <= ni; ++i) {
      if (d(i, 1) >= kMinWet && d(i, 2) < kMinWet) d(i, 1) = 0.0f;
      if (d(i, nj) >= kMinWet && d(i, nj - 1) < kMinWet) d(i, nj) = 0.0f;
    }

  // Thin films of water in the interior dry up.
  for (int j = 2; j <= nj - 1; ++j)
    for (int i = 2; i <= ni; ++i)
      if (d(i, j) >= 0.0f && d(i, j) < kMinWet) d(i, j) = 0.0f;

  // So do slivers one cell wide across the grid, in place: a channel one cell wide along i
  // dries cell by cell, one two cells wide keeps both.
  for (int j = 2; j <= nj - 1; ++j)
    for (int i = 2; i <= ni; ++i)
      if (d(i, j) >= kMinWet && d(i, j + 1) <= 0.0f && d(i, j - 1) <= 0.0f) d(i, j) = 0.0f;
}

void wave_row_flags() {
  auto& w = wave_def;
  const auto& d = w.wvdcase;
  auto& var2 = w.irowvar2;
  auto& var3 = w.irowvar3;
  const int ni = d.size(1), nj = d.size(2);
  var2.fill(0);
  var3.fill(0);

  // The scan ends at the first pair of rows whose summed depth varies across the grid, or two
  // rows before the first structure row; triples that vary are flagged on the way.
  constexpr float tol = 1e-5f;
  for (int i = 1; i <= ni - 1; ++i) {
    const bool triple = i + 2 <= ni;
    float m2 = 0.0f, m3 = 0.0f;
    for (int j = 1; j <= nj; ++j) {
      m2 += d(i, j) + d(i + 1, j);
      if (triple) m3 += d(i, j) + d(i + 1, j) + d(i + 2, j);
    }
    m2 /= static_cast<float>(nj);
    m3 = triple ? m3 / static_cast<float>(nj) : 0.0f;
    if (w.irowstr <= i + 1) {
      var2(i) = 1;
      var3(i) = 1;
      break;
    }
    bool varies2 = false, varies3 = false;
    for (int j = 1; j <= nj; ++j) {
      if (std::fabs(d(i, j) + d(i + 1, j) - m2) > tol) varies2 = true;
      if (triple && std::fabs(d(i, j) + d(i + 1, j) + d(i + 2, j) - m3) > tol) varies3 = true;
    }
    if (varies2) {
      var2(i) = 1;
      break;
    }
    if (varies3) var3(i) = 1;
  }
  // Once set, a flag holds for every later row.
  for (int i = 2; i <= ni; ++i) {
    if (var2(i - 1) == 1) var2(i) = 1;
    if (var3(i - 1) == 1) var3(i) = 1;
  }
}

void wave_node_depths() {
  auto& w = wave_def;
  const auto& d = w.wvdcase;
  auto& dn = w.wvdnode;
  auto& rowmin = w.wvdrowmin;
  const int ni = d.size(1), nj = d.size(2);
  w.wvnin = ni + 1;
  w.wvnjn = nj + 1;

  // Offshore nodes: the corners take their cell, the others the mean of their two cells.
  dn(1, 1) = d(1, 1);
  dn(1, nj + 1) = d(1, nj);
  bool offshore_above_floor = false;
  for (int j = 2; j <= nj; ++j) {
    dn(1, j) = std::max(kMinWet, 0.5f * (d(1, j - 1) + d(1, j)));
    if (dn(1, j) > kMinWet) offshore_above_floor = true;
  }

  // Lateral edge nodes: the mean of their two cells along i, without a floor.
  for (int i = 2; i <= ni; ++i) {
    dn(i, 1) = 0.5f * (d(i - 1, 1) + d(i, 1));
    dn(i, nj + 1) = 0.5f * (d(i - 1, nj) + d(i, nj));
  }

  // Inner nodes: the mean of their four cells; the smallest depth of each row.
  for (int i = 2; i <= ni; ++i) {
    for (int j = 2; j <= nj; ++j)
      dn(i, j) = std::max(kMinWet, 0.25f * (d(i - 1, j - 1) + d(i, j - 1) + d(i - 1, j) + d(i, j)));
    float m = 999.0f;
    for (int j = 1; j <= nj; ++j) m = std::min(m, d(i, j));
    rowmin(i) = m;
  }
  if (ni >= 2) rowmin(1) = rowmin(2);

  // When the whole offshore row lies at the floor, node row 2 follows cell row 2 alone.
  if (!offshore_above_floor && ni >= 2) {
    dn(2, 1) = d(2, 1);
    dn(2, nj + 1) = d(2, nj);
    for (int j = 2; j <= nj; ++j) dn(2, j) = std::max(kMinWet, 0.5f * (d(2, j - 1) + d(2, j)));
  }

  // Last node row: from the last cell row.
  dn(ni + 1, 1) = d(ni, 1);
  dn(ni + 1, nj + 1) = d(ni, nj);
  for (int j = 2; j <= nj; ++j) dn(ni + 1, j) = std::max(kMinWet, 0.5f * (d(ni, j - 1) + d(ni, j)));
}

void wave_cell_flags() {
  auto& w = wave_def;
  const auto& d = w.wvdcase;
  auto& mask = w.wvmask;
  const int ni = d.size(1), nj = d.size(2);
  auto dry = [&](int i, int j) { return d(i, j) <= 0.0f; };

  mask.fill(1);
  for (int i = 1; i <= ni; ++i) {
    mask(i, 1) = 2;
    mask(i, nj) = 2;
  }
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i)
      if (dry(i, j)) mask(i, j) = 0;

  // Walls of interior wet cells: 4 dry at j-1, 5 dry at j+1 (also both), 8 dry at i-1 with both
  // sides wet, 6 dry at i-1 and j-1, 7 dry at i-1 and j+1 (each later code replaces an earlier).
  for (int j = 2; j <= nj - 1; ++j)
    for (int i = 2; i <= ni; ++i) {
      if (dry(i, j)) continue;
      if (dry(i, j - 1)) mask(i, j) = 4;
      if (dry(i, j + 1)) mask(i, j) = 5;
      if (dry(i - 1, j)) {
        mask(i, j) = 8;
        if (dry(i, j - 1)) mask(i, j) = 6;
        if (dry(i, j + 1)) mask(i, j) = 7;
      }
    }

  // Wet lateral edge cells behind a dry cell.
  for (int i = 2; i <= ni; ++i)
    for (const int j : {1, nj})
      if (!dry(i, j) && dry(i - 1, j)) mask(i, j) = 9;
}

int wave_deep_rows() {
  const auto& w = wave_def;
  const auto& d = w.wvdcase;
  const auto& mask = w.wvmask;
  int irowdeep = 1;
  if (!(w.wvdbmin > 1.0f)) return irowdeep;
  // A row is deep and regular when each of its inner cells is a normal (or blocked) cell or
  // at least 5 m deep.
  const int ni = d.size(1), nj = d.size(2);
  for (int i = 2; i <= ni; ++i) {
    bool regular = true;
    for (int j = 2; j <= nj - 1 && regular; ++j)
      regular = std::abs(mask(i, j)) == 1 || d(i, j) >= 5.0f;
    if (!regular) break;
    irowdeep = i;
  }
  return irowdeep;
}

}  // namespace zor
