// The input files of a stand-alone wave case written by a test: the sim file, a tagged options
// file, the depth file of a grid of square cells and a one-record spectrum file of 35 direction
// bins (5 degrees, bin 18 along the march), the spectrum given as the energy (m^2) of each
// frequency and bin.
#pragma once

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/wave_run_fixture.h"

namespace zor::test {

inline constexpr int kWaveCaseBins = 35;
inline constexpr double kWaveCaseDtheta = 5.0 * 3.14159265358979 / 180.0;

// Shares of the energy of a JONSWAP spectrum (peak enhancement 3.3, widths 0.07 and 0.09) at
// the given frequencies about the peak frequency fp, summing to 1:
//   E(f) ~ f^-5 exp(-1.25 (fp/f)^4) 3.3^exp(-(f - fp)^2 / (2 s^2 fp^2)).
inline std::vector<double> jonswap_shares(const std::vector<double>& freq, double fp) {
  std::vector<double> e;
  double sum = 0.0;
  for (double f : freq) {
    const double s = f <= fp ? 0.07 : 0.09;
    e.push_back(std::pow(f, -5.0) * std::exp(-1.25 * std::pow(fp / f, 4.0)) *
                std::pow(3.3, std::exp(-(f - fp) * (f - fp) / (2.0 * s * s * fp * fp))));
    sum += e.back();
  }
  for (double& x : e) x /= sum;
  return e;
}

struct WaveCaseFiles {
  int ni = 0, nj = 0;
  double dx = 0.0;
  std::function<double(int, int)> depth;  // depth of grid cell (i, j), negative on land
  std::vector<double> freq;               // equally spaced frequencies (Hz)
  std::vector<std::vector<double>> bins;  // energy of each frequency and bin (m^2)
  std::string options;                    // tagged option lines; the rest at their defaults

  // Writes the case into `dir` as "run.sim" and the files it names (wave field "run_wavfld").
  void write(const std::filesystem::path& dir) const {
    write_file(dir / "run.sim",
               "ZOR       0.0 0.0 0.0\nOPTS  run.opt\nDEP   run.dep\nSPEC  run.spc\n"
               "WAVE  run_wavfld\nPLOV  run.h5\n");
    write_file(dir / "run.opt", tagged_options(options));
    std::ostringstream dep;
    dep.precision(10);
    dep << ni << " " << nj << " " << dx << "\n";
    for (int j = nj; j >= 1; --j)  // rows from the last down
      for (int i = 1; i <= ni; ++i) dep << depth(i, j) << (i < ni ? " " : "\n");
    write_file(dir / "run.dep", dep.str());
    const auto nf = freq.size();
    const double df = freq.size() > 1 ? freq[1] - freq[0] : 0.01;
    std::ostringstream spc;
    spc.precision(10);
    spc << nf << " " << kWaveCaseBins << "\n";
    for (std::size_t k = 0; k < nf; ++k) spc << freq[k] << (k + 1 < nf ? " " : "\n");
    spc << "1 0.0 0.0 " << freq[nf / 2] << " 0.0\n";
    for (std::size_t k = 0; k < nf; ++k)
      for (int d = 0; d < kWaveCaseBins; ++d)
        spc << bins[k][d] / (df * kWaveCaseDtheta) << (d + 1 < kWaveCaseBins ? " " : "\n");
    write_file(dir / "run.spc", spc.str());
  }
};

}  // namespace zor::test
