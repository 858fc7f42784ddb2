// Whole runs of the wave model alone, through the program as "zor run.sim" typed at the
// console, on files the test writes: a 6 x 4 grid and spectra of uniform density, whose
// significant height is worked out by hand. Each record of the spectrum file is one case;
// the run ends normally at the end of the file, also when the last record is cut short, and
// stops naming a missing input file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/input_files.h"
#include "support/run_fixture.h"
#include "support/wave_run_fixture.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Five frequencies 0.10 .. 0.30 Hz (widths 0.05 Hz) and three direction bins of 45 degrees
// (one pass per case: 180 / (3 + 1)). A density c in every bin gives
//   m0 = dtheta * sum E df = (pi / 4) * 15 * 0.05 * c = 0.5890486 c,
// so Hs = 4 sqrt(m0) is 1 m for c = 0.0625 / 0.5890486 = 0.1061033; c scales with Hs^2.
// A uniform spectrum has no weak tails to fold and too few bins to merge: the boundary
// spectrum keeps the incident height.
constexpr double kUnitDensity = 0.0625 / 0.5890486;

std::string density_record(double hs) {
  const double c = kUnitDensity * hs * hs;
  std::string rec;
  for (int i = 0; i < 5; ++i) {
    for (int k = 0; k < 3; ++k) rec += (k ? " " : "") + std::to_string(c);
    rec += "\n";
  }
  return rec;
}

// The value following `label` on the first console line that starts with it (NaN if none).
double value_after(const std::vector<std::string>& lines, const std::string& label, int nth) {
  int seen = 0;
  for (const auto& l : lines)
    if (l.rfind(label, 0) == 0 && seen++ == nth)
      return std::strtod(l.c_str() + label.size(), nullptr);
  return std::nan("");
}

int count_starting(const std::vector<std::string>& lines, const std::string& start) {
  int n = 0;
  for (const auto& l : lines) n += l.find(start) != std::string::npos ? 1 : 0;
  return n;
}

class WaveRun : public test::WaveProgramRun {
 protected:
  // Writes the sim file, the tagged options, a 6 x 4 grid of 10 m cells 5 m deep, and the
  // spectrum file with the given records; `dep` names the depth file in the sim file.
  std::string write_case(const std::string& records, const std::string& dep = "run.dep") {
    test::write_file(dir / "run.sim", "ZOR       0.0 0.0 0.0\nOPTS  run.opt\nDEP   " + dep +
                                          "\nSPEC  run.spc\nWAVE  run_wavfld\nPLOV  run.h5\n");
    test::write_file(dir / "run.opt",
                     "1       !iprp\n0       !icur\n0       !ibre\n0       !irs\n"
                     "0       !iplov\n1       !iproc\n0       !iview\n3       !iwvb\n");
    std::string depth = "6 4 10\n";
    for (int j = 0; j < 4; ++j) depth += "5 5 5 5 5 5\n";
    test::write_file(dir / "run.dep", depth);
    test::write_file(dir / "run.spc", "5 3\n0.10 0.15 0.20 0.25 0.30\n" + records);
    return (dir / "run.sim").string();
  }
};

// Three records: three cases, each with the option echo (console and diagnostic file), its
// case number, its incident height and the height of its boundary spectrum; the run ends at
// the end of the file without a message, and the wave-field file has its grid header.
TEST_F(WaveRun, ThreeRecordsRunThreeCases) {
  const std::string sim =
      write_case("1 0.0 0.0 0.2 0.0\n" + density_record(1.0) + "2 0.0 0.0 0.2 0.0\n" +
                 density_record(0.5) + "3 0.0 0.0 0.2 0.0\n" + density_record(1.5));
  std::string console;
  EXPECT_EQ(test::run_program(sim, console), 0) << console;
  const auto lines = test::lines_of(console);
  EXPECT_EQ(count_starting(lines, "iprp    icur    ibk     irs    kout"), 3) << console;
  EXPECT_EQ(count_starting(test::lines_of(diag_text()), "iprp    icur    ibk     irs    kout"), 3);
  for (const char* itms :
       {"inside time loop, itms = 1", "inside time loop, itms = 2", "inside time loop, itms = 3"})
    EXPECT_EQ(count_starting(lines, itms), 1) << itms;
  EXPECT_EQ(count_starting(lines, "Check 4*sqrt(E) ="), 3);
  const double hs[] = {1.0, 0.5, 1.5};
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(value_after(lines, "Original 4*sqrt(E) :", c), hs[c], 1e-3 * hs[c]) << c;
    EXPECT_NEAR(value_after(lines, "Check 4*sqrt(E) =", c), hs[c], 1e-3 * hs[c]) << c;
  }
  // Peak frequency 0.2 Hz: TP 5 s, TS = 5 / 1.05 = 4.7619 s.
  EXPECT_EQ(count_starting(lines, "TS(=TP/1.05)    4.7619"), 3);
  EXPECT_EQ(count_starting(lines, "end of file encountered"), 0);
  // The breaking formula 3 is taken as 2 from the first case on.
  EXPECT_EQ(wave_opts.iwvbk, 2);
  // The wave-field file: its grid header, then per case the case number and the height,
  // period and direction blocks of four records (global rows 4..1) of six values. On flat 5 m
  // water without bottom friction (ibf 0) the heights stay below breaking and at the incident
  // height, to the last of the three decimals written. The direction is the march direction.
  // (The flat spectrum has no single peak: its period is only checked for its layout.)
  const auto out = test::lines_of(test::read_file(dir / "run_wavfld"));
  ASSERT_EQ(out.size(), 1u + 3u * 13u);
  EXPECT_EQ(out[0], "6 4 10");
  for (int c = 0; c < 3; ++c) {
    const std::size_t at = 1 + 13 * c;
    EXPECT_EQ(out[at], "       " + std::to_string(c + 1));
    for (int r = 0; r < 4; ++r) {
      const std::string& hrow = out[at + 1 + r];
      ASSERT_EQ(hrow.size(), 42u) << hrow;
      for (int i = 0; i < 6; ++i) {
        const double h = std::strtod(hrow.substr(7 * i, 7).c_str(), nullptr);
        EXPECT_NEAR(h, hs[c], 0.0005) << c << " " << r << ": " << hrow;
      }
      EXPECT_EQ(out[at + 5 + r].size(), 30u) << out[at + 5 + r];
      EXPECT_EQ(out[at + 9 + r], "   0.0   0.0   0.0   0.0   0.0   0.0") << c << " " << r;
    }
  }
}

// A density record cut short by the end of the file: the complete records are computed and
// written, then the run stops naming the file and the line it ends at, with exit status 1.
TEST_F(WaveRun, CutDensityRecordStopsAfterTheCasesBefore) {
  std::string cut = density_record(1.0);
  cut.resize(cut.size() / 2);
  const std::string sim =
      write_case("1 0.0 0.0 0.2 0.0\n" + density_record(1.0) + "2 0.0 0.0 0.2 0.0\n" + cut);
  const std::string spc = test::read_file(dir / "run.spc");
  const int last =
      static_cast<int>(std::count(spc.begin(), spc.end(), '\n')) + (spc.back() == '\n' ? 0 : 1);
  std::string console;
  EXPECT_EQ(test::run_program(sim, console), 1) << console;
  EXPECT_NE(console.find("ERROR: end of file encountered reading boundary spectrum: the spectrum "
                         "file " +
                         (dir / "run.spc").string() + " ends at line " + std::to_string(last) +
                         " inside a case record\n"),
            std::string::npos)
      << console;
  const auto lines = test::lines_of(console);
  EXPECT_EQ(count_starting(lines, "Check 4*sqrt(E) ="), 1);
  EXPECT_EQ(count_starting(lines, "inside time loop, itms = 2"), 1);
  // The first case stands whole in the wave-field file: header, stamp, three blocks of 4 rows.
  const auto out = test::lines_of(test::read_file(dir / "run_wavfld"));
  ASSERT_EQ(out.size(), 1u + 13u);
  EXPECT_EQ(out[1], "       1");
}

// A depth file that does not exist stops the run before any case, naming the file.
TEST_F(WaveRun, MissingDepthFileStops) {
  const std::string sim = write_case("1 0.0 0.0 0.2 0.0\n" + density_record(1.0), "missing.dep");
  std::string console;
  EXPECT_EQ(test::run_program(sim, console), 1);
  EXPECT_NE(console.find("ERROR: "), std::string::npos) << console;
  EXPECT_NE(console.find((dir / "missing.dep").string()), std::string::npos) << console;
  EXPECT_EQ(count_starting(test::lines_of(console), "inside time loop"), 0);
}

}  // namespace
}  // namespace zor
