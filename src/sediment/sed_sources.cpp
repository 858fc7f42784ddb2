// The sediment series table: transport-rate series (kg/s) that enter the model through cell
// strings, read from the string groups of PLOV files.
//
// A group carries a series when it holds "Sed_Times" (hours); the rates are either one total,
// "Sediment", or one property per size class, "Sediment_1" .. "Sediment_<nsed>", each with one
// value per time. Records, in this order:
//   1. flux cell strings of SEDIMENT_FLUX_CELLSTRING cards (each from its own card's file),
//      with the cells and open faces of their "Cells" as for a flow boundary string;
//   2. flow boundary strings of the flux, tidal or harmonic, single water-level and multiple
//      water-level kinds whose group in their boundary-ID file holds a series, with the
//      boundary's cells and open faces;
//   3. source cell strings of SEDIMENT_SOURCE_CELLSTRING cards, with their cells only.
// The inflow step applies records 1..nsedbnd (groups 1 and 2); the source records are kept
// for a source term the sediment step does not have yet.
#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/input_files.h"
#include "boundary/bnd_def.h"
#include "forcing/feature.h"
#include "grid/grid_lib.h"
#include "grid/grid_pv_handles.h"
#include "plov/plov_binding.h"
#include "sediment/sed_def.h"
#include "sediment/sed_lib.h"
#include "util/run_def.h"
#include "util/series_times.h"
#include "util/string_lib.h"

namespace zor {

namespace {

namespace fs = std::filesystem;

// Where a series comes from, for the messages.
struct SeriesPlace {
  std::string file;
  std::string path;
  bool source = false;  // a source cell string (else a boundary string)
};

[[noreturn]] void invalid_format(const SeriesPlace& at, const std::string& property,
                                 const std::string& why) {
  fatal_stop(
      {std::string("ERROR: Invalid input format for sediment ") +
           (at.source ? "source" : "boundary condition"),
       fmt::format("  File: {}, path: {}, property \"{}\": {}", at.file, at.path, property, why)});
}

// Reads property `name` of group g, which must hold n values, into column j of rates. False
// when the group has no such property.
bool rate_column(hid_t g, const SeriesPlace& at, const std::string& name, int n,
                 Array2<float>& rates, int j) {
  int m = 0, st = 0;
  PV_GET_PROPERTY_LENGTH(g, name, m, st);
  if (st < 0) return false;
  if (m != n)
    invalid_format(at, name,
                   fmt::format("{} values against {} times in \"Sed_Times\"", std::max(m, 0), n));
  std::vector<float> v(static_cast<std::size_t>(n));
  PV_READ_PROPERTY_FLOAT(g, name, n, std::span<float>(v), st);
  if (st < 0) invalid_format(at, name, "the values cannot be read");
  for (int k = 1; k <= n; ++k) rates(k, j) = v[static_cast<std::size_t>(k - 1)];
  return true;
}

// The series of group g into r: times, rates and form (1 total rate, 2 rate per class; 3 and 4
// for a source string). False, with r untouched, when the group holds no "Sed_Times".
bool read_series(hid_t g, const SeriesPlace& at, sed_bnd_type& r) {
  int n = 0, st = 0;
  PV_GET_PROPERTY_LENGTH(g, "Sed_Times", n, st);
  if (st < 0) return false;
  if (n < 1) invalid_format(at, "Sed_Times", "the series holds no time");
  std::vector<float> t(static_cast<std::size_t>(n));
  PV_READ_PROPERTY_FLOAT(g, "Sed_Times", n, std::span<float>(t), st);
  if (st < 0) invalid_format(at, "Sed_Times", "the values cannot be read");
  // The inflow step searches the series forward in time: each time after the one before, and a
  // record within the run.
  SeriesTimes order;
  for (const float tk : t) {
    const std::string back = order.take(tk, 0, fmt::format("{:g} h", tk));
    if (!back.empty())
      series_time_stop(at.file, 0, fmt::format("Path {}, \"Sed_Times\": {}", at.path, back));
  }
  series_within_run(at.file, fmt::format("Path {}, \"Sed_Times\"", at.path), t.front(), t.back());

  const int nsed = std::max(sed_def.nsed, 1);
  Array2<float> rates(n, nsed, 0.0f);
  int imode = 1;
  if (!rate_column(g, at, "Sediment", n, rates, 1)) {
    imode = 2;
    for (int k = 1; k <= nsed; ++k) {
      const std::string name = "Sediment_" + std::to_string(k);
      if (!rate_column(g, at, name, n, rates, k))
        invalid_format(at, name, "the group has neither \"Sediment\" nor this size class's rates");
    }
  }
  r.ntimes = n;
  r.imode = at.source ? imode + 2 : imode;
  r.times.resize(n);
  for (int k = 1; k <= n; ++k) r.times(k) = t[static_cast<std::size_t>(k - 1)];
  r.rates = std::move(rates);
  return true;
}

// ---- Flow boundary strings ----

// A record for the boundary string of rec when its group holds a series. A string whose
// boundary-ID file is not a PLOV file, or whose group has no series, has none.
template <class Rec>
void boundary_string_series(const Rec& rec, std::vector<sed_bnd_type>& out) {
  const SeriesPlace at{std::string(trim_trailing(rec.bidfile)),
                       std::string(trim_trailing(rec.bidpath)), false};
  std::error_code ec;
  if (!fs::is_regular_file(at.file, ec)) return;
  sed_bnd_type r;
  {
    const PvFile f(at.file);
    if (!f.ok()) return;
    register_input_file(at.file);
    const PvGroup g(f.id(), at.path);
    if (!g.ok() || !read_series(g.id(), at, r)) return;
  }
  r.ncells = rec.ncells;
  r.cells = rec.cells;
  r.faces = rec.faces;
  r.label = bnd_label(rec);
  out.push_back(std::move(r));
}

// ---- Cell strings of the sediment cards ----

// The card file's directory, with its trailing separator ("" for the working directory).
std::string card_directory() {
  if (!run_def.flowpath.empty()) return run_def.flowpath;
  std::string dir, name, ext;
  FILEPARTS(run_def.flowfile, dir, name, ext);
  return dir;
}

// The file of a card-given string: a blank name is the model parameter file (the card file's
// base name followed by "_mp.h5"); a name without a directory is in the card file's directory.
std::string card_string_file(const std::string& given) {
  std::string file(trim_trailing(given));
  std::string dir, name, ext;
  if (file.empty()) {
    FILEPARTS(run_def.flowfile, dir, name, ext);
    file = (name.empty() ? run_def.flowname : name) + "_mp.h5";
  }
  FILEPARTS(file, dir, name, ext);
  if (dir.empty()) file = card_directory() + file;
  return file;
}

// A record for a string of `card` (its file as given on the card, its group path, the card's
// line in the card file, "" when unknown) when its group holds a series.
void card_string_series(const std::string& card, const std::string& given, const std::string& path,
                        const std::string& place, bool source, std::vector<sed_bnd_type>& out) {
  const SeriesPlace at{card_string_file(given), std::string(trim_trailing(path)), source};
  std::error_code ec;
  if (!fs::exists(at.file, ec))
    fatal_stop({fmt::format("ERROR: {:<200} does not exist", at.file)}, ToDiag::no);
  const std::string named_by = fmt::format("  Card {} in {}", card, run_def.flowfile);
  sed_bnd_type r;
  {
    const PvFile f(at.file);
    if (!f.ok())
      fatal_stop(
          {"ERROR: Sediment cell string file is not a PLOV file", "  File: " + at.file, named_by});
    register_input_file(at.file);
    const PvGroup g(f.id(), at.path);
    if (!g.ok())
      fatal_stop({"ERROR: Sediment cell string not found",
                  fmt::format("  File: {}, path: {}", at.file, at.path), named_by});
    if (!read_series(g.id(), at, r)) return;
  }
  r.label = fmt::format("{}, path {}", at.file, at.path);
  if (source) {
    // Source cells need no face: the ids of "Cells" become computational cells.
    Array1<int> ids;
    int n = 0;
    BNDID_PLOV_READ(at.file, at.path, n, ids);
    std::vector<std::string> where = {
        fmt::format("  Cell string file: {}, path: {}", at.file, at.path)};
    if (!place.empty()) where.push_back(place);
    CELL_ID_MAP(n, ids, where);
    r.ncells = n;
    r.cells = std::move(ids);
    r.faces.resize(n, 0);
  } else {
    // Sediment enters through the open faces of the string, as at a flow boundary.
    int id = 0;
    BNDID_RESOLVE(at.file, at.path, 1, id, r.ncells, r.cells, r.faces);
  }
  out.push_back(std::move(r));
}

// The file of card string i: its own card's, or the kind's single file when no list was kept.
const std::string& string_file(const Array1<std::string>& files, const std::string& last, int i) {
  return i <= files.size() ? files(i) : last;
}

// The card line of card string i, "" when none was kept.
std::string string_place(const Array1<std::string>& places, int i) {
  return i <= places.size() ? places(i) : std::string();
}

}  // namespace

void SED_SOURCES_READ() {
  auto& s = sed_def;
  std::vector<sed_bnd_type> recs;

  for (int i = 1; i <= s.sedbndpath.size(); ++i)
    card_string_series("SEDIMENT_FLUX_CELLSTRING", string_file(s.sedbndfiles, s.sedbndfile, i),
                       s.sedbndpath(i), "", false, recs);

  for (int kind : {kBndFlux, kBndTidal, kBndWse, kBndMwse})
    bnd_kind_records(bnd_def, kind, [&](const auto& list, int n) {
      for (int k = 1; k <= n; ++k) {
        const std::size_t had = recs.size();
        boundary_string_series(list(k), recs);
        if (recs.size() == had) continue;
        recs.back().bndkind = kind;
        recs.back().bndrec = k;
      }
    });
  const int nbnd = static_cast<int>(recs.size());

  for (int i = 1; i <= s.sedsrcpath.size(); ++i)
    card_string_series("SEDIMENT_SOURCE_CELLSTRING", string_file(s.sedsrcfiles, s.sedsrcfile, i),
                       s.sedsrcpath(i), string_place(s.sedsrcplace, i), true, recs);
  const int nsrc = static_cast<int>(recs.size()) - nbnd;
  if (nsrc > 0)
    warn({"WARNING: Sediment source series are read but not applied",
          fmt::format("  {} SEDIMENT_SOURCE_CELLSTRING series: the sediment step adds no source "
                      "rates to its cells",
                      nsrc)});

  s.nsedbnd = nbnd;
  s.nsedsrc = nsrc;
  s.nsedrec = nbnd + nsrc;
  s.sedbnd = Array1<sed_bnd_type>(s.nsedrec);
  for (int k = 1; k <= s.nsedrec; ++k)
    s.sedbnd(k) = std::move(recs[static_cast<std::size_t>(k - 1)]);
  s.sedbndrate = Array2<float>(s.nsedrec, std::max(s.nsed, 1), 0.0f);
}

}  // namespace zor
