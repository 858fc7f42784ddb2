// Horizontal and vertical projection blocks of the card file:
//
//   HORIZONTAL_PROJECTION_BEGIN            VERTICAL_PROJECTION_BEGIN
//     COORDINATE_DATUM   NAD83               DATUM   NAVD88
//     COORDINATE_SYSTEM  UTM                 UNITS   METERS
//     COORDINATE_ZONE    18                  OFFSET  0.5
//     COORDINATE_UNITS   METERS            VERTICAL_PROJECTION_END
//   HORIZONTAL_PROJECTION_END
//
// Keywords and values are case-sensitive; a value word is compared with the code table on the
// table's field width (so NAD83_2011 reads as NAD83 and US_FEET as the vertical US_FEE).
// Fields the block does not name keep their values. A line whose keyword the block does not
// know (a misspelt COORDINATE_ZONES) is passed over with a warning naming it, since the field
// it meant to set keeps its old value.
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "grid/grid_lib.h"
#include "grid/proj_def.h"
#include "util/card_block.h"
#include "util/card_file.h"
#include "util/card_lib.h"
#include "util/list_read.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// The first `width` characters of a word, blank-padded to that width.
std::string field(std::string_view word, std::size_t width) {
  std::string s(word.substr(0, std::min(word.size(), width)));
  s.resize(width, ' ');
  return s;
}

// Index of the first table entry equal to the value on the first `width` characters; -1 when
// none is. Entries from `first` on are compared.
template <std::size_t N>
int lookup(const std::array<std::string_view, N>& table, std::size_t first, std::size_t last,
           std::size_t width, std::string_view value) {
  const std::string v = field(value, width);
  for (std::size_t m = first; m <= last && m < N; ++m)
    if (field(table[m], width) == v) return static_cast<int>(m);
  return -1;
}

struct BlockKind {
  const char* name;  // "horizontal" or "vertical"
  ToDiag to_diag;
};

// Reads the value of a keyword line; an unreadable or missing value stops the run naming the
// card file and the line.
void read_value(const CardFileState& cf, const BlockKind& kind,
                std::initializer_list<ListTarget> targets) {
  if (list_read(card_current_line(cf), targets) == 0) {
    card_line_whole(targets.size(), cf);
    return;
  }
  con_line("");
  fatal_stop(
      {std::string("ERROR: Could not read the value on a ") + kind.name + " projection block line",
       "  Line " + std::to_string(cf.current) + " of " + cf.path.string() + ": " +
           card_current_line(cf)},
      kind.to_diag);
}

[[noreturn]] void invalid_value(const CardFileState& cf, const BlockKind& kind,
                                const std::string& what, const std::string& value) {
  con_line("");
  fatal_stop({what, std::string(trim_trailing(value)),
              "  Line " + std::to_string(cf.current) + " of " + cf.path.string() + ": " +
                  card_current_line(cf)},
             kind.to_diag);
}

// A line whose first word is no keyword of the block: one warning line, and the line is passed
// over.
void unknown_keyword(const CardFileState& cf, const BlockKind& kind, const std::string& key) {
  const std::string line = "WARNING: Unknown word " + key + " in a " + kind.name +
                           " projection block, line " + std::to_string(cf.current) + " of " +
                           cf.path.string() + ": the line is passed over";
  con_line(line);
  if (kind.to_diag == ToDiag::yes) diag_append({line});
}

[[noreturn]] void nested_block(const CardFileState& cf, const BlockKind& kind) {
  con_line("");
  const std::vector<std::string> lines = {
      std::string("ERROR: Found a ") + kind.name + " projection block within another ",
      std::string("       ") + kind.name + " projection block",
      "  Line " + std::to_string(cf.current) + " of " + cf.path.string() + ": " +
          card_current_line(cf),
      "   Check input card file and press any key to continue."};
  con_lines(lines);
  if (kind.to_diag == ToDiag::yes) diag_append(lines);
  std::string answer;
  con_read_line(answer);
  throw FatalStop(lines.front());
}

}  // namespace

void PROJ_HORIZ_BLOCK(proj_type& proj) { PROJ_HORIZ_BLOCK(card_file, proj); }

void PROJ_HORIZ_BLOCK(CardFileState& cf, proj_type& proj) {
  const BlockKind kind{"horizontal", ToDiag::no};
  CardBlock block({"HORIZONTAL_PROJECTION_END", "HORIZ_PROJ_END"}, cf);
  block.holds({"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"});
  bool units_given = false;
  std::string key;
  while (block.next(key)) {
    std::string word, value;
    if (is_one_of(key, {"COORDINATE_DATUM", "HORIZONTAL_DATUM", "DATUM"})) {
      read_value(cf, kind, {&word, &value});
      const int m = lookup(datumnames, 0, 2, kDatumNameWidth, value);
      if (m < 0)
        invalid_value(cf, kind, "ERROR: Invalid Input Horizontal Coordinate Datum: ", value);
      proj.hdatum = m;
    } else if (is_one_of(key, {"COORDINATE_SYSTEM", "COORD_SYSTEM", "SYSTEM",
                               "HORIZONTAL_COORDINATE_SYSTEM"})) {
      read_value(cf, kind, {&word, &value});
      const int m = lookup(projnames, 0, 22, kProjNameWidth, value);
      if (m < 0)
        invalid_value(cf, kind, "ERROR: Invalid Input Horizontal Coordinate System: ", value);
      proj.hsystem = m;
    } else if (is_one_of(key, {"COORDINATE_ZONE", "ZONE"})) {
      read_value(cf, kind, {&word, &proj.zone});
    } else if (is_one_of(key, {"COORDINATE_UNITS", "HORIZONTAL_UNITS", "UNITS"})) {
      // RADIANS, FEET, METERS, SECONDS, DEGREES, US_FEET (the same as FEET: US survey feet)
      // and INTL_FEET.
      read_value(cf, kind, {&word, &value});
      const int m = lookup(unitnames, 0, 6, 15, value);
      if (m < 0)
        invalid_value(cf, kind, "ERROR: Invalid Input Horizontal Coordinate Units: ", value);
      proj.hunits = m;
      units_given = true;
    } else if (is_one_of(key, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
      nested_block(cf, kind);
    } else {
      unknown_keyword(cf, kind, key);
    }
  }
  // Geographic coordinates whose block names no units are in degrees, the only reading that
  // measures them (the record's default units, metres, are for projected systems).
  if (!units_given && proj.hsystem == kSysGeographic) proj.hunits = kUnitDegrees;
}

void PROJ_VERT_BLOCK(proj_type& proj) { PROJ_VERT_BLOCK(card_file, proj); }

void PROJ_VERT_BLOCK(CardFileState& cf, proj_type& proj) {
  const BlockKind kind{"vertical", ToDiag::yes};
  CardBlock block({"VERTICAL_PROJECTION_END", "VERT_PROJ_END"}, cf);
  block.holds({"VERTICAL_PROJECTION_BEGIN", "VERT_PROJ_BEGIN"});
  std::string key;
  while (block.next(key)) {
    std::string word, value;
    if (is_one_of(key, {"DATUM", "VERTICAL_DATUM"})) {
      read_value(cf, kind, {&word, &value});
      const int m = lookup(vdatumnames, 0, 9, kVdatumNameWidth, value);
      if (m < 0) invalid_value(cf, kind, "ERROR: Invalid Input Vertical Coordinate Datum: ", value);
      proj.vdatum = m;
    } else if (is_one_of(key, {"UNITS", "VERTICAL_UNITS"})) {
      read_value(cf, kind, {&word, &value});
      const int m = lookup(vunitnames, 1, 4, kVunitNameWidth, value);
      if (m < 0) invalid_value(cf, kind, "ERROR: Invalid Input Vertical Coordinate Units: ", value);
      proj.vunits = m;
    } else if (is_one_of(key, {"OFFSET", "VERTICAL_OFFSET"})) {
      read_value(cf, kind, {&word, &proj.voffset});
    } else if (is_one_of(key, {"VERTICAL_PROJECTION_BEGIN", "VERT_PROJ_BEGIN"})) {
      nested_block(cf, kind);
    } else {
      unknown_keyword(cf, kind, key);
    }
  }
}

}  // namespace zor
