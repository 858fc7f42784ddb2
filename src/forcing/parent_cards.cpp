// The card file of a parent run of this model: which grid it used and how that grid lies
// (origin, angle, coordinate system), when it started, and where it wrote its water levels and
// currents. The file is read through a card-file state of its own, so the flow card file keeps
// its place; every card of the parent that nesting does not need is passed over.
#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "forcing/nest.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/card_word.h"
#include "util/date_lib.h"
#include "util/list_read.h"
#include "util/string_lib.h"
#include "util/unitconv_lib.h"

namespace zor {

namespace {

[[noreturn]] void bad_line(const CardFileState& cf, const std::string& what) {
  fatal_stop({"ERROR: " + what, fmt::format("  Line {} of parent control file {}: {}", cf.current,
                                            cf.path.string(), card_current_line(cf))},
             ToDiag::no);
}

// The word after the card word; a line without one stops the run.
std::string value_word(const CardFileState& cf, const std::string& card) {
  std::string word, value;
  if (list_read(card_current_line(cf), {&word, &value}) != 0 || value.empty())
    bad_line(cf, "No value on the card " + card);
  return value;
}

// A file named in the parent's card file: a name without a directory is the parent card
// file's neighbour; a name with a directory part is used as written.
std::string file_value(const CardFileState& cf, const std::string& card, const std::string& dir) {
  const std::string name = value_word(cf, card);
  std::string d, n, e;
  FILEPARTS(name, d, n, e);
  return d.empty() ? dir + name : name;
}

// A real with an optional units word, in the units given; an unreadable value stops the run.
float real_value(const CardFileState& cf, const std::string& card, std::string_view units) {
  // A word written for the value names the value and the parent's card file.
  const std::vector<ListItem> items = list_items(card_current_line(cf));
  float written = 0.0f;
  if (items.size() < 2 || items[1].null || comment_item(items[1]))
    bad_line(cf, "No value on the card " + card);
  if (items.size() >= 2 && !items[1].null && !comment_item(items[1]) &&
      !list_parse(items[1].text, written))
    bad_line(cf, fmt::format("Invalid value {} for card {}", items[1].text, card));
  float value = std::numeric_limits<float>::quiet_NaN();
  int status = 0;
  CARD_VALUE_UNITS(cf, units, units, value, status);
  if (status > 0 || !std::isfinite(value)) bad_line(cf, "Could not read the value of " + card);
  return value;
}

// The start hour, in hours or the units word after it, converted in double precision: a whole
// hour written in another unit ("360 min") stays whole, as the card at the top level of a card
// file reads it.
double hour_value(const CardFileState& cf, const std::string& card) {
  card_value_whole(cf);
  const std::vector<ListItem> items = list_items(card_current_line(cf));
  double hours = 0.0;
  if (items.size() < 2 || items[1].null || !list_parse(items[1].text, hours) ||
      !std::isfinite(hours))
    bad_line(cf, "Could not read the value of " + card);
  UNITCONV(card_units_word(2, "hrs", cf), "hrs", hours);
  return hours;
}

// Both codes LOCAL: an undefined, local system.
bool local_both(const proj_type& p) { return p.hdatum == kDatumLocal && p.hsystem == kSysLocal; }
bool local_any(const proj_type& p) { return p.hdatum == kDatumLocal || p.hsystem == kSysLocal; }

}  // namespace

void PARENT_CARDS_READ(parent_sim_type& par, double& startjd) {
  par.xorigin = 0.0f;
  par.yorigin = 0.0f;
  par.angle = 0.0f;
  const std::string ctlfile(trim_trailing(par.ctlfile));
  con_lines({"Reading parent ZOR grid control file:", ctlfile});

  std::string dir, name, ext;
  FILEPARTS(ctlfile, dir, name, ext);
  std::string label = "Simulation";

  std::error_code ec;
  CardFileState cf;
  if (!std::filesystem::is_regular_file(ctlfile, ec) || !card_file_open(cf, ctlfile))
    fatal_stop({"ERROR: Could not find parent control file:", ctlfile}, ToDiag::no);

  par.telgrid = false;
  startjd = -999.0;
  int year = 0, month = 0, day = 0;  // the date last set by a date card
  bool dateset = false;
  std::string line;
  while (card_next_line(cf, line)) {
    const std::string card = card_word(line);
    if (card == "END_PARAMETERS") break;
    if (card == "SIMULATION_LABEL") {
      label = value_word(cf, card);
    } else if (card == "GRID_CELL_TYPES") {
      par.celltypespath = value_word(cf, card);
    } else if (card == "GRID_FILE") {
      par.grdfile = file_value(cf, card, dir);
      // The parent's levels are interpolated between the centres of its rectangular cells
      // (Cartesian or telescoping): a parent run on a mesh has none.
      std::string ext = FILEEXT(par.grdfile);
      LOWERCASE(ext);
      if (ext.starts_with("2dm"))
        fatal_stop({"ERROR: A parent run on a mesh cannot give a nested boundary its values",
                    fmt::format("  Line {} of parent control file {}: {}", cf.current,
                                cf.path.string(), card_current_line(cf)),
                    "  Nest in a parent run on a Cartesian or telescoping grid, or in an ADCIRC "
                    "run (GRID_FILE fort.14 in the PARENT block)"},
                   ToDiag::no);
    } else if (is_one_of(card, {"TELESCOPING", "TELESCOPING_FILE"})) {
      par.grdfile = file_value(cf, card, dir);
      par.telgrid = true;
    } else if (is_one_of(card, {"GRID_ANGLE", "GRID_ORIENTATION"})) {
      par.angle = 360.0f - real_value(cf, card, "deg");
    } else if (card == "GRID_ORIGIN_X") {
      par.xorigin = real_value(cf, card, "m");
    } else if (card == "GRID_ORIGIN_Y") {
      par.yorigin = real_value(cf, card, "m");
    } else if (is_one_of(card, {"STARTING_DATE_TIME", "START_DATE_TIME"})) {
      int hour = 0, minute = 0, second = 0;
      CARD_DATETIME(cf, year, month, day, hour, minute, second);
      dateset = true;
      startjd = DATE_TIME_TO_JULIAN(year, month, day, hour, minute, second);
    } else if (card == "STARTING_JDATE") {
      // YYDDD: two digits of the year (up to 20 this century, from 21 the last one) and the
      // day of the year.
      const std::string w = value_word(cf, card);
      int yy = 0, doy = 0;
      if (w.size() < 5 || !list_parse(w.substr(0, 2), yy) || !list_parse(w.substr(2, 3), doy) ||
          yy < 0)
        bad_line(cf, "STARTING_JDATE must be a date of the form YYDDD");
      year = yy <= 20 ? 2000 + yy : 1900 + yy;
      DAY_OF_YEAR_TO_DATE(year, doy, month, day);
      dateset = true;
    } else if (card == "STARTING_JDATE_HOUR") {
      // A whole hour of the day, in hours or the units word after it.
      const double h = hour_value(cf, card);
      if (!(h >= 0.0 && h <= 23.0 && h == std::floor(h)))
        bad_line(cf, "The hour of " + card + " must be a whole hour between 0 and 23");
      const int hour = static_cast<int>(h);
      if (!dateset)
        bad_line(cf, card + " needs a STARTING_JDATE or STARTING_DATE_TIME card before it");
      startjd = DATE_TIME_TO_JULIAN(year, month, day, hour, 0, 0);
    } else if (is_one_of(card, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
      PROJ_HORIZ_BLOCK(cf, par.proj);
    } else if (is_one_of(card, {"VERTICAL_PROJECTION_BEGIN", "VERT_PROJ_BEGIN"})) {
      PROJ_VERT_BLOCK(cf, par.proj);
    } else if (is_one_of(card, {"GLOBAL_WATER_LEVEL_OUTPUT", "WSE_OUT_FILE"})) {
      par.wsefile = file_value(cf, card, dir);
    } else if (is_one_of(card, {"GLOBAL_VELOCITY_OUTPUT", "VEL_OUT_FILE"})) {
      par.velfile = file_value(cf, card, dir);
    }
  }

  // A local child needs a local parent and a georeferenced child a georeferenced one; a parent
  // with only one of its two codes LOCAL fits neither.
  const proj_type& child = grid_def.gridproj;
  if (local_any(child)) {
    if (!local_both(par.proj)) {
      con_line("");
      fatal_stop({"ERROR: If the child ZOR-Flow simulation has a local projection",
                  " then the Parent ZOR-Flow Simulatation must also have a local projection",
                  " either in the parent or child ZOR-Flow card files."},
                 ToDiag::no);
    }
  } else if (local_any(par.proj)) {
    con_line("");
    fatal_stop({"ERROR: If the child ZOR-Flow simulation does not have a local projection",
                " then the parent ZOR-Flow simulation must also have a non-local projection"},
               ToDiag::no);
  }

  if (trim_trailing(par.wsepath).empty()) par.wsepath = label + "/Water_Elevation";
  if (trim_trailing(par.velpath).empty()) par.velpath = label + "/Current_Velocity";
}

}  // namespace zor
