// Initial-condition files from a level plane or a level step.
#include "output/initcond_file.h"

#include <map>
#include <system_error>

#include "base/console.h"
#include "grid/grid_make.h"
#include "plov/source/plov.h"
#include "util/list_read.h"

namespace zor {

namespace fs = std::filesystem;

// Returns one level per cell with i running fastest, so cell (i, j) sits at index (j - 1) * ni + i
// - 1. The caller must pass sizes that are already checked, because ni and nj set the reservation
// as well as the loops.
std::vector<float> initcond_levels(int ni, int nj, double dx, double dy,
                                   const LevelDescription& desc) {
  std::vector<float> eta;
  eta.reserve(static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj));
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      // Levels are taken at cell centres: with dx = 10, cells 1 and 2 lie at x = 5 and 15.
      const double x = (i - 0.5) * dx, y = (j - 0.5) * dy;
      // A step uses only xstep, west and east; the plane's terms play no part. A centre exactly on
      // xstep gets the east level: with xstep = 15 the cell at 5 is west and the one at 15 is
      // east.
      const double level = desc.step ? (x < desc.xstep ? desc.west : desc.east)
                                     : desc.l0 + desc.sx * x + desc.sy * y;
      eta.push_back(static_cast<float>(level));
    }
  return eta;
}

// Returns an empty string on success and the error text otherwise. The data go to a ".partial"
// file beside the target and are renamed over it only after a clean close, so a failed write
// leaves an earlier file as it was.
std::string initcond_write_file(const fs::path& file, const std::vector<float>& eta) {
  using namespace plov;
  if (eta.empty()) return "no water levels to write";
  fs::path partial = file;
  partial += ".partial";
  std::error_code ec;
  fs::remove(partial, ec);
  // The operating system's reason for a failed write (a full disk), as the grid writer gives it.
  const int failures_before = pvGetWriteFailures(nullptr);
  // The failure count is compared with the one taken at the start, so that a reason left by an
  // earlier write is not attached to this error.
  auto with_reason = [&](std::string what) {
    std::string reason;
    if (pvGetWriteFailures(&reason) > failures_before && !reason.empty())
      what += " (" + reason + ")";
    return what;
  };
  hid_t fid = -1;
  if (pvCreateFile(partial.string().c_str(), &fid, true) < 0)
    return with_reason("could not create " + partial.string());
  std::string err;
  hid_t dset = -1;
  if (pvCreateScalarDataset(fid, "Datasets/Water_Elevation", "m", "hours", 0, &dset) < 0)
    err = "could not write the Water_Elevation dataset";
  // The single time level is stamped 0 h, the time that lets a hot start without an
  // INITIAL_CONDITION_TIME card begin at zero.
  if (err.empty() && pvWriteScalarTimestep(dset, 0.0, static_cast<int>(eta.size()), eta.data()) < 0)
    err = "could not write the water levels";
  if (dset > 0) pvCloseGroup(dset);
  if (!err.empty()) err += " to " + partial.string();
  // The file is closed after an error too, but a failed close is reported only when nothing failed
  // before it, so the first cause is kept.
  if (pvCloseFile(fid) < 0 && err.empty()) err = "could not close " + partial.string();
  if (!err.empty()) err = with_reason(err) + "; " + file.string() + " is not written";
  if (err.empty()) {
    fs::rename(partial, file, ec);
    if (ec)
      err = "could not rename " + partial.string() + " to " + file.string() + " (" + ec.message() +
            ")";
  }
  // By now the message holds the rename's reason, so ec can be reused here.
  if (!err.empty()) fs::remove(partial, ec);
  return err;
}

namespace {

int fail_with(const std::string& text) {
  con_line("ERROR: " + text);
  return 1;
}

bool number(const std::string& text, double& v) { return list_parse(text, v); }

}  // namespace

// Everything that can be refused from the arguments is tested before the grid maker runs; the
// levels are computed and written only after it returns 0.
int grid_make_initcond_main(const std::vector<std::string>& args) {
  // Takes out the initial-condition options; the rest belongs to the grid maker.
  std::vector<std::string> grid_args;
  std::map<std::string, std::vector<std::string>> opt;
  const std::map<std::string, int> arity = {{"--init-file", 1},
                                            {"--level", 1},
                                            {"--level-slope-x", 1},
                                            {"--level-slope-y", 1},
                                            {"--level-step", 3}};
  bool force = false, help = false;
  for (std::size_t a = 0; a < args.size(); ++a) {
    const auto it = arity.find(args[a]);
    if (it == arity.end()) {
      // These flags are noted here and still passed on, since the grid maker receives them too.
      if (args[a] == "--force") force = true;
      if (args[a] == "--help" || args[a] == "-h") help = true;
      grid_args.push_back(args[a]);
      continue;
    }
    // The last value sits at a + count and must be a valid index: "--level-step" at index 1 of 4
    // arguments needs index 4 and is refused.
    if (a + it->second >= args.size())
      return fail_with(args[a] + " needs " + std::to_string(it->second) + " value(s)");
    // A repeated option replaces its earlier values, so the last one counts.
    opt[args[a]].assign(args.begin() + static_cast<long>(a) + 1,
                        args.begin() + static_cast<long>(a) + 1 + it->second);
    a += static_cast<std::size_t>(it->second);
  }
  if (help) {
    const int status = grid_make_main(grid_args);
    con_lines({"  [--init-file FILE [--level L0] [--level-slope-x SX] [--level-slope-y SY]",
               "                    [--level-step X0 W E]]",
               "  also writes an initial-condition file (\"Datasets/Water_Elevation\" at 0 h):",
               "  level (m) = L0 + SX x + SY y at each cell centre, or W west of x = X0 and E",
               "  east of it"});
    return status;
  }
  if (!opt.count("--init-file")) {
    for (const char* o : {"--level", "--level-slope-x", "--level-slope-y", "--level-step"})
      if (opt.count(o)) return fail_with(std::string(o) + " needs --init-file");
    return grid_make_main(grid_args);
  }

  LevelDescription desc;
  // An option that was not given counts as success and leaves v at its default; false means only
  // that a given value is not a number.
  auto get = [&](const char* o, int k, double& v) {
    return !opt.count(o) || number(opt[o][static_cast<std::size_t>(k)], v);
  };
  if (!get("--level", 0, desc.l0) || !get("--level-slope-x", 0, desc.sx) ||
      !get("--level-slope-y", 0, desc.sy))
    return fail_with("--level, --level-slope-x and --level-slope-y must be numbers");
  if (opt.count("--level-step")) {
    desc.step = true;
    if (!get("--level-step", 0, desc.xstep) || !get("--level-step", 1, desc.west) ||
        !get("--level-step", 2, desc.east))
      return fail_with("--level-step takes three numbers: X0 W E");
  }

  // The grid size, as the grid maker reads it (it checks the values itself).
  double ni = 0, nj = 0, dx = 0, dy = 0;
  for (std::size_t a = 0; a + 1 < grid_args.size(); ++a) {
    if (grid_args[a] == "--ni") number(grid_args[a + 1], ni);
    if (grid_args[a] == "--nj") number(grid_args[a + 1], nj);
    if (grid_args[a] == "--dx") number(grid_args[a + 1], dx);
    if (grid_args[a] == "--dy") number(grid_args[a + 1], dy);
  }
  const fs::path init = opt["--init-file"][0];
  std::error_code ec;
  if (fs::exists(init, ec) && !force)
    return fail_with(init.string() + " exists; give --force to replace it");
  // Both paths are made absolute and normalised first, so "a/../g.h5" matches "g.h5". With one
  // name for both, the rename would replace the grid just made.
  for (std::size_t a = 0; a + 1 < grid_args.size(); ++a)
    if (grid_args[a] == "--out" && (fs::absolute(grid_args[a + 1], ec).lexically_normal() ==
                                    fs::absolute(init, ec).lexically_normal()))
      return fail_with("--init-file must differ from the grid file " + grid_args[a + 1]);

  if (const int status = grid_make_main(grid_args); status != 0) return status;
  const auto eta = initcond_levels(static_cast<int>(ni), static_cast<int>(nj), dx, dy, desc);
  if (std::string e = initcond_write_file(init, eta); !e.empty()) return fail_with(e);
  con_line("Wrote the initial water levels to " + init.string() + "; card:");
  con_line("INITIAL_CONDITION_FILE \"" + init.string() + "\"");
  return 0;
}

}  // namespace zor
