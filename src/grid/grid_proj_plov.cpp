// Coordinate system of the flow grid from the coordinate data a PLOV grid file stores beside
// the grid: units and vertical datum as attributes of the grid's "Coordinates" group, and the
// horizontal system as well-known text, for instance
//
//   PROJCS["UTM_Zone_18_Northern_Hemisphere",GEOGCS["GCS_North_American_1983",
//     DATUM["D_North_American_1983",SPHEROID[...]],...],...]
//   PROJCS["NAD83_Maryland",GEOGCS[...,DATUM["NAD83",SPHEROID[...]],...],...]
//
// The projected system's name gives the system (the text before its first "_": "UTM", or
// "NAD83"/"NAD27" for a state-plane zone) and the zone (the rest: "Zone_18_..." or the zone's
// name); the datum's name gives the horizontal datum. A piece that is not found leaves its
// field as it was.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal.h"
#include "grid/grid_def.h"
#include "grid/grid_lib.h"
#include "grid/grid_pv_handles.h"
#include "grid/proj_stateplane_names.h"
#include "plov/plov_binding.h"
#include "util/list_read.h"

namespace zor {

namespace {

// The quoted name that follows a WKT keyword (keyword, optional blanks, "[" or "(", optional
// blanks, quoted text); empty when the keyword or the name is not there.
std::string wkt_name(const std::string& wkt, std::string_view keyword) {
  std::size_t pos = 0;
  while ((pos = wkt.find(keyword, pos)) != std::string::npos) {
    std::size_t p = wkt.find_first_not_of(" \t\r\n", pos + keyword.size());
    pos += keyword.size();
    if (p == std::string::npos || (wkt[p] != '[' && wkt[p] != '(')) continue;
    p = wkt.find_first_not_of(" \t\r\n", p + 1);
    if (p == std::string::npos || wkt[p] != '"') continue;
    const std::size_t close = wkt.find('"', p + 1);
    if (close == std::string::npos) return {};
    return wkt.substr(p + 1, close - p - 1);
  }
  return {};
}

// An integer in the first four characters of a text (blanks around it allowed); false when
// they hold none.
bool read_i4(const std::string& text, int& value) {
  std::string f = text.substr(0, std::min<std::size_t>(4, text.size()));
  const auto b = f.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  f = f.substr(b, f.find_last_not_of(' ') - b + 1);
  return list_parse(f, value);
}

}  // namespace

void PROJ_READ_PLOV() {
  auto& g = grid_def;
  auto& proj = g.gridproj;
  const std::string& file = g.gridfile;

  PvFile f(file);
  if (!f.ok()) fatal_stop({"ERROR: Could not open grid file " + file});

  // The grid's group: celltypespath without its last two components ("Grid/PROPERTIES/
  // CellTypes" -> "Grid").
  std::string gridpath = g.celltypespath;
  for (int m = 0; m < 2; ++m) {
    const auto slash = gridpath.rfind('/');
    gridpath = slash == std::string::npos ? std::string() : gridpath.substr(0, slash);
  }

  std::string datum, system, zone, hunits, vdatum, vunits;
  int st = 0;
  PvGroup grid(f.id(), gridpath);
  std::optional<PvGroup> coords;
  if (grid.ok()) coords.emplace(grid.id(), PvGroup::Coordinates{});
  const bool local = !coords || !coords->ok();
  if (local) {
    // No coordinate data: a local system in metres; the record keeps its fields.
    vdatum = "Local";
    vunits = "m";
  } else {
    const hid_t cid = coords->id();
    int code = 0;
    PV_READ_HORIZONTAL_UNITS(cid, code, st);
    if (st >= 0) {
      hunits = code == 0 ? "US ft" : code == 1 ? "Intl ft" : "m";
      // US survey feet are the record's FEET; international feet its INTL_FEET.
      proj.hunits = code == 0 ? kUnitFeet : code == 1 ? kUnitIntlFeet : kUnitMeters;
    }
    PV_READ_VERTICAL_UNITS(cid, code, st);
    if (st >= 0 && code >= 0 && code <= 2) {
      vunits = code == 0 ? "US ft" : code == 1 ? "Intl ft" : "m";
      proj.vunits = code == 2 ? 2 : 1;
    }
    PV_READ_VERTICAL_DATUM(cid, code, st);
    if (st >= 0 && code >= 0 && code <= 2) {
      vdatum = code == 0 ? "Local" : code == 1 ? "NGVD29" : "NAVD88";
      proj.vdatum = code == 0 ? 9 : code == 1 ? 8 : 7;
    }
    int version = 1;
    PV_READ_COORD_VERSION(cid, version, st);

    int length = 0;
    PV_READ_WKT_LENGTH(cid, length, st);
    std::string wkt;
    if (st >= 0 && length > 0) {
      std::vector<char> buf(static_cast<std::size_t>(length) + 1, '\0');
      PV_READ_WKT(cid, buf, st);
      if (st >= 0) wkt.assign(buf.data());
    }

    const std::string name = wkt_name(wkt, "PROJCS");
    const auto us = name.find('_');
    if (!name.empty()) {
      system = name.substr(0, us);
      zone = us == std::string::npos ? std::string() : name.substr(us + 1);
    }
    if (system.rfind("UTM", 0) == 0) {
      proj.hsystem = kSysUtm;
      // "Zone_18_Northern_Hemisphere": the zone number follows "Zone_".
      zone = zone.size() > 5 ? zone.substr(5, zone.find('_', 5) - 5) : std::string();
      int z = 0;
      if (read_i4(zone, z)) proj.zone = z;
    } else if (system.rfind("NAD83", 0) == 0 || system.rfind("NAD27", 0) == 0) {
      system = "State Plane";
      proj.hsystem = kSysStatePlane;
      std::string code;
      STATEPLANE_LOOKUP(zone, code);
      int z = 0;
      if (read_i4(code, z)) proj.zone = z;
    }

    const std::string dname = wkt_name(wkt, "DATUM");
    if (dname == "NAD83" || dname == "D_NORTH_AMERICAN_1983") {
      proj.hdatum = kDatumNad83;
      datum = "NAD83";
    } else if (dname == "NAD27" || dname == "D_NORTH_AMERICAN_1927") {
      proj.hdatum = kDatumNad27;
      datum = "NAD27";
    }
  }

  g.vprojstr = "\"" + vdatum + ", " + vunits + "\"";
  g.hprojstr =
      local ? "\"Local, m\"" : "\"" + datum + ", " + system + ", " + zone + ", " + hunits + "\"";
}

}  // namespace zor
