// The incident spectrum file (header, frequencies, case records, the case index from the date
// stamp, the ends of the file, input errors) and the set-up of the spectrum of a pass (bin
// directions, height, calm-sea rules, seed of an empty spectrum, peak direction, height cap).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "support/test_support.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {
namespace {

constexpr double kDeg = 3.14159265358979 / 180.0;

class WaveSpectrumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wave_def = WaveDef{};
    wave_opts = WaveOpts{};
    clear_input_files();
    run_def.runmode = 1;       // a wave-only run: the spectrum file is not started again at its end
    wave_def.wvhsmax = 15.6f;  // 0.78 x 20 m
  }
  // Writes the spectrum file and reads its header.
  void open_spectrum(const std::string& text) {
    wave_def.wvspecfile = (dir / "spec.in").string();
    test::write_file(wave_def.wvspecfile, text);
    wave_read_spectrum_header();
  }
  // The per-pass resets of the working frequencies and bins, as the case loop makes them.
  static void start_pass() {
    auto& w = wave_def;
    w.wvnf = w.wvnf0;
    w.wvnd = w.wvnd0;
    w.wvnd1 = 1;
    for (int i = 1; i <= w.wvfreq0.size(); ++i) w.wvfreq(i) = w.wvfreq0(i);
  }
  test::TempDir dir;
};

// A density record of nf x nd values, all zero but one.
std::string densities(int nf, int nd, int i0 = 0, int k0 = 0, double e = 0.0) {
  std::string s;
  for (int i = 1; i <= nf; ++i) {
    for (int k = 1; k <= nd; ++k) s += (i == i0 && k == k0 ? std::to_string(e) : "0") + " ";
    s += "\n";
  }
  return s;
}

TEST_F(WaveSpectrumTest, HeaderFrequenciesAndRecordsFrequencyByFrequency) {
  ConsoleCapture cap;
  open_spectrum(
      "3 2\n"
      "0.05 0.10\n0.15\n"     // a record may run over lines
      "0 5.0 30.0 0.1 0.5\n"  // value record
      "1 2 3\n4, 5 6\n"       // densities: (1,1) (1,2) (2,1) (2,2) (3,1) (3,2)
      "0 0.0 -10.0 0.12\n-0.25\n7 8 9 10 11 12\n\n\n");
  auto& w = wave_def;
  EXPECT_TRUE(is_input_file(dir / "spec.in"));
  EXPECT_EQ(w.wvnf0, 3);
  EXPECT_EQ(w.wvnd0, 2);
  EXPECT_FLOAT_EQ(w.wvfreq0(3), 0.15f);
  // Room for the two frequency bins that the preparation may add.
  EXPECT_EQ(w.bspec.size(1), 5);
  EXPECT_EQ(w.bspec.size(2), 2);

  w.itms = 1;
  ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  EXPECT_FLOAT_EQ(w.wvws, 5.0f);
  EXPECT_FLOAT_EQ(w.wvwd, 30.0f);
  EXPECT_FLOAT_EQ(w.wvfp, 0.1f);
  EXPECT_FLOAT_EQ(w.wvtide, 0.5f);
  EXPECT_FLOAT_EQ(w.bspec(1, 2), 2.0f);
  EXPECT_FLOAT_EQ(w.bspec(2, 1), 3.0f);
  EXPECT_FLOAT_EQ(w.bspec(3, 2), 6.0f);
  EXPECT_FLOAT_EQ(w.bspec(4, 1), 0.0f);

  w.itms = 2;
  w.bspec(5, 2) = 99.0f;  // left over from an earlier pass: cleared by the next record
  ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  EXPECT_FLOAT_EQ(w.wvwd, -10.0f);
  EXPECT_FLOAT_EQ(w.wvtide, -0.25f);
  EXPECT_FLOAT_EQ(w.bspec(3, 1), 11.0f);
  EXPECT_FLOAT_EQ(w.bspec(5, 2), 0.0f);
  EXPECT_EQ(w.wvindex, 2);

  // Blank lines after the last record: the file ends at a record head, without a message.
  cap.clear();
  EXPECT_EQ(wave_read_spectrum_record(), WaveRecord::end_of_file);
  EXPECT_EQ(cap.output().find("end of file"), std::string::npos) << cap.output();
}

// The date stamp split at 10^5; stamps below 10^8 are case numbers, never below the case counter
// or the steering cycle. The console line shows a ten-digit YYYYMMDDHH stamp as it stands.
TEST_F(WaveSpectrumTest, CaseIndexFromTheDateStamp) {
  struct Case {
    const char* stamp;
    int itms, iidate;
    int datehi, index;
    const char* line;
  };
  const Case cases[] = {
      {"2026121423", 1, 0, 20261, 21423, "Wave Input Index =   2026121423"},
      {"2026101400", 1, 0, 20261, 1400, "Wave Input Index =   2026101400"},  // October
      {"0", 3, 0, 0, 3, "Wave Input Index =       3"},
      {"7", 3, 0, 0, 7, "Wave Input Index =       7"},
      {"2", 3, 5, 0, 5, "Wave Input Index =       5"},
      {"99999999", 1, 0, 0, 99999999, "Wave Input Index =99999999"},
      {"2.0261214E9", 1, 0, 20261, 21400, "Wave Input Index =   2026121400"},
  };
  std::string text = "3 1\n0.1 0.2 0.3\n";
  for (const auto& c : cases) text += std::string(c.stamp) + " 0 0 0.1 0\n1 2 3\n";
  ConsoleCapture cap;
  open_spectrum(text);
  for (const auto& c : cases) {
    wave_def.itms = c.itms;
    wave_def.iidate = c.iidate;
    cap.clear();
    ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read) << c.stamp;
    EXPECT_EQ(wave_def.wvdatehi, c.datehi) << c.stamp;
    EXPECT_EQ(wave_def.wvindex, c.index) << c.stamp;
    const auto lines = cap.lines();
    ASSERT_EQ(lines.size(), 2u) << cap.output();
    EXPECT_EQ(lines[0], c.line);
    EXPECT_EQ(lines[1], " ");
  }
}

TEST_F(WaveSpectrumTest, PropagationOnlyRunHasNoWind) {
  ConsoleCapture cap;
  open_spectrum("3 1\n0.1 0.2 0.3\n0 12.5 45 0.1 0\n1 2 3\n");
  wave_def.iprpc = 1;
  ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  EXPECT_EQ(wave_def.wvws, 0.0f);
}

// The file ending inside a case record stops the run, naming the file and the line it ends
// at; a file that ends after a whole record ends the cases without a word.
TEST_F(WaveSpectrumTest, CutRecordsStopTheRun) {
  struct Case {
    const char* tail;
    int line;  // the file's last line
    const char* what;
  };
  const Case cases[] = {
      {"0 0 0 0.1 0\n1 2\n", 4, "its 3 spectral densities (3 frequencies of 1 direction bins)"},
      {"0 0 0 0.1 0\n", 3, "its 3 spectral densities"},
      {"0 0 0\n", 3, "the case record of five values is cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    ConsoleCapture cap;
    open_spectrum(std::string("3 1\n0.1 0.2 0.3\n") + c.tail);
    EXPECT_THROW(wave_read_spectrum_record(), FatalStop);
    const std::string out = cap.output();
    EXPECT_NE(out.find("ERROR: end of file encountered reading boundary spectrum: the spectrum "
                       "file " +
                       wave_def.wvspecfile + " ends at line " + std::to_string(c.line) +
                       " inside a case record\n  " + c.what),
              std::string::npos)
        << out;
    wave_def.wvspecin.close();
  }
  ConsoleCapture cap;
  open_spectrum("3 1\n0.1 0.2 0.3\n0 0 0 0.1 0\n1 2 3\n\n");
  EXPECT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  EXPECT_EQ(wave_read_spectrum_record(), WaveRecord::end_of_file);
  EXPECT_EQ(cap.output().find("end of file"), std::string::npos) << cap.output();
}

// Spectra no sea can have stop the run naming the file, the line and the value: a negative
// density (here on the third line of its record), frequencies that do not increase.
TEST_F(WaveSpectrumTest, ImpossibleSpectraStop) {
  struct Case {
    std::string text;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"3 2\n0.1 0.2 0.3\n0 0 0 0.1 0\n1 2\n3 4\n5 -0.5\n",
       {"ERROR: Negative spectral density in the spectrum file ", "spec.in, line 6: \"-0.5\"",
        "  Frequency 3, direction bin 2: energy densities (m^2/(Hz rad)) are 0 or more"}},
      {"3 2\n0.1 0.3 0.2\n0 0 0 0.1 0\n1 2 3 4 5 6\n",
       {"ERROR: Spectrum file ",
        "spec.in, line 2: frequency 3 is 0.2 Hz, not above frequency 2 "
        "(0.3 Hz); the frequencies must increase"}},
      {"3 2\n0.1\n0.2 0.2\n0 0 0 0.1 0\n1 2 3 4 5 6\n",
       {"spec.in, line 3: frequency 3 is 0.2 Hz, not above frequency 2 (0.2 Hz)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ConsoleCapture cap;
    try {
      open_spectrum(c.text);
      wave_read_spectrum_record();
      ADD_FAILURE() << "no stop";
    } catch (const FatalStop&) {
    }
    const std::string out = cap.output();
    std::size_t from = 0;
    for (const auto& part : c.said) {
      const auto p = out.find(part, from);
      EXPECT_NE(p, std::string::npos) << part << "\n" << out;
      if (p != std::string::npos) from = p + part.size();
    }
    wave_def.wvspecin.close();
  }
}

TEST_F(WaveSpectrumTest, SecondPassReadsNothingFromTheIncidentFile) {
  ConsoleCapture cap;
  open_spectrum("3 1\n0.1 0.2 0.3\n0 0 0 0.1 0\n1 2 3\n");
  wave_def.ipass = 2;
  EXPECT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  EXPECT_EQ(wave_def.wvspecin.line_number(), 2);
}

// Input errors stop the run naming the file, the line and the value at fault.
TEST_F(WaveSpectrumTest, BadInputStopsNamingFileLineAndValue) {
  struct Case {
    const char* text;
    bool header_fails;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"3 1\n0.1 0.2 0.3\n0 5.0 abc 0.1 0\n1 2 3\n", false, {"line 3", "abc"}},
      {"3 1\n0.1 0.2 0.3\n0 5.0 0 0.1 0\n1\n2 x4\n", false, {"line 5", "x4", "densities"}},
      {"3 1\n0.1 0.2 0.3\n1e20 5.0 0 0.1 0\n1 2 3\n", false, {"line 3", "date stamp"}},
      {"", true, {"ends before its header"}},
      {"51 2\n", true, {"line 1", "51 frequencies"}},
      {"2 1\n", true, {"2 frequencies"}},
      {"3 0\n", true, {"0 direction bins"}},
      {"3 51\n", true, {"51 direction bins"}},
      {"3 2.5\n", true, {"line 1", "2.5"}},
      {"3 2\n0.1 0.2\n", true, {"ends inside its frequency record", "line 2"}},
      {"3 2\n0.1 0 0.3\n", true, {"line 2", "frequency 2 is 0 Hz"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    wave_def = WaveDef{};
    ConsoleCapture cap;
    const auto file = (dir / "spec.in").string();
    if (c.header_fails) {
      EXPECT_THROW(open_spectrum(c.text), FatalStop);
    } else {
      open_spectrum(c.text);
      EXPECT_THROW(wave_read_spectrum_record(), FatalStop);
    }
    const auto out = cap.output();
    EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
    EXPECT_NE(out.find(file), std::string::npos) << out;
    for (const auto& e : c.expect) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
  }
}

TEST_F(WaveSpectrumTest, MissingFileStopsNamingIt) {
  wave_def.wvspecfile = (dir / "nowhere.in").string();
  ConsoleCapture cap;
  EXPECT_THROW(wave_read_spectrum_header(), FatalStop);
  EXPECT_NE(cap.output().find("ERROR: Cannot open the spectrum file " + wave_def.wvspecfile),
            std::string::npos)
      << cap.output();
}

// ---- set-up of the pass

// Bin k of 35 bins lies at 5k - 90 degrees; with two passes per case 36 bins lie at
// 5k - 92.5 degrees. One density E at 0.2 Hz (widths 0.1 Hz) in bin 18 (0 degrees):
// Hs = 4 sqrt(dtheta E 0.1) = 1 m for E = 1 / (16 x 0.1 x 5 pi / 180) = 7.161972.
TEST_F(WaveSpectrumTest, BinDirectionsHeightAndPeakDirection) {
  struct Case {
    int nd, iview, kpeak;
    double dtheta_deg, theta1_deg;
  };
  const Case cases[] = {{35, 0, 18, 5.0, -85.0}, {36, 1, 19, 5.0, -87.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nd);
    wave_def = WaveDef{};
    wave_def.wvhsmax = 15.6f;
    wave_opts.iview = c.iview;
    ConsoleCapture cap;
    open_spectrum(std::to_string(3) + " " + std::to_string(c.nd) + "\n0.1 0.2 0.3\n" +
                  "0 0 300 0.2 0\n" + densities(3, c.nd, 2, c.kpeak, 7.161972));
    ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
    start_pass();
    wave_spectrum_setup();
    auto& w = wave_def;
    EXPECT_NEAR(w.wvdtheta, c.dtheta_deg * kDeg, 1e-6);
    EXPECT_NEAR(w.wvtheta(1), c.theta1_deg * kDeg, 1e-5);
    EXPECT_NEAR(w.wvcosth(1), std::cos(c.theta1_deg * kDeg), 1e-5);
    EXPECT_NEAR(w.wvsinth(c.nd), std::sin(-c.theta1_deg * kDeg), 1e-5);
    EXPECT_NEAR(w.wvhs0, 1.0, 1e-4);
    EXPECT_FLOAT_EQ(w.wvdf(1), 0.1f);
    EXPECT_NEAR(w.wvpdir, w.wvtheta(c.kpeak), 1e-7);
    EXPECT_NEAR(w.wvpdir, (c.iview ? 2.5 : 0.0) * kDeg, 1e-5);
    EXPECT_FLOAT_EQ(w.wvwd, -60.0f);  // 300 degrees is -60
    EXPECT_FLOAT_EQ(w.wvfp, 0.2f);    // a sea with energy keeps its peak frequency
  }
}

// An incident height of 3 m over an offshore column at most 2 m deep is cut to 0.78 x 2 m.
TEST_F(WaveSpectrumTest, HeightCappedByTheOffshoreDepth) {
  ConsoleCapture cap;
  open_spectrum("3 35\n0.1 0.2 0.3\n0 0 0 0.2 0\n" + densities(3, 35, 2, 18, 9 * 7.161972));
  ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  wave_def.wvhsmax = 0.78f * 2.0f;
  start_pass();
  wave_spectrum_setup();
  EXPECT_NEAR(wave_def.wvhs0, 1.56, 1e-5);
  EXPECT_NEAR(wave_def.bspec(2, 18), 9 * 7.161972 * (1.56 / 3) * (1.56 / 3), 1e-3);
}

// A calm sea under wind: the working frequencies start at exactly 0.1 Hz (those below go, and
// 0.1 Hz is put in front when it is missing); the widths follow; the peak frequency becomes
// 0.04 Hz; the empty spectrum is seeded in the middle bin at the first frequency above
// min(0.9 g / U, 0.36) Hz, or at the last frequency.
TEST_F(WaveSpectrumTest, CalmSeaUnderWind) {
  struct Case {
    const char* freqs;
    int nf0;
    float ws;
    std::vector<float> kept;
    int seed_row;
  };
  const Case cases[] = {
      {"0.03 0.05 0.07 0.09 0.11 0.13", 6, 5.0f, {0.1f, 0.11f, 0.13f}, 3},
      {"0.08 0.09 0.1 0.12", 4, 5.0f, {0.1f, 0.12f}, 2},
      // 0.9 x 9.806 / 10 = 0.88 is capped at 0.36: the seed goes to 0.37 Hz.
      {"0.04 0.05 0.06 0.07 0.08 0.09 0.10 0.11 0.12 0.13 0.14 0.15 0.16 0.17 0.18 0.19 0.20 "
       "0.21 0.22 0.23 0.24 0.25 0.26 0.27 0.28 0.29 0.30 0.31 0.32 0.33 0.34 0.35 0.36 0.37 "
       "0.38 0.39 0.40 0.41 0.42 0.43 0.44 0.45 0.46 0.47 0.48 0.49 0.50",
       47,
       10.0f,
       {},
       28},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.freqs);
    wave_def = WaveDef{};
    wave_def.wvhsmax = 15.6f;
    ConsoleCapture cap;
    open_spectrum(std::to_string(c.nf0) + " 35\n" + c.freqs + "\n0 " + std::to_string(c.ws) +
                  " 10 0.2 0\n" + densities(c.nf0, 35));
    ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
    start_pass();
    wave_spectrum_setup();
    auto& w = wave_def;
    EXPECT_FLOAT_EQ(w.wvfreq(1), 0.1f);
    if (!c.kept.empty()) {
      ASSERT_EQ(w.wvnf, static_cast<int>(c.kept.size()));
      for (int i = 1; i <= w.wvnf; ++i) EXPECT_FLOAT_EQ(w.wvfreq(i), c.kept[i - 1]) << i;
      if (c.kept.size() == 3) {
        const float df = (c.kept[2] - c.kept[0]) / 2;
        for (int i = 1; i <= 3; ++i) EXPECT_NEAR(w.wvdf(i), df, 1e-6) << i;
      }
    } else {
      EXPECT_EQ(w.wvnf, 41);
      EXPECT_FLOAT_EQ(w.wvfreq(c.seed_row), 0.37f);
    }
    EXPECT_FLOAT_EQ(w.wvfp, 0.04f);
    EXPECT_FLOAT_EQ(w.bspec(c.seed_row, 18), 1.0e-4f);
    EXPECT_NEAR(w.wvomp, std::min(0.9 * 9.806 / c.ws, 0.36), 1e-6);
    // The seed's height: 4 sqrt(dtheta 1e-4 df).
    EXPECT_NEAR(w.wvhs0, 4 * std::sqrt(5 * kDeg * 1e-4 * w.wvdf(c.seed_row)), 1e-6);
  }
}

// Light winds on a calm sea are lifted to 4 m/s; with two passes per case also on a rough sea.
TEST_F(WaveSpectrumTest, LightWindsLiftedOnACalmSea) {
  struct Case {
    float ws;
    double e;
    int iview;
    float after;
  };
  const Case cases[] = {{1.0f, 0.0, 0, 4.0f}, {3.9f, 0.0, 0, 4.0f},  {0.005f, 0.0, 0, 0.005f},
                        {4.5f, 0.0, 0, 4.5f}, {1.0f, 7.16, 0, 1.0f}, {1.0f, 7.16, 1, 4.0f},
                        {0.0f, 0.0, 0, 0.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ws) + " " + std::to_string(c.e) + " " + std::to_string(c.iview));
    wave_def = WaveDef{};
    wave_def.wvhsmax = 15.6f;
    wave_opts.iview = c.iview;
    ConsoleCapture cap;
    open_spectrum("3 35\n0.1 0.2 0.3\n0 " + std::to_string(c.ws) + " 0 0.2 0\n" +
                  densities(3, 35, 2, 18, c.e));
    ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
    start_pass();
    wave_spectrum_setup();
    EXPECT_FLOAT_EQ(wave_def.wvws, c.after);
  }
}

// The second pass of a two-pass case without its own spectrum: empty, seeded, with the first
// pass's bin width.
TEST_F(WaveSpectrumTest, SecondPassWithoutItsOwnSpectrumIsCalm) {
  ConsoleCapture cap;
  wave_opts.iview = 1;
  open_spectrum("3 36\n0.1 0.2 0.3\n0 0 0 0.2 0\n" + densities(3, 36, 2, 18, 7.16));
  ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  start_pass();
  wave_spectrum_setup();
  wave_def.ipass = 2;
  start_pass();
  wave_def.bspec.fill(0.0f);
  ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  wave_spectrum_setup();
  EXPECT_NEAR(wave_def.wvdtheta, 5 * kDeg, 1e-6);
  EXPECT_FLOAT_EQ(wave_def.bspec(3, 18), 1.0e-4f);  // 0.36 Hz is above every frequency
  EXPECT_NEAR(wave_def.wvhs0, 4 * std::sqrt(5 * kDeg * 1e-4 * 0.1), 1e-6);
}

}  // namespace
}  // namespace zor
