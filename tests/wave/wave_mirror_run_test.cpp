// Mirror images through whole runs of the program: a grid mirrored across the march (cell j
// becomes nj + 1 - j) with its incident sea mirrored (direction theta becomes -theta, bin d
// becomes 36 - d) gives the mirrored field, heights alike and directions of opposite sign, in
// full mode and fast mode (iprp -1, whose wide or narrow bins must map a direction and its
// mirror alike) and with each row solver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/run_fixture.h"
#include "support/wave_case_files.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"

namespace zor {
namespace {

namespace mirror_runs {

constexpr int kBins = test::kWaveCaseBins;
constexpr double kPi = 3.14159265358979;

// The height (m) and direction (deg) fields of a run, by grid cell.
struct Fields {
  int ni = 0, nj = 0;
  std::vector<float> h, d;
  float H(int i, int j) const { return h[static_cast<std::size_t>((i - 1) * nj + j - 1)]; }
  float D(int i, int j) const { return d[static_cast<std::size_t>((i - 1) * nj + j - 1)]; }
};

// Energies of frequency k and bin d mirrored: bin d takes bin 36 - d.
std::vector<std::vector<double>> mirrored(const std::vector<std::vector<double>>& bins) {
  auto m = bins;
  for (std::size_t k = 0; k < bins.size(); ++k)
    for (int d = 0; d < kBins; ++d) m[k][d] = bins[k][kBins - 1 - d];
  return m;
}

// A mode and a solver of the runs.
struct Setting {
  const char* name;
  const char* options;
};
const Setting kSettings[] = {{"full, GSR", "1       !iprp\n0       !isolv\n"},
                             {"full, ADI", "1       !iprp\n1       !isolv\n"},
                             {"full, GSM", "1       !iprp\n2       !isolv\n"},
                             {"fast, GSR", "-1      !iprp\n0       !isolv\n"},
                             {"fast, ADI", "-1      !iprp\n1       !isolv\n"},
                             {"fast, GSM", "-1      !iprp\n2       !isolv\n"}};

class MirrorRun : public test::WaveProgramRun {
 protected:
  Fields run(const test::WaveCaseFiles& files) {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    clear_input_files();
    files.write(dir.path());
    std::string console;
    const int status = test::run_program((dir / "run.sim").string(), console);
    EXPECT_EQ(status, 0) << console;
    Fields f{files.ni, files.nj, {}, {}};
    for (int i = 1; i <= files.ni; ++i)
      for (int j = 1; j <= files.nj; ++j) {
        f.h.push_back(wave_def.wvhgt(i, j));
        f.d.push_back(wave_def.wvdir(i, j));
      }
    return f;
  }

  // Field b against the mirror image of field a: heights to 1e-3 m, directions to 0.1 degree.
  static void expect_mirrored(const Fields& a, const Fields& b, const std::string& what) {
    int bad = 0;
    for (int i = 1; i <= a.ni; ++i)
      for (int j = 1; j <= a.nj; ++j) {
        const int jm = a.nj + 1 - j;
        const bool ok =
            std::fabs(b.H(i, jm) - a.H(i, j)) <= 1e-3f && std::fabs(b.D(i, jm) + a.D(i, j)) <= 0.1f;
        if (!ok && ++bad <= 3)
          ADD_FAILURE() << what << ": cell (" << i << ", " << j << ") height " << a.H(i, j)
                        << " m, direction " << a.D(i, j) << " deg; mirror cell (" << i << ", " << jm
                        << ") " << b.H(i, jm) << " m, " << b.D(i, jm) << " deg";
      }
  }
};

// A basin 10 m deep, mirror-symmetric about its middle line, with a round island on that line,
// and a sea symmetric about straight on (a JONSWAP-like spectrum of four frequencies, cos^2
// spread, bins d and 36 - d equal): the field is its own mirror image. Fast mode regroups the
// 35 bins into five wide ones.
TEST_F(MirrorRun, SymmetricSeaAroundAnIslandStaysSymmetric) {
  const std::vector<double> freq = {0.08, 0.10, 0.12, 0.14};
  const double share[4] = {0.25, 0.45, 0.2, 0.1};
  std::vector<std::vector<double>> bins;
  double wsum = 0.0;
  for (int d = 1; d <= kBins; ++d)
    wsum += std::pow(std::cos(d * test::kWaveCaseDtheta - kPi / 2), 2);
  for (double s : share) {
    std::vector<double> r(kBins);
    for (int d = 1; d <= kBins; ++d)
      r[d - 1] = s * std::pow(std::cos(d * test::kWaveCaseDtheta - kPi / 2), 2) / wsum / 16.0;
    bins.push_back(r);
  }
  for (const Setting& s : kSettings) {
    const test::WaveCaseFiles files{
        40,
        31,
        10.0,
        [](int i, int j) { return (i - 20) * (i - 20) + (j - 16) * (j - 16) <= 16 ? -1.0 : 10.0; },
        freq,
        bins,
        s.options};
    const Fields f = run(files);
    if (HasFailure()) return;
    expect_mirrored(f, f, std::string("island, ") + s.name);
  }
}

// An oblique swell of +30 degrees and its mirror image of -30 degrees over a 1:100 slope: each
// leaves the grid through one lateral edge, and the two edges treat it alike.
TEST_F(MirrorRun, ObliqueSeaAndItsMirrorLeaveAlike) {
  const std::vector<double> freq = {0.1, 0.125, 0.15};
  std::vector<std::vector<double>> bins(3, std::vector<double>(kBins, 0.0));
  bins[1][23] = 1.0 / 16.0;  // bin 24, +30 degrees
  for (const Setting& s : kSettings) {
    test::WaveCaseFiles files{60,   21,   10.0,     [](int i, int) { return 20.0 - 0.1 * (i - 1); },
                              freq, bins, s.options};
    const Fields plus = run(files);
    files.bins = mirrored(bins);
    const Fields minus = run(files);
    if (HasFailure()) return;
    expect_mirrored(plus, minus, std::string("+-30 degrees, ") + s.name);
  }
}

// A basin mirror-symmetric about its middle line j = 31 (120 x 61 cells of 20 m, a 1:100 slope
// from 15 m up to a beach, a Gaussian shoal, a round island in 4 m of water and two headlands)
// under a JONSWAP sea spread as cos^2 about straight on, in both modes with each solver: the
// field is its own mirror image within 1e-3 m, and the point solvers' fields lie within 1e-3 m
// of the line relaxation's. The point sweeps stopped when no value changed by more than 1e-3 in
// a sweep, which left them short of the row's solution where they converge slowly (behind the
// island, where diffraction couples the cells across the row), and the halves of a row, swept
// in opposite orders, short by different amounts.
TEST_F(MirrorRun, IslandBasinIsItsOwnMirrorWithEverySolver) {
  const std::vector<double> freq = {0.07, 0.08, 0.09, 0.10, 0.11, 0.12, 0.13};
  std::vector<std::vector<double>> bins;
  double wsum = 0.0;
  for (int d = 1; d <= kBins; ++d)
    wsum += std::pow(std::cos(d * test::kWaveCaseDtheta - kPi / 2), 2);
  for (double e : test::jonswap_shares(freq, 0.1)) {
    std::vector<double> r(kBins);
    for (int d = 1; d <= kBins; ++d)
      r[d - 1] = e * std::pow(std::cos(d * test::kWaveCaseDtheta - kPi / 2), 2) / wsum / 16.0;
    bins.push_back(r);
  }
  const auto depth = [](int i, int j) {
    const int dj = j - 31;
    if ((i - 52) * (i - 52) + dj * dj <= 25) return -1.0;       // the island
    if (i >= 58 && i <= 68 && std::abs(dj) >= 21) return -1.0;  // the headlands
    return 15.0 - 0.2 * (i - 1) + 4.0 * std::exp(-((i - 30) * (i - 30) + dj * dj) / 60.0);
  };
  std::vector<Fields> adi(2);
  for (int pass = 0; pass < 2; ++pass)
    for (const Setting& s : kSettings) {
      const bool fast = s.options[0] == '-';
      const bool line = std::string(s.options).find("1       !isolv") != std::string::npos;
      if (line != (pass == 0)) continue;  // the line relaxation's fields first
      const test::WaveCaseFiles files{120,
                                      61,
                                      20.0,
                                      depth,
                                      freq,
                                      bins,
                                      std::string(s.options) + "1       !ibre\n2       !iwvb\n"};
      const Fields f = run(files);
      if (HasFailure()) return;
      // Heights to 1e-3 m everywhere; directions, to 0.1 degree, where the waves are 5 cm or
      // more (in the headlands' shadow the direction of a height of 1e-4 m means nothing). The
      // worst cell of each check is reported.
      struct Worst {
        double by = 0.0;
        int i = 0, j = 0;
        void fold(double d, int ci, int cj) {
          if (d > by) *this = {d, ci, cj};
        }
      } mirror, turn, off;
      for (int i = 1; i <= f.ni; ++i)
        for (int j = 1; j <= f.nj; ++j) {
          const int jm = f.nj + 1 - j;
          mirror.fold(std::fabs(f.H(i, jm) - f.H(i, j)), i, j);
          if (f.H(i, j) >= 0.05f) turn.fold(std::fabs(f.D(i, jm) + f.D(i, j)), i, j);
          if (!line) off.fold(std::fabs(f.H(i, j) - adi[fast].H(i, j)), i, j);
        }
      const auto at = [&](const Worst& w) {
        return std::string(s.name) + ", cell (" + std::to_string(w.i) + ", " + std::to_string(w.j) +
               ") of height " + std::to_string(f.H(w.i, w.j)) + " m";
      };
      EXPECT_LE(mirror.by, 1e-3) << "height against the mirror cell's, " << at(mirror);
      EXPECT_LE(turn.by, 0.1) << "direction against the mirror cell's, " << at(turn);
      EXPECT_LE(off.by, 1e-3) << "height against ADI's, " << at(off);
      if (line) adi[fast] = f;
    }
}

}  // namespace mirror_runs

}  // namespace
}  // namespace zor
