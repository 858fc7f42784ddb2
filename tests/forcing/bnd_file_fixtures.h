// Small grids and files for the boundary-string and boundary-series readers: a 10 x 5
// Cartesian grid of 100 m cells with full-grid ids, a 2 x 2 quad mesh with a node string, and
// a writer of PLOV groups with real and integer properties.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "discretisation/grid_fixtures.h"
#include "grid/grid_def.h"
#include "plov/plov_binding.h"
#include "plov/source/plov_private.h"

namespace zor::test {

// 10 x 5 cells numbered row by row from the south-west (cell 1 is the south-west corner,
// cell 10 the south-east, 41 the north-west); full-grid id = cell number + id_shift.
inline void make_bay_grid(int id_shift = 0) {
  make_cartesian(std::vector<double>(10, 100.0), std::vector<double>(5, 100.0));
  auto& g = grid_def;
  g.ncellsfull = g.ncells + id_shift;
  g.idactive.resize_bounds(0, g.ncellsfull, 0);
  g.idfull.resize(g.ncells);
  for (int i = 1; i <= g.ncells; ++i) {
    g.idfull(i) = i + id_shift;
    g.idactive(i + id_shift) = i;
  }
}

// A mesh of 2 x 2 unit squares on 3 x 3 nodes (node (c, r) is number 3 r + c + 1), cells
// 1 (south-west), 2 (south-east), 3 (north-west), 4 (north-east); face k of a cell joins its
// nodes k and k + 1 counter-clockwise from the lower left, so face 1 is south, 2 east,
// 3 north, 4 west. Node string 1 runs along the south side and up the east side:
// nodes 1, 2, 3, 6, 9.
inline void make_quad_mesh() {
  std::vector<std::pair<double, double>> nodes;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) nodes.push_back({100.0 * c, 100.0 * r});
  make_mesh(nodes, {{1, 2, 5, 4}, {2, 3, 6, 5}, {4, 5, 8, 7}, {5, 6, 9, 8}});
  auto& g = grid_def;
  g.idactive.resize_bounds(0, g.ncells, 0);
  g.idfull.resize(g.ncells);
  for (int i = 1; i <= g.ncells; ++i) g.idactive(i) = g.idfull(i) = i;
  nodestring_type ns;
  ns.nnode = 5;
  ns.nedge = 4;
  ns.node.resize(5);
  const int ids[] = {1, 2, 3, 6, 9};
  for (int k = 1; k <= 5; ++k) ns.node(k) = ids[k - 1];
  g.nodestr = {ns};
  g.nnodestr = 1;
}

// Writes groups of a PLOV file with their properties.
class PlovWriter {
 public:
  explicit PlovWriter(const std::filesystem::path& file) {
    hid_t st = 0;
    PV_CREATE_FILE(file.string(), 1, fid_, st);
    EXPECT_GE(st, 0) << file;
  }
  ~PlovWriter() {
    int s = 0;
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) PV_CLOSE_GROUP(*it, s);
    PV_CLOSE_FILE(fid_, s);
  }
  PlovWriter(const PlovWriter&) = delete;
  PlovWriter& operator=(const PlovWriter&) = delete;

  // A group at path below parent (0: the file) with the given properties.
  hid_t group(hid_t parent, const std::string& path,
              const std::vector<std::pair<std::string, std::vector<float>>>& reals,
              const std::vector<std::pair<std::string, std::vector<int>>>& ints = {}) {
    hid_t gid = -1, st = 0;
    PV_CREATE_GENERIC_GROUP(parent == 0 ? fid_ : parent, path, gid, st);
    EXPECT_GE(st, 0) << path;
    for (const auto& [name, v] : reals) {
      int s = 0;
      PV_WRITE_PROPERTY_FLOAT(gid, name, static_cast<int>(v.size()), v, -1, s);
      EXPECT_GE(s, 0) << name;
    }
    for (const auto& [name, v] : ints)
      EXPECT_GE(
          plov::pvWritePropertyInt(gid, name.c_str(), static_cast<int>(v.size()), v.data(), -1), 0)
          << name;
    open_.push_back(gid);
    return gid;
  }

 private:
  hid_t fid_ = -1;
  std::vector<hid_t> open_;
};

// Opens the PLOV library for a test and checks at its end that every file and group the
// readers opened was closed again.
class PlovHandleCheck {
 public:
  PlovHandleCheck() {
    int st = 0;
    PV_INITIALIZE(st);
    open_ = plov::pvpCountOpenIdentifiers();
  }
  ~PlovHandleCheck() {
    EXPECT_EQ(plov::pvpCountOpenIdentifiers(), open_) << "PLOV files or groups left open";
  }

 private:
  int64_t open_ = 0;
};

// The (cell, face) pairs of a resolved string.
inline std::vector<std::pair<int, int>> pairs(int n, const Array1<int>& cells,
                                              const Array1<int>& faces) {
  std::vector<std::pair<int, int>> v;
  for (int k = 1; k <= n; ++k) v.push_back({cells(k), faces(k)});
  return v;
}

}  // namespace zor::test
