// ASCII super-file set: a super file naming a scatter-point set (the cell centres in global
// coordinates) and one text dataset file per output variable, one block of values per output
// time. Every file is opened, written and closed within one call.
//
// A dataset file is made (header and its line in the super file) by its first write of the
// run, whatever the model time; at a hot start an existing file of the earlier run is
// continued instead. Later writes replace the closing "ENDDS" by the new time step, so the file
// always ends with exactly one "ENDDS".
#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "base/fortran_format.h"
#include "grid/grid_def.h"
#include "output/feature.h"
#include "output/hot_def.h"
#include "output/out_def.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

constexpr int kScatterId = 17255;  // the scatter set's ID, and every dataset's OBJID
constexpr const char* kNullField = "       -999.";  // a value that is not a number, in 12 columns
constexpr double kNoStepTime = std::numeric_limits<double>::quiet_NaN();

std::string super_name(const std::string& prefix) { return trimmed(prefix) + "_sol.sup"; }
std::string xy_name(const std::string& prefix) { return trimmed(prefix) + ".xy"; }

// Points of the set and of every dataset: the computational cells, the ghost cells too in
// debug mode.
int npoints() { return run_def.debugmode ? grid_def.ncellstot : grid_def.ncells; }

// The operating system's reason for the last failed call, as a message line ("" when none).
std::string os_reason(int err) {
  return err != 0 ? std::string("  Reason: ") + std::strerror(err) : std::string();
}

[[noreturn]] void ascii_stop(const std::string& first, const std::string& file, int err) {
  std::vector<std::string> lines{first + file};
  if (err != 0) lines.push_back(os_reason(err));
  fatal_stop(lines);
}

std::ofstream open_or_stop(const std::string& file, std::ios::openmode mode) {
  errno = 0;
  std::ofstream out(file, mode);
  if (!out) ascii_stop("ERROR: Could not open the ASCII output file ", file, errno);
  return out;
}

void close_or_stop(std::ofstream& out, const std::string& file) {
  // A write that failed while the values went out already set errno; else the close's flush.
  const bool failed_before = out.fail();
  int err = failed_before ? errno : 0;
  if (!failed_before) errno = 0;
  out.close();
  if (!failed_before) err = errno;
  if (out.fail()) ascii_stop("ERROR: Could not write the ASCII output file ", file, err);
}

void write_super_file(const std::string& prefix) {
  const std::string file = super_name(prefix);
  auto out = open_or_stop(file, std::ios::out | std::ios::trunc);
  out << "SUPER\n"
      << "SCAT2D\t\"" << xy_name(prefix) << "\"\n";
  close_or_stop(out, file);
}

// Lists a dataset file in the super file (made first when missing); a file is listed once.
void register_dataset(const std::string& prefix, const std::string& dat) {
  const std::string file = super_name(prefix);
  if (!fs::exists(file)) write_super_file(prefix);
  const std::string line = "DATA    \"" + dat + "\"";
  {
    std::ifstream in(file);
    std::string l;
    while (std::getline(in, l)) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l == line) return;
    }
  }
  auto out = open_or_stop(file, std::ios::out | std::ios::app);
  out << line << '\n';
  close_or_stop(out, file);
}

// Removes a closing "ENDDS" line at the end of the file. False when the file does not end
// with one (nothing is removed then).
bool drop_closing_endds(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  const std::streamoff tail = std::min<std::streamoff>(size, 64);
  std::string buf(static_cast<std::size_t>(tail), '\0');
  in.seekg(size - tail);
  in.read(buf.data(), tail);
  in.close();
  // The last line, without its line end.
  std::size_t end = buf.size();
  while (end > 0 && (buf[end - 1] == '\n' || buf[end - 1] == '\r')) --end;
  const std::size_t nl = buf.find_last_of('\n', end == 0 ? 0 : end - 1);
  const std::size_t start = (nl == std::string::npos || end == 0) ? 0 : nl + 1;
  if (nl == std::string::npos && tail < size) return false;  // line longer than the window
  if (buf.substr(start, end - start) != "ENDDS") return false;
  fs::resize_file(file,
                  static_cast<std::uintmax_t>(size - tail + static_cast<std::streamoff>(start)));
  return true;
}

// Opens a dataset file for one more time step: a new file of the run gets its header (an old
// file of an earlier run is continued at a hot start); a continued file loses its closing
// "ENDDS".
std::ofstream open_ascii_dataset(const std::string& prefix, const std::string& name,
                                 const std::string& tag, bool vector, std::string& file) {
  file = trimmed(prefix) + "_" + trimmed(tag) + ".dat";
  auto& written = out_def.asciiwritten;
  const bool first = written.find(file) == written.end();
  const bool create = first && (!output_continues() || !fs::exists(file));
  if (create && fs::exists(file)) warn_replaced_outputs({file});
  if (first) {
    written.insert(file);
    register_dataset(prefix, file);
  }
  // A continued file keeps the time steps the continued run does not write again.
  if (first && !create) {
    const ContinuedTextRule rule = {.time_of =
                                        [](std::string_view l) {
                                          return l.substr(0, 5) == "TS 0 " ? number_field(l, 5, 12)
                                                                           : kNoStepTime;
                                        },
                                    .tail = "ENDDS\n"};
    cut_continued_text(file, rule);
  }
  if (create) {
    const int n = npoints();
    auto out = open_or_stop(file, std::ios::out | std::ios::trunc);
    out << "DATASET\n"
        << "OBJTYPE \"scat2d\"\n"
        << (vector ? "BEGVEC\n" : "BEGSCL\n") << "OBJID " << fmt_I(kScatterId, 5) << '\n'
        << "ND " << fmt_I(n, 6) << '\n'
        << "NC " << fmt_I(n, 6) << '\n'
        << "NAME \"" << trimmed(name) << "\"\n"
        << "RT_JULIAN " << fmt_F(out_def.reftime, 15, 3) << '\n'
        << "TIMEUNITS hours\n";
    return out;
  }
  if (!drop_closing_endds(file))
    warn({"WARNING: The ASCII dataset file " + file + " does not end with ENDDS;",
          "         the time step " + fmt::format("{:.4f}", run_def.timehrs) +
              " h is appended after its last line"});
  return open_or_stop(file, std::ios::out | std::ios::app);
}

std::string ts_line() { return "TS 0 " + fmt_F(run_def.timehrs, 12, 4); }

}  // namespace

void SUPERFILE_CREATE(const std::string& prefix) {
  // A hot start keeps the super file of the earlier run, which lists the files it continues.
  if (output_continues() && fs::exists(super_name(prefix))) return;
  write_super_file(prefix);
}

void XYFILE_WRITE(const std::string& prefix, const std::string& setname) {
  const auto& g = grid_def;
  const std::string file = xy_name(prefix);
  const int n = npoints();
  auto out = open_or_stop(file, std::ios::out | std::ios::trunc);
  out << "SCAT2D\n"
      << "BEGSET\n"
      << "NAME  \"" << trimmed(setname) << "\"\n"
      << "ID " << fmt_I(kScatterId, 5) << '\n'
      << "DELEV 0.0\n"
      << "IXY " << fmt_I(n, 6) << '\n';
  const float a = g.gridangle * kDegToRad;
  const double ca = std::cos(a), sa = std::sin(a);
  std::string line;
  for (int i = n; i >= 1; --i) {
    const double x = g.x(i), y = g.y(i);
    const double gx = g.xorigin + x * ca - y * sa;
    const double gy = g.yorigin + x * sa + y * ca;
    line = fmt_I(i, 12);
    line += ' ';
    line += fmt_F(gx, 15, 7);
    line += ' ';
    line += fmt_F(gy, 15, 7);
    out << line << '\n';
  }
  out << "ENDSET\n";
  close_or_stop(out, file);
}

void ASCII_DSET_SCAL_WRITE(const std::string& prefix, const std::string& name,
                           const std::string& tag, const Array1<float>& values) {
  std::string file;
  auto out = open_ascii_dataset(prefix, name, tag, false, file);
  const int n = npoints();
  out << ts_line() << '\n';
  for (int i = 1; i <= n; ++i) {
    const float v = values(i);
    out << (std::isnan(v) ? std::string(kNullField) : fmt_ES(v, 12, 5)) << '\n';
  }
  out << "ENDDS\n";
  close_or_stop(out, file);
}

void ASCII_DSET_VEC_WRITE(const std::string& prefix, const std::string& name,
                          const std::string& tag, const Array1<float>& u, const Array1<float>& v) {
  std::string file;
  auto out = open_ascii_dataset(prefix, name, tag, true, file);
  const int n = npoints();
  const float a = grid_def.gridangle * kDegToRad;
  const float ca = std::cos(a), sa = std::sin(a);
  out << ts_line() << '\n';
  for (int i = 1; i <= n; ++i) {
    if (std::isnan(u(i))) {
      out << kNullField << ' ' << kNullField << '\n';
      continue;
    }
    const float x = u(i) * ca - v(i) * sa;
    const float y = u(i) * sa + v(i) * ca;
    out << fmt_ES(x, 12, 5) << ' ' << fmt_ES(y, 12, 5) << '\n';
  }
  out << "ENDDS\n";
  close_or_stop(out, file);
}

}  // namespace zor
