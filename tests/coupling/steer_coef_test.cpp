// The interpolation weights between the flow cells and the wave grid and their cache files:
// computed and saved by the first run, read back by the next, rebuilt with one line saying why
// whenever the file does not fit the run, never left half-written.
//
// Flow grid: 4 x 3 cells of 10 m, cell (c, r) = 4 (r - 1) + c with its centre at
// (10 c - 5, 10 r - 5); one boundary string along the east column (cells 4, 8, 12).
// Wave grid: 12 x 10 cells of 5 m with its origin at (-2.5, -2.5), so that the centre of wave
// cell (i, j) lies at X = 5 (i - 1), Y = 5 (j - 1) of the flow grid.
//
//   Y                                   wave point (3, 3) = (10, 10): corner of cells 1, 2, 5, 6
//  30 +----+----+----+----+             wave point (2, 2) = (5, 5): centre of cell 1
//     |  9 | 10 | 11 | 12 |             wave point (10, 4) = (45, 15): 10 m east of cell 8
//  20 +----+----+----+----+             wave point (12, 4) = (55, 15): 20 m east of cell 8
//     |  5 |  6 |  7 |  8 |
//  10 +----+----+----+----+
//     |  1 |  2 |  3 |  4 |
//   0 +----+----+----+----+ X
//     0   10   20   30   40
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/input_files.h"
#include "boundary/bnd_def.h"
#include "coupling/feature.h"
#include "coupling/steer_lib.h"
#include "discretisation/grid_fixtures.h"
#include "flow/hydro_def.h"
#include "grid/geom_test_grids.h"
#include "grid/grid_def.h"
#include "sediment/sed_def.h"
#include "support/record_file.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "wave/wave_def.h"

namespace zor {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

constexpr int kWni = 12, kWnj = 10;

// Cells of 10 m wide and `height` m high.
void make_flow_grid(double height) {
  test::make_cartesian({10, 10, 10, 10}, {height, height, height});
  grid_def.areaavg = static_cast<float>(10.0 * height);
  grid_def.zb.fill(-2.0f);
  bnd_def = BndDef{};
  bnd_def.nbndstr = 1;
  bnd_def.bndstr.resize(1);
  auto& str = bnd_def.bndstr(1);
  str.code = kBndWse;
  str.rec = 1;
  str.ncells = 3;
  str.cells.resize(3);
  str.faces.resize(3, 1);
  str.cells(1) = 4;
  str.cells(2) = 8;
  str.cells(3) = 12;
}

class SteerCoef : public ::testing::Test {
 protected:
  void SetUp() override {
    steer_def = SteerDef{};
    run_def = RunDef{};
    hydro_def = HydroDef{};
    sed_def = SedDef{};
    wave_def = WaveDef{};
    make_flow_grid(10.0);
    fs::create_directories(dir.path() / "waves");
    run_def.flowpath = dir.path().string() + "/";
    run_def.wavpath = (dir.path() / "waves").string() + "/";
    place_wave_grid(kWni, kWnj);
    diag_set_path(dir.path() / "ZOR_DIAG.txt");
  }
  void TearDown() override {
    diag_set_path({});
    bnd_def = BndDef{};
  }

  // The wave grid of the first wave run, copied into the exchange storage.
  static void place_wave_grid(int ni, int nj) {
    auto& w = wave_def;
    w.wvni = ni;
    w.wvnj = nj;
    w.wvdx.resize(ni, 5.0f);
    w.wvdy.resize(nj, 5.0f);
    w.wvdep.resize(ni, nj, 3.0f);
    w.wveta.resize(ni, nj, 0.0f);
    w.wvx0 = -2.5f;
    w.wvy0 = -2.5f;
    w.wvazim = 0.0f;
    STEER_COEF_SETUP();
  }

 public:
  fs::path flwav() const { return dir.path() / "Intpcoef_flwav.bin"; }
  fs::path wavfl() const { return dir.path() / "waves" / "Intpcoef_wavfl.bin"; }

 protected:
  static std::string run_both() {
    ConsoleCapture con;
    STEER_COEF_FLOW2WAVE();
    STEER_COEF_WAVE2FLOW();
    return con.output();
  }

  // The weights the run holds, as bytes (bitwise comparison).
  static Bytes weights() {
    const auto& s = steer_def;
    Bytes b;
    auto add = [&](const void* p, std::size_t n) {
      const auto* c = static_cast<const unsigned char*>(p);
      b.insert(b.end(), c, c + n);
    };
    add(s.iflwav.data(), s.iflwav.size() * sizeof(int));
    add(s.cflwav.data(), s.cflwav.size() * sizeof(float));
    add(s.iwavfl.data(), s.iwavfl.size() * sizeof(int));
    add(s.cwavfl.data(), s.cwavfl.size() * sizeof(float));
    return b;
  }
  static void scramble_weights() {
    auto& s = steer_def;
    s.iflwav.fill(-7);
    s.cflwav.fill(-7.0f);
    s.iwavfl.fill(-7);
    s.cwavfl.fill(-7.0f);
  }

  test::TempDir dir;
};

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// Donor cells and weights of wave point (i, j), keyed by cell.
std::map<int, float> donors(int i, int j) {
  const auto& s = steer_def;
  std::map<int, float> d;
  for (int k = 1; k <= s.iflwav(i, j, 0); ++k) d[s.iflwav(i, j, k)] += s.cflwav(i, j, k);
  return d;
}

// First run: the weights are computed and saved, each in its message block; the files carry
// the header, fingerprint, data and checksum records. Second run: the same weights are read.
TEST_F(SteerCoef, FirstRunCalculatesAndSavesSecondRunReadsTheSameWeights) {
  const std::string first = run_both();
  // Defaults without a card: 2 sqrt(100 m^2) = 20 m and twice the 5 m wave cells = 10 m.
  EXPECT_EQ(steer_def.extrapflow, 20.0f);
  EXPECT_EQ(steer_def.extrapwave, 10.0f);
  EXPECT_NE(first.find("\nCalculating flow-to-wave interpolation coefficients\n"
                       "   Extrapolation distance: 20 m\n\n"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("\n\nSaving flow-to-wave interpolation coefficients\n\n"), std::string::npos)
      << first;
  EXPECT_NE(first.find("\nCalculating wave-to-flow interpolation coefficients\n"
                       "   Extrapolation distance: 10 m\n\n"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find("\n\nSaving wave-to-flow interpolation coefficients\n\n"),
            std::string::npos);
  EXPECT_EQ(first.find("Reading"), std::string::npos) << first;
  EXPECT_EQ(first.find("WARNING"), std::string::npos) << first;
  const std::string diag = test::read_file(dir.path() / "ZOR_DIAG.txt");
  EXPECT_NE(diag.find("Saving wave-to-flow interpolation coefficients"), std::string::npos);

  // Weights worked out from the geometry in the drawing above.
  EXPECT_EQ(donors(2, 2), (std::map<int, float>{{1, 1.0f}}));
  const auto block = donors(3, 3);
  ASSERT_EQ(block.size(), 4u);
  for (int c : {1, 2, 5, 6}) EXPECT_NEAR(block.at(c), 0.25f, 1e-6f) << "cell " << c;
  // Outside the flow grid: the taper 0.5 + 0.5 cos(pi d / D), 0.5 at d = D / 2, 0 from d = D.
  const auto half = donors(10, 4);
  ASSERT_EQ(half.size(), 1u);
  EXPECT_NEAR(half.at(8), 0.5f, 1e-6f);
  EXPECT_EQ(donors(12, 4), (std::map<int, float>{{8, 0.0f}}));
  // Cell 6's centre (15, 15) is wave point (4, 4); ghost cells keep no wave point.
  EXPECT_EQ(steer_def.iwavfl(6, 1), 4);
  EXPECT_EQ(steer_def.iwavfl(6, 2), 4);
  EXPECT_NEAR(steer_def.cwavfl(6, 1), 1.0f, 1e-6f);
  EXPECT_EQ(steer_def.iwavfl(grid_def.ncellstot, 1), 0);

  // The flow-to-wave file: tag 6 first, then the header, the fingerprint, three records per
  // wave point (i outer, j inner) and the checksum of all bytes before it.
  const Bytes f = test::file_bytes(flwav());
  const Bytes start = {4, 0, 0, 0, 6, 0, 0, 0, 4, 0, 0, 0};
  ASSERT_GE(f.size(), start.size());
  EXPECT_TRUE(std::equal(start.begin(), start.end(), f.begin()));
  const auto fr = test::parse_records(f);
  ASSERT_TRUE(fr.ok);
  ASSERT_EQ(fr.rec.size(), 6u + 3u * kWni * kWnj + 1u);
  EXPECT_EQ(test::rec_value<std::int32_t>(fr.rec[1], 0), 0);  // grid modification number
  EXPECT_EQ(test::rec_value<std::int32_t>(fr.rec[2], 0), 12);
  EXPECT_EQ(test::rec_value<std::int32_t>(fr.rec[2], 4), grid_def.ncellstot);
  EXPECT_EQ(test::rec_value<std::int32_t>(fr.rec[2], 8), kWni);
  EXPECT_EQ(test::rec_value<std::int32_t>(fr.rec[2], 12), kWnj);
  EXPECT_EQ(test::rec_value<float>(fr.rec[3], 0), 20.0f);
  EXPECT_EQ(test::rec_value<std::int32_t>(fr.rec[4], 0), grid_def.nmaxcellnode);
  EXPECT_EQ(fr.rec[5].size(), 8u);
  // Wave point (2, 2) is the 12th (1 x 10 + 2): one donor, cell 1, weight 1.
  const std::size_t p22 = 6 + 3 * 11;
  EXPECT_EQ(test::rec_value<std::int32_t>(fr.rec[p22], 0), 1);
  EXPECT_EQ(test::rec_value<std::int32_t>(fr.rec[p22 + 1], 0), 1);
  EXPECT_EQ(test::rec_value<float>(fr.rec[p22 + 2], 0), 1.0f);
  EXPECT_EQ(test::rec_value<std::uint64_t>(fr.rec.back(), 0), test::fnv1a(f, f.size() - 16));

  // The wave-to-flow file: tag 4, no cell-around-node record, two records per cell.
  const Bytes w = test::file_bytes(wavfl());
  const Bytes wstart = {4, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0};
  EXPECT_TRUE(std::equal(wstart.begin(), wstart.end(), w.begin()));
  const auto wr = test::parse_records(w);
  ASSERT_TRUE(wr.ok);
  ASSERT_EQ(wr.rec.size(), 5u + 2u * grid_def.ncellstot + 1u);
  EXPECT_EQ(test::rec_value<float>(wr.rec[3], 0), 10.0f);
  EXPECT_EQ(test::rec_value<std::int32_t>(wr.rec[5 + 2 * 5], 0), 4);  // cell 6: (4, 4)
  EXPECT_EQ(test::rec_value<std::uint64_t>(wr.rec.back(), 0), test::fnv1a(w, w.size() - 16));

  const Bytes computed = weights();
  scramble_weights();
  const std::string second = run_both();
  EXPECT_NE(second.find("\nReading flow-to-wave interpolation coefficients\n\n"), std::string::npos)
      << second;
  EXPECT_NE(second.find("\nReading wave-to-flow interpolation coefficients\n\n"),
            std::string::npos);
  EXPECT_EQ(second.find("Calculating"), std::string::npos) << second;
  EXPECT_EQ(second.find("Saving"), std::string::npos) << second;
  EXPECT_EQ(weights(), computed);
  EXPECT_EQ(test::file_bytes(flwav()), f);
}

// A file that does not fit the run is not used: one line says why, the weights are computed
// and saved again, and the run after that reads the new file.
enum Which { kFlow = 1, kWave = 2, kBoth = 3, kNone = 0 };
struct Misfit {
  const char* label;
  Which rebuilt;
  const char* reason;
  std::function<void(SteerCoef&)> change;
};

// Record index of wave point (3, 3)'s donor cells in the flow-to-wave file.
constexpr std::size_t kP33Cells = 6 + 3 * (2 * kWnj + 2) + 1;

void edit_records(const fs::path& file, const std::function<void(std::vector<Bytes>&)>& edit) {
  auto recs = test::parse_records(test::file_bytes(file)).rec;
  edit(recs);
  test::put_file_bytes(file, test::join_records(recs));
}
void cut_to_40_bytes(const fs::path& file) {
  Bytes b = test::file_bytes(file);
  b.resize(40);
  test::put_file_bytes(file, b);
}
// Flips one bit of the first weight of the given record.
void flip_weight_bit(const fs::path& file, std::size_t record) {
  Bytes b = test::file_bytes(file);
  std::size_t pos = 0;
  for (std::size_t r = 0; r < record; ++r) {
    std::uint32_t len = 0;
    std::memcpy(&len, b.data() + pos, 4);
    pos += 8 + len;
  }
  b[pos + 4 + 2] ^= 0x04;
  test::put_file_bytes(file, b);
}
// The layout without fingerprint and checksum records.
void drop_fingerprint(const fs::path& file, std::size_t fingerprint_record) {
  edit_records(file, [&](std::vector<Bytes>& r) {
    r.pop_back();
    r.erase(r.begin() + static_cast<std::ptrdiff_t>(fingerprint_record));
  });
}

class SteerCoefMisfit : public SteerCoef, public ::testing::WithParamInterface<Misfit> {};

TEST_P(SteerCoefMisfit, RebuiltWithOneLineSayingWhy) {
  const Misfit& m = GetParam();
  run_both();
  const Bytes first = weights();
  m.change(*this);
  const Bytes changed_f = test::file_bytes(flwav()), changed_w = test::file_bytes(wavfl());

  const std::string out = run_both();
  const bool f = m.rebuilt & kFlow, w = m.rebuilt & kWave;
  EXPECT_EQ(count_of(out, "not used: "), int(f) + int(w)) << out;
  EXPECT_EQ(count_of(out, m.reason), int(f) + int(w)) << out;
  EXPECT_EQ(count_of(out, "Flow-to-wave interpolation coefficients of " + flwav().string() +
                              " not used: "),
            int(f))
      << out;
  EXPECT_EQ(count_of(out, "Wave-to-flow interpolation coefficients of " + wavfl().string() +
                              " not used: "),
            int(w))
      << out;
  EXPECT_EQ(count_of(out, "Calculating flow-to-wave"), int(f)) << out;
  EXPECT_EQ(count_of(out, "Saving flow-to-wave"), int(f)) << out;
  EXPECT_EQ(count_of(out, "Reading flow-to-wave"), int(!f)) << out;
  EXPECT_EQ(count_of(out, "Calculating wave-to-flow"), int(w)) << out;
  EXPECT_EQ(count_of(out, "Reading wave-to-flow"), int(!w)) << out;
  EXPECT_EQ(test::file_bytes(flwav()) != changed_f, f);
  EXPECT_EQ(test::file_bytes(wavfl()) != changed_w, w);
  // The file's damage changed no weight: on the same grids the weights are the first ones.
  if (std::string(m.label).find("File") != std::string::npos) {
    EXPECT_EQ(weights(), first);
  }

  const Bytes rebuilt = weights();
  scramble_weights();
  const std::string third = run_both();
  EXPECT_EQ(count_of(third, "Reading"), 2) << third;
  EXPECT_EQ(weights(), rebuilt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SteerCoefMisfit,
    ::testing::Values(
        Misfit{"WaveOriginMovedOneMetre", kBoth, "other grids",
               [](SteerCoef&) { steer_def.wx0 += 1.0f; }},
        Misfit{"FlowCellsNineMetresHighSameCounts", kBoth, "other grids",
               [](SteerCoef&) {
                 steer_def.iextrapflow = 1;  // the distance as before: only the grid differs
                 make_flow_grid(9.0);
               }},
        Misfit{"GridModificationNumber", kBoth, "grid modification number",
               [](SteerCoef&) { grid_def.igridmod = 2; }},
        Misfit{"FlowDistanceByItsTolerance", kFlow, "extrapolation distance of 20 m",
               [](SteerCoef&) {
                 steer_def.iextrapflow = 1;
                 steer_def.extrapflow = 20.001f;
               }},
        Misfit{"WaveDistanceByItsTolerance", kWave, "extrapolation distance of 10 m",
               [](SteerCoef&) {
                 steer_def.iextrapwave = 1;
                 steer_def.extrapwave = 10.0001f;
               }},
        Misfit{"DistancesByHalfTheTolerance", kNone, "not used: ",
               [](SteerCoef&) {
                 steer_def.iextrapflow = 1;
                 steer_def.extrapflow = 20.0005f;
                 steer_def.iextrapwave = 1;
                 steer_def.extrapwave = 10.00005f;
               }},
        Misfit{"FlowFileCutTo40Bytes", kFlow, "cut short",
               [](SteerCoef& t) { cut_to_40_bytes(t.flwav()); }},
        Misfit{"WaveFileCutTo40Bytes", kWave, "cut short",
               [](SteerCoef& t) { cut_to_40_bytes(t.wavfl()); }},
        Misfit{"FlowFileWeightBitFlipped", kFlow, "checksum",
               [](SteerCoef& t) { flip_weight_bit(t.flwav(), kP33Cells + 1); }},
        Misfit{"WaveFileWeightBitFlipped", kWave, "checksum",
               [](SteerCoef& t) { flip_weight_bit(t.wavfl(), 5 + 2 * 5 + 1); }},
        Misfit{"FlowFileCellBeyondTheGhostsUnderAValidChecksum", kFlow, "names cell",
               [](SteerCoef& t) {
                 edit_records(t.flwav(), [](std::vector<Bytes>& r) {
                   test::set_rec_value<std::int32_t>(r[kP33Cells], 0, grid_def.ncellstot + 1);
                   test::reseal(r);
                 });
               }},
        // Weights of earlier versions took ghost cells beyond the grid's edge.
        Misfit{"FlowFileGhostDonorUnderAValidChecksum", kFlow, "takes ghost cell",
               [](SteerCoef& t) {
                 edit_records(t.flwav(), [](std::vector<Bytes>& r) {
                   test::set_rec_value<std::int32_t>(r[kP33Cells], 0, grid_def.ncellstot);
                   test::reseal(r);
                 });
               }},
        Misfit{"WaveFileColumnBeyondTheGridUnderAValidChecksum", kWave, "outside the 12 x 10",
               [](SteerCoef& t) {
                 edit_records(t.wavfl(), [](std::vector<Bytes>& r) {
                   test::set_rec_value<std::int32_t>(r[5 + 2 * 5], 0, kWni + 1);
                   test::reseal(r);
                 });
               }},
        Misfit{"FlowFileWithoutFingerprint", kFlow, "no fingerprint",
               [](SteerCoef& t) { drop_fingerprint(t.flwav(), 5); }},
        Misfit{"WaveFileWithoutFingerprint", kWave, "no fingerprint",
               [](SteerCoef& t) { drop_fingerprint(t.wavfl(), 4); }}),
    [](const auto& info) { return std::string(info.param.label); });

// A flow grid of 8 x 6 cells of 10 m turned by 30 degrees about (500, 200), walls on three
// sides and an open boundary on the east, under a wave grid of 3 m cells turned by -15 degrees
// that reaches beyond each edge of the flow grid. In the flow grid's frame (xl, yl):
// - no wave point takes a ghost cell;
// - a point beyond the edge (outside 0..80 x 0..60) takes one cell, the nearest one of the grid
//   (behind a wall as behind the open boundary), with the weight 0.5 + 0.5 cos(pi d / D),
//   D = 2 sqrt(100 m^2) = 20 m;
// - a point between the centres (5..75 x 5..55) meets a plane field exactly;
// - a point between the outermost centres and the edge takes the plane's value at the nearest
//   point of the centres' rectangle (linear along the wall, held across it), weights in 0..1;
// - the plane passed flow -> wave -> flow comes back exactly at every cell whose wave points
//   all lie between the centres.
TEST_F(SteerCoef, TurnedGridTakesNoGhostCellAndTapersBeyondItsWalls) {
  constexpr double kAngle = 30.0, kAzim = -15.0, kXo = 500.0, kYo = 200.0, kH = 3.0;
  const double r = 3.14159265358979323846 / 180.0;
  test::make_cartesian(std::vector<double>(8, 10.0), std::vector<double>(6, 10.0));
  auto& g = grid_def;
  g.gridangle = static_cast<float>(kAngle);
  g.xorigin = static_cast<float>(kXo);
  g.yorigin = static_cast<float>(kYo);
  g.areaavg = 100.0f;
  // The east column is an open boundary; every other face to a ghost cell is a wall face.
  bnd_def = BndDef{};
  bnd_def.nbndstr = 1;
  bnd_def.bndstr.resize(1);
  auto& str = bnd_def.bndstr(1);
  str.code = kBndWse;
  str.rec = 1;
  str.ncells = 6;
  str.cells.resize(6);
  str.faces.resize(6, 0);
  std::vector<std::pair<int, int>> walls;
  for (int c = 1; c <= g.ncells; ++c)
    for (int f = 1; f <= g.ncface(c); ++f) {
      if (g.cell2cell(c, f) <= g.ncells) continue;
      if (g.idirface(c, f) == 2) {
        const int row = (c - 1) / 8 + 1;
        str.cells(row) = c;
        str.faces(row) = f;
      } else {
        walls.emplace_back(c, f);
      }
    }
  ASSERT_EQ(walls.size(), 8u + 8u + 6u);  // south, north and west sides
  bnd_def.nwallface = static_cast<int>(walls.size());
  bnd_def.wallcell.resize(bnd_def.nwallface);
  bnd_def.wallface.resize(bnd_def.nwallface);
  for (int n = 1; n <= bnd_def.nwallface; ++n) {
    bnd_def.wallcell(n) = walls[n - 1].first;
    bnd_def.wallface(n) = walls[n - 1].second;
  }
  // Flow-frame and global coordinates.
  auto global = [&](double xl, double yl) {
    return std::pair{kXo + xl * std::cos(kAngle * r) - yl * std::sin(kAngle * r),
                     kYo + xl * std::sin(kAngle * r) + yl * std::cos(kAngle * r)};
  };
  auto plane = [](double X, double Y) { return 30.0 + 0.02 * X - 0.05 * Y; };
  // Wave grid: 40 x 32 cells of 3 m from (-15, 40) of the flow frame, its axes turned by -45
  // degrees against the flow grid's: it covers most of the flow grid and reaches beyond each
  // of its four edges.
  const int ni = 40, nj = 32;
  auto& w = wave_def;
  w.wvni = ni;
  w.wvnj = nj;
  w.wvdx.resize(ni, static_cast<float>(kH));
  w.wvdy.resize(nj, static_cast<float>(kH));
  w.wvdep.resize(ni, nj, 3.0f);
  w.wveta.resize(ni, nj, 0.0f);
  const auto [x0, y0] = global(-15.0, 40.0);
  w.wvx0 = static_cast<float>(x0);
  w.wvy0 = static_cast<float>(y0);
  w.wvazim = static_cast<float>(kAzim);
  STEER_COEF_SETUP();
  run_both();
  const auto& s = steer_def;
  ASSERT_EQ(s.extrapflow, 20.0f);

  Array1<float> f(g.ncellstot, -999.0f);  // ghost cells hold a value no point may see
  for (int c = 1; c <= g.ncells; ++c) {
    const auto [X, Y] = global(g.x(c), g.y(c));
    f(c) = static_cast<float>(plane(X, Y));
  }
  Array2<float> fw(ni, nj);
  INTPOLATE_FLWAV(f, fw);
  std::vector<char> inner(static_cast<std::size_t>(ni * nj), 0);
  int outside = 0, strip = 0, between = 0;
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const double xw = (i - 0.5) * kH, yw = (j - 0.5) * kH;
      const double X = x0 + xw * std::cos(kAzim * r) - yw * std::sin(kAzim * r);
      const double Y = y0 + xw * std::sin(kAzim * r) + yw * std::cos(kAzim * r);
      const double xl = (X - kXo) * std::cos(kAngle * r) + (Y - kYo) * std::sin(kAngle * r);
      const double yl = -(X - kXo) * std::sin(kAngle * r) + (Y - kYo) * std::cos(kAngle * r);
      SCOPED_TRACE(testing::Message() << "wave point " << i << "," << j << " at (" << xl << ", "
                                      << yl << ") of the flow frame");
      const int n = s.iflwav(i, j, 0);
      ASSERT_GE(n, 1);
      double sum = 0.0;
      for (int k = 1; k <= n; ++k) {
        EXPECT_GE(s.iflwav(i, j, k), 1);
        EXPECT_LE(s.iflwav(i, j, k), g.ncells) << "a ghost cell as donor";
        sum += s.cflwav(i, j, k);
      }
      const double e = 1e-3;
      if (xl < -e || xl > 80 + e || yl < -e || yl > 60 + e) {
        ++outside;
        ASSERT_EQ(n, 1);
        double dmin = 1e30;
        for (int c = 1; c <= g.ncells; ++c)
          dmin = std::min(dmin, std::hypot(xl - g.x(c), yl - g.y(c)));
        const int c = s.iflwav(i, j, 1);
        EXPECT_NEAR(std::hypot(xl - g.x(c), yl - g.y(c)), dmin, 1e-3);
        const double want = 0.5 + 0.5 * std::cos(3.14159265358979 * std::min(dmin, 20.0) / 20.0);
        EXPECT_NEAR(s.cflwav(i, j, 1), want, 2e-4);
      } else if (xl > 5 + e && xl < 75 - e && yl > 5 + e && yl < 55 - e) {
        ++between;
        inner[static_cast<std::size_t>((i - 1) * nj + j - 1)] = 1;
        EXPECT_NEAR(sum, 1.0, 1e-5);
        const double want = plane(X, Y);
        EXPECT_NEAR(fw(i, j), want, 1e-5 * std::fabs(want));
      } else if (xl > e && xl < 80 - e && yl > e && yl < 60 - e &&
                 (xl < 5 - e || xl > 75 + e || yl < 5 - e || yl > 55 + e)) {
        ++strip;
        EXPECT_NEAR(sum, 1.0, 1e-5);
        for (int k = 1; k <= n; ++k) {
          EXPECT_GE(s.cflwav(i, j, k), 0.0f);
          EXPECT_LE(s.cflwav(i, j, k), 1.0f);
        }
        const auto [Xc, Yc] = global(std::clamp(xl, 5.0, 75.0), std::clamp(yl, 5.0, 55.0));
        const double want = plane(Xc, Yc);
        EXPECT_NEAR(fw(i, j), want, 1e-5 * std::fabs(want));
      }
    }
  EXPECT_GT(outside, 100);
  EXPECT_GT(strip, 40);
  EXPECT_GT(between, 300);

  // Back to the cells: exact wherever every wave point used lies between the centres.
  Array1<float> back(g.ncellstot, 0.0f);
  INTPOLATE_WAVFL(fw, back);
  int exact = 0;
  for (int c = 1; c <= g.ncells; ++c) {
    const int i = s.iwavfl(c, 1), j = s.iwavfl(c, 2);
    double wsum = 0.0;
    for (int q = 1; q <= 4; ++q) wsum += s.cwavfl(c, q);
    // Within the wave grid (weights summing to 1) and between the flow centres.
    bool all_inner = i >= 1 && j >= 1 && std::fabs(wsum - 1.0) < 1e-6;
    const int di[4] = {0, 1, 1, 0}, dj[4] = {0, 0, 1, 1};
    for (int q = 0; q < 4 && all_inner; ++q) {
      if (s.cwavfl(c, q + 1) == 0.0f) continue;
      const int a = i + di[q], b = j + dj[q];
      all_inner = a <= ni && b <= nj && inner[static_cast<std::size_t>((a - 1) * nj + b - 1)];
    }
    if (!all_inner) continue;
    ++exact;
    EXPECT_NEAR(back(c), f(c), 1e-5 * std::fabs(f(c))) << "cell " << c;
  }
  EXPECT_GT(exact, 12);
}

// A folder that cannot be written costs the next run the search again, nothing more: the
// weights are those of a run that could save them. The run is tried in a child process
// without the rights to write there (a root test process drops its effective ids first).
// The child is a fresh run of this program (the threadsafe style): a forked copy of a process
// whose OpenMP threads are running has none of those threads, and its first parallel loop may
// wait for them forever. The child sets up a folder of its own, which it removes itself
// because _Exit skips the destructors.
TEST_F(SteerCoef, ReadOnlyFolderWarnsAndKeepsTheWeights) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  run_both();
  const Bytes reference = weights();
  const fs::path ro = dir.path() / "ro";
  fs::create_directories(ro / "waves");
  steer_def.flwavfile = (ro / "Intpcoef_flwav.bin").string();
  steer_def.wavflfile = (ro / "waves" / "Intpcoef_wavfl.bin").string();
  diag_set_path({});
  fs::permissions(dir.path(),
                  fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(ro / "waves", fs::status(ro).permissions());
  scramble_weights();
  EXPECT_EXIT(
      {
        const bool root = ::geteuid() == 0;
        if (root && (::setegid(65534) != 0 || ::seteuid(65534) != 0)) std::_Exit(3);
        const std::string out = run_both();
        const bool warned =
            count_of(out, "WARNING: Could not save the flow-to-wave interpolation coefficients") ==
                1 &&
            count_of(out, "WARNING: Could not save the wave-to-flow interpolation coefficients") ==
                1;
        const bool same = weights() == reference;
        const bool empty = fs::is_empty(ro / "waves") &&
                           std::distance(fs::directory_iterator(ro), fs::directory_iterator()) == 1;
        if (!warned) std::cerr << "no warnings: " << out;
        if (!same) std::cerr << "other weights";
        if (!empty) std::cerr << "files left in the folder";
        if (root && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::_Exit(4);
        fs::permissions(ro, fs::perms::owner_all);
        fs::permissions(ro / "waves", fs::perms::owner_all);
        std::error_code ec;
        fs::remove_all(dir.path(), ec);
        std::_Exit(warned && same && empty ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  fs::permissions(ro, fs::perms::owner_all);
  fs::permissions(ro / "waves", fs::perms::owner_all);
}

// A run killed while it saves leaves the file it had before, complete, or none: the new
// weights go into a temporary file that is renamed only once it is complete. A child process
// saves again and again (the distance alternating, so that every call rebuilds) and is killed
// at a range of moments; each time the file must be a whole cache with a valid checksum.
TEST_F(SteerCoef, KilledWhileSavingLeavesTheOldFileOrNone) {
  place_wave_grid(150, 150);  // a file of some 1.4 MB: saving takes a while
  diag_set_path({});
  steer_def.iextrapflow = 1;
  // Killed at once: no file yet, or a whole one. Then, with a file in place, killed at a
  // range of moments: always a whole file.
  for (int delay_ms : {0, -1, 1, 3, 7, 15, 30, 60, 120}) {
    if (delay_ms < 0) {
      steer_def.extrapflow = 30.0f;
      ConsoleCapture quiet;
      STEER_COEF_FLOW2WAVE();
      continue;
    }
    SCOPED_TRACE("killed after " + std::to_string(delay_ms) + " ms");
    const bool had_file = fs::exists(flwav());
    std::cout.flush();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ConsoleCapture quiet;
      for (int n = 0;; ++n) {
        steer_def.extrapflow = n % 2 == 0 ? 20.0f : 25.0f;
        STEER_COEF_FLOW2WAVE();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    if (!fs::exists(flwav())) {
      EXPECT_FALSE(had_file) << "the old file is gone";
      continue;
    }
    const Bytes b = test::file_bytes(flwav());
    const auto r = test::parse_records(b);
    ASSERT_TRUE(r.ok) << b.size() << " bytes";
    ASSERT_EQ(r.rec.size(), 6u + 3u * 150 * 150 + 1u);
    EXPECT_EQ(test::rec_value<std::uint64_t>(r.rec.back(), 0), test::fnv1a(b, b.size() - 16));
  }
  // The last file left is read by the next run whose distance it was made for.
  ASSERT_TRUE(fs::exists(flwav()));
  const float d = test::rec_value<float>(test::parse_records(test::file_bytes(flwav())).rec[3], 0);
  steer_def.iextrapflow = 1;
  steer_def.extrapflow = d;
  ConsoleCapture con;
  STEER_COEF_FLOW2WAVE();
  EXPECT_NE(con.output().find("Reading flow-to-wave"), std::string::npos) << con.output();
}

// A grid of polygon cells only takes the mesh builders; its node-to-cell lists are part of
// what the flow-to-wave weights were made from, not of the wave-to-flow ones.
TEST_F(SteerCoef, PolygonMeshWeightsAreKeptWithTheirConnectivity) {
  // 3 x 2 quadrilateral cells of 10 m: cell 2's centre is (15, 5), wave point (4, 2).
  const test::PolyMesh p = test::make_poly_mesh(3, 2, 10.0f, 0.0f, 1);
  grid_def = GridDef{};
  auto& g = grid_def;
  g.ncells = g.ncellstot = g.ncellspoly = p.ncells;
  g.ncellsreg = 0;
  g.nnodes = p.nnodes;
  g.nmaxcellnode = p.nmaxcellnode;
  g.x = p.x;
  g.y = p.y;
  g.ncface = p.ncface;
  g.cell2cell = p.cell2cell;
  g.nncell = p.nncell;
  g.node2cell = p.node2cell;
  g.areamin = p.areamin;
  g.areaavg = 100.0f;
  g.zb.resize(p.ncells, -2.0f);
  bnd_def = BndDef{};
  place_wave_grid(kWni, kWnj);

  run_both();
  EXPECT_EQ(donors(4, 2), (std::map<int, float>{{2, 1.0f}}));
  EXPECT_EQ(steer_def.iwavfl(2, 1), 4);
  EXPECT_EQ(steer_def.iwavfl(2, 2), 2);
  EXPECT_NEAR(steer_def.cwavfl(2, 1), 1.0f, 1e-6f);
  const Bytes computed = weights();
  scramble_weights();
  EXPECT_EQ(count_of(run_both(), "Reading"), 2);
  EXPECT_EQ(weights(), computed);

  // The first node with two cells or more lists them in another order: the same counts,
  // other connectivity.
  int node = 0;
  for (int n = 1; n <= g.nnodes && !node; ++n)
    if (g.nncell(n) >= 2) node = n;
  ASSERT_GT(node, 0);
  std::swap(g.node2cell(node, 1), g.node2cell(node, 2));
  const std::string out = run_both();
  EXPECT_EQ(count_of(out, "Flow-to-wave interpolation coefficients of"), 1) << out;
  EXPECT_EQ(count_of(out, "other grids"), 1) << out;
  EXPECT_EQ(count_of(out, "Reading wave-to-flow"), 1) << out;
  EXPECT_EQ(count_of(out, "Calculating flow-to-wave"), 1) << out;
}

// The file beside the card file is never written when it is one of the run's inputs.
TEST_F(SteerCoef, AnInputFileIsNeverWrittenOver) {
  test::write_file(flwav(), "not a cache");
  register_input_file(flwav());
  const std::string out = run_both();
  clear_input_files();
  EXPECT_NE(out.find("WARNING: Could not save the flow-to-wave interpolation coefficients"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("is an input file of this run"), std::string::npos) << out;
  EXPECT_EQ(test::read_file(flwav()), "not a cache");
  EXPECT_EQ(donors(2, 2), (std::map<int, float>{{1, 1.0f}}));
}

// The NaN check names every NaN element with its indices in five-digit fields, on the console
// and in the diagnostic file, and raises the flag only when there is one.
TEST_F(SteerCoef, NanCheckNamesEveryNanElement) {
  Array2<float> a(2, 3, 1.5f);
  int flag = 0;
  {
    ConsoleCapture con;
    STEER_NANCHECK2D(2, 3, a, "wgh", flag);
    EXPECT_EQ(con.output(), "");
  }
  EXPECT_EQ(flag, 0);
  a(1, 2) = std::nanf("");
  a(2, 3) = -std::nanf("");
  a(2, 1) = INFINITY;  // not a NaN
  ConsoleCapture con;
  STEER_NANCHECK2D(2, 3, a, "wgh", flag);
  EXPECT_EQ(flag, 1);
  const std::string want = "wgh(    1    2)=NaN\nwgh(    2    3)=NaN\n";
  EXPECT_EQ(con.output(), want);
  EXPECT_EQ(test::read_file(dir.path() / "ZOR_DIAG.txt"), want);
}

}  // namespace
}  // namespace zor
