// Records made of point blocks: the nesting form of the spectrum file (four-value header with
// the parent azimuth, value lines of up to eight values, the further points of a record, the
// skip of earlier steering cycles and the rewinding of "nest.dat"), the second spectrum file
// (header and the second pass's record) and the case index from the date stamps.
//
// The files are small: three frequencies and two direction bins, so a density record is six
// values; each block's densities are set apart by their first value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "coupling/steer_def.h"
#include "output/hot_def.h"
#include "support/test_support.h"
#include "support/wave_input_fixture.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor::wave_points_test {
namespace {

const std::string kFreqs = "0.1 0.2 0.3\n";

// A density record of 3 x 2 values: e, e + 1, ..., e + 5, two bins to a line.
std::string dens(int e) {
  std::string s;
  for (int i = 0; i < 3; ++i)
    s += std::to_string(e + 2 * i) + " " + std::to_string(e + 2 * i + 1) + "\n";
  return s;
}

// A point block whose value line holds `values`.
std::string block(const std::string& values, int e) { return values + "\n" + dens(e); }

// A full value line of a point at x with the given stamp (wind 0, peak 0.2 Hz, level 0,
// y = x + 1000, height x / 10).
std::string point(const std::string& stamp, int x) {
  return stamp + " 0 0 0.2 0 " + std::to_string(x) + " " + std::to_string(x + 1000) + " " +
         std::to_string(x / 10.0);
}

// The case of a point read from the value line "6.0 30 0.1 0.5 100 200 1.5" after its stamp:
// wind 6 m/s from 30 deg, peak 0.1 Hz, level 0.5 m, the first point at (100, 200) with height 1.5.
void expect_first_point() {
  const auto& w = wave_def;
  EXPECT_FLOAT_EQ(w.wvws, 6.0f);
  EXPECT_FLOAT_EQ(w.wvwd, 30.0f);
  EXPECT_FLOAT_EQ(w.wvfp, 0.1f);
  EXPECT_FLOAT_EQ(w.wvtide, 0.5f);
  EXPECT_FLOAT_EQ(w.wvnestx(1), 100.0f);
  EXPECT_FLOAT_EQ(w.wvnesty(1), 200.0f);
  EXPECT_FLOAT_EQ(w.wvnesthsp(1), 1.5f);
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

class WaveSpectrumPoints : public test::WaveInputTest {
 protected:
  void SetUp() override {
    WaveInputTest::SetUp();
    wave_opts.ibnd = 1;
    wave_def.itms = 1;
  }
  // Writes the spectrum file of a nesting run and reads its header.
  void open_spectrum(const std::string& text) {
    put("spec.in", text);
    wave_def.wvspecfile = (dir.path() / "spec.in").string();
    read_header();
  }
  // "nest.dat" of the working directory in place of the spectrum file, as the set-up opens it.
  void open_nest_file(const std::string& text) {
    put("nest.dat", text);
    wave_def.nestfound = true;
    ASSERT_TRUE(wave_def.wvspecin.open("nest.dat", "wave-nest"));
    read_header();
  }
  static void read_header() {
    wave_read_spectrum_header();
    wave_def.wvnspec = wave_def.wvnestnp;
  }
  // Writes the second spectrum file, opens it and reads its header.
  void open_second(const std::string& text) {
    put("wave.spc", text);
    auto& w = wave_def;
    w.spec2found = 1;
    ASSERT_TRUE(w.wvspec2in.open((dir.path() / "wave.spc").string(), "wave-spectrum"));
    wave_read_spec2_header();
  }
};

// ---- header

// The parent grid's azimuth is brought next to the grid's across north: within 10 degrees of
// north on one side and 330 or more on the other, a full turn is added or taken off.
TEST_F(WaveSpectrumPoints, NestingHeaderAndTheParentAzimuth) {
  struct Case {
    float wvazim, parent, expect;
  };
  const Case cases[] = {
      {335.0f, 5.0f, 365.0f},  {335.0f, -10.0f, 350.0f}, {335.0f, 10.5f, 10.5f},
      {329.0f, 5.0f, 5.0f},    {5.0f, 340.0f, -20.0f},   {-10.0f, 330.0f, -30.0f},
      {10.5f, 340.0f, 340.0f}, {0.0f, 329.0f, 329.0f},   {90.0f, 100.0f, 100.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.wvazim) + " " + std::to_string(c.parent));
    wave_def = WaveDef{};
    wave_def.wvazim = c.wvazim;
    open_spectrum("3 2 4 " + std::to_string(c.parent) + "\n" + kFreqs);
    auto& w = wave_def;
    EXPECT_EQ(w.wvnf0, 3);
    EXPECT_EQ(w.wvnd0, 2);
    EXPECT_EQ(w.wvnestnp, 4);
    EXPECT_FLOAT_EQ(w.wvfreq0(3), 0.3f);
    EXPECT_FLOAT_EQ(w.wvnestaz, c.expect);
    // Room for the four points and the two added along the offshore column.
    EXPECT_GE(w.wvnestx.size(), 6);
    EXPECT_GE(w.wvnesthsp.size(), 6);
    EXPECT_GE(w.wvnestspec.size(1), 4);
  }
}

TEST_F(WaveSpectrumPoints, BadNestingHeadersStop) {
  struct Case {
    const char* text;
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      // A plain header under ibnd 1: the header's record runs into the frequencies' line and
      // leaves a value there.
      {"3 2\n0.1 0.2 0.3\n", {"line 2", "holds more values than it takes: 0.3"}},
      {"3 2 0 0\n0.1 0.2 0.3\n", {"line 1", "0 spectrum points per record"}},
      {"3 2 1.5 0\n0.1 0.2 0.3\n", {"line 1", "\"1.5\""}},
      {"3 2 1 north\n0.1 0.2 0.3\n", {"line 1", "north"}},
      {"3 2 1\n", {"ends before its header"}},
      {"3 60 1 0\n0.1 0.2 0.3\n", {"60 direction bins"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    wave_def = WaveDef{};
    const auto out = stop_output([&] { open_spectrum(c.text); });
    EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
    EXPECT_NE(out.find("spec.in"), std::string::npos) << out;
    for (const auto& e : c.expect) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
  }
}

// ---- records of the spectrum file

// A record of two points: the first point's values are the case's and its densities bspec; the
// second point is kept as read for the spectrum set-up. The next read starts at the next
// record.
TEST_F(WaveSpectrumPoints, TwoPointRecordKeepsEveryPoint) {
  ConsoleCapture con;
  open_spectrum("3 2 2 0\n" + kFreqs +                                          //
                block("2013061712 6.0 30 0.1 0.5 100 200 1.5", 1) +             //
                block("2013061718 8.0 45 0.08 0.7 110 260 2.5", 11) +           //
                block("2013061800, 3.0, 10, 0.12, -0.2, 120, 210, 0.25", 21) +  //
                block("2013061800 9.0 10 0.2 0.9 130 270 0.75", 31));
  auto& w = wave_def;
  ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  expect_first_point();
  EXPECT_FLOAT_EQ(w.bspec(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(w.bspec(3, 2), 6.0f);
  EXPECT_FLOAT_EQ(w.wvnestws(2), 8.0f);
  EXPECT_FLOAT_EQ(w.wvnestfp(2), 0.08f);
  EXPECT_FLOAT_EQ(w.wvnesttide(2), 0.7f);
  EXPECT_FLOAT_EQ(w.wvnestx(2), 110.0f);
  EXPECT_FLOAT_EQ(w.wvnesty(2), 260.0f);
  EXPECT_FLOAT_EQ(w.wvnesthsp(2), 2.5f);
  EXPECT_FLOAT_EQ(w.wvnestspec(2, 1, 1), 11.0f);
  EXPECT_FLOAT_EQ(w.wvnestspec(2, 2, 2), 14.0f);
  EXPECT_FLOAT_EQ(w.wvnestspec(2, 3, 2), 16.0f);
  EXPECT_FLOAT_EQ(w.wvnestspec(2, 4, 1), 0.0f);  // the rows kept for added bins stay empty
  // The further point's stamp is converted too, without a console line: the index line shows
  // the first point's stamp only.
  EXPECT_EQ(w.wvdatehi, 20130);
  EXPECT_EQ(w.wvindex, 61718);
  EXPECT_EQ(test::count_lines_with(con.lines(), "Wave Input Index ="), 1);
  EXPECT_TRUE(has_line(con.lines(), "Wave Input Index =   2013061712"));
  // The case's own wind, peak and level are those of the first point: the points are merged
  // by the spectrum set-up.

  w.itms = 2;
  ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  EXPECT_FLOAT_EQ(w.wvws, 3.0f);
  EXPECT_FLOAT_EQ(w.wvtide, -0.2f);
  EXPECT_FLOAT_EQ(w.wvnestx(1), 120.0f);
  EXPECT_FLOAT_EQ(w.bspec(1, 1), 21.0f);
  EXPECT_FLOAT_EQ(w.wvnestws(2), 9.0f);
  EXPECT_FLOAT_EQ(w.wvnestspec(2, 1, 1), 31.0f);
  EXPECT_EQ(wave_read_spectrum_record(), WaveRecord::end_of_file);
}

// With ibnd below 0 only the first point block of a record is read: the next read takes the
// following block as the next record.
TEST_F(WaveSpectrumPoints, NegativeIbndReadsOneBlockPerCase) {
  ConsoleCapture con;
  wave_opts.ibnd = -1;
  open_spectrum("3 2 2 0\n" + kFreqs + block(point("1", 10), 1) + block(point("2", 20), 11));
  auto& w = wave_def;
  ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  EXPECT_FLOAT_EQ(w.wvnestx(1), 10.0f);
  EXPECT_FLOAT_EQ(w.wvnestx(2), 0.0f);
  w.itms = 2;
  ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  EXPECT_FLOAT_EQ(w.wvnestx(1), 20.0f);
  EXPECT_FLOAT_EQ(w.bspec(1, 1), 11.0f);
  EXPECT_EQ(wave_read_spectrum_record(), WaveRecord::end_of_file);
}

// The case index of both forms. A ten-digit stamp YYYYMMDDHH splits at 10^5 into wvdatehi and
// wvindex; it shows as its ten digits through I8 + I5 when the second part has five digits
// (June: 61712), through I7 + I6 when it has four (October: 01512). Stamps below 10^8 are case
// numbers, never below the case counter. A nesting line of five values keeps the previous
// case's index.
TEST_F(WaveSpectrumPoints, DateStampsOfBothForms) {
  struct Rec {
    const char* values;  // value record or line
    int itms, datehi, index;
    const char* line;
  };
  struct Case {
    int ibnd;
    std::vector<Rec> recs;
  };
  const Case cases[] = {
      {0,
       {{"2013061712 0 0 0.2 0", 1, 20130, 61712, "Wave Input Index =   2013061712"},
        {"2013101512 0 0 0.2 0", 2, 20131, 1512, "Wave Input Index =   2013101512"},
        {"0 0 0 0.2 0", 1, 0, 1, "Wave Input Index =       1"},
        {"0 0 0 0.2 0", 2, 0, 2, "Wave Input Index =       2"},
        {"0 0 0 0.2 0", 3, 0, 3, "Wave Input Index =       3"}}},
      {1,
       {{"2013061712 0 0 0.2 0 5 6 0.5", 1, 20130, 61712, "Wave Input Index =   2013061712"},
        {"2013101512 0 0 0.2 0 5 6 0.5", 2, 20131, 1512, "Wave Input Index =   2013101512"},
        {"2013111512 0 0 0.2 0", 3, 20131, 1512, "Wave Input Index =   2013101512"},
        {"0 0 0 0.2 0 5 6 0.5", 1, 0, 1, "Wave Input Index =       1"},
        {"0 0 0 0.2 0 5 6 0.5", 2, 0, 2, "Wave Input Index =       2"},
        {"0 0 0 0.2 0 5 6 0.5", 3, 0, 3, "Wave Input Index =       3"},
        {"0 0 0 0.2 0", 4, 0, 4, "Wave Input Index =       4"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ibnd);
    wave_def = WaveDef{};
    wave_opts.ibnd = c.ibnd;
    std::string text = std::string(c.ibnd ? "3 2 1 0\n" : "3 2\n") + kFreqs;
    for (const auto& r : c.recs) text += block(r.values, 1);
    ConsoleCapture con;
    open_spectrum(text);
    for (const auto& r : c.recs) {
      SCOPED_TRACE(r.values);
      wave_def.itms = r.itms;
      con.clear();
      ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
      EXPECT_EQ(wave_def.wvdatehi, r.datehi);
      EXPECT_EQ(wave_def.wvindex, r.index);
      const auto lines = con.lines();
      ASSERT_EQ(lines.size(), 2u) << con.output();
      EXPECT_EQ(lines[0], r.line);
      EXPECT_EQ(lines[1], " ");
    }
  }
}

// A five-value line keeps the point's position, sets its given height to 0 and takes the
// case's wind, peak and level; without wind input (iprp 1) neither the case nor the further
// points bring wind.
TEST_F(WaveSpectrumPoints, ShortLinesAndRunsWithoutWind) {
  ConsoleCapture con;
  open_spectrum("3 2 2 0\n" + kFreqs +                               //
                block("2013061712 6 30 0.1 0.5 100 200 1.5", 1) +    //
                block("2013061712 8 45 0.08 0.7 110 260 2.5", 11) +  //
                block("2013061812 4 20 0.11 0.2", 21) +              //
                block("2013061812 7 40 0.09 0.3", 31));
  auto& w = wave_def;
  w.iprpc = 1;
  ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  EXPECT_FLOAT_EQ(w.wvws, 0.0f);
  EXPECT_FLOAT_EQ(w.wvnestws(2), 0.0f);
  w.iprpc = 0;
  w.itms = 2;
  ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  EXPECT_FLOAT_EQ(w.wvws, 4.0f);
  EXPECT_FLOAT_EQ(w.wvfp, 0.11f);
  EXPECT_FLOAT_EQ(w.wvtide, 0.2f);
  EXPECT_FLOAT_EQ(w.wvnestx(1), 100.0f);
  EXPECT_FLOAT_EQ(w.wvnesty(1), 200.0f);
  EXPECT_FLOAT_EQ(w.wvnesthsp(1), 0.0f);
  EXPECT_FLOAT_EQ(w.wvnestws(2), 7.0f);
  EXPECT_FLOAT_EQ(w.wvnestx(2), 110.0f);
  EXPECT_FLOAT_EQ(w.wvnesthsp(2), 0.0f);
  EXPECT_EQ(w.wvindex, 61712);
}

// Value lines that cannot be used stop the run naming the file, the line and the value: a
// non-number, or fewer than the five values every case needs. The same holds in a record of
// the second spectrum file.
TEST_F(WaveSpectrumPoints, BadValueLinesStop) {
  struct Case {
    bool second;
    std::string record;
    std::vector<std::string> expect;
  };
  const std::string p1 = "0 1 0 0.2 0 5 6 0.5\n" + dens(1);
  const Case cases[] = {
      {false, "0 6.0 abc 0.1 0.5 100 200 1.5\n", {"line 3", "\"abc\""}},
      {false, "0 6.0 30 0.1 0.5 100 2O0 1.5\n", {"line 3", "\"2O0\""}},
      {false, "0 6.0 30\n", {"line 3", "at least", "water level"}},
      {false, p1 + "0 1 2 0.2 x\n", {"line 7", "\"x\""}},
      {false, p1 + "0 1 2 0.2\n", {"line 7", "at least"}},
      {true, "0 6.0 30 0.1 0 1 2 3e\n", {"line 3", "\"3e\""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    wave_def = WaveDef{};
    const std::string text = "3 2 2 0\n" + kFreqs + c.record + dens(1);
    std::string file = "spec.in";
    if (c.second) {
      file = "wave.spc";
      quiet_output([&] { open_spectrum("3 2 1 0\n" + kFreqs); });
      quiet_output([&] { open_second("3 2\n" + kFreqs + c.record + dens(1)); });
      wave_def.ipass = 2;
    } else {
      quiet_output([&] { open_spectrum(text); });
    }
    const auto out = stop_output([] { wave_read_spectrum_record(); });
    EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
    EXPECT_NE(out.find(file), std::string::npos) << out;
    for (const auto& e : c.expect) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
  }
}

// A point's value line ends as every record's line does: a number after its eight values, a
// units word, or a decimal comma among numbers set apart by blanks stops the run naming the
// value line, the file and the line; commas alone between the values read as a list.
TEST_F(WaveSpectrumPoints, ValueLineEndsAsARecord) {
  const struct {
    std::string line;
    std::string says;  // after "ERROR: The point's value line on line 3 of <file> "; empty: read
    bool comma_rule;   // the stop says the rule of the decimal mark
  } cases[] = {
      {"0 6.0 30 0.1 0.5 100 200 1.5 7", "holds more values than it takes: 7", false},
      {"0 6.0 30 0.1 0.5 100 200 1.5 ! 7", "", false},
      {"0 6.0 30 0.1 0.5 100 200 1.5 m", "takes no units word: m", false},
      // Read as nine values, the height 1 and the 5 left over.
      {"0 6.0 30 0.1 0.5 100 200 1,5", "holds more values than it takes: 1,5", true},
      // Read as six values (a position without its height) but for the comma.
      {"0 6.0 30 0,1 0.5", "holds a decimal comma: 0,1", true},
      {"0,6.0,30,0.1,0.5,100,200,1.5", "", false},
      {"0, 6.0, 30, 0.1, 0.5, 100, 200, 1.5", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    wave_def = WaveDef{};
    quiet_output([&] { open_spectrum("3 2 1 0\n" + kFreqs + c.line + "\n" + dens(1)); });
    if (c.says.empty()) {
      quiet_output([] { wave_read_spectrum_record(); });
      expect_first_point();
      continue;
    }
    const auto out = stop_output([] { wave_read_spectrum_record(); });
    EXPECT_NE(out.find("ERROR: The point's value line on line 3 of "), std::string::npos) << out;
    EXPECT_NE(out.find("spec.in " + c.says), std::string::npos) << out;
    EXPECT_NE(out.find("spec.in: " + c.line), std::string::npos) << out;
    EXPECT_EQ(out.find("A number's decimal mark is a point") != std::string::npos, c.comma_rule)
        << out;
  }
}

// The end of the file among the further points cuts the record short: the run stops, naming
// the file and the line, at a missing value line as inside a density record.
TEST_F(WaveSpectrumPoints, EndOfFileAmongTheFurtherPoints) {
  struct Case {
    std::string tail;
    std::string said;
  };
  const Case cases[] = {
      {"\n\n", "ends at line 8 inside a case record\n  the record holds 1 of its 2 point blocks"},
      {point("0", 2) + "\n1 2 3\n",
       "ends at line 8 inside a case record\n  its 6 spectral densities"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tail);
    wave_def = WaveDef{};
    quiet_output([&] { open_spectrum("3 2 2 0\n" + kFreqs + block(point("0", 1), 1) + c.tail); });
    const std::string out = stop_output([] { wave_read_spectrum_record(); });
    EXPECT_NE(out.find("ERROR: end of file encountered reading boundary spectrum: the spectrum "
                       "file " +
                       wave_def.wvspecfile + " " + c.said),
              std::string::npos)
        << out;
  }
}

// ---- earlier steering cycles and "nest.dat"

// The spectrum file in its nesting form: every case first passes over nestcycle groups of
// wvnspec point blocks; the end of the file during that skip ends the cases with the message.
TEST_F(WaveSpectrumPoints, EarlierCyclesSkippedBeforeEveryCase) {
  ConsoleCapture con;
  std::string text = "3 2 1 0\n" + kFreqs;
  for (int x = 1; x <= 4; ++x) text += block(point("0", x), 10 * x);
  open_spectrum(text);
  auto& w = wave_def;
  w.nestcycle = 2;
  ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
  EXPECT_FLOAT_EQ(w.wvnestx(1), 3.0f);
  EXPECT_FLOAT_EQ(w.bspec(1, 1), 30.0f);
  con.clear();
  EXPECT_EQ(wave_read_spectrum_record(), WaveRecord::cut_record);
  EXPECT_TRUE(has_line(con.lines(), "end of file encountered reading boundary spectrum"))
      << con.output();
}

// A point block passed over, by the skip of an earlier steering cycle or by a coupled run's
// hot start, is read as a case reads it: its value line holds five values, or eight with the
// point's position and height, each a number, or the run stops naming the file and the line.
// Line 3 is the value line of the first of three one-point records; both routes pass over it.
TEST_F(WaveSpectrumPoints, PointLinesPassedOverAreReadAsACaseReadsThem) {
  struct Case {
    const char* what;
    std::string line3;  // empty: the file as written
  };
  const Case cases[] = {
      {"the file as written", ""},
      {"five values", "0 0 0 0.2 0"},
      {"a decimal comma in the point's x", "0 0 0 0.2 0 1,5 1001 0.1"},
      {"a number more", point("0", 1) + " 7"},
      {"six values", "0 0 0 0.2 0 1"},
      {"a word for the height", "0 0 0 0.2 0 1 1001 high"},
      {"four values", "0 0 0 0.2"},
  };
  for (const bool hot_start : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(hot_start ? "hot start: " : "steering cycle: ") + c.what);
      wave_def = WaveDef{};
      std::string text = "3 2 1 0\n" + kFreqs;
      for (int x = 1; x <= 3; ++x)
        text += block(x == 1 && !c.line3.empty() ? c.line3 : point("0", x), 10 * x);
      quiet_output([&] { open_spectrum(text); });
      auto& w = wave_def;
      const auto pass_over = [hot_start] {
        if (hot_start) {
          run_def.runmode = 3;
          run_def.timesec = 3600.0;
          run_def.dtsteer = 3600.0f;
          steer_def = SteerDef{};
          steer_def.nsteer = 1;
          hot_def = HotDef{};
          hot_def.coldstart = false;
          wave_skip_hotstart();
        } else {
          wave_def.nestcycle = 1;
          wave_read_spectrum_record();
        }
      };
      const bool whole =
          std::string(c.what) == "the file as written" || std::string(c.what) == "five values";
      if (whole) {
        quiet_output(pass_over);
        // The hot start leaves the next record to the case; the steering skip has read it.
        if (hot_start) quiet_output([] { wave_read_spectrum_record(); });
        EXPECT_FLOAT_EQ(w.bspec(1, 1), 20.0f);
        continue;
      }
      const std::string out = stop_output(pass_over);
      EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
      EXPECT_NE(out.find("spec.in"), std::string::npos) << out;
      EXPECT_NE(out.find("line 3"), std::string::npos) << out;
    }
  }
  run_def.runmode = 0;
}

// "nest.dat" holding two cycles of two point blocks (x 11, 12 and 21, 22), read case after
// case. When it ends during the skip in cycle c, or at the case's own first line after c - 1
// complete cycles, it is wound back and the case reads cycle c - 1 (" *** Reset Input Spectrum
// to No." c - 1): c - 2 cycles are skipped after the rewind.
TEST_F(WaveSpectrumPoints, NestFileReadRoundAgain) {
  struct Read {
    float x1, x2;
    int reset_to;  // -1: no reset line
  };
  struct Case {
    int nestcycle;
    std::vector<Read> reads;
  };
  const Case cases[] = {
      {3, {{21, 22, 2}}},                              // ends in cycle 3 of the skip
      {2, {{21, 22, 2}}},                              // ends at the case's own line
      {1, {{21, 22, -1}, {11, 12, 0}, {11, 12, 1}}},   // cycle 1 of case 2, then case 3's line
      {0, {{11, 12, -1}, {21, 22, -1}, {11, 12, 0}}},  // ends at the third case's line
  };
  std::string text = "3 2 2 0\n" + kFreqs;
  for (int x : {11, 12, 21, 22}) text += block(point("0", x), x);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nestcycle);
    wave_def = WaveDef{};
    ConsoleCapture con;
    open_nest_file(text);
    auto& w = wave_def;
    w.nestcycle = c.nestcycle;
    int itms = 0;
    for (const auto& r : c.reads) {
      SCOPED_TRACE(++itms);
      w.itms = itms;
      con.clear();
      ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read) << con.output();
      EXPECT_FLOAT_EQ(w.wvnestx(1), r.x1);
      EXPECT_FLOAT_EQ(w.wvnestx(2), r.x2);
      EXPECT_FLOAT_EQ(w.bspec(1, 1), r.x1);
      EXPECT_FLOAT_EQ(w.wvnestspec(2, 1, 1), r.x2);
      const auto lines = con.lines();
      if (r.reset_to < 0) {
        EXPECT_EQ(test::count_lines_with(lines, " *** Reset Input Spectrum"), 0) << con.output();
      } else {
        EXPECT_TRUE(
            has_line(lines, " *** Reset Input Spectrum to No. " + std::to_string(r.reset_to)))
            << con.output();
        EXPECT_EQ(test::count_lines_with(lines, " *** Reset Input Spectrum"), 1) << con.output();
      }
      // The frequencies are read again with the rewind.
      EXPECT_FLOAT_EQ(w.wvfreq0(2), 0.2f);
    }
  }
}

// A "nest.dat" without one complete point block cannot be read round again: the run stops
// naming the file and the line where it ends.
TEST_F(WaveSpectrumPoints, NestFileWithoutAPointBlockStops) {
  struct Case {
    std::string blocks;
    int nestcycle;
  };
  const Case cases[] = {
      {"", 0},
      {"\n\n", 2},
      {point("0", 1) + "\n1 2\n3 4\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocks + " " + std::to_string(c.nestcycle));
    wave_def = WaveDef{};
    quiet_output([&] { open_nest_file("3 2 1 0\n" + kFreqs + c.blocks); });
    wave_def.nestcycle = c.nestcycle;
    const auto out = stop_output([] { wave_read_spectrum_record(); });
    EXPECT_NE(out.find("ERROR: The nesting spectrum file nest.dat"), std::string::npos) << out;
    EXPECT_NE(out.find("no complete point block"), std::string::npos) << out;
    EXPECT_NE(out.find("line "), std::string::npos) << out;
  }
}

// ---- the second spectrum file

TEST_F(WaveSpectrumPoints, SecondFileHeader) {
  struct Case {
    std::string text;
    int np, nf;
    const char* line;  // nullptr: header left unread
  };
  const Case cases[] = {
      {"3 2\n" + kFreqs, 1, 3, "2nd Wave File header = 3 2 1"},
      {std::string("4 2 3 a comment\n0.1 0.2\n0.3 0.4\n"), 3, 4, "2nd Wave File header = 4 2 3"},
      {"\n", 1, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    wave_def = WaveDef{};
    ConsoleCapture con;
    open_second(c.text);
    auto& w = wave_def;
    EXPECT_EQ(w.wvspec2np, c.np);
    EXPECT_EQ(w.wvnf0, c.nf);
    EXPECT_EQ(has_line(con.lines(), c.line ? c.line : ""), c.line != nullptr) << con.output();
    if (c.line) {
      EXPECT_EQ(w.wvspec2in.line_number(), c.nf == 4 ? 3 : 2);
    }
  }
}

TEST_F(WaveSpectrumPoints, BadSecondFileHeadersStop) {
  struct Case {
    std::string spec2, spec;
    std::vector<std::string> expect;
  };
  const std::string plain = "3 2\n" + kFreqs;
  // A spectrum file read first (spec, then the second file) or second (the second file's header
  // first).
  const Case cases[] = {
      {"3 x\n", "", {"wave.spc", "line 1", "\"x\""}},
      {"3\n", "", {"wave.spc", "line 1"}},
      {"3 2 0\n", "", {"wave.spc", "0 spectra per record"}},
      {"3 2\n0.1 0.2\n", "", {"wave.spc", "ends inside its frequency record"}},
      // The second file's densities are read with the spectrum file's counts.
      {plain, "4 2\n0.1 0.2 0.3 0.4\n", {"wave.spc", "spec.in", "3 frequencies and 2", "4 and 2"}},
      {"3 3\n" + kFreqs, "first", {"wave.spc", "spec.in", "3 frequencies and 3", "3 and 2"}},
      // ... and its frequencies: the same numbers are not enough. Either file read first.
      {"3 2\n0.1 0.25 0.3\n",
       "3 2\n" + kFreqs,
       {"ERROR: Frequency 2 of the second spectrum file ",
        "wave.spc is 0.25 Hz (line 2) where "
        "the spectrum file ",
        "spec.in gives 0.2 Hz", "give both files the same frequencies"}},
      {"3 2\n0.1\n0.2\n0.31\n",
       "first",
       {"ERROR: Frequency 3 of the second spectrum file ", "is 0.31 Hz (line 4)",
        "spec.in gives 0.3 Hz"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec2);
    wave_def = WaveDef{};
    wave_opts.ibnd = 0;
    std::string out;
    if (c.spec.empty()) {
      out = stop_output([&] { open_second(c.spec2); });
    } else if (c.spec == "first") {
      quiet_output([&] { open_spectrum(plain); });
      out = stop_output([&] { open_second(c.spec2); });
    } else {
      quiet_output([&] { open_second(c.spec2); });
      out = stop_output([&] { open_spectrum(c.spec); });
    }
    EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
    for (const auto& e : c.expect) EXPECT_NE(out.find(e), std::string::npos) << e << "\n" << out;
  }
}

// The second pass reads its record from the second file: a complete line (eight values) gives
// the wind as written and the peak frequency when above 0.001 Hz; a calm wind has no
// direction; the fifth value is not used, and the stamp is shown, not converted. A shorter
// line leaves the case's values. A file without a record for the next case stops the run.
TEST_F(WaveSpectrumPoints, SecondPassRecords) {
  struct Case {
    const char* line;
    int iprpc;
    float ws, wd, fp;
    const char* shown;  // nullptr: no index line
  };
  const Case cases[] = {
      {"2013061712 5.0 120 0.125 9.9 1 2 3", 0, 5.0f, 120.0f, 0.125f,
       "Wave Spc Input Index = 2013061712.0"},
      {"2 0.0005 120 0.0005 0 1 2 3", 0, 0.0005f, 0.0f, 0.125f, "Wave Spc Input Index = 2.0"},
      {"3 9 60 0.2 0 1 2", 0, 0.0005f, 0.0f, 0.125f, nullptr},
      {"4 9 60 0.2 0 1 2 3", 1, 0.0f, 60.0f, 0.2f, "Wave Spc Input Index = 4.0"},
  };
  ConsoleCapture con;
  wave_opts.ibnd = 0;
  open_spectrum("3 2\n" + kFreqs);
  std::string text = "3 2\n" + kFreqs;
  int e = 1;
  for (const auto& c : cases) text += block(c.line, e++);
  open_second(text);
  auto& w = wave_def;
  w.ipass = 2;
  w.wvtide = 0.25f;
  w.wvindex = 7;
  e = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    w.iprpc = c.iprpc;
    con.clear();
    ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
    EXPECT_FLOAT_EQ(w.wvws, c.ws);
    EXPECT_FLOAT_EQ(w.wvwd, c.wd);
    EXPECT_FLOAT_EQ(w.wvfp, c.fp);
    EXPECT_FLOAT_EQ(w.wvtide, 0.25f);
    EXPECT_EQ(w.wvindex, 7);
    EXPECT_FLOAT_EQ(w.bspec(1, 1), static_cast<float>(e++));
    if (c.shown)
      EXPECT_TRUE(has_line(con.lines(), c.shown)) << con.output();
    else
      EXPECT_EQ(test::count_lines_with(con.lines(), "Wave Spc Input Index"), 0) << con.output();
  }
  // The file has no record for the next case's second pass: the run stops.
  const std::string out = stop_output([] { wave_read_spectrum_record(); });
  EXPECT_NE(out.find("ERROR: end of file encountered reading boundary spectrum: the second "
                     "spectrum file " +
                     w.wvspec2in.file() +
                     " ends at line 18 inside a case record\n  the file "
                     "has no record for the second pass of this case"),
            std::string::npos)
      << out;
  // Nothing was read from the spectrum file.
  EXPECT_EQ(w.wvspecin.line_number(), 2);
}

// A nesting run's second file with two spectra per record: the further point is kept as read,
// its stamp not converted.
TEST_F(WaveSpectrumPoints, SecondFileRecordOfTwoPoints) {
  // The second file's header normally comes first; read after the spectrum file's, it sizes
  // the point arrays as well.
  for (const bool second_first : {true, false}) {
    SCOPED_TRACE(second_first);
    wave_def = WaveDef{};
    ConsoleCapture con;
    const std::string second = "3 2 2\n" + kFreqs + block(point("2013061712", 40), 40) +
                               block("999 6 10 0.15 0.4 50 60 1.25", 50);
    if (second_first) open_second(second);
    open_spectrum("3 2 1 0\n" + kFreqs);
    if (!second_first) open_second(second);
    auto& w = wave_def;
    w.ipass = 2;
    w.wvnspec = w.wvspec2np;
    w.wvindex = 7;
    ASSERT_EQ(wave_read_spectrum_record(), WaveRecord::read);
    EXPECT_FLOAT_EQ(w.wvnestx(1), 40.0f);
    EXPECT_FLOAT_EQ(w.wvnesthsp(1), 4.0f);
    EXPECT_FLOAT_EQ(w.bspec(1, 1), 40.0f);
    EXPECT_FLOAT_EQ(w.wvnestws(2), 6.0f);
    EXPECT_FLOAT_EQ(w.wvnestfp(2), 0.15f);
    EXPECT_FLOAT_EQ(w.wvnestx(2), 50.0f);
    EXPECT_FLOAT_EQ(w.wvnesthsp(2), 1.25f);
    EXPECT_FLOAT_EQ(w.wvnestspec(2, 3, 2), 55.0f);
    EXPECT_EQ(w.wvindex, 7);
    EXPECT_GE(w.wvnestx.size(), 4);
  }
}

}  // namespace
}  // namespace zor::wave_points_test
