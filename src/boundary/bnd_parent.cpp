// The list of parent simulations: a parent is its grid file. Every PARENT block naming a grid
// file joins the boundary to that parent; a block sets only the values its lines give, and two
// blocks giving one parent different values stop the run naming both lines.
#include <fmt/format.h>

#include <filesystem>
#include <string>

#include "base/fatal.h"
#include "boundary/bnd_text.h"
#include "boundary/feature.h"
#include "util/card_file.h"
#include "util/string_lib.h"

namespace zor {

namespace {

bool exists(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::string(trim_trailing(name)), ec);
}

using bnd_text::lower_ext;

// Directory and base name of a file, without its extension.
std::string stem_of(const std::string& name) {
  std::string dir, base, ext;
  FILEPARTS(trim_trailing(name), dir, base, ext);
  return dir + base;
}

using bnd_text::blank;

[[noreturn]] void conflict(const parent_sim_type& p, const char* what, int first, int second) {
  const std::string card = card_file.path.string();
  fatal_stop(
      {fmt::format("ERROR: Two PARENT blocks give different {} for the parent grid {}", what,
                   trim_trailing(p.grdfile)),
       fmt::format("  Line {} of {}", first, card), fmt::format("  Line {} of {}", second, card)},
      ToDiag::no);
}

bool same_proj(const proj_type& a, const proj_type& b) {
  return a.hdatum == b.hdatum && a.hsystem == b.hsystem && a.zone == b.zone &&
         a.hunits == b.hunits && a.vdatum == b.vdatum && a.vunits == b.vunits &&
         a.voffset == b.voffset;
}

// Takes a value the block gave when the parent has none yet; a different one stops the run.
template <class Same, class Set>
void merge(parent_sim_type& p, int& have, int given, const char* what, Same same, Set set) {
  if (given == 0) return;
  if (have != 0) {
    if (!same()) conflict(p, what, have, given);
    return;
  }
  set();
  have = given;
}

}  // namespace

void BND_PARENT_FILES(std::string& grdfile, std::string& ctlfile) {
  if (blank(grdfile) && blank(ctlfile))
    fatal_stop({"ERROR: Must specify at the parent grid or control file"}, ToDiag::no,
               "  Press any key to continue.");
  // A parent run of this model names its grid in its own card file (GRID_FILE, or TELESCOPING
  // for a telescoping grid), which the parent set-up reads and whose grid readers check that
  // file: the card file's name with "_grid.h5" is then only the name the parent is known by
  // here, and a telescoping parent has no such file.
  bool named_by_cards = false;
  if (blank(grdfile)) {
    const std::string ext = lower_ext(ctlfile);
    const std::string stem = stem_of(ctlfile);
    if (ext == "15" || ext == "ctl") {
      grdfile = stem + ".14";
      if (!exists(grdfile)) grdfile = stem + ".grd";
    } else if (ext == "zrcards") {
      grdfile = stem + "_grid.h5";
      named_by_cards = true;
    } else {
      fatal_stop({"ERROR: Invalid Parent Control File Name:", std::string(trim_trailing(ctlfile))},
                 ToDiag::no);
    }
  }
  if (!named_by_cards && !exists(grdfile))
    fatal_stop({"ERROR: Could not find Parent Grid File:", std::string(trim_trailing(grdfile))},
               ToDiag::no, "  Press any key to continue.");
  if (blank(ctlfile)) {
    const std::string ext = lower_ext(grdfile);
    const std::string stem = stem_of(grdfile);
    if (ext == "14" || ext == "grd") {
      ctlfile = stem + ".15";
      if (!exists(ctlfile)) ctlfile = stem + ".ctl";
    } else if (ext == "h5") {
      ctlfile = stem + ".zrcards";
    } else {
      fatal_stop({"ERROR: Invalid Parent Grid File Name", std::string(trim_trailing(grdfile))},
                 ToDiag::no);
    }
  }
  if (!exists(ctlfile))
    fatal_stop({"ERROR: Could not find Parent Control File:", std::string(trim_trailing(ctlfile))},
               ToDiag::no, "  Press any key to continue.");
}

int BND_PARENT_ATTACH(const BndBlockValues& blk, int kind) {
  auto& b = bnd_def;
  ParentBlockValues v = blk.parent;
  const bool ctlgiven = !blank(v.ctlfile);
  BND_PARENT_FILES(v.grdfile, v.ctlfile);
  int j = 0;
  for (int k = 1; k <= b.nparentsim && j == 0; ++k)
    if (trim_trailing(b.parentsim(k).grdfile) == trim_trailing(v.grdfile)) j = k;
  if (j == 0) {
    BC_GROW_PARENT();
    j = b.nparentsim;
    b.parentsim(j).grdfile = v.grdfile;
  }
  auto& p = b.parentsim(j);
  // A control file derived from the grid file serves only a parent that has none yet.
  if (ctlgiven)
    merge(
        p, p.lines.ctlfile, v.lines.ctlfile, "control files",
        [&] { return trim_trailing(p.ctlfile) == trim_trailing(v.ctlfile); },
        [&] { p.ctlfile = v.ctlfile; });
  else if (blank(p.ctlfile))
    p.ctlfile = v.ctlfile;
  merge(
      p, p.lines.proj, v.lines.proj, "coordinate systems",
      [&] { return same_proj(p.proj, v.proj); }, [&] { p.proj = v.proj; });
  merge(
      p, p.lines.wse, v.lines.wse, "water-level files",
      [&] {
        return trim_trailing(p.wsefile) == trim_trailing(v.wsefile) &&
               trim_trailing(p.wsepath) == trim_trailing(v.wsepath);
      },
      [&] {
        p.wsefile = v.wsefile;
        p.wsepath = v.wsepath;
      });
  merge(
      p, p.lines.start, v.lines.start, "start times",
      [&] { return p.startjd == v.startjd && p.toffset == v.toffset; },
      [&] {
        p.startjd = v.startjd;
        p.toffset = v.toffset;
        p.startgiven = true;
      });
  p.order = std::max(p.order, blk.wseorder);
  if (kind == kBndNestWsevel) {
    p.readvel = true;
    p.velorder = std::max(p.velorder, blk.velorder);
    merge(
        p, p.lines.vel, v.lines.vel, "velocity files",
        [&] {
          return trim_trailing(p.velfile) == trim_trailing(v.velfile) &&
                 trim_trailing(p.velpath) == trim_trailing(v.velpath);
        },
        [&] {
          p.velfile = v.velfile;
          p.velpath = v.velpath;
        });
  }
  return j;
}

}  // namespace zor
