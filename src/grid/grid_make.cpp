// Writing Cartesian grid files and the grid-maker command.
#include "grid/grid_make.h"

#include <fmt/format.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "base/console.h"
#include "grid/dset_read_lib.h"
#include "plov/source/plov.h"
#include "util/list_read.h"
#include "util/record_read.h"

namespace zor {

namespace fs = std::filesystem;

namespace {

constexpr float kInactiveDepth = -999.0f;

bool increasing(const std::vector<double>& v) {
  double prev = 0.0;
  for (double c : v) {
    if (!(c > prev)) return false;
    prev = c;
  }
  return true;
}

std::string check_description(const CartGridDescription& s) {
  const std::size_t n = s.coordsi.size() * s.coordsj.size();
  if (s.name.empty() || s.name.find('/') != std::string::npos)
    return "the grid name must be one word without \"/\": \"" + s.name + "\"";
  if (s.coordsi.empty() || s.coordsj.empty()) return "the grid needs at least one column and row";
  if (!increasing(s.coordsi) || !increasing(s.coordsj))
    return "the column and row edges must be positive and increasing";
  if (s.celltypes.size() != n || s.depth.size() != n)
    return "the grid has " + std::to_string(n) + " cells but " +
           std::to_string(s.celltypes.size()) + " cell types and " +
           std::to_string(s.depth.size()) + " depths";
  for (std::size_t k = 0; k < s.datasets.size(); ++k) {
    const auto& [name, values] = s.datasets[k];
    if (name.empty() || name.find_first_of("/ \"") != std::string::npos || name == "Depth")
      return "a dataset name must be one word without \"/\", other than Depth: \"" + name + "\"";
    for (std::size_t j = 0; j < k; ++j)
      if (s.datasets[j].first == name) return "the dataset " + name + " is given twice";
    if (values.size() != n)
      return "the dataset " + name + " has " + std::to_string(values.size()) + " values for " +
             std::to_string(n) + " cells";
  }
  return {};
}

// Writes the grid into an open file; returns "" or the step that failed.
std::string write_contents(plov::hid_t file, const CartGridDescription& s) {
  using namespace plov;
  hid_t grid = -1, props = -1, depth = -1;
  std::string err;
  auto fail = [&](const std::string& what) {
    if (err.empty()) err = "could not write " + what;
  };
  if (pvCreateGridGroup(file, s.name.c_str(), &grid) < 0) fail("the grid group " + s.name);
  const int ni = static_cast<int>(s.coordsi.size()), nj = static_cast<int>(s.coordsj.size());
  const int n = ni * nj;
  if (err.empty() && pvWritePropertyDouble(grid, "CoordsI", ni, s.coordsi.data(), 0) < 0)
    fail("CoordsI");
  if (err.empty() && pvWritePropertyDouble(grid, "CoordsJ", nj, s.coordsj.data(), 0) < 0)
    fail("CoordsJ");
  if (err.empty() && pvCreatePropertyGroup(grid, &props) < 0) fail("the PROPERTIES group");
  if (err.empty() && pvWritePropertyInt(props, "CellTypes", n, s.celltypes.data(), 0) < 0)
    fail("CellTypes");
  if (err.empty() && pvCreateScalarDataset(grid, "Datasets/Depth", "m", "hours", 0, &depth) < 0)
    fail("the Depth dataset");
  if (err.empty() && pvWriteScalarTimestep(depth, 0.0, n, s.depth.data()) < 0) fail("the depths");
  if (depth > 0) pvCloseGroup(depth);
  for (const auto& [name, values] : s.datasets) {
    if (!err.empty()) break;
    hid_t dset = -1;
    const std::string path = "Datasets/" + name;
    if (pvCreateScalarDataset(grid, path.c_str(), "none", "hours", 0, &dset) < 0)
      fail("the dataset " + name);
    if (err.empty() && pvWriteScalarTimestep(dset, 0.0, n, values.data()) < 0)
      fail("the values of " + name);
    if (dset > 0) pvCloseGroup(dset);
  }
  if (props > 0) pvCloseGroup(props);
  if (grid > 0) pvCloseGroup(grid);
  return err;
}

// The values of a text file of one value per cell: nj rows of ni values, the first row the
// southernmost, each row starting on a new line and running over as many lines as it needs.
// The line that ends a row holds nothing after the row's values but a comment, and no line holds
// a decimal comma ("2,5" reads as the two values 2 and 5 and shifts every value after it; values
// joined by commas alone, "1.0,2.0,3.0", are a list). "" or the reason the file could not be
// read, naming the file and the line.
std::string read_numbers(const fs::path& file, std::vector<float>& values, int ni, int nj,
                         const std::string& what = "depth") {
  // The tool reports a fault by its text, without the run's stop and its prompt: the lines come
  // from the record reader unchecked, and each is held here to the item rules and the rows'
  // ends by the finders every record read uses.
  RecordReader in;
  if (!in.open(file.string(), "grid-depth"))
    return "could not open the " + what + " file " + file.string();
  const std::string name = file.string();
  std::string line;
  int lineno = 0;
  auto at = [&](int l) { return "line " + std::to_string(l) + " of " + name; };
  for (int j = 1; j <= nj; ++j) {
    int got = 0;
    while (got < ni) {
      if (!in.next_free_line(line))
        return "the " + what + " file " + name + " ends after line " + std::to_string(lineno) +
               " inside row " + std::to_string(j) + " of " + std::to_string(nj) + " (" +
               std::to_string(ni) + " values a row, each row from a new line)";
      lineno = in.line_number();
      const std::vector<ListItem> items = list_items(line);
      if (const std::size_t bad = item_rule_breach(items); bad < items.size())
        return at(lineno) + ": item " + std::to_string(bad + 1) +
               (items[bad].slash ? " is a lone slash" : " is empty") + ": \"" + line +
               "\"; every value of a row is written, separated by blanks or by one comma";
      // The one rule of a comma between two numbers (list_read.h): a list joined by commas alone
      // is read as such; a comma is a decimal one on a line whose numbers stand apart by blanks,
      // where it splits a row's last number, or where a value is left over.
      const auto comma_stop = [&] {
        return at(lineno) + ": a number is written with a decimal comma: \"" + line + "\"; " +
               kDecimalCommaRule;
      };
      if (decimal_comma_among(items, items.size()) < items.size()) return comma_stop();
      std::size_t k = 0;
      for (; k < items.size() && got < ni; ++k) {
        if (items[k].null) continue;
        float v = 0.0f;
        if (!list_parse(items[k].text, v))
          return at(lineno) + ": \"" + items[k].text + "\" is not a number";
        values.push_back(v);
        ++got;
      }
      if (got == ni) {
        if (k > 0 && number_goes_on(items, k - 1)) return comma_stop();
        if (const std::string left = items_left_over(items, k); !left.empty()) {
          if (holds_decimal_comma(items)) return comma_stop();
          return at(lineno) + " holds more values than row " + std::to_string(j) + " takes (" +
                 std::to_string(ni) + " values a row): " + left;
        }
        if (const std::string unit = units_word_left(items, k); !unit.empty())
          return at(lineno) + " gives a units word after row " + std::to_string(j) + ": " + unit +
                 "; the values of the file are taken as written";
      }
    }
  }
  while (in.next_free_line(line)) {
    lineno = in.line_number();
    if (!list_number_after(list_items(line), 0).empty())
      return "the " + what + " file " + name + " holds more than its " + std::to_string(nj) +
             " rows of " + std::to_string(ni) + " values: " + at(lineno) + ": \"" + line + "\"";
  }
  return {};
}

void usage() {
  con_lines({
      "Writes a Cartesian grid file.",
      "Usage: zor_make_grid --out FILE --ni N --nj N --dx D --dy D [--name NAME]",
      "         [--depth D0] [--slope-x SX] [--slope-y SY] [--depth-file FILE]",
      "         [--dataset NAME VALUE|FILE]... [--force]",
      "  depth (m, positive down) = D0 + SX x + SY y at each cell centre, or one value per",
      "  cell from the depth file (rows from the south, columns from the west; -999 marks an",
      "  inactive cell)",
      "  --dataset writes the scalar dataset <grid>/Datasets/NAME: one value for every cell,",
      "  or one value per cell from a text file laid out like the depth file",
  });
}

int fail_with(const std::string& text) {
  con_line("ERROR: " + text);
  return 1;
}

}  // namespace

std::string grid_write_cart_file(const fs::path& file, const CartGridDescription& desc) {
  if (std::string e = check_description(desc); !e.empty()) return e;
  fs::path partial = file;
  partial += ".partial";
  std::error_code ec;
  fs::remove(partial, ec);
  // The operating system's reason for a failed write, flush or close (a full disk): the
  // library counts them, so the count before the file is begun tells whether one was ours.
  const int failures_before = plov::pvGetWriteFailures(nullptr);
  auto with_reason = [&](std::string what) {
    std::string reason;
    if (plov::pvGetWriteFailures(&reason) > failures_before && !reason.empty())
      what += " (" + reason + ")";
    return what;
  };
  plov::hid_t fid = -1;
  if (plov::pvCreateFile(partial.string().c_str(), &fid, true) < 0) {
    std::string why;
    if (!fs::is_directory(partial.parent_path().empty() ? fs::path(".") : partial.parent_path(),
                          ec))
      why = " (no such directory)";
    return with_reason("could not create " + partial.string()) + why;
  }
  std::string err = write_contents(fid, desc);
  if (!err.empty()) err += " to " + partial.string();
  if (plov::pvCloseFile(fid) < 0 && err.empty()) err = "could not close " + partial.string();
  if (!err.empty()) err = with_reason(err) + "; " + file.string() + " is not written";
  if (err.empty()) {
    fs::rename(partial, file, ec);
    if (ec)
      err = "could not rename " + partial.string() + " to " + file.string() + " (" + ec.message() +
            ")";
  }
  if (!err.empty()) fs::remove(partial, ec);
  return err;
}

std::vector<std::string> grid_cart_cards(const std::string& file, const std::string& name) {
  return {"GRID_FILE \"" + file + "\"",
          "BATHYMETRY_DATASET \"" + file + "\" \"" + name + "/Datasets/Depth\"",
          "GRID_CELL_TYPES \"" + name + "/PROPERTIES/CellTypes\""};
}

int grid_make_main(const std::vector<std::string>& args) {
  std::map<std::string, std::string> opt;
  bool force = false;
  const std::vector<std::string> known = {"--out",     "--ni",        "--nj",    "--dx",
                                          "--dy",      "--name",      "--depth", "--slope-x",
                                          "--slope-y", "--depth-file"};
  std::vector<std::pair<std::string, std::string>> datasets;  // name, value or file
  for (std::size_t a = 0; a < args.size(); ++a) {
    if (args[a] == "--force") {
      force = true;
      continue;
    }
    if (args[a] == "--dataset") {
      if (a + 2 >= args.size()) {
        usage();
        return fail_with("--dataset needs a name and a value or file");
      }
      datasets.emplace_back(args[a + 1], args[a + 2]);
      a += 2;
      continue;
    }
    if (args[a] == "--help" || args[a] == "-h") {
      usage();
      return 0;
    }
    bool ok = false;
    for (const auto& k : known) ok = ok || args[a] == k;
    if (!ok || a + 1 >= args.size()) {
      usage();
      return fail_with(ok ? "no value after " + args[a] : "unknown option " + args[a]);
    }
    opt[args[a]] = args[a + 1];
    ++a;
  }
  for (const char* req : {"--out", "--ni", "--nj", "--dx", "--dy"}) {
    if (!opt.count(req)) {
      usage();
      return fail_with(std::string("missing ") + req);
    }
  }
  int ni = 0, nj = 0;
  double dx = 0.0, dy = 0.0, d0 = 1.0, sx = 0.0, sy = 0.0;
  auto number = [&](const char* key, auto& v) {
    return !opt.count(key) || list_parse(opt[key], v);
  };
  if (!number("--ni", ni) || !number("--nj", nj) || ni < 1 || nj < 1)
    return fail_with("--ni and --nj must be positive whole numbers");
  if (static_cast<long long>(ni) * nj > 2000000000LL) return fail_with("too many cells");
  if (!number("--dx", dx) || !number("--dy", dy) || !(dx > 0.0) || !(dy > 0.0))
    return fail_with("--dx and --dy must be positive numbers");
  if (!number("--depth", d0) || !number("--slope-x", sx) || !number("--slope-y", sy))
    return fail_with("--depth, --slope-x and --slope-y must be numbers");
  // The grid reader takes edges up to kGridCoordinates from the origin, stored in single
  // precision: the last edge must lie within it, and each edge above the one before it.
  for (const auto& [key, d, count] : {std::tuple{"--dx", dx, ni}, std::tuple{"--dy", dy, nj}}) {
    const double extent = d * count;
    if (!(extent <= kGridCoordinates.limit))
      return fail_with(
          fmt::format("{} {:g} gives {} cells an extent of {:g} m; a grid reaches at "
                      "most {:g} m from its origin",
                      key, d, count, extent, kGridCoordinates.limit));
    if (!(static_cast<float>(extent) > static_cast<float>(extent - d)))
      return fail_with(
          fmt::format("{} {:g} is too small for an extent of {:g} m: the last edges, "
                      "stored in single precision, would not increase",
                      key, d, extent));
  }

  const fs::path out = opt["--out"];
  std::error_code ec;
  if (fs::exists(out, ec) && !force)
    return fail_with(out.string() + " exists; give --force to replace it");

  CartGridDescription desc;
  if (opt.count("--name")) desc.name = opt["--name"];
  for (int i = 1; i <= ni; ++i) desc.coordsi.push_back(dx * i);
  for (int j = 1; j <= nj; ++j) desc.coordsj.push_back(dy * j);
  const std::size_t n = static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj);
  if (opt.count("--depth-file")) {
    if (std::string e = read_numbers(opt["--depth-file"], desc.depth, ni, nj); !e.empty())
      return fail_with(e);
    for (float d : desc.depth) desc.celltypes.push_back(d == kInactiveDepth ? 0 : 1);
  } else {
    // Depth at the cell centre (x, y) = ((i - 1/2) dx, (j - 1/2) dy).
    for (int j = 1; j <= nj; ++j) {
      for (int i = 1; i <= ni; ++i) {
        const double x = (i - 0.5) * dx, y = (j - 0.5) * dy;
        desc.depth.push_back(static_cast<float>(d0 + sx * x + sy * y));
        desc.celltypes.push_back(1);
      }
    }
  }
  // A source that reads as a number is a constant; anything else names a text file.
  for (const auto& [name, source] : datasets) {
    std::vector<float> values;
    if (float c = 0.0f; list_parse(source, c)) {
      values.assign(n, c);
    } else {
      if (std::string e = read_numbers(source, values, ni, nj, "dataset " + name); !e.empty())
        return fail_with(e);
    }
    desc.datasets.emplace_back(name, std::move(values));
  }
  // The grid reader takes depths of active cells up to kGridDepths.
  for (std::size_t k = 0; k < n; ++k)
    if (desc.celltypes[k] > 0 && !in_range(kGridDepths, desc.depth[k]))
      return fail_with(
          fmt::format("the depth {:g} m of cell {} lies beyond the {:g} m a grid "
                      "reader takes",
                      desc.depth[k], k + 1, kGridDepths.limit));
  if (std::string e = grid_write_cart_file(out, desc); !e.empty()) return fail_with(e);
  con_line("Wrote " + std::to_string(ni) + " x " + std::to_string(nj) + " grid to " + out.string() +
           "; cards:");
  con_lines(grid_cart_cards(out.string(), desc.name));
  for (const auto& d : desc.datasets)
    con_line("Dataset " + d.first + ": \"" + desc.name + "/Datasets/" + d.first + "\"");
  return 0;
}

}  // namespace zor
