// The rows of the march solved on any number of threads give the one-thread results bit for
// bit: the frequencies of a row are solved side by side, each by one thread in the order one
// thread takes. The pass is chosen to touch everything that ties the frequencies of a row
// together or that a thread could share: two wet segments per row around an island, a current
// that varies from cell to cell (the dispersion relation then depends on the direction), a wind
// field (each frequency starts from the wind the one before it leaves), depth-induced breaking
// (made once per row for every frequency), each of the three row solvers, and the nonlinear
// exchange between frequencies (which makes a row's frequencies be solved one after the
// other, each swept by all threads together).
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "fixtures/wave_pass_fill.h"
#include "support/wave_input_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

constexpr double kThrPi = 3.14159265358979323846;

// What the march leaves behind, field by field as bits (a NaN compares equal to itself).
struct MarchBits {
  std::vector<std::pair<std::string, std::vector<unsigned char>>> fields;
  std::string console;
  int failures = 0;

  template <class T>
  void add(const char* name, const T* data, std::size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    fields.emplace_back(name, std::vector<unsigned char>(p, p + sizeof(T) * n));
  }
  template <class A>
  void add(const char* name, const A& a) {
    add(name, a.data(), static_cast<std::size_t>(a.size()));
  }
};

MarchBits march_bits() {
  const auto& w = wave_def;
  MarchBits b;
  b.add("wvhgt1", w.wvhgt1);
  b.add("wvper", w.wvper);
  b.add("wvdir", w.wvdir);
  b.add("wvdiss", w.wvdiss);
  b.add("wvbrk", w.wvbrk);
  b.add("wvspec", w.wvspec);
  b.add("erow", w.erow);
  const float wind[2] = {w.wvws, w.wvwd};
  b.add("wind", wind, 2);
  b.failures = w.wvsolvefail;
  return b;
}

// The first field and element (of 4-byte values) where two results differ, or "".
std::string first_difference(const MarchBits& a, const MarchBits& b) {
  for (std::size_t n = 0; n < a.fields.size() && n < b.fields.size(); ++n) {
    const auto& x = a.fields[n].second;
    const auto& y = b.fields[n].second;
    for (std::size_t k = 0; k < x.size() && k < y.size(); ++k)
      if (x[k] != y[k]) return a.fields[n].first + " element " + std::to_string(k / 4);
    if (x.size() != y.size()) return a.fields[n].first + " (sizes)";
  }
  return "";
}

// 16 rows x 12 cells of 20 m, 8 m deep at the offshore row and 4 m at the last; an island
// (cells 5-7 of rows 6-11) splits those rows into two wet segments. Six frequencies about 0.1
// Hz over 11 bins with cos^2 spreading, Hs about 1.5 m; a current that turns from cell to cell
// and, for the wind case, a wind field of 8-13 m/s that turns across the grid.
test::WavePassCase island_case() {
  test::WavePassCase c;
  c.ni = 16;
  c.nj = 12;
  c.dx = 20.0f;
  c.depth = [](int i, int j) {
    if (i >= 6 && i <= 11 && j >= 5 && j <= 7) return -1.0f;
    return 8.0f - 4.0f * static_cast<float>(i - 1) / 15.0f;
  };
  for (int k = 0; k < 6; ++k) c.freq.push_back(0.07f + 0.02f * static_cast<float>(k));
  c.nd = 11;
  c.fp = 0.1f;
  const double dth = kThrPi / 12.0;
  c.density = [dth](int k, int m) {
    const double f = 0.07 + 0.02 * (k - 1), th = m * dth - kThrPi / 2.0;
    const double s = std::exp(-std::pow((f - 0.1) / 0.03, 2.0));
    return static_cast<float>(0.14 / 0.02 * s * std::cos(th) * std::cos(th) / (kThrPi / 2.0));
  };
  c.current = [](int i, int j, float& u, float& v) {
    u = 0.3f * std::sin(0.4f * static_cast<float>(j) + 0.2f * static_cast<float>(i));
    v = 0.25f * std::cos(0.3f * static_cast<float>(i + j));
  };
  return c;
}

class RowThreads : public test::WaveInputTest {
 protected:
  // The march of the island case on `threads` threads with row solver `isolv`, with or without
  // the wind field.
  MarchBits march(int threads, int isolv, bool wind, int nonln) {
    test::wave_plain_options();
    wave_opts.icur = 1;
    wave_opts.isolv = isolv;
    wave_opts.nonln = nonln;
    test::WavePassCase c = island_case();
    if (wind) {
      c.wind = 10.0f;
      c.wdir = 0.0f;
    }
    // The set-up makes the work sets of the run's threads.
    omp_set_num_threads(threads);
    EXPECT_EQ(omp_get_max_threads(), threads);
    int irowdeep = 1;
    {
      ConsoleCapture quiet;
      EXPECT_TRUE(test::wave_fill_pass(c, irowdeep));
    }
    EXPECT_EQ(wave_def.wvrowsets.size(), static_cast<std::size_t>(threads));
    auto& w = wave_def;
    if (wind) {
      w.windfound = 1;
      for (int i = 1; i <= w.ni; ++i)
        for (int j = 1; j <= w.nj; ++j) {
          const float s = 8.0f + 0.4f * static_cast<float>(j), a = 0.03f * static_cast<float>(i);
          w.wvwx(i, j) = s * std::cos(a);
          w.wvwy(i, j) = s * std::sin(a);
        }
    }
    ConsoleCapture con;
    WAVE_INIT_SPECTRA();
    WAVE_PROPAGATE(irowdeep);
    MarchBits b = march_bits();
    b.console = con.output();
    return b;
  }
};

TEST_F(RowThreads, MarchIsBitForBitTheOneThreadMarchOnTwoFourAndEightThreads) {
  struct Case {
    int isolv;
    bool wind;
    int nonln;
  };
  for (const Case k : {Case{0, true, 0}, Case{1, true, 0}, Case{2, false, 0}, Case{0, false, 1}}) {
    SCOPED_TRACE("isolv " + std::to_string(k.isolv) + (k.wind ? ", wind field" : "") + ", nonln " +
                 std::to_string(k.nonln));
    const MarchBits one = march(1, k.isolv, k.wind, k.nonln);
    // The pass is not trivial: waves reach the last row, some cells break.
    const auto& w = wave_def;
    EXPECT_GT(w.wvhgt1(w.ni, 3), 0.1f);
    int breaking = 0;
    for (int i = 1; i <= w.ni; ++i)
      for (int j = 1; j <= w.nj; ++j) breaking += w.wvbrk(i, j);
    EXPECT_GT(breaking, 0);
    for (const int n : {2, 4, 8}) {
      const MarchBits b = march(n, k.isolv, k.wind, k.nonln);
      EXPECT_EQ(first_difference(one, b), "") << n << " threads";
      EXPECT_EQ(b.console, one.console) << n << " threads";
      EXPECT_EQ(b.failures, one.failures) << n << " threads";
    }
  }
}

}  // namespace
}  // namespace zor
