// The incident spectrum file: its header and frequencies, read once, then one case record per
// case: a value record (date stamp, wind speed, wind direction, peak frequency, water level)
// and a density record of wvnf0 x wvnd0 energy densities (m^2/(Hz rad)), frequency by
// frequency with the direction bins of each frequency together. The nesting form (ibnd not 0)
// has a four-value header (counts, points per record, azimuth of the parent grid) and records
// of point blocks; those are read in wave_spectrum_points.cpp, with the second spectrum file.
//
// Directions are measured from the wave grid's i axis (into the grid from the offshore column)
// toward its j axis and give the direction of travel of the waves and the direction toward
// which the wind blows.
//
// A coupled run takes one record per call and starts again from the first record when the
// file is exhausted, the case index counting on; at a hot start the records of the steering
// intervals before the start time are skipped first.
#include "wave/wave_spectrum.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "coupling/steer_def.h"
#include "output/hot_def.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "wave/wave_cycles.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_spectrum_read.h"

namespace zor {

namespace {

constexpr int kMinFrequencies = 3;  // the bin widths need a centre and two neighbours
// Spectrum points of a record: the point arrays hold two more, added along the offshore column.
constexpr int kMaxSpectrumPoints = kWaveMaxListCells - 2;
// Largest significant height of a density record (m): half again above the highest significant
// waves measured at sea (about 20 m).
constexpr double kMaxRecordHeight = 30.0;

[[noreturn]] void spectrum_error(const std::string& text) { fatal_stop({"ERROR: " + text}); }

std::string spectrum_where(const RecordReader& in) {
  return "Spectrum file " + in.file() + ", line " + std::to_string(in.line_number()) + ": ";
}

// A header count read as a real: it must be a whole number.
int header_count(const RecordReader& in, double v, const std::string& what) {
  if (!(std::fabs(v) < 1.0e9) || v != std::trunc(v)) in.fail(what, fmt::format("{:g}", v));
  return static_cast<int>(v);
}

// The nesting header: numbers of frequencies and direction bins, spectrum points per record and
// the azimuth of the parent grid. The parent azimuth is brought next to the grid's across north
// (359 and 1 degrees lie 2 degrees apart), so that their difference is the turn between them.
void read_nesting_header(RecordReader& in, int& nf, int& nd) {
  auto& w = wave_def;
  double v[4] = {0.0, 0.0, 0.0, 0.0};
  const std::string what =
      "the header (numbers of frequencies, direction bins and spectrum points per record, "
      "azimuth of the parent grid)";
  if (in.read_values(v, 4, what, {"The record", "The header takes (four values)"}) !=
      RecordReader::ok)
    spectrum_error("The spectrum file " + in.file() + " ends before its header (numbers of " +
                   "frequencies, direction bins and spectrum points per record, azimuth of the " +
                   "parent grid)");
  nf = header_count(in, v[0], "the number of frequencies");
  nd = header_count(in, v[1], "the number of direction bins");
  const int np = header_count(in, v[2], "the number of spectrum points per record");
  if (np < 1 || np > kMaxSpectrumPoints)
    spectrum_error(spectrum_where(in) + std::to_string(np) + " spectrum points per record; 1 to " +
                   std::to_string(kMaxSpectrumPoints) + " are accepted");
  if (!(std::fabs(v[3]) <= kWaveLargestAngle))
    in.fail("the azimuth of the parent grid (degrees, at most 360 in magnitude)",
            fmt::format("{:g}", v[3]));
  w.wvnestnp = np;
  float az = static_cast<float>(v[3]);
  if (w.wvazim >= 330.0f && std::fabs(az) <= 10.0f) az += 360.0f;
  if (std::fabs(w.wvazim) <= 10.0f && az >= 330.0f) az -= 360.0f;
  w.wvnestaz = az;
}

// The plain case record: value record and densities. A coupled run starts the file again when
// it is exhausted.
WaveRecord read_plain_record() {
  auto& w = wave_def;
  auto& in = w.wvspecin;
  const std::string what =
      "the case record (date stamp, wind speed, wind direction, peak frequency, water level)";
  double v[5];
  const RecordEnd five = {"The record", "The case record takes (five values)"};
  auto head = in.read_values(v, 5, what, five);
  bool rewound = false;
  if (head == RecordReader::end_of_file && run_def.runmode == 3) {
    con_lines({" ", " *** Reset Input Spectrum ***", " "});
    warn({"WARNING: The spectrum file " + in.file() +
          " has no more records: the wave conditions start again from its first record"});
    wave_rewind_spectrum(in, 2);
    head = in.read_values(v, 5, what, five);
    if (head == RecordReader::end_of_file) {
      con_line("end of file encountered reading boundary spectrum");
      return WaveRecord::cut_record;
    }
    rewound = true;
  }
  if (head == RecordReader::end_of_file) return WaveRecord::end_of_file;
  if (head == RecordReader::cut_record)
    wave_spectrum_cut(in, "the case record of five values is cut short");
  const double stamp = v[0];
  wave_check_stamp(in, stamp);
  wave_check_case_values(in, v[1], v[2], v[4]);
  w.wvws = static_cast<float>(v[1]);
  w.wvwd = static_cast<float>(v[2]);
  w.wvfp = static_cast<float>(v[3]);
  w.wvtide = static_cast<float>(v[4]);
  if (rewound) {
    // The records come round again: the index counts on from the case counter.
    w.wvdatehi = static_cast<int>(stamp / 1.0e5);
    w.wvindex = static_cast<int>(std::fmod(stamp, 1.0e5)) + w.itms - 1;
  } else {
    wave_split_stamp(stamp);
  }
  wave_finish_index(true);
  if (!wave_read_densities(in, w.bspec.data(), w.bspec.size()))
    wave_spectrum_cut(in, wave_densities_cut());
  return WaveRecord::read;
}

}  // namespace

// The point arrays of the records of both files: x, y and given height of each point, with room
// for the two points added along the offshore column, and the values and densities of the
// further points as read.
void wave_size_point_arrays() {
  auto& w = wave_def;
  const int np = std::max(w.wvnestnp, w.spec2found == 1 ? w.wvspec2np : 1);
  for (auto* a : {&w.wvnestx, &w.wvnesty, &w.wvnesthsp, &w.wvnestet, &w.wvnestdir})
    a->resize(np + 2);
  for (auto* a : {&w.wvnestws, &w.wvnestfp, &w.wvnesttide}) a->resize(np);
  w.wvnestspec.resize(np, w.wvnf0 + 2, w.wvnd0);
}

void wave_bin_widths(const Array1<float>& freq, int nf, Array1<float>& df) {
  for (int k = 2; k <= nf - 1; ++k) df(k) = (freq(k + 1) - freq(k - 1)) / 2.0f;
  if (nf >= 2) {
    df(1) = df(2);
    df(nf) = df(nf - 1);
  }
}

float wave_density_hs(int nf, int kd1, int kd2) {
  const auto& w = wave_def;
  double e = 0.0;
  for (int i = 1; i <= nf; ++i)
    for (int k = kd1; k <= kd2; ++k) e += static_cast<double>(w.bspec(i, k)) * w.wvdf(i);
  return 4.0f * static_cast<float>(std::sqrt(std::max(0.0, w.wvdtheta * e)));
}

void wave_check_stamp(const RecordReader& in, double stamp) {
  // wvdatehi holds the stamp / 10^5 as an integer.
  if (!(stamp > -2147483648.0 && stamp < 2147483647.0 * 1.0e5))
    in.fail("the date stamp", fmt::format("{:.17g}", stamp));
}

void wave_split_stamp(double stamp) {
  auto& w = wave_def;
  w.wvdatehi = static_cast<int>(stamp / 1.0e5);
  w.wvindex = static_cast<int>(std::fmod(stamp, 1.0e5));
  if (stamp < 1.0e8) {
    w.wvdatehi = 0;
    w.wvindex = static_cast<int>(stamp);
  }
}

// A stamp of the form YYYYMMDDHH is split at 10^5: wvdatehi holds YYYYM, wvindex MDDHH. The
// console line shows the ten digits as they stand in the record: through I8 and I5 when the
// second part has five digits, otherwise (a month ending in 0 leaves it four) through I7 and I6
// with the last digit of the first part moved in front of the second.
void wave_finish_index(bool show) {
  auto& w = wave_def;
  if (w.iprpc == 1) w.wvws = 0.0f;
  if (w.wvdatehi < 1) {
    w.wvindex = std::max({w.itms, w.wvindex, w.iidate});
    if (show) con_line("Wave Input Index =" + fmt_I(w.wvindex, 8));
  } else if (!show) {
    return;
  } else if (w.wvindex >= 10000) {
    con_line("Wave Input Index =" + fmt_I(w.wvdatehi, 8) + fmt_I(w.wvindex, 5));
  } else {
    con_line("Wave Input Index =" + fmt_I(w.wvdatehi / 10, 7) +
             fmt_I(w.wvindex + (w.wvdatehi % 10) * 100000, 6));
  }
  if (show) con_line(" ");
}

// The kind of a spectrum file, for messages.
std::string spectrum_file_kind(const RecordReader& in) {
  const auto& w = wave_def;
  if (&in == &w.wvspec2in) return "second spectrum file";
  if (w.nestfound && &in == &w.wvspecin) return "nesting spectrum file";
  return "spectrum file";
}

void wave_check_case_values(const RecordReader& in, double ws, double wd, double tide) {
  const auto check = [&](double v, float limit, const char* what, const char* units) {
    if (std::fabs(v) <= limit) return;
    fatal_stop(
        {fmt::format("ERROR: {} {:g} {} in the {} {}, line {}: beyond {:g} {} in magnitude", what,
                     v, units, spectrum_file_kind(in), in.file(), in.line_number(), limit, units),
         "  No sea has it: the value is mistyped or in other units (docs/waves.md lists "
         "the bounds)"});
  };
  // The wind speed and direction are held to their quantities' ranges (a speed is never below
  // 0: a negative one would run as calm), as in every file that gives them.
  const auto held = [&](const ReadRange& range, double v, const char* what) {
    check_line_value(
        range, v, fmt::format("The {} of the case record in the {}", what, spectrum_file_kind(in)),
        fmt::format("{:g}", v), in.file(), in.line_number(), in.last_line());
  };
  held(kWindSpeeds, ws, "wind speed");
  held(kDirections, wd, "wind direction");
  check(tide, kWaveLargestTide, "Water level", "m");
}

void wave_spectrum_cut(const RecordReader& in, const std::string& what) {
  wave_close_outputs();
  fatal_stop({"ERROR: end of file encountered reading boundary spectrum: the " +
                  spectrum_file_kind(in) + " " + in.file() + " ends at line " +
                  std::to_string(in.line_number()) + " inside a case record",
              "  " + what + "; the cases before it are computed and written, this one is not",
              "  Complete the record or remove it"});
}

std::string wave_densities_cut() {
  const auto& w = wave_def;
  return "its " + std::to_string(w.wvnf0 * w.wvnd0) + " spectral densities (" +
         std::to_string(w.wvnf0) + " frequencies of " + std::to_string(w.wvnd0) +
         " direction bins) are cut short";
}

namespace spectrum_height {

// The significant height of a density record, Hs = 4 sqrt(dtheta sum E df), with the bin width
// and the frequency widths of the file (as the case set-up takes them), cannot exceed what a
// sea holds: the highest significant waves measured are about 20 m. A larger one comes from a
// mistyped or wrongly scaled density; the run stops naming the largest.
void check_record_height(const RecordReader& in, const float* e, const std::vector<int>& lines,
                         const Array1<float>& freq) {
  const auto& w = wave_def;
  const int nf = w.wvnf0, nd = w.wvnd0;
  Array1<float> df(nf, 0.0f);
  wave_bin_widths(freq, nf, df);
  const double dtheta = kPiD / (wave_opts.iview >= 1 ? nd : nd + 1);
  double m0 = 0.0;
  int top = 0;
  for (int v = 0; v < nf * nd; ++v) {
    m0 += static_cast<double>(e[v]) * df(v / nd + 1) * dtheta;
    if (e[v] > e[top]) top = v;
  }
  const double hs = 4.0 * std::sqrt(std::max(m0, 0.0));
  if (hs <= kMaxRecordHeight) return;
  const auto t = static_cast<std::size_t>(top);
  fatal_stop({fmt::format("ERROR: The spectral densities of the {} {}, lines {} to {}, give a "
                          "significant height of {:.4g} m; at most {:g} m is accepted",
                          spectrum_file_kind(in), in.file(), lines.front(), lines.back(), hs,
                          kMaxRecordHeight),
              fmt::format("  The largest density is \"{:g}\" on line {} (frequency {}, direction "
                          "bin {}); densities are m^2/(Hz rad)",
                          e[top], lines[t], top / nd + 1, top % nd + 1)});
}

}  // namespace spectrum_height

bool wave_read_densities(RecordReader& in, float* out, std::size_t clear) {
  return wave_read_densities(in, out, clear, wave_def.wvfreq0);
}

bool wave_read_densities(RecordReader& in, float* out, std::size_t clear,
                         const Array1<float>& freq) {
  const auto& w = wave_def;
  const int n = w.wvnf0 * w.wvnd0;
  std::fill(out, out + clear, 0.0f);
  std::vector<int> lines(static_cast<std::size_t>(n), 0);
  const RecordEnd end = {"The spectral densities of a case record",
                         "The record takes " + std::to_string(n) + " densities (" +
                             std::to_string(w.wvnf0) + " frequencies of " +
                             std::to_string(w.wvnd0) + " direction bins)"};
  if (in.read_values(out, n, "the spectral densities", lines.data(), end) != RecordReader::ok)
    return false;
  // An energy density below zero is no sea state: it would take energy from the others.
  for (int v = 0; v < n; ++v)
    if (out[v] < 0.0f)
      fatal_stop({"ERROR: Negative spectral density in the " + spectrum_file_kind(in) + " " +
                      in.file() + ", line " + std::to_string(lines[static_cast<std::size_t>(v)]) +
                      ": \"" + fmt::format("{:g}", out[v]) + "\"",
                  "  Frequency " + std::to_string(v / w.wvnd0 + 1) + ", direction bin " +
                      std::to_string(v % w.wvnd0 + 1) +
                      ": energy densities (m^2/(Hz rad)) are 0 or more"});
  spectrum_height::check_record_height(in, out, lines, freq);
  return true;
}

void wave_rewind_spectrum(RecordReader& in, int header_values) {
  auto& w = wave_def;
  double header[4];
  in.rewind();
  if (in.read_values(header, header_values, "the header") != RecordReader::ok ||
      in.read_values(w.wvfreq0.data(), w.wvnf0, "the frequencies") != RecordReader::ok)
    spectrum_error("The spectrum file " + in.file() +
                   " no longer holds its header and frequencies (changed during the run?)");
}

void wave_read_spectrum_header() {
  auto& w = wave_def;
  auto& in = w.wvspecin;
  if (!in.is_open() && !in.open(w.wvspecfile, wave_opts.ibnd == 0 ? "wave-spectrum" : "wave-nest"))
    spectrum_error("Cannot open the spectrum file " + w.wvspecfile);

  int nf = 0, nd = 0;
  if (wave_opts.ibnd == 0) {
    int counts[2] = {0, 0};
    if (in.read_values(
            counts, 2, "the numbers of frequencies and direction bins",
            {"The record", "The header takes (numbers of frequencies and direction bins)"}) !=
        RecordReader::ok)
      spectrum_error("The spectrum file " + in.file() +
                     " ends before its header (numbers of frequencies and direction bins)");
    nf = counts[0];
    nd = counts[1];
    w.wvnestnp = 1;
  } else {
    read_nesting_header(in, nf, nd);
  }
  if (nf < kMinFrequencies || nf > kWaveMaxBins)
    spectrum_error(spectrum_where(in) + std::to_string(nf) + " frequencies; " +
                   std::to_string(kMinFrequencies) + " to " + std::to_string(kWaveMaxBins) +
                   " are accepted");
  if (nd < 1 || nd > kWaveMaxBins)
    spectrum_error(spectrum_where(in) + std::to_string(nd) + " direction bins; 1 to " +
                   std::to_string(kWaveMaxBins) + " are accepted");
  // The densities of the second spectrum file are read with these counts: its own header
  // must agree, or every record after its first would be read out of step.
  if (w.spec2found == 1 && w.wvspec2nf > 0 && (w.wvspec2nf != nf || w.wvspec2nd != nd))
    spectrum_error("The second spectrum file " + w.wvspec2in.file() + " has " +
                   std::to_string(w.wvspec2nf) + " frequencies and " + std::to_string(w.wvspec2nd) +
                   " direction bins, the spectrum file " + in.file() + " " + std::to_string(nf) +
                   " and " + std::to_string(nd) + "; both files must have the same numbers");
  w.wvnf0 = nf;
  w.wvnd0 = nd;
  wave_alloc_spectra();
  wave_size_point_arrays();

  if (in.read_values(w.wvfreq0.data(), w.wvnf0, "the frequencies",
                     {"The frequency record", "The record takes the header's " +
                                                  std::to_string(w.wvnf0) + " frequencies"}) !=
      RecordReader::ok)
    spectrum_error("The spectrum file " + in.file() + " ends inside its frequency record (" +
                   std::to_string(w.wvnf0) + " frequencies expected), line " +
                   std::to_string(in.line_number()));
  // Every later step divides by the frequencies (periods, wind-sea shape): a frequency that is
  // not positive is an input error, not a calm sea.
  for (int i = 1; i <= w.wvnf0; ++i)
    if (!(w.wvfreq0(i) > 0.0f))
      spectrum_error(spectrum_where(in) + "frequency " + std::to_string(i) + " is " +
                     fmt::format("{:g}", w.wvfreq0(i)) + " Hz; frequencies must be positive");
  // The bin widths and the peak search take the frequencies in increasing order.
  for (int i = 2; i <= w.wvnf0; ++i)
    if (!(w.wvfreq0(i) > w.wvfreq0(i - 1)))
      spectrum_error(spectrum_where(in) + "frequency " + std::to_string(i) + " is " +
                     fmt::format("{:g}", w.wvfreq0(i)) + " Hz, not above frequency " +
                     std::to_string(i - 1) + " (" + fmt::format("{:g}", w.wvfreq0(i - 1)) +
                     " Hz); the frequencies must increase");
  if (w.spec2found == 1) wave_compare_spec2_frequencies();
}

void wave_hot_continue() {
  auto& w = wave_def;
  auto& s = steer_def;
  // The steering has read the count and the wave grid of the run that wrote the hot-start
  // file; on another grid its state does not apply.
  s.hotcontinue = run_def.runmode == 3 && s.nsteer == 1 && !hot_def.coldstart &&
                  s.hotspectra >= 1 && s.hotwavecols == w.wvni && s.hotwaverows == w.wvnj;
}

// A coupled run started from a hot start at model time t: the wave conditions of the steering
// intervals before t are passed over, n = t / dtsteer records (each a value record and its
// densities; with a nesting file a point block for each point), and as many records of the
// second spectrum file. A file too short for them stops the run: the flow would otherwise run
// on without waves.
void wave_skip_hotstart() {
  auto& w = wave_def;
  const auto& r = run_def;
  if (r.runmode != 3 || steer_def.nsteer != 1 || hot_def.coldstart) return;
  const float q = static_cast<float>(r.timesec) / r.dtsteer;
  int n = 0;
  if (r.dtsteer > 0.0f && std::isfinite(q))
    n = q >= static_cast<float>(INT_MAX) ? INT_MAX : static_cast<int>(q);
  // A run that continues the steering of the run that wrote the hot-start file reads next the
  // record after the last one that run read: after a start inside a steering interval that run
  // has already read the record of the interval's end, one more than the start time counts.
  auto& s = steer_def;
  if (s.hotcontinue) n = s.hotspectra;
  s.nspecskip = n;
  report({" ", "Skipping " + std::to_string(n) + " spectra"});

  auto& in = w.wvspecin;
  const std::string what =
      "the case record (date stamp, wind speed, wind direction, peak frequency, water level)";
  // The run that wrote the file started the spectrum file again from its first record when
  // the file ran out: the skip follows it round. A record of the nesting form is a block of
  // values and densities for each of its points (the first five values are those of the plain
  // form).
  const long long per_record = wave_opts.ibnd > 0 ? std::max(w.wvnestnp, 1) : 1;
  const long long blocks = per_record * n;
  const int header = wave_opts.ibnd != 0 ? 4 : 2;
  int since_rewind = 0;
  // A nesting record's point line goes on with the point's position and height: it is read
  // as a case reads it.
  const RecordEnd end{"The record", "The case record takes (five values)"};
  auto read_head = [&](double(&v)[5]) {
    if (wave_opts.ibnd == 0) return in.read_values(v, 5, what, end);
    return wave_pass_point_line(in, v) ? RecordReader::ok : RecordReader::end_of_file;
  };
  for (long long rec = 1; rec <= blocks; ++rec) {
    double v[5];
    auto head = read_head(v);
    if (head == RecordReader::end_of_file && since_rewind > 0) {
      con_lines({" ", " *** Reset Input Spectrum ***", " "});
      wave_rewind_spectrum(in, header);
      since_rewind = 0;
      head = read_head(v);
    }
    bool whole = head == RecordReader::ok;
    if (whole) {
      wave_check_stamp(in, v[0]);
      w.wvws = static_cast<float>(v[1]);
      w.wvwd = static_cast<float>(v[2]);
      w.wvfp = static_cast<float>(v[3]);
      w.wvtide = static_cast<float>(v[4]);
      wave_split_stamp(v[0]);
      w.bspec.fill(0.0f);
      whole = in.read_values(w.bspec.data(), w.wvnf0 * w.wvnd0, "the spectral densities") ==
              RecordReader::ok;
    }
    if (!whole)
      spectrum_error(
          "The spectrum file " + in.file() + " ends at line " + std::to_string(in.line_number()) +
          " after " + std::to_string((rec - 1) / per_record) + " of the " + std::to_string(n) +
          " records that the hot start skips (model time " + fmt::format("{:g}", r.timesec) +
          " s, steering interval " + fmt::format("{:g}", r.dtsteer) + " s)");
    ++since_rewind;
  }
  // The second spectrum file gives the second pass of every case: its records of the cases
  // passed over are passed over with them.
  auto& in2 = w.wvspec2in;
  if (w.spec2found == 1 && !wave_skip_spec2_records(static_cast<long long>(n) * w.wvspec2np))
    spectrum_error("The second spectrum file " + in2.file() + " ends at line " +
                   std::to_string(in2.line_number()) + " before the " + std::to_string(n) +
                   " records that the hot start skips (model time " +
                   fmt::format("{:g}", r.timesec) + " s, steering interval " +
                   fmt::format("{:g}", r.dtsteer) + " s)");
}

WaveRecord wave_read_spectrum_record() {
  auto& w = wave_def;
  if (w.ipass == 2) {
    // Without a second spectrum file the second pass reads nothing and runs on an empty
    // spectrum.
    return w.spec2found == 1 ? wave_read_second_record() : WaveRecord::read;
  }
  return wave_opts.ibnd != 0 ? wave_read_nesting_record() : read_plain_record();
}

}  // namespace zor
