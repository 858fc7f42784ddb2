// The salinity boundary table: one record per open-boundary string, with the string's cells
// and open faces and the salinity series ("Sal_Times", hours, and "Salinity", ppt) of the
// string's group in its PLOV boundary-ID file.
#include <fmt/format.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "base/input_files.h"
#include "boundary/bnd_def.h"
#include "grid/grid_pv_handles.h"
#include "plov/plov_binding.h"
#include "salinity/feature.h"
#include "util/num_lib.h"
#include "util/run_def.h"
#include "util/series_times.h"
#include "util/string_lib.h"

namespace zor {

namespace {

[[noreturn]] void no_salinity(const std::string& kind, const std::string& file,
                              const std::string& path, const std::string& why) {
  fatal_stop({"ERROR: Salinity must be specified at multi-wse boundary conditions",
              "  " + kind + " boundary, Boundary ID file " + file + ", path " + path + ": " + why});
}

// Reads the series of one string into record counter+1; `kind` names the boundary kind in
// the messages.
void series_read(const std::string& kind, const std::string& file_in, const std::string& path_in,
                 int ncells, const Array1<int>& cells, const Array1<int>& faces, int& counter) {
  const std::string file(trim_trailing(file_in));
  const std::string path(trim_trailing(path_in));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    no_salinity(kind, file, path, "the file is not a PLOV file");
  std::vector<float> t, v;
  int st = 0, ss = 0;
  {
    const PvFile f(file);
    if (!f.ok()) no_salinity(kind, file, path, "the file is not a PLOV file");
    register_input_file(file);
    const PvGroup g(f.id(), path);
    if (!g.ok()) no_salinity(kind, file, path, "the group is missing");
    int nt = -1, ns = -1;
    PV_GET_PROPERTY_LENGTH(g.id(), "Sal_Times", nt, st);
    if (st < 0 || nt < 1) no_salinity(kind, file, path, "the group has no \"Sal_Times\"");
    PV_GET_PROPERTY_LENGTH(g.id(), "Salinity", ns, ss);
    if (ss < 0 || ns != nt)
      fatal_stop({"ERROR: \"Sal_Times\" and \"Salinity\" differ in length",
                  "  " + kind + " boundary, Boundary ID file " + file + ", path " + path,
                  "  \"Sal_Times\": " + std::to_string(nt) +
                      " values, \"Salinity\": " + std::to_string(ss < 0 ? 0 : ns) + " values"});
    t.resize(static_cast<std::size_t>(nt));
    v.resize(static_cast<std::size_t>(nt));
    PV_READ_PROPERTY_FLOAT(g.id(), "Sal_Times", nt, std::span<float>(t), st);
    PV_READ_PROPERTY_FLOAT(g.id(), "Salinity", nt, std::span<float>(v), ss);
  }
  if (st < 0 || ss < 0) no_salinity(kind, file, path, "its series could not be read");
  check_read_values(t, 1, kDatasetValues, file, "property " + path + "/Sal_Times");
  check_read_values(v, 1, kSalinities, file, "property " + path + "/Salinity");
  // The update searches the series forward in time: each time after the one before, and a
  // record within the run.
  SeriesTimes order;
  for (const float tk : t) {
    const std::string back = order.take(tk, 0, fmt::format("{:g} h", tk));
    if (!back.empty())
      series_time_stop(file, 0, fmt::format("Path {}, \"Sal_Times\": {}", path, back));
  }
  series_within_run(file, fmt::format("Path {}, \"Sal_Times\"", path), t.front(), t.back());

  const int nt = static_cast<int>(t.size());
  auto& r = sal_def.salbnd(++counter);
  r.ntimes = nt;
  r.times.resize(nt);
  r.salts.resize(nt);
  for (int k = 1; k <= nt; ++k) {
    r.times(k) = t[static_cast<std::size_t>(k - 1)];
    r.salts(k) = v[static_cast<std::size_t>(k - 1)];
  }
  r.salbc = r.salts(1);
  r.ncells = ncells;
  r.cells.resize(ncells);
  r.faces.resize(ncells);
  for (int k = 1; k <= ncells; ++k) {
    r.cells(k) = cells(k);
    r.faces(k) = faces(k);
  }
}

}  // namespace

void SALBND_RESIZE() {
  auto& s = sal_def;
  s.salbnd.resize_keep(s.nsalbnd + 1);
  s.salbnd(s.nsalbnd + 1) = sal_bnd_type{};
  ++s.nsalbnd;
}

void SALBND_INIT() {
  auto& s = sal_def;
  const auto& b = bnd_def;
  s.nsalbnd = b.nbndstr;
  s.salbnd = Array1<sal_bnd_type>(s.nsalbnd);
  int counter = 0;
  bnd_each_string(b, [&](const auto& r, const bnd_str_type& str) {
    series_read(bnd_kind_name(str.code), r.bidfile, r.bidpath, r.ncells, r.cells, r.faces, counter);
  });
}

void SALBND_SERIES_READ(const std::string& file, const std::string& path, int ncells,
                        const Array1<int>& cells, const Array1<int>& faces, int& counter) {
  series_read("Open", file, path, ncells, cells, faces, counter);
}

// The salinity a string brings in over the step: the mean over the step of the series, linear
// between its entries, held at the first entry before the first time and at the last entry from
// the last time on (a series of one entry is constant), so that the salt a river carries is the
// series' own whatever the steps' lengths. At the start (no step) the value at the time.
void SALBND_UPDATE() {
  auto& s = sal_def;
  const double t = run_def.timehrs;
  for (int n = 1; n <= s.nsalbnd; ++n) {
    auto& r = s.salbnd(n);
    if (r.ntimes <= 0) continue;
    r.salbc =
        static_cast<float>(series_step_mean({r.times.data(), static_cast<std::size_t>(r.ntimes)}, t,
                                            run_def.stephrs, [&](int k) { return r.salts(k); }));
  }
}

}  // namespace zor
