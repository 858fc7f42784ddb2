// Records made of point blocks: the nesting form of the spectrum file and the second spectrum
// file. A point block is a value line (date stamp, wind speed, wind direction, peak frequency,
// water level, and the point's x, y in the flow model's frame and its given significant
// height) followed by a density record. A nesting record holds wvnestnp points of the parent
// model along the offshore column; the second spectrum file, which drives the second pass of a
// full-plane case on the grid turned by 180 degrees, wvspec2np per record (its fifth value is
// not used).
//
// The reader keeps every point of a record as read: the first in the case's values and bspec,
// the further points 2..wvnspec in wvnestws, wvnestfp, wvnesttide and wvnestspec (entry 1 of
// those stays unused). The spectrum set-up combines them.
//
// In a steering-copy series the point blocks of the earlier cycles are passed over before
// every case. The nesting file written by a parent run ("nest.dat") is read round again when
// it runs out: it is wound back to its first record and the earlier cycles are skipped anew,
// one fewer each time it ends again.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_spectrum_read.h"

namespace zor {

namespace {

constexpr int kMinSpec2Frequencies = 3;
constexpr int kMaxSpec2Points = kWaveMaxListCells - 2;

const char* const kPointValuesWhat =
    "the point's values (date stamp, wind speed, wind direction, peak frequency, water level, "
    "and x, y and significant height of the point)";
const char* const kPointTooShortWhat =
    "the point's values: at least the date stamp, wind speed, wind direction, peak frequency "
    "and water level are needed";
// Six or seven values: a position without its height (or half of one); the values read would
// place the point where the line does not say.
const char* const kPointPartWhat =
    "the point's values: five values, or eight with the point's x, y and significant height";

// The most values a value line is read into: a point's eight.
constexpr std::size_t kValueLineTargets = 8;
const char* const kValueLineRecord = "The point's value line";

// The rule of a point's value line that held n values (wind speed, direction and water level
// as read). The first point of a second spectrum file's record may be shorter (its wind and
// peak frequency are then not taken): its values are checked when the line is whole. Every
// other point holds five values, or eight with its position and height, and its values are
// checked.
void check_point_line(const RecordReader& in, const std::string& line, int n, bool first_of_second,
                      double ws, double wd, double tide) {
  if (first_of_second) {
    if (n == 8) wave_check_case_values(in, ws, wd, 0.0);
    return;
  }
  if (n < 5) in.fail(kPointTooShortWhat, line);
  if (n > 5 && n < 8) in.fail(kPointPartWhat, line);
  wave_check_case_values(in, ws, wd, tide);
}

// Passes over one point block of the file: its value line, read as a case reads it, and its
// densities (into bspec, which the case's own record fills afterwards). False when the file ends
// first; a block that the end of a file other than "nest.dat" cuts short (a value line without all
// its densities) stops the run ("nest.dat" is read round again instead).
bool skip_point_block(RecordReader& in, bool nest_file) {
  auto& w = wave_def;
  double v[5];
  if (!wave_pass_point_line(in, v)) return false;
  const int n = w.wvnf0 * w.wvnd0;
  if (in.read_values(w.bspec.data(), n, "the spectral densities") == RecordReader::ok) return true;
  if (!nest_file)
    wave_spectrum_cut(in,
                      "a point block of an earlier steering cycle has a value line without "
                      "its " +
                          std::to_string(n) + " spectral densities");
  return false;
}

// Passes over `cycles` groups of wvnspec point blocks. Returns 0 when all were passed over,
// otherwise the cycle (1, 2, ...) during which the file ended.
int skip_point_cycles(RecordReader& in, int cycles, bool nest_file) {
  for (int c = 1; c <= cycles; ++c)
    for (int b = 1; b <= wave_def.wvnspec; ++b)
      if (!skip_point_block(in, nest_file)) return c;
  return 0;
}

// "nest.dat" wound back after it ended during cycle c: the case goes on with cycle c - 1.
void nest_file_reset(RecordReader& in, int c) {
  con_lines({" ", " *** Reset Input Spectrum to No. " + std::to_string(c - 1), " "});
  wave_rewind_spectrum(in, 4);
}

[[noreturn]] void nest_file_empty(const RecordReader& in) {
  fatal_stop({"ERROR: The nesting spectrum file " + in.file() + " holds no complete point " +
                  "block (value line and densities) after its frequencies; it ends at line " +
                  std::to_string(in.line_number()),
              "  It cannot be read again from its start: give the parent run's spectra or "
              "remove the file"});
}

// The further points 2..wvnspec of the record, from the file of the pass. The stamp of a point
// of the spectrum file is converted as the first point's (without the console line); the
// second file's stamps are only shown. Without wind input (iprp 1) the points bring no wind.
WaveRecord read_further_points(RecordReader& in, bool second_file) {
  auto& w = wave_def;
  std::string line;
  const std::size_t block = static_cast<std::size_t>(w.wvnestspec.size(2)) * w.wvnestspec.size(3);
  for (int k = 2; k <= w.wvnspec; ++k) {
    if (!wave_next_value_line(in, line))
      wave_spectrum_cut(in, "the record holds " + std::to_string(k - 1) + " of its " +
                                std::to_string(w.wvnspec) + " point blocks");
    w.wvnesthsp(k) = 0.0f;
    double stamp = 0.0;
    float wd = 0.0f;  // the further points' wind directions are not used
    const int n =
        wave_read_value_line(in,
                             {&stamp, &w.wvnestws(k), &wd, &w.wvnestfp(k), &w.wvnesttide(k),
                              &w.wvnestx(k), &w.wvnesty(k), &w.wvnesthsp(k)},
                             kPointValuesWhat);
    check_point_line(in, line, n, false, w.wvnestws(k), wd, w.wvnesttide(k));
    if (n == 8 && !second_file) {
      wave_check_stamp(in, stamp);
      wave_split_stamp(stamp);
      wave_finish_index(false);
    }
    if (w.iprpc == 1) w.wvnestws(k) = 0.0f;
    if (!wave_read_densities(in, &w.wvnestspec(k, 1, 1), block))
      wave_spectrum_cut(in, wave_densities_cut());
  }
  return WaveRecord::read;
}

}  // namespace

bool wave_next_value_line(RecordReader& in, std::string& line) {
  return !in.at_end() && in.next_line(line);
}

int wave_read_value_line(RecordReader& in, std::initializer_list<RecordTarget> targets,
                         const std::string& what) {
  // A line may hold fewer values than there are targets (a point without its position and
  // height): the values it holds are its record, taken into the first targets.
  const int n =
      static_cast<int>(std::min({in.line_items().size(), targets.size(), kValueLineTargets}));
  if (n == 0) return 0;
  if (in.take_line(std::span<const RecordTarget>(targets.begin(), static_cast<std::size_t>(n)),
                   kValueLineRecord,
                   RecordEnd::record_line(kValueLineRecord)) == RecordReader::bad_item)
    in.fail(what, in.bad_item_text());
  return n;
}

bool wave_pass_point_line(RecordReader& in, double (&v)[5]) {
  std::string line;
  if (!wave_next_value_line(in, line)) return false;
  float x = 0.0f, y = 0.0f, hsp = 0.0f;
  const int n =
      wave_read_value_line(in, {&v[0], &v[1], &v[2], &v[3], &v[4], &x, &y, &hsp}, kPointValuesWhat);
  check_point_line(in, line, n, false, v[1], v[2], v[4]);
  return true;
}

WaveRecord wave_read_nesting_record() {
  auto& w = wave_def;
  auto& in = w.wvspecin;
  const bool nest_file = w.nestfound;

  // The blocks of earlier steering cycles, then the first point's value line. "nest.dat" is
  // read round again whenever it ends here; every reset skips fewer cycles, down to none, so a
  // file with at least one point block always yields a line.
  std::string line;
  int skip = w.nestcycle;
  bool rewound = false;
  bool restarted = false;  // the spectrum file of a coupled run started again
  for (;;) {
    const int ended = skip_point_cycles(in, skip, nest_file);
    if (ended > 0) {
      if (!nest_file) {
        con_line("end of file encountered reading boundary spectrum");
        return WaveRecord::cut_record;
      }
      nest_file_reset(in, ended);
      skip = std::max(ended - 2, 0);
      rewound = true;
      continue;
    }
    if (wave_next_value_line(in, line)) break;
    if (!nest_file) {
      // A coupled run starts the file again from its first record, as with the plain form,
      // so that the flow never runs on with the waves of an earlier call.
      if (run_def.runmode != 3) return WaveRecord::end_of_file;
      if (restarted) {
        con_line("end of file encountered reading boundary spectrum");
        return WaveRecord::cut_record;
      }
      con_lines({" ", " *** Reset Input Spectrum ***", " "});
      warn({"WARNING: The spectrum file " + in.file() +
            " has no more records: the wave conditions start again from its first record"});
      wave_rewind_spectrum(in, 4);
      restarted = true;
      continue;
    }
    if (rewound && skip == 0) nest_file_empty(in);
    const int c = skip + 1;
    nest_file_reset(in, c);
    skip = std::max(c - 2, 0);
    rewound = true;
  }

  // The first point: each value is kept as soon as it is read. A line of five values (no
  // position and height) keeps the previous case's index.
  w.wvnesthsp(1) = 0.0f;
  double stamp = 0.0;
  const int n = wave_read_value_line(
      in,
      {&stamp, &w.wvws, &w.wvwd, &w.wvfp, &w.wvtide, &w.wvnestx(1), &w.wvnesty(1), &w.wvnesthsp(1)},
      kPointValuesWhat);
  check_point_line(in, line, n, false, w.wvws, w.wvwd, w.wvtide);
  if (n == 8) {
    wave_check_stamp(in, stamp);
    wave_split_stamp(stamp);
    // The records come round again: the index counts on from the case counter.
    if (restarted) {
      w.wvdatehi = static_cast<int>(stamp / 1.0e5);
      w.wvindex = static_cast<int>(std::fmod(stamp, 1.0e5)) + w.itms - 1;
    }
  }
  wave_finish_index(true);
  if (!wave_read_densities(in, w.bspec.data(), w.bspec.size())) {
    if (nest_file && rewound && skip == 0) nest_file_empty(in);
    wave_spectrum_cut(in, wave_densities_cut());
  }
  return wave_opts.ibnd > 0 ? read_further_points(in, false) : WaveRecord::read;
}

void wave_read_spec2_header() {
  auto& w = wave_def;
  auto& in = w.wvspec2in;
  w.wvspec2np = 1;
  w.wvspec2nf = 0;
  w.wvspec2nd = 0;
  // A file that ends before its header line leaves the header unread; the second pass then
  // meets its end.
  std::string line;
  if (!wave_next_value_line(in, line)) return;
  const std::string what =
      "the header (numbers of frequencies and direction bins, spectra per record)";
  int nf = 0, nd = 0, np = 1;
  if (wave_read_value_line(in, {&nf, &nd, &np}, what) < 2) in.fail(what, line);
  const auto where = [&] {
    return "Second spectrum file " + in.file() + ", line " + std::to_string(in.line_number()) +
           ": ";
  };
  if (nf < kMinSpec2Frequencies || nf > kWaveMaxBins)
    fatal_stop({"ERROR: " + where() + std::to_string(nf) + " frequencies; " +
                std::to_string(kMinSpec2Frequencies) + " to " + std::to_string(kWaveMaxBins) +
                " are accepted"});
  if (nd < 1 || nd > kWaveMaxBins)
    fatal_stop({"ERROR: " + where() + std::to_string(nd) + " direction bins; 1 to " +
                std::to_string(kWaveMaxBins) + " are accepted"});
  if (np < 1 || np > kMaxSpec2Points)
    fatal_stop({"ERROR: " + where() + std::to_string(np) + " spectra per record; 1 to " +
                std::to_string(kMaxSpec2Points) + " are accepted"});
  // The second file is read before the spectrum file, whose header then sets the counts again
  // and must agree; read after it, the counts are compared here.
  if (w.wvfreq0.size() > 0 && (nf != w.wvnf0 || nd != w.wvnd0))
    fatal_stop({"ERROR: " + where() + std::to_string(nf) + " frequencies and " +
                std::to_string(nd) + " direction bins, the spectrum file " + w.wvspecin.file() +
                " " + std::to_string(w.wvnf0) + " and " + std::to_string(w.wvnd0) +
                "; both files must have the same numbers"});
  w.wvnf0 = w.wvspec2nf = nf;
  w.wvnd0 = w.wvspec2nd = nd;
  w.wvspec2np = np;
  if (w.wvfreq0.size() > 0) wave_size_point_arrays();
  con_line(fmt::format("2nd Wave File header = {} {} {}", nf, nd, np));
  // The frequencies must be those of the spectrum file.
  auto& freq = w.wvspec2freq;
  freq.assign(static_cast<std::size_t>(nf), 0.0f);
  if (in.read_values(freq.data(), nf, "the frequencies") != RecordReader::ok)
    fatal_stop({"ERROR: The second spectrum file " + in.file() +
                " ends inside its frequency record (" + std::to_string(nf) +
                " frequencies expected), line " + std::to_string(in.line_number())});
  w.wvspec2freqline = in.line_number();
  if (w.wvfreq0.size() > 0) wave_compare_spec2_frequencies();
}

void wave_compare_spec2_frequencies() {
  const auto& w = wave_def;
  const auto& f2 = w.wvspec2freq;
  const int n = std::min(static_cast<int>(f2.size()), w.wvnf0);
  for (int k = 1; k <= n; ++k) {
    const float a = w.wvfreq0(k), b = f2[static_cast<std::size_t>(k - 1)];
    // Written with a few digits fewer by another program, a frequency is still the same.
    if (std::fabs(a - b) <= 1.0e-5f * std::fabs(a)) continue;
    fatal_stop({"ERROR: Frequency " + std::to_string(k) + " of the second spectrum file " +
                    w.wvspec2in.file() + " is " + fmt::format("{:g}", b) + " Hz (line " +
                    std::to_string(w.wvspec2freqline) + ") where the spectrum file " +
                    w.wvspecin.file() + " gives " + fmt::format("{:g}", a) + " Hz",
                "  The densities of both files are read in the spectrum file's frequencies: "
                "give both files the same frequencies"});
  }
}

WaveRecord wave_read_second_record() {
  auto& w = wave_def;
  auto& in = w.wvspec2in;
  // The record's wind and peak frequency replace the case's only when its line is complete;
  // its stamp is shown, not converted. At the end of the file the densities meet it as well.
  std::string line;
  if (!wave_next_value_line(in, line))
    wave_spectrum_cut(in, "the file has no record for the second pass of this case");
  {
    double stamp = 0.0;
    float ws = 0.0f, wd = 0.0f, fp = 0.0f, unused = 0.0f, x = 0.0f, y = 0.0f, hsp = 0.0f;
    const int n =
        wave_read_value_line(in, {&stamp, &ws, &wd, &fp, &unused, &x, &y, &hsp}, kPointValuesWhat);
    check_point_line(in, line, n, true, ws, wd, unused);
    if (n == 8) {
      if (std::fabs(ws) < 0.001f) wd = 0.0f;
      w.wvws = ws;
      w.wvwd = wd;
      if (std::fabs(fp) > 0.001f) w.wvfp = fp;
      if (w.iprpc == 1) w.wvws = 0.0f;
      w.wvnestx(1) = x;
      w.wvnesty(1) = y;
      w.wvnesthsp(1) = hsp;
      con_line(fmt::format("Wave Spc Input Index = {:.1f}", stamp));
    }
  }
  if (!wave_read_densities(in, w.bspec.data(), w.bspec.size()))
    wave_spectrum_cut(in, wave_densities_cut());
  return wave_opts.ibnd > 0 ? read_further_points(in, true) : WaveRecord::read;
}

Array1<float> wave_spec2_frequencies() {
  const auto& w = wave_def;
  const int nf = w.wvnf0;
  Array1<float> freq(nf, 0.0f);
  for (int i = 1; i <= nf && i <= static_cast<int>(w.wvspec2freq.size()); ++i)
    freq(i) = w.wvspec2freq[static_cast<std::size_t>(i - 1)];
  return freq;
}

bool wave_pass_spec2_block(RecordReader& in, int k, const Array1<float>& freq,
                           std::vector<float>& densities) {
  const auto& w = wave_def;
  std::string line;
  if (!wave_next_value_line(in, line)) return false;
  double stamp = 0.0;
  float ws = 0.0f, wd = 0.0f, fp = 0.0f, level = 0.0f, x = 0.0f, y = 0.0f, hsp = 0.0f;
  const int n =
      wave_read_value_line(in, {&stamp, &ws, &wd, &fp, &level, &x, &y, &hsp}, kPointValuesWhat);
  // A case reads the further points of a record only with ibnd above 0; else each block is
  // read as a record's first.
  check_point_line(in, line, n, k == 1 || wave_opts.ibnd <= 0, ws, wd, level);
  densities.resize(static_cast<std::size_t>(w.wvnf0) * w.wvnd0);
  return wave_read_densities(in, densities.data(), 0, freq);
}

}  // namespace zor
