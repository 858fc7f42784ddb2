// The cache of the wind-to-flow weights: written on the first run, read on the second, and
// rejected with its reason (then rewritten) when its version, length, contents or the wind
// grid it was made for differ. The bytes are checked by a parser of the test's own.
//
// Flow grid: 3 x 2 cells of 10 m, centres x = 5, 15, 25 and y = 5, 15. Wind grid: 3 rows at
// y = 20, 10, 0 (row 1 on top) and 5 columns at x = 0, 10, .., 40. Every centre sits in the
// middle of a wind-grid cell: weights 1/4, stencil (row, column) = (1 for y 15, 2 for y 5;
// column x/10 + 1 rounded down).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "discretisation/grid_fixtures.h"
#include "grid/grid_def.h"
#include "support/record_file.h"
#include "support/test_support.h"
#include "wind/wind_def.h"
#include "wind/wind_grid.h"

namespace zor {
namespace {

using test::le32;

template <class T>
T val(const std::vector<unsigned char>& r, std::size_t at) {
  T v;
  std::memcpy(&v, r.data() + at, sizeof(T));
  return v;
}

class WindCoefCache : public ::testing::Test {
 protected:
  void SetUp() override {
    test::make_cartesian({10, 10, 10}, {10, 10});
    auto& g = grid_def;
    g.xglobal = g.x;
    g.yglobal = g.y;
    wind_def = WindDef{};
    place_wind_grid(0.0f);
    wind_def.wndcoeffile = (dir / "Intpcoef_wndfl.bin").string();
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  void TearDown() override { diag_set_path({}); }

  // The 3 x 5 wind grid with its columns shifted by dx.
  static void place_wind_grid(float dx) {
    auto& w = wind_def;
    w.niwnd = 3;
    w.njwnd = 5;
    w.xwnd.resize(3, 5);
    w.ywnd.resize(3, 5);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 5; ++j) {
        w.xwnd(i, j) = dx + 10.0f * (j - 1);
        w.ywnd(i, j) = 20.0f - 10.0f * (i - 1);
      }
  }

  std::string run() {
    ConsoleCapture con;
    INTPCOEF_WNDFL();
    return con.output();
  }

  // Fingerprint the file must carry: x then y of the wind points (row by row), then the
  // centres (x, y) of the active cells, as little-endian float32.
  static std::uint64_t fingerprint() {
    const auto& w = wind_def;
    const auto& g = grid_def;
    std::vector<unsigned char> b;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 5; ++j) test::lef32(b, w.xwnd(i, j));
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 5; ++j) test::lef32(b, w.ywnd(i, j));
    for (int c = 1; c <= g.ncells; ++c) {
      test::lef32(b, g.x(c));
      test::lef32(b, g.y(c));
    }
    return test::fnv1a(b, b.size());
  }

  // Checks the file record by record against the stencils of a wind grid shifted by dx.
  void expect_file(float dx) {
    const auto b = test::file_bytes(dir / "Intpcoef_wndfl.bin");
    const auto& g = grid_def;
    const int nt = g.ncellstot;
    ASSERT_EQ(g.ncells, 6);
    ASSERT_EQ(b.size(), 12u + 24u + 16u + 40u * nt + 16u);
    const auto p = test::parse_records(b);
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.rec.size(), 3u + 2u * nt + 1u);
    EXPECT_EQ(val<std::int32_t>(p.rec[0], 0), 5);
    EXPECT_EQ(val<std::int32_t>(p.rec[1], 0), 6);
    EXPECT_EQ(val<std::int32_t>(p.rec[1], 4), nt);
    EXPECT_EQ(val<std::int32_t>(p.rec[1], 8), 3);
    EXPECT_EQ(val<std::int32_t>(p.rec[1], 12), 5);
    EXPECT_EQ(val<std::uint64_t>(p.rec[2], 0), fingerprint());
    for (int c = 1; c <= nt; ++c) {
      SCOPED_TRACE("cell " + std::to_string(c));
      const auto& s = p.rec[1 + 2 * c];
      const auto& wt = p.rec[2 + 2 * c];
      ASSERT_EQ(s.size(), 8u);
      ASSERT_EQ(wt.size(), 16u);
      int ei = 0, ej = 0;
      float ew = 0.0f;
      if (c <= 6) {
        ei = g.y(c) > 10.0f ? 1 : 2;
        ej = static_cast<int>((g.x(c) - dx) / 10.0f) + 1;
        ew = 0.25f;
      }
      EXPECT_EQ(val<std::int32_t>(s, 0), ei);
      EXPECT_EQ(val<std::int32_t>(s, 4), ej);
      for (int m = 0; m < 4; ++m) EXPECT_NEAR(val<float>(wt, 4 * m), ew, 1e-6f);
    }
    EXPECT_EQ(val<std::uint64_t>(p.rec.back(), 0), test::fnv1a(b, p.start.back()));
    // The temporary file the cache was written through is gone.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }

  test::TempDir dir;
};

TEST_F(WindCoefCache, FirstRunWritesSecondRunReads) {
  const std::string first = run();
  EXPECT_NE(first.find("Calculating wind-to-flow interpolation coefficients"), std::string::npos);
  EXPECT_NE(first.find("\n Saving wind-to-flow interpolation coefficients"), std::string::npos);
  EXPECT_EQ(first.find("Reading"), std::string::npos);
  expect_file(0.0f);
  const auto bytes = test::file_bytes(dir / "Intpcoef_wndfl.bin");

  wind_def.iwndcell.fill(-1);
  wind_def.wndwts.fill(-1.0f);
  const std::string second = run();
  EXPECT_NE(second.find("Reading wind-to-flow interpolation coefficients"), std::string::npos);
  EXPECT_EQ(second.find("Calculating"), std::string::npos) << second;
  EXPECT_EQ(wind_def.iwndcell(1, 1), 2);
  EXPECT_EQ(wind_def.iwndcell(1, 2), 1);
  EXPECT_EQ(wind_def.iwndcell(6, 1), 1);
  EXPECT_EQ(wind_def.iwndcell(6, 2), 3);
  EXPECT_EQ(wind_def.iwndcell(grid_def.ncellstot, 1), 0);
  EXPECT_FLOAT_EQ(wind_def.wndwts(4, 3), 0.25f);
  EXPECT_EQ(test::file_bytes(dir / "Intpcoef_wndfl.bin"), bytes);
  EXPECT_NE(test::read_file(dir / "ZOR_DIAG.txt").find("Reading wind-to-flow"), std::string::npos);
}

// A file that does not fit is not used: one line says why, and a new file replaces it.
struct Spoiled {
  const char* label;
  const char* reason;
  // Changes the good file's bytes (or the run's wind grid) before the second run.
  void (*spoil)(std::vector<unsigned char>& b);
  float shift;  // the second run's wind grid is shifted by this many metres
};

void to_version3(std::vector<unsigned char>& b) {
  // The older layout: version 3, the sizes, then the two records of every cell, no
  // fingerprint and no checksum.
  const auto p = test::parse_records(b);
  std::vector<unsigned char> o;
  auto rec = [&](const std::vector<unsigned char>& r) {
    le32(o, static_cast<std::uint32_t>(r.size()));
    o.insert(o.end(), r.begin(), r.end());
    le32(o, static_cast<std::uint32_t>(r.size()));
  };
  std::vector<unsigned char> v;
  le32(v, 3);
  rec(v);
  for (std::size_t k = 1; k + 1 < p.rec.size(); ++k)
    if (k != 2) rec(p.rec[k]);
  b = o;
}
void cut_short(std::vector<unsigned char>& b) { b.resize(b.size() - 10); }
void too_long(std::vector<unsigned char>& b) { b.insert(b.end(), 24, 0); }
void flip_weight_byte(std::vector<unsigned char>& b) { b[52 + 16 + 4 + 5] ^= 0x10; }
void nothing(std::vector<unsigned char>&) {}

class WindCoefReject : public WindCoefCache, public ::testing::WithParamInterface<Spoiled> {};

TEST_P(WindCoefReject, RejectedWithItsReasonAndRewritten) {
  const Spoiled& s = GetParam();
  run();
  auto b = test::file_bytes(dir / "Intpcoef_wndfl.bin");
  s.spoil(b);
  test::put_file_bytes(dir / "Intpcoef_wndfl.bin", b);
  place_wind_grid(s.shift);

  const std::string out = run();
  EXPECT_NE(out.find("Intpcoef_wndfl.bin not used: "), std::string::npos) << out;
  EXPECT_NE(out.find(s.reason), std::string::npos) << out;
  EXPECT_EQ(out.find("Reading"), std::string::npos) << out;
  EXPECT_NE(out.find("Calculating wind-to-flow interpolation coefficients"), std::string::npos);
  EXPECT_NE(out.find(" Saving wind-to-flow interpolation coefficients"), std::string::npos);
  expect_file(s.shift);
  // The new weights are the run's: the south-west cell lies in column x/10 + 1 of the grid.
  EXPECT_EQ(wind_def.iwndcell(1, 2), s.shift < 0.0f ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindCoefReject,
    ::testing::Values(Spoiled{"Version3", "version 3", to_version3, 0.0f},
                      Spoiled{"CutShort", "cut short", cut_short, 0.0f},
                      Spoiled{"TooLong", "too long", too_long, 0.0f},
                      Spoiled{"FlippedByte", "checksum", flip_weight_byte, 0.0f},
                      Spoiled{"GridShiftedByOneCell", "other wind-grid points", nothing, -10.0f}),
    [](const auto& info) { return std::string(info.param.label); });

// A cache that cannot be written costs the next run the search again, nothing more.
TEST_F(WindCoefCache, UnwritableCacheIsAWarning) {
  wind_def.wndcoeffile = (dir / "no_such_folder" / "Intpcoef_wndfl.bin").string();
  const std::string out = run();
  EXPECT_NE(out.find("WARNING: Could not save the wind-to-flow interpolation coefficients"),
            std::string::npos)
      << out;
  EXPECT_EQ(wind_def.iwndcell(1, 1), 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "no_such_folder"));
}

// Cells outside the wind grid are counted once.
TEST_F(WindCoefCache, CellsOutsideTheWindGridAreCounted) {
  place_wind_grid(10.0f);  // columns from x = 10: the western cells (x = 5) are outside
  const std::string out = run();
  EXPECT_NE(out.find("WARNING: 2 of 6 cells lie outside the wind grid"), std::string::npos) << out;
  EXPECT_EQ(wind_def.iwndcell(1, 1), 0);
  EXPECT_EQ(wind_def.iwndcell(4, 2), 0);
}

}  // namespace
}  // namespace zor
