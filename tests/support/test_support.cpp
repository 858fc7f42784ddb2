/*
 * Captures what a stopping run prints, keeps fixture files in throw-away directories, searches and
 * edits text, and builds mesh and grid texts from short descriptions. Line counting and card
 * changes both rest on lines_of. The mesh builders forward to one another until they reach the one
 * that takes a point per node, so node and element numbers are decided in one place. Builders only
 * return text; write_file puts it on disk.
 */
#include "support/test_support.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>

#include "base/console.h"
#include "base/fatal.h"

namespace zor::test {

std::string error_output(const std::function<void()>& f, const std::string& input) {
  ConsoleCapture cap(input);
  // A missing stop is a non-fatal failure, so the output is still checked and returned.
  EXPECT_THROW(f(), FatalStop);
  const std::string out = cap.output();
  EXPECT_EQ(out.rfind("ERROR: ", 0), 0u) << out;
  return out;
}

TempDir::TempDir() {
  std::random_device rd;
  std::mt19937_64 gen(rd());
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("zor_test_" + std::to_string(gen()));
    // False means the name is already taken, so another is drawn; other failures throw, which
    // keeps the loop from running forever.
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports failure without throwing, since an exception leaving a destructor
  // would end the test program.
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path& p, const std::string& text) {
  // Binary mode keeps newlines as given on every platform; read_file matches it.
  std::ofstream f(p, std::ios::out | std::ios::trunc | std::ios::binary);
  f << text;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) return {};
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  // A final newline adds no empty last line, while blank lines in between are kept.
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

int count_lines_with(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (const auto& l : lines) n += l.find(part) != std::string::npos ? 1 : 0;
  return n;
}

int count_lines_with(const std::string& text, const std::string& part) {
  return count_lines_with(lines_of(text), part);
}

std::string first_missing_in_order(const std::string& text, const std::vector<std::string>& parts,
                                   std::size_t from) {
  for (const auto& part : parts) {
    const auto p = text.find(part, from);
    if (p == std::string::npos) return part;
    // Moving past the match stops parts from overlapping: "aa" twice is not found in "aaa".
    from = p + part.size();
  }
  return "";
}

std::string cards_changed(const std::string& base, const std::string& changes) {
  const auto first_word = [](const std::string& line) {
    const auto a = line.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    // With no blank after the word the length is huge and substr cuts it at the line's end. "
    // DIAMETER 0.2" gives a = 2, a blank at 10, so 8 characters.
    return line.substr(a, line.find_first_of(" \t", a) - a);
  };
  std::vector<std::string> changed;
  for (const std::string& l : lines_of(changes)) changed.push_back(first_word(l));
  std::string text;
  for (const std::string& l : lines_of(base)) {
    const std::string w = first_word(l);
    // Blank base lines stay even if `changes` has blank lines too. Every base line with a changed
    // first word goes, including repeats inside blocks.
    if (w.empty() || std::find(changed.begin(), changed.end(), w) == changed.end())
      text += l + "\n";
  }
  return text + changes;
}

std::string triangle_mesh_2dm(int ni, int nj, int spacing, const std::string& depth) {
  return lattice_mesh_2dm(
      ni, nj, spacing, [&depth](int, int) { return depth; },
      [](int, int) { return SquareCut::se_nw; });
}

std::string lattice_mesh_2dm(int ni, int nj, int spacing,
                             const std::function<std::string(int, int)>& depth,
                             const std::function<SquareCut(int, int)>& cut) {
  return lattice_mesh_2dm(
      ni, nj,
      [spacing](int i, int j) {
        // The leading 1.0 makes the products double, as the braces allow no narrowing from int.
        return std::array<double, 2>{1.0 * spacing * i, 1.0 * spacing * j};
      },
      depth, cut);
}

double least_squares_slope(const std::vector<double>& x, const std::vector<double>& y) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(y.size());
  for (std::size_t k = 0; k < y.size(); ++k) {
    sx += x[k];
    sy += y[k];
    sxx += x[k] * x[k];
    sxy += x[k] * y[k];
  }
  // For x = 0, 1, 2 and y = 1, 3, 5 this is (39 - 27) / (15 - 9) = 2. Equal x values leave no
  // usable denominator.
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

std::string lattice_mesh_2dm(int ni, int nj, const NodeAt& at,
                             const std::function<std::string(int, int)>& depth,
                             const std::function<SquareCut(int, int)>& cut) {
  std::string m = "MESH2D\n";
  for (int j = 0; j < nj; ++j)
    for (int i = 0; i < ni; ++i) {
      // Shortest text that reads back as the same double: whole metres stay whole numbers.
      const auto [x, y] = at(i, j);
      m += fmt::format("ND {} {} {} {}\n", j * ni + i + 1, x, y, depth(i, j));
    }
  int e = 0;
  const auto el = [&](std::initializer_list<int> nodes) {
    m += (nodes.size() == 3 ? "E3T " : "E4Q ") + std::to_string(++e);
    for (const int n : nodes) m += " " + std::to_string(n);
    m += " 1\n";
  };
  for (int j = 0; j + 1 < nj; ++j)
    for (int i = 0; i + 1 < ni; ++i) {
      // Anticlockwise from the lower left: with ni = 3 the first square has nodes 1, 2, 5, 4.
      const int n1 = j * ni + i + 1, n2 = n1 + 1, n3 = n2 + ni, n4 = n1 + ni;
      switch (cut(i, j)) {
        case SquareCut::whole:
          el({n1, n2, n3, n4});
          break;
        case SquareCut::sw_ne:
          el({n1, n2, n3});
          el({n1, n3, n4});
          break;
        case SquareCut::se_nw:
          el({n1, n2, n4});
          el({n2, n3, n4});
          break;
      }
    }
  return m;
}

std::string telescoping_file(const std::string& title, const std::vector<TelCell>& cells,
                             const std::function<double(double, double)>& depth,
                             const std::function<std::string(double)>& num) {
  // The cell whose inside holds (x, y), 0 outside every cell.
  const auto at = [&cells](double x, double y) {
    // Strict comparisons leave a point on a shared edge in no cell, hence probes must land clear
    // of edges.
    for (std::size_t n = 0; n < cells.size(); ++n)
      if (std::fabs(x - cells[n].x) < 0.5 * cells[n].w &&
          std::fabs(y - cells[n].y) < 0.5 * cells[n].h)
        return static_cast<int>(n + 1);
    return 0;
  };
  std::string s = title + "\n0 0 0 " + std::to_string(cells.size()) + "\n";
  for (std::size_t n = 0; n < cells.size(); ++n) {
    const auto [x, y, w, h] = cells[n];
    // Points 1 m beyond each side, across each half of it, in slot order.
    const double qx = 0.25 * w, qy = 0.25 * h, ox = 0.5 * w + 1.0, oy = 0.5 * h + 1.0;
    // A 20 m cell at (10, 10) probes north at (5, 21) and (15, 21), finding two 10 m neighbours
    // separately. Neighbours must be over 1 m deep and at least half as wide.
    const double probe[8][2] = {{-qx, oy}, {qx, oy},   {ox, qy},   {ox, -qy},
                                {qx, -oy}, {-qx, -oy}, {-ox, -qy}, {-ox, qy}};
    s += std::to_string(n + 1) + " " + num(x) + " " + num(y) + " " + num(w) + " " + num(h);
    for (int side = 0; side < 4; ++side) {
      const int a = at(x + probe[2 * side][0], y + probe[2 * side][1]);
      const int b = at(x + probe[2 * side + 1][0], y + probe[2 * side + 1][1]);
      // Both halves meeting the same cell, or none, put 0 in the second slot.
      s += " " + std::to_string(a) + " " + std::to_string(b == a ? 0 : b);
    }
    s += " " + num(depth(x, y)) + "\n";
  }
  return s;
}

}  // namespace zor::test
