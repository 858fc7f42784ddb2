// One record of a parent simulation's solution at a time: the water levels or currents of every
// parent point at one stored time.
//
// ADCIRC fort.63 / fort.64 (text, read forward from an open stream past its two header lines):
//   time line            time (s) and the parent's step number
//   npts node lines      node, level          (fort.63; the pairs are one free-format list, so
//                                              their line breaks do not matter)
//                        node, u, v           (fort.64; one line per node)
// A line holds no number after its record's values: one more would shift every value after it
// (fort.63) or be lost (fort.64), as would the two halves of a value written with a decimal
// comma.
// PLOV datasets of a parent run of this model: record r is the r-th stored time of the group
// at the dataset path; a velocity record holds u and v of each point in turn.
#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "forcing/nest.h"
#include "grid/dset_read_lib.h"
#include "grid/grid_pv_handles.h"
#include "plov/plov_binding.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "util/series_times.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// The lines of an ADCIRC stream come from its record reader, which holds each to the item
// rules (an empty item or a lone slash stops the run there) and checks the end of every record
// it takes: a number or a units word left after the record's values, or a decimal comma among
// them, stops the run naming the record, the file and the line.

// The next line of the stream that holds an item (blank lines are passed over); false at the
// end of the file.
bool next_items_line(adcirc_stream& s, std::string& line) {
  while (s.in->next_line(line)) {
    s.line = s.in->line_number();
    if (!s.in->line_items().empty()) return true;
  }
  return false;
}

// The time line of the next record. A file that ends or a time that cannot be read stops the
// run: the parent has no record after the last one read.
double read_time(adcirc_stream& s, const char* kind) {
  std::string line;
  if (!next_items_line(s, line))
    fatal_stop(
        {"ERROR: Could not read time stamp information in", fmt::format("  ADCIRC {} file", kind),
         fmt::format("  timesec={}", s.lasttime), "  ierr=-1", fmt::format("  File: {}", s.file),
         fmt::format("  The file ends after the record of {} s", s.lasttime)},
        ToDiag::yes, "");
  const std::vector<ListItem>& items = s.in->line_items();
  double t = 0.0;
  if (!list_parse(items[0].text, t))
    fatal_stop(
        {"ERROR: Could not read time stamp information in", fmt::format("  ADCIRC {} file", kind),
         fmt::format("  timesec={}", s.lasttime), "  ierr=1", fmt::format("  File: {}", s.file),
         fmt::format("  Line {}: \"{}\" is not a time", s.line, items[0].text)},
        ToDiag::yes, "");
  // A parent run's times (s) lie within those of any model run (kModelTimes).
  constexpr ReadRange kParentTimes{"A parent record time", kModelTimes.limit};
  if (!in_range(kParentTimes, static_cast<float>(t)) || !std::isfinite(t))
    fatal_stop({fmt::format("ERROR: Record time {:g} is out of range in", t),
                fmt::format("  ADCIRC {} file", kind), fmt::format("  File: {}", s.file),
                fmt::format("  Line {}: \"{}\"", s.line, items[0].text),
                "  " + range_rule(kParentTimes) + " s"},
               ToDiag::yes, "");
  // The time line holds the time and the parent's step number; anything after them is one
  // number too many, or the two halves of a time written with a decimal comma ("25200,0").
  double step = 0.0;
  const bool has_step = items.size() > 1;
  if (!has_step || !list_parse(items[1].text, step) || step != std::floor(step))
    fatal_stop({"ERROR: Could not read time stamp information in",
                fmt::format("  ADCIRC {} file", kind), fmt::format("  File: {}", s.file),
                fmt::format("  Line {}: the time {} s is not followed by the step number{}", s.line,
                            t, has_step ? fmt::format(" (\"{}\")", items[1].text) : std::string()),
                "  A time line holds the time (s) and the step number"},
               ToDiag::yes, "");
  s.in->take_line({&t, &step}, "the time line",
                  RecordEnd::record_line(fmt::format("The time line of the record of {} s", t)));
  // The run moves its window of records forward in time: each record after the one before.
  s.times.take_or_stop(t, s.line, fmt::format("{:g} s", t), s.file);
  return t;
}

[[noreturn]] void bad_values(const adcirc_stream& s, const std::string& item, bool eof,
                             const char* what, const char* kind, int k) {
  fatal_stop({fmt::format("ERROR: Could not read {} data in", what),
              fmt::format("  ADCIRC {} file", kind), fmt::format("  File: {}", s.file),
              eof ? fmt::format("  Line {}: the file ends inside the record of {} s, at node {}",
                                s.line, s.lasttime, k)
                  : fmt::format("  Line {}: \"{}\" is not a number (node {} of the record of {} s)",
                                s.line, item, k, s.lasttime)});
}

// A record's values are placed by the node numbers read beside them: the k-th node line of a
// record is node k's. A node out of place (two lines swapped, a node beyond the parent's
// nodes) would give its values to another node.
[[noreturn]] void node_out_of_place(const adcirc_stream& s, const std::string& node, int k,
                                    int npts, const char* kind) {
  fatal_stop({fmt::format("ERROR: Node {} stands in the place of node {} in", node, k),
              fmt::format("  ADCIRC {} file", kind), fmt::format("  File: {}", s.file),
              fmt::format("  Line {}: {}", s.in->line_number(), s.in->last_line()),
              fmt::format("  The record of {} s gives the parent's {} nodes in order, 1 to {}",
                          s.lasttime, npts, npts)},
             ToDiag::yes, "");
}

void check_stream(const adcirc_stream& s) {
  if (!s.in || !s.in->is_open())
    fatal_stop({"ERROR: ADCIRC file is not open for reading", "  " + s.file});
}

// Opens the record's group in the file; a negative status when either cannot be opened.
struct PlovRecord {
  PvFile f;
  std::unique_ptr<PvGroup> g;
  std::string path;
  PlovRecord(const std::string& file, const std::string& path) : f(file), path(path) {
    if (f.ok()) g = std::make_unique<PvGroup>(f.id(), path);
  }
  bool ok() const { return f.ok() && g && g->ok(); }
};

// The stored times of the dataset, read once into filetimes; a negative status when they
// cannot be read.
int stored_times(const PlovRecord& rec, const std::string& file, Array1<double>& filetimes) {
  int status = 0;
  if (filetimes.size() > 0) return 0;
  int n = 0;
  PV_GET_DATASET_NUM_TIMES(rec.g->id(), n, status);
  if (status < 0) return status;
  Array1<double> t(n);
  if (n > 0) {
    PV_READ_DATASET_TIMES(rec.g->id(), n, std::span<double>(t.data(), t.size()), status);
    if (status < 0) return status;
  }
  // The run moves its window of records forward in time: each stored time after the one before.
  SeriesTimes order;
  for (int k = 1; k <= n; ++k) {
    const std::string back = order.take(t(k), 0, fmt::format("{:g} h", t(k)));
    if (!back.empty()) series_time_stop(file, 0, fmt::format("Dataset {}: {}", rec.path, back));
  }
  filetimes = std::move(t);
  register_input_file(file);
  return 0;
}

// The time of record irec from the stored times; the status of the record.
int record_time(const PlovRecord& rec, const std::string& file, int irec, Array1<double>& filetimes,
                double& time) {
  const int status = stored_times(rec, file, filetimes);
  if (status < 0) return status;
  if (irec < 1 || irec > filetimes.size()) return -999;
  time = filetimes(irec);
  return 0;
}

}  // namespace

void open_parent_stream(adcirc_stream& s, const std::string& file, std::string_view kind) {
  s.file = std::string(trim_trailing(file));
  s.in = std::make_shared<RecordReader>();
  s.line = 0;
  s.times.restart();
  if (!s.in->open(s.file, kind))
    fatal_stop({"ERROR: Could not open the ADCIRC parent file", "  " + s.file});
  std::string line;
  for (int k = 0; k < 2; ++k) {
    if (!s.in->next_free_line(line))
      fatal_stop({"ERROR: The ADCIRC parent file has not its two header lines", "  " + s.file});
    s.line = s.in->line_number();
  }
}

void FORT63_READ(adcirc_stream& s, int npts, double& time, Array1<float>& values, int& status) {
  check_stream(s);
  const double t = read_time(s, "fort.63");
  s.lasttime = t;
  if (values.size() < npts) values.resize(npts);
  // The node and level pairs of the record are one list over as many lines as they take. The
  // record's name says the node of the level last taken (set as it is taken, no text made).
  RecordEnd end = RecordEnd::record_line(fmt::format("The level at {} s of node", t));
  RecordReader& in = *s.in;
  int taken = 0;    // values of the record taken so far
  int at_line = 0;  // the line of the value last taken, and its items taken so far
  int on_line = 0;
  int wrong_node = -1;  // the item of its line of a node number out of step
  auto take = [&](int v, const std::string& text) {
    if (in.line_number() != at_line) {
      at_line = in.line_number();
      on_line = 0;
    }
    double x = 0.0;
    if (!list_parse(text, x)) return false;
    const int k = v / 2 + 1;
    if (v % 2 == 1) {
      values(k) = static_cast<float>(x);
      end.number = k;
    } else if (x != k) {
      // Several nodes may share a line; any other number after a level is one too many (or
      // half of a level written with a decimal comma) and would shift every value after it.
      // The first number of a line is the node's own: its level is placed by it.
      if (on_line == 0) node_out_of_place(s, text, k, npts, "fort.63");
      wrong_node = on_line;
      return false;
    }
    ++on_line;
    taken = v + 1;
    return true;
  };
  const auto got = in.read_items(2 * npts, "the water levels", take, false, nullptr, end);
  s.line = in.line_number();
  if (got == RecordReader::bad_item && wrong_node >= 0) {
    // The line read as a record ending with the level before: the number after it is left over.
    in.take_line(
        wrong_node, "the water levels", [](int, const std::string&) { return true; }, end);
  }
  if (got != RecordReader::items_ok)
    bad_values(s, in.bad_item_text(), got != RecordReader::bad_item, "water level", "fort.63",
               taken / 2 + 1);
  time = t;
  status = 0;
}

void FORT64_READ(adcirc_stream& s, int npts, double& time, Array1<float>& u, Array1<float>& v,
                 int& status) {
  check_stream(s);
  const double t = read_time(s, "fort.64");
  s.lasttime = t;
  if (u.size() < npts) u.resize(npts);
  if (v.size() < npts) v.resize(npts);
  // A node's line holds the node, u and v; a number after them would be lost.
  RecordEnd end = RecordEnd::record_line(fmt::format("The velocity at {} s of node", t));
  RecordReader& in = *s.in;
  for (int k = 1; k <= npts; ++k) {
    double uv[3] = {};
    std::string node;
    end.number = k;
    const auto got = in.read_items(
        3, "the velocities",
        [&](int m, const std::string& text) {
          if (m == 0) node = text;
          return list_parse(text, uv[m]);
        },
        false, nullptr, end);
    s.line = in.line_number();
    if (got != RecordReader::items_ok)
      bad_values(s, in.bad_item_text(), got != RecordReader::bad_item, "velocity", "fort.64", k);
    if (uv[0] != k) node_out_of_place(s, node, k, npts, "fort.64");
    u(k) = static_cast<float>(uv[1]);
    v(k) = static_cast<float>(uv[2]);
  }
  for (int k = 1; k <= npts && !s.quiet; ++k) {
    if (std::fabs(u(k)) > 5.0f || std::fabs(v(k)) > 5.0f) {
      con_lines({"WARNING: Large velocities found at", fmt::format("k= {}", k),
                 fmt::format("un(k)= {}", u(k)), fmt::format("vn(k)= {}", v(k))});
    }
  }
  time = t;
  status = 0;
}

void PARENT_DSET_TIMES(const std::string& file, const std::string& path, Array1<double>& filetimes,
                       int& status) {
  const PlovRecord rec(file, path);
  if (!rec.ok()) {
    status = -1;
    return;
  }
  status = stored_times(rec, file, filetimes);
}

void PARENT_WSE_DSET_READ(const std::string& file, const std::string& path, int npts, int irec,
                          Array1<double>& filetimes, double& time, Array1<float>& values,
                          int& status) {
  const PlovRecord rec(file, path);
  if (!rec.ok()) {
    status = -1;
    return;
  }
  double t = 0.0;
  status = record_time(rec, file, irec, filetimes, t);
  if (status < 0) return;
  if (values.size() < npts) values.resize(npts);
  const std::span<float> record(values.data(), static_cast<std::size_t>(npts));
  PV_READ_SCALAR_VALUES_AT_INDEX(rec.g->id(), irec, npts, record, status);
  if (status < 0) return;
  check_read_values(record, 1, kDatasetValues, file,
                    fmt::format("dataset {}, time step {}", path, irec));
  time = t;
}

void PARENT_VEL_DSET_READ(const std::string& file, const std::string& path, int irec, int npts,
                          Array1<double>& filetimes, double& time, Array1<float>& u,
                          Array1<float>& v, std::vector<float>& uv, int& status) {
  const PlovRecord rec(file, path);
  if (!rec.ok()) {
    status = -1;
    return;
  }
  double t = 0.0;
  status = record_time(rec, file, irec, filetimes, t);
  if (status < 0) return;
  // Both components of every point, u and v in turn, into the parent's scratch (sized when the
  // parent is set up).
  if (uv.size() < 2 * static_cast<std::size_t>(npts)) uv.resize(2 * static_cast<std::size_t>(npts));
  const std::span<float> record(uv.data(), 2 * static_cast<std::size_t>(npts));
  PV_READ_VECTOR_VALUES_AT_INDEX(rec.g->id(), irec, npts, 2, record, status);
  if (status < 0) return;
  check_read_values(record, 2, kDatasetValues, file,
                    fmt::format("dataset {}, time step {}", path, irec));
  if (u.size() < npts) u.resize(npts);
  if (v.size() < npts) v.resize(npts);
  for (int k = 1; k <= npts; ++k) {
    u(k) = uv[2 * static_cast<std::size_t>(k) - 2];
    v(k) = uv[2 * static_cast<std::size_t>(k) - 1];
  }
  time = t;
}

}  // namespace zor
