// Helpers shared by the test suites: a private temporary directory per test and small file
// writers for fixtures.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zor::test {

// A fresh directory under the system temporary directory, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Runs `f`, which must stop the run with a first line that begins "ERROR: ", the console reading
// `input`; gives what it printed.
std::string error_output(const std::function<void()>& f, const std::string& input = "\n");

// Write text to a file (created or replaced).
void write_file(const std::filesystem::path& p, const std::string& text);
// Read a whole file into a string ("" when it does not exist).
std::string read_file(const std::filesystem::path& p);
// The lines of a text, without their newlines.
std::vector<std::string> lines_of(const std::string& text);
// Card lines: those of `base` whose card `changes` writes again left out, then `changes` (a
// case that changes a card of a shared card file writes it once).
std::string cards_changed(const std::string& base, const std::string& changes);
// How many of the lines (of a text) hold `part`.
int count_lines_with(const std::vector<std::string>& lines, const std::string& part);
int count_lines_with(const std::string& text, const std::string& part);
// The first of `parts` that the text does not hold in the given order, each after the end of
// the one before (searching from `from`); "" when it holds them all so.
std::string first_missing_in_order(const std::string& text, const std::vector<std::string>& parts,
                                   std::size_t from = 0);

// The ".2dm" text of a rectangle of ni x nj nodes `spacing` m apart (node 1 at the origin,
// numbered along x first), every node at the depth written as `depth`, each square cut into
// two triangles by its diagonal from the lower right to the upper left node.
std::string triangle_mesh_2dm(int ni, int nj, int spacing, const std::string& depth);

// How a square of a node lattice becomes elements: kept whole as a quadrilateral, or cut into
// two triangles along its diagonal from the lower left to the upper right node, or along the
// one from the lower right to the upper left node.
enum class SquareCut { whole, sw_ne, se_nw };

// The ".2dm" text of a rectangle of ni x nj nodes `spacing` m apart (node 1 at the origin,
// numbered along x first), node (i, j) (from 0) at the depth written as `depth(i, j)`, the
// square with lower-left node (i, j) made into elements as `cut(i, j)` says; elements row by
// row from the south-west, their nodes anticlockwise.
std::string lattice_mesh_2dm(int ni, int nj, int spacing,
                             const std::function<std::string(int, int)>& depth,
                             const std::function<SquareCut(int, int)>& cut);

// The same mesh with node (i, j) at the point `at(i, j)` (m) in place of the lattice's.
// The least-squares slope of y over x (the same number of points in each).
double least_squares_slope(const std::vector<double>& x, const std::vector<double>& y);

using NodeAt = std::function<std::array<double, 2>(int, int)>;
std::string lattice_mesh_2dm(int ni, int nj, const NodeAt& at,
                             const std::function<std::string(int, int)>& depth,
                             const std::function<SquareCut(int, int)>& cut);

// A rectangular cell of a telescoping grid: centre and size (m).
struct TelCell {
  double x, y, w, h;
};

// The telescoping grid file of `cells`, numbered in their order, under the title line: per
// cell its centre, size, eight neighbour slots (two per side: north west/east half, east
// north/south, south east/west, west south/north; a side with one neighbour of equal or
// larger size names it in the first slot of the side) and the depth `depth(x, y)` at its
// centre; `num` writes the centre, size and depth.
std::string telescoping_file(const std::string& title, const std::vector<TelCell>& cells,
                             const std::function<double(double, double)>& depth,
                             const std::function<std::string(double)>& num);

}  // namespace zor::test
