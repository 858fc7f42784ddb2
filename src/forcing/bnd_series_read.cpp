// Boundary series read once per boundary record: a flux curve, a water-level curve, and water
// levels and velocities per boundary cell.
#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "base/input_files.h"
#include "forcing/feature.h"
#include "grid/grid_def.h"
#include "grid/tseries_lib.h"
#include "plov/plov_binding.h"
#include "util/card_lib.h"
#include "util/run_def.h"
#include "util/series_times.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// The extension is folded to lower case before any comparison, so the kinds in the table and in
// the readers are written in lower case and a file ending in .H5 is read like one ending in .h5.
std::string lower_ext(const std::string& file) {
  std::string ext = FILEEXT(file);
  LOWERCASE(ext);
  return ext;
}

// The series cards and the file kinds (extensions, lower case) each reads.
struct SeriesCard {
  // `card` is compared for an exact match with the name a reader passes in; `types` is only the
  // wording of the error message and has to be kept in step with `exts` by hand.
  std::string_view card, types;
  // Each entry is compared as a prefix of the file's extension, so a longer extension that begins
  // with h5 is accepted as h5.
  std::string_view exts[3];  // unused places are empty
};
constexpr SeriesCard kSeriesCards[] = {{"FLUX_CURVE", "*.h5 or *.xys", {"h5", "xys"}},
                                       {"WSE_CURVE", "*.h5, *.xys or *.tsd", {"h5", "xys", "tsd"}},
                                       {"WSE_DATA", "*.h5", {"h5"}},
                                       {"VEL_DATA", "*.h5", {"h5"}}};

}  // namespace

// Returns when the extension fits the card and otherwise stops the run with the permitted kinds;
// the caller's `where` lines go between the card and that last line. A card that is not in the
// table is passed over without a test, so a new series card needs its own row.
void bnd_series_file_check(const std::string& file, std::string_view card,
                           const std::vector<std::string>& where) {
  const std::string ext = lower_ext(file);
  for (const SeriesCard& c : kSeriesCards) {
    if (c.card != card) continue;
    // The empty test has to come first: every string starts with the empty string, so an unused
    // place would otherwise accept any file.
    for (std::string_view e : c.exts)
      if (!e.empty() && ext.starts_with(e)) return;
    std::vector<std::string> lines = {"ERROR: Unsupported boundary series file type",
                                      fmt::format("  File: {}", file),
                                      fmt::format("  Card: {}", card)};
    lines.insert(lines.end(), where.begin(), where.end());
    lines.push_back(fmt::format("  Series files must be {}", c.types));
    fatal_stop(lines);
  }
}

namespace {

// A series the per-step evaluation can interpolate: at least one point, as many values as
// times, times strictly increasing, and a record within the run.
void check_series(const std::string& file, const std::string& path, int ntimes, int nvalues,
                  const Array1<double>& times) {
  auto stop = [&](const std::string& what) {
    fatal_stop({"ERROR: Invalid boundary series", fmt::format("  File: {}", file),
                fmt::format("  Path: {}", path), "  " + what});
  };
  // This can differ only for a caller that reads both lengths, as plov_series does; the others
  // pass one count twice because their values are sized or tested against the times.
  if (ntimes != nvalues) stop(fmt::format("{} times but {} values", ntimes, nvalues));
  // The checks below read times(1) and times(ntimes), so an empty series has to stop here.
  if (ntimes < 1) stop("The series has no point");
  // A text file's reader has named the line already; a PLOV group's times are named here.
  SeriesTimes order;
  // The times are handed over one by one in file order, and the first one that does not advance on
  // its predecessor yields a text that becomes the message.
  for (int m = 1; m <= ntimes; ++m) {
    const std::string back = order.take(times(m), 0, fmt::format("{:g} h", times(m)));
    if (!back.empty()) series_time_stop(file, 0, fmt::format("Path {}: {}", path, back));
  }
  // The first and last times are enough here, because the loop above has shown the times to be
  // increasing and these two are then the earliest and the latest.
  series_within_run(file, path.empty() ? "" : "Path " + path, times(1), times(ntimes));
}

// A series of a PLOV group: "Times" (hours) and one value property.
void plov_series(const std::string& file, const std::string& path, const char* property, int& npts,
                 Array1<double>& times, Array1<float>& values) {
  // The two lengths are read separately so that check_series can compare them; after it has
  // passed, nt and nv are equal and either may serve as npts.
  int nt = 0, nv = 0;
  Array1<float> t, v;
  PLOV_TSERIES_READ(file, path, "Times", nt, t);
  PLOV_TSERIES_READ(file, path, property, nv, v);
  times.resize(nt);
  for (int m = 1; m <= nt; ++m) times(m) = t(m);
  check_series(file, path, nt, nv, times);
  values = std::move(v);
  npts = nv;
}

// Open PLOV file and groups, closed in reverse order however the reader ends.
class PlovGroups {
 public:
  PlovGroups(const std::string& file, const char* card) : file_(file) {
    std::error_code ec;
    // The status starts as a failure, so a file that does not exist skips the open call and ends
    // in the same message as one that cannot be opened.
    hid_t st = -1;
    if (std::filesystem::exists(file, ec)) PV_OPEN_FILE(file, 1, fid_, st);
    register_input_file(file);
    if (st < 0) {
      fid_ = -1;
      fatal_stop({"ERROR: Could not open boundary series file", fmt::format("  File: {}", file),
                  fmt::format("  Card: {}", card)});
    }
  }
  ~PlovGroups() {
    int st = 0;
    // A group is opened after its parent, so going backwards closes children before parents, and
    // the file after all its groups.
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it) PV_CLOSE_GROUP(*it, st);
    if (fid_ >= 0) PV_CLOSE_FILE(fid_, st);
  }
  // The object owns its handles; a copy would close the same file and groups a second time.
  PlovGroups(const PlovGroups&) = delete;
  PlovGroups& operator=(const PlovGroups&) = delete;

  // The group at path below parent (0: the file).
  hid_t open(hid_t parent, const std::string& path, const std::string& shown) {
    // `path` is relative to `parent`, while `shown` is the full path and serves only the message.
    // The handle returned stays owned by this object, so callers must not close it.
    hid_t gid = -1, st = -1;
    PV_OPEN_GROUP(parent == 0 ? fid_ : parent, path, gid, st);
    if (st < 0)
      fatal_stop({"ERROR: Could not open boundary series group", fmt::format("  File: {}", file_),
                  fmt::format("  Path: {}", shown)});
    groups_.push_back(gid);
    return gid;
  }

 private:
  std::string file_;
  hid_t fid_ = -1;
  std::vector<hid_t> groups_;
};

// Property `name` of group gid into dst (count values): false when it is missing, of another
// length or unreadable. The values read are checked as every PLOV value is (check_read_values);
// `file` and `path` name them in the message.
bool read_property(hid_t gid, const std::string& name, int count, float* dst,
                   const std::string& file, const std::string& path) {
  int n = 0, st = 0;
  PV_GET_PROPERTY_LENGTH(gid, name, n, st);
  // `dst` has room for exactly `count` values, so the stored length is compared before anything is
  // written to it.
  if (st < 0 || n != count) return false;
  if (count == 0) return true;
  const std::span<float> values(dst, static_cast<std::size_t>(count));
  PV_READ_PROPERTY_FLOAT(gid, name, count, values, st);
  if (st < 0) return false;
  check_read_values(values, 1, kDatasetValues, file, "property " + path + "/" + name);
  return true;
}

// The values of a series, each within the range of its quantity: `item` names them.
void check_values(const Array1<float>& values, int n, const ReadRange& range,
                  const std::string& file, const std::string& item) {
  check_read_values(std::span<const float>(values.data(), static_cast<std::size_t>(n)), 1, range,
                    file, item);
}

// "Times" of a group: its count and values (hours).
void read_times(hid_t gid, const std::string& file, const std::string& path, int& npts,
                Array1<double>& times) {
  int n = 0, st = 0;
  PV_GET_PROPERTY_LENGTH(gid, "Times", n, st);
  // A negative length is refused before the cast below, which would turn it into an enormous size.
  // A length of zero goes through and is stopped by check_series as a series without a point.
  if (st < 0 || n < 0) DATASET_CHECK(file, path, "Times");
  std::vector<float> t(static_cast<std::size_t>(n));
  if (!read_property(gid, "Times", n, t.data(), file, path)) DATASET_CHECK(file, path, "Times");
  times.resize(n);
  for (int m = 1; m <= n; ++m) times(m) = t[static_cast<std::size_t>(m - 1)];
  check_series(file, path, n, n, times);
  npts = n;
}

// The property is named by the cell's idfull number, not by its index in the computation: a cell
// whose idfull is 120 has its levels in WaterLevel_120.
std::string cell_property(const char* prefix, int cell) {
  return fmt::format("{}{}", prefix, grid_def.idfull(cell));
}

}  // namespace

void FLUX_TSERIES_READ(const std::string& datafile, const std::string& datapath, int& npts,
                       Array1<double>& times, Array1<float>& values) {
  const std::string file(trim_trailing(datafile)), path(trim_trailing(datapath));
  const std::string ext = lower_ext(file);
  if (ext.starts_with("h5")) {
    plov_series(file, path, "Flow", npts, times, values);
    check_values(values, npts, kBoundaryDischarges, file, "property " + path + "/Flow");
  } else if (ext.starts_with("xys")) {
    int n = 0;
    TSERIES_READ(file, n, times, values);
    check_series(file, path, n, n, times);
    npts = n;
    check_values(values, npts, kBoundaryDischarges, file, "the discharges of the series");
  } else {
    // Only an extension that the card's row does not list gets here, so the call ends in its error
    // message. A kind added to the table needs a branch above as well.
    bnd_series_file_check(file, "FLUX_CURVE");
  }
}

void WSE_TSERIES_READ(const std::string& datafile, const std::string& datapath, int& npts,
                      Array1<double>& times, Array1<float>& values) {
  const std::string file(trim_trailing(datafile)), path(trim_trailing(datapath));
  const std::string ext = lower_ext(file);
  if (ext.starts_with("h5")) {
    plov_series(file, path, "WaterLevel", npts, times, values);
    check_values(values, npts, kBoundaryLevels, file, "property " + path + "/WaterLevel");
  } else if (ext.starts_with("xys")) {
    int n = 0;
    TSERIES_READ(file, n, times, values);
    check_series(file, path, n, n, times);
    npts = n;
    check_values(values, npts, kBoundaryLevels, file, "the water levels of the series");
  } else if (ext.starts_with("tsd")) {
    // Times in seconds from the file's reference date; shifted to hours from the start of the
    // run in double precision (day numbers carry minutes only in double precision).
    std::string title, name;
    int nvals = 0, n = 0;
    double reftime = 0.0;
    Array2<float> table;
    TSERIES_BLOCK_READ(file, title, name, nvals, n, reftime, times, table);
    // The levels are taken from column 1 of the table, so at least one must exist; further columns
    // are ignored.
    if (nvals < 1)
      fatal_stop({"ERROR: Invalid boundary series", fmt::format("  File: {}", file),
                  "  The file has no value column"});
    // Both dates are in days. With a reference date half a day before the start of the run the
    // shift is -12 h, and a time of 43200 s becomes 12 - 12 = 0 h, the start of the run.
    const double shift = (reftime - run_def.jdaystart) * 24.0;
    for (int m = 1; m <= n; ++m) times(m) = times(m) / 3600.0 + shift;
    // The check follows the shift because it compares the times with the run, in hours from its
    // start.
    check_series(file, path, n, n, times);
    values.resize(n);
    for (int m = 1; m <= n; ++m) values(m) = table(m, 1);
    npts = n;
    check_values(values, npts, kBoundaryLevels, file, "the water levels of the series");
  } else {
    bnd_series_file_check(file, "WSE_CURVE");
  }
}

void WSE_DSET_BND_READ(const std::string& wsefile, const std::string& wsepath, int ncells,
                       const Array1<int>& cells, int& npts, Array1<double>& times,
                       Array2<float>& values) {
  const std::string file(trim_trailing(wsefile)), path(trim_trailing(wsepath));
  bnd_series_file_check(file, "WSE_DATA");
  PlovGroups pv(file, "WSE_DATA");
  const hid_t group = pv.open(0, path, path);
  int n = 0;
  // The times come first: their count n sizes the table and is the length every cell's property
  // must have.
  read_times(group, file, path, n, times);
  const hid_t wse = pv.open(group, "WSE", path + "/WSE");
  values.resize(n, ncells);
  std::vector<float> col(static_cast<std::size_t>(n));
  for (int k = 1; k <= ncells; ++k) {
    const std::string name = cell_property("WaterLevel_", cells(k));
    if (!read_property(wse, name, n, col.data(), file, path + "/WSE"))
      DATASET_CHECK(file, path, name);
    // Column k is the cell's place in `cells`, not its number; rows follow the times.
    for (int m = 1; m <= n; ++m) values(m, k) = col[static_cast<std::size_t>(m - 1)];
  }
  npts = n;
}

// `npts` and `times` are input as well as output: with npts above zero they hold the water-level
// series already read, which the velocities must match; with zero the velocity file alone sets
// them.
void MULTI_WSEVEL_READ(const std::string& velfile, const std::string& velpath, int ncells,
                       const Array1<int>& cells, int& npts, Array1<double>& times,
                       Array2<float>& uvalues, Array2<float>& vvalues, const std::string& wsefile) {
  const std::string file(trim_trailing(velfile)), path(trim_trailing(velpath));
  bnd_series_file_check(file, "VEL_DATA");
  PlovGroups pv(file, "VEL_DATA");
  const hid_t group = pv.open(0, path, path);
  int n = 0;
  // Read into a list of its own, so that the water levels' times are still there to compare with.
  Array1<double> vt;
  read_times(group, file, path, n, vt);
  // One time list serves the water levels and the velocities of the boundary.
  if (npts > 0) {
    // The counts are compared first, and the loop does not start when they differ, so it never
    // reads past the shorter list. The tolerance of 1e-6 h is 0.0036 s.
    bool same = npts == n;
    for (int m = 1; same && m <= n; ++m) same = std::fabs(vt(m) - times(m)) <= 1.0e-6;
    if (!same)
      fatal_stop({"ERROR: Water level and velocity series have different times",
                  fmt::format("  Water level file: {} ({} times)", trim_trailing(wsefile), npts),
                  fmt::format("  Velocity file: {} ({} times)", file, n)});
  }
  const hid_t left = pv.open(group, "Left", path + "/Left");
  const hid_t right = pv.open(group, "Right", path + "/Right");
  const hid_t top = pv.open(group, "Top", path + "/Top");
  const hid_t bottom = pv.open(group, "Bottom", path + "/Bottom");
  uvalues.resize(n, ncells);
  vvalues.resize(n, ncells);
  const std::size_t sz = static_cast<std::size_t>(n);
  std::vector<float> l(sz), r(sz), t(sz), b(sz);
  for (int k = 1; k <= ncells; ++k) {
    const std::string name = cell_property("Velocity_", cells(k));
    if (!read_property(left, name, n, l.data(), file, path + "/Left"))
      DATASET_CHECK(file, path, name);
    // Reads the current cell's property from one of the other three side groups; it captures
    // `name`, so it is made anew for each cell.
    auto side = [&](hid_t gid, const char* which, float* dst) {
      if (!read_property(gid, name, n, dst, file, path + "/" + which))
        fatal_stop({"ERROR reading Multiple WSE-Vel BC at", fmt::format("  File: {}", file),
                    fmt::format("  Path: {}/{}", path, which),
                    fmt::format("  Property: {}", name)});
    };
    side(right, "Right", r.data());
    side(top, "Top", t.data());
    side(bottom, "Bottom", b.data());
    for (int m = 1; m <= n; ++m) {
      const std::size_t q = static_cast<std::size_t>(m - 1);
      // The velocity of the cell is the mean of its opposite sides: 0.2 on the left and 0.4 on the
      // right give u = 0.3, and top and bottom give v in the same way.
      uvalues(m, k) = (l[q] + r[q]) * 0.5f;
      vvalues(m, k) = (t[q] + b[q]) * 0.5f;
    }
  }
  // Where water levels were read before, this replaces their times with ones equal within the
  // tolerance, and npts keeps its value.
  times = std::move(vt);
  npts = n;
}

}  // namespace zor
