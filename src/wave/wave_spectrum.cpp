// The incident spectrum file: its header and frequencies, read once, then one case record per
// case: a value record (date stamp, wind speed, wind direction, peak frequency, water level)
// and a density record of wvnf0 x wvnd0 energy densities (m^2/(Hz rad)), frequency by
// frequency with the direction bins of each frequency together.
//
// Directions are measured from the wave grid's i axis (into the grid from the offshore column)
// toward its j axis and give the direction of travel of the waves and the direction toward
// which the wind blows.
#include "wave/wave_spectrum.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "base/console.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"

namespace zor {

namespace {

constexpr int kMinFrequencies = 3;  // the bin widths need a centre and two neighbours

[[noreturn]] void spectrum_error(const std::string& text) { fatal_stop({"ERROR: " + text}); }

// The case index from the record's date stamp. A stamp of the form YYYYMMDDHH is split at 10^5
// into wvdatehi and wvindex; a stamp below 10^8 is a case number, replaced by the case counter
// when it is smaller. The console line shows the stamp's digits as they stand in the record.
void case_index_from_stamp(double stamp) {
  auto& w = wave_def;
  w.wvdatehi = static_cast<int>(stamp / 1.0e5);
  w.wvindex = static_cast<int>(std::fmod(stamp, 1.0e5));
  if (stamp < 1.0e8) {
    w.wvdatehi = 0;
    w.wvindex = static_cast<int>(stamp);
  }
  if (w.iprpc == 1) w.wvws = 0.0f;
  if (w.wvdatehi < 1) {
    w.wvindex = std::max({w.itms, w.wvindex, w.iidate});
    con_line("Wave Input Index =" + fmt_I(w.wvindex, 8));
  } else if (w.wvindex >= 10000) {
    con_line("Wave Input Index =" + fmt_I(w.wvdatehi, 8) + fmt_I(w.wvindex, 5));
  } else {
    con_line("Wave Input Index =" + fmt_I(w.wvdatehi / 10, 7) +
             fmt_I(w.wvindex + (w.wvdatehi % 10) * 100000, 6));
  }
  con_line(" ");
}

}  // namespace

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

void wave_read_spectrum_header() {
  auto& w = wave_def;
  auto& in = w.wvspecin;
  if (!in.is_open() && !in.open(w.wvspecfile))
    spectrum_error("Cannot open the spectrum file " + w.wvspecfile);

  int counts[2] = {0, 0};
  if (in.read_values(counts, 2, "the numbers of frequencies and direction bins") !=
      RecordReader::ok)
    spectrum_error("The spectrum file " + in.file() +
                   " ends before its header (numbers of frequencies and direction bins)");
  const auto where = [&] {
    return "Spectrum file " + in.file() + ", line " + std::to_string(in.line_number()) + ": ";
  };
  if (counts[0] < kMinFrequencies || counts[0] > kWaveMaxBins)
    spectrum_error(where() + std::to_string(counts[0]) + " frequencies; " +
                   std::to_string(kMinFrequencies) + " to " + std::to_string(kWaveMaxBins) +
                   " are accepted");
  if (counts[1] < 1 || counts[1] > kWaveMaxBins)
    spectrum_error(where() + std::to_string(counts[1]) + " direction bins; 1 to " +
                   std::to_string(kWaveMaxBins) + " are accepted");
  w.wvnf0 = counts[0];
  w.wvnd0 = counts[1];
  wave_alloc_spectra();

  if (in.read_values(w.wvfreq0.data(), w.wvnf0, "the frequencies") != RecordReader::ok)
    spectrum_error("The spectrum file " + in.file() + " ends inside its frequency record (" +
                   std::to_string(w.wvnf0) + " frequencies expected), line " +
                   std::to_string(in.line_number()));
  // Every later step divides by the frequencies (periods, wind-sea shape): a frequency that is
  // not positive is an input error, not a calm sea.
  for (int i = 1; i <= w.wvnf0; ++i)
    if (!(w.wvfreq0(i) > 0.0f))
      spectrum_error(where() + "frequency " + std::to_string(i) + " is " +
                     fmt::format("{:g}", w.wvfreq0(i)) + " Hz; frequencies must be positive");
}

WaveRecord wave_read_spectrum_record() {
  auto& w = wave_def;
  // The second pass of a two-pass case reads nothing from the incident spectrum file; without
  // a second spectrum file it runs with an empty spectrum.
  if (w.ipass == 2) return WaveRecord::read;
  auto& in = w.wvspecin;

  double v[5];
  const auto head = in.read_values(
      v, 5,
      "the case record (date stamp, wind speed, wind direction, peak frequency, water level)");
  if (head == RecordReader::end_of_file) return WaveRecord::end_of_file;
  if (head == RecordReader::cut_record) {
    con_line("end of file encountered reading boundary spectrum");
    return WaveRecord::cut_record;
  }
  // The case index must fit its two integers (wvdatehi holds the stamp / 10^5).
  const double stamp = v[0];
  if (!(stamp > -2147483648.0 && stamp < 2147483647.0 * 1.0e5))
    in.fail("the date stamp", fmt::format("{:.17g}", stamp));
  w.wvws = static_cast<float>(v[1]);
  w.wvwd = static_cast<float>(v[2]);
  w.wvfp = static_cast<float>(v[3]);
  w.wvtide = static_cast<float>(v[4]);
  case_index_from_stamp(stamp);

  // The density record fills the file's frequencies; the rows kept for the bins that the
  // preparation adds stay empty.
  w.bspec.fill(0.0f);
  if (in.read_values(w.bspec.data(), w.wvnf0 * w.wvnd0, "the spectral densities") !=
      RecordReader::ok) {
    con_line("end of file encountered reading boundary spectrum");
    return WaveRecord::cut_record;
  }
  return WaveRecord::read;
}

}  // namespace zor
