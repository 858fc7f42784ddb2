// Helpers of the output tests: a 3 x 3 Cartesian grid with one inactive and one dry cell, and
// reading PLOV files back through h5dump (an independent tool) where it is installed.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/flow_def.h"
#include "grid/grid_def.h"

namespace zor::test {

// Full-grid cells 1..9 row by row; cell 5 (the centre) is inactive, so the computational cells
// are 1 2 3 4 . 5 6 7 8 by full-grid number; computational cell 3 (full-grid cell 3) is dry.
//
//   7 8 9        6 7 8
//   4 5 6   ->   4 . 5
//   1 2 3        1 2 3(dry)
inline void make_grid_3x3() {
  grid_def = GridDef{};
  flow_def = FlowDef{};
  auto& g = grid_def;
  g.ncellsfull = 9;
  g.ncells = 8;
  g.ncellstot = 8;
  g.ncellspoly = 0;
  g.idactive.resize_bounds(0, 9, 0);
  const int active[10] = {0, 1, 2, 3, 4, 0, 5, 6, 7, 8};
  for (int n = 0; n <= 9; ++n) g.idactive(n) = active[n];
  flow_def.iwet.resize(8, 1);
  flow_def.iwet(3) = 0;
}

inline bool have_h5dump() { return std::system("h5dump --version > /dev/null 2>&1") == 0; }

// Output of a command whose arguments are quoted for the shell (test paths only).
inline std::string run_command(const std::vector<std::string>& argv) {
  std::string cmd;
  for (const auto& a : argv) cmd += "'" + a + "' ";
  cmd += "2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

// The numbers of an HDF5 dataset or attribute as h5dump prints its data (no indices).
inline std::vector<double> h5_numbers(const std::filesystem::path& file, const std::string& path,
                                      bool attribute = false) {
  const std::string text =
      run_command({"h5dump", "-m", "%.12g", "-y", "-w", "0", attribute ? "-a" : "-d", path, file.string()});
  std::vector<double> v;
  const auto data = text.find("DATA {");
  if (data == std::string::npos) return v;
  const auto end = text.find('}', data);
  std::string body = text.substr(data + 6, end - data - 6);
  for (char& c : body) {
    if (c == ',') c = ' ';
  }
  std::size_t pos = 0;
  while (pos < body.size()) {
    std::size_t used = 0;
    try {
      v.push_back(std::stod(body.substr(pos), &used));
      pos += used;
    } catch (...) {
      ++pos;
    }
  }
  return v;
}

// The text of an attribute as h5dump prints it (the quoted value).
inline std::string h5_text(const std::filesystem::path& file, const std::string& path) {
  const std::string text = run_command({"h5dump", "-y", "-a", path, file.string()});
  const auto data = text.find("DATA {");
  if (data == std::string::npos) return {};
  const auto q1 = text.find('"', data);
  const auto q2 = text.find('"', q1 + 1);
  if (q1 == std::string::npos || q2 == std::string::npos) return {};
  return text.substr(q1 + 1, q2 - q1 - 1);
}

}  // namespace zor::test
