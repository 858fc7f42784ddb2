// Reading the wave-field file (wavfld) that the wave model writes, for the tests of whole runs:
// a header "NI NJ DX", then per case its stamp and three blocks (heights, periods, directions),
// each with the grid's rows from the last (J = NJ) down to the first, NI values a row.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace zor::test {

// One case of a wave-field file: heights, periods and directions by grid cell (I, J).
struct WaveFieldRecord {
  int ni = 0, nj = 0;
  std::vector<double> h, t, d;
  std::size_t at(int i, int j) const { return static_cast<std::size_t>((j - 1) * ni + i - 1); }
  double H(int i, int j) const { return h[at(i, j)]; }
  double T(int i, int j) const { return t[at(i, j)]; }
  double D(int i, int j) const { return d[at(i, j)]; }
};

// Case `nth` (0-based) of the wave-field file's text.
inline WaveFieldRecord read_wave_field(const std::string& text, int nth) {
  std::istringstream in(text);
  WaveFieldRecord f;
  double dx = 0.0;
  in >> f.ni >> f.nj >> dx;
  const auto n = static_cast<std::size_t>(f.ni * f.nj);
  for (int c = 0; c <= nth; ++c) {
    double stamp = 0.0;
    in >> stamp;
    for (auto* v : {&f.h, &f.t, &f.d}) {
      v->assign(n, 0.0);
      for (int J = f.nj; J >= 1; --J)
        for (int I = 1; I <= f.ni; ++I) in >> (*v)[f.at(I, J)];
    }
  }
  EXPECT_FALSE(in.fail()) << "case " << nth << " of the wave-field file";
  return f;
}

}  // namespace zor::test
