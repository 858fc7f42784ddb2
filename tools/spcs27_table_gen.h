// Reads the NAD27 state-plane zone definitions of the text file "nad27" (Debian's proj-data,
// /usr/share/proj/nad27) and writes them as the C++ table src/grid/proj_spcs27_table.cpp.
// The program zor_spcs27_table writes the file; a test regenerates the text and compares it
// with the checked-in table.
//
// The file holds one entry per zone:
//
//   # 101: alabama east: nad27
//   <101> proj=tmerc  datum=NAD27
//   lon_0=-85d50 lat_0=30d30 k=.99996
//   x_0=152400.3048006096 y_0=0
//   no_defs <>
//
// Angles are degrees, minutes and seconds (-85d50, 36d52'11.6315, or whole degrees); they are
// written as GCTP's packed angles DDDMMMSSS.SS, digit for digit, so that nothing is rounded.
// Lengths are metres and are written as the file gives them. Michigan's zones give their own
// ellipsoid (a=, es=) in place of the datum.
#pragma once

#include <cstdlib>
#include <istream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zor::spcs27gen {

// An angle of the file as a packed-angle literal (sign, degrees, three digits of minutes, three
// digits of whole seconds, the seconds' fraction); false when the text is no such angle.
inline bool packed_angle(const std::string& text, std::string& out) {
  std::string t = text;
  std::string sign;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
    if (t[0] == '-') sign = "-";
    t.erase(0, 1);
  }
  const auto digits = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
  };
  std::string deg = t, min = "0", sec = "0";
  const auto d = t.find('d');
  if (d != std::string::npos) {
    deg = t.substr(0, d);
    std::string rest = t.substr(d + 1);
    const auto q = rest.find('\'');
    min = q == std::string::npos ? rest : rest.substr(0, q);
    if (q != std::string::npos) sec = rest.substr(q + 1);
  }
  std::string sec_int = sec, sec_frac;
  const auto dot = sec.find('.');
  if (dot != std::string::npos) {
    sec_int = sec.substr(0, dot);
    sec_frac = sec.substr(dot + 1);
    if (!digits(sec_frac)) return false;
  }
  if (!digits(deg) || !digits(min) || !digits(sec_int)) return false;
  const long dv = std::strtol(deg.c_str(), nullptr, 10);
  const long mv = std::strtol(min.c_str(), nullptr, 10);
  const long sv = std::strtol(sec_int.c_str(), nullptr, 10);
  if (dv > 360 || mv >= 60 || sv >= 60) return false;
  std::ostringstream s;
  s << sign;
  if (dv > 0) {
    s << dv;
    s.width(3);
    s.fill('0');
    s << mv;
    s.width(3);
    s << sv;
  } else if (mv > 0) {
    s << mv;
    s.width(3);
    s.fill('0');
    s << sv;
  } else {
    s << sv;
  }
  if (!sec_frac.empty()) s << '.' << sec_frac;
  out = s.str();
  if (out == "-0") out = "0";
  return true;
}

// A length or scale as the file gives it, when it is a plain decimal number.
inline bool plain_number(const std::string& text) {
  if (text.empty() || text.find_first_not_of("+-0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

// The notice under which the file is distributed, written into the table's header.
inline constexpr const char* kNotice =
    "// The zone constants come from the file nad27 of PROJ (Debian package proj-data), written\n"
    "// in 1992 by Gerald I. Evenden of the U.S. Geological Survey and distributed by the PROJ\n"
    "// project under this notice:\n"
    "//\n"
    "//   Copyright (c) 2000, Frank Warmerdam, and the PROJ contributors\n"
    "//\n"
    "//   Permission is hereby granted, free of charge, to any person obtaining a copy of this\n"
    "//   software and associated documentation files (the \"Software\"), to deal in the Software\n"
    "//   without restriction, including without limitation the rights to use, copy, modify,\n"
    "//   merge, publish, distribute, sublicense, and/or sell copies of the Software, and to\n"
    "//   permit persons to whom the Software is furnished to do so, subject to the following\n"
    "//   conditions:\n"
    "//\n"
    "//   The above copyright notice and this permission notice shall be included in all copies\n"
    "//   or substantial portions of the Software.\n"
    "//\n"
    "//   THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED,\n"
    "//   INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A\n"
    "//   PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT\n"
    "//   HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF\n"
    "//   CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR\n"
    "//   THE USE OR OTHER DEALINGS IN THE SOFTWARE.\n";

// One zone as read: its code, the name of its comment line and its key=value pairs.
struct ZoneText {
  std::string code, name;
  std::map<std::string, std::string> keys;
  int line = 0;  // line of the <code> entry
};

// The table's C++ text from the file's text; on a line the generator cannot read, an empty text
// and `error` naming the line.
inline std::string table_source(std::istream& in, std::string& error) {
  std::vector<ZoneText> zones;
  std::string line, name;
  ZoneText* open = nullptr;
  bool metadata = false;
  int lineno = 0;
  const auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineno) + ": " + what;
    return std::string();
  };
  while (std::getline(in, line)) {
    ++lineno;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '#') {
      // "# 101: alabama east: nad27": the name of the next zone.
      const auto c1 = line.find(':');
      const auto c2 = c1 == std::string::npos ? c1 : line.find(':', c1 + 1);
      if (c2 != std::string::npos) name = line.substr(c1 + 2, c2 - c1 - 2);
      continue;
    }
    // "<metadata> +lastupdate=..." takes its own line.
    metadata = false;
    std::istringstream words(line);
    std::string w;
    while (words >> w) {
      if (w == "<>") {
        if (!open) return fail("\"<>\" outside an entry");
        open = nullptr;
        continue;
      }
      if (w.front() == '<' && w.back() == '>') {
        if (open) return fail("entry " + w + " inside another entry");
        const std::string code = w.substr(1, w.size() - 2);
        if (code == "metadata") {
          metadata = true;
          continue;
        }
        if (code.empty() || code.find_first_not_of("0123456789") != std::string::npos)
          return fail("zone code " + w + " is not a number");
        for (const ZoneText& z : zones)
          if (z.code == code) return fail("zone " + code + " given twice");
        if (name.find_first_of("\"\\") != std::string::npos)
          return fail("zone name \"" + name + "\" has a quote or backslash");
        zones.push_back({code, name, {}, lineno});
        open = &zones.back();
        name.clear();
        continue;
      }
      if (metadata) continue;
      if (!open) return fail("\"" + w + "\" outside an entry");
      if (w == "no_defs") continue;
      const auto eq = w.find('=');
      if (eq == std::string::npos) return fail("\"" + w + "\" is not a key=value pair");
      const std::string key = w.substr(0, eq);
      const std::string value = w.substr(eq + 1);
      static const char* const known[] = {"proj",  "datum", "a", "es",    "lon_0", "lonc", "lat_0",
                                          "lat_1", "lat_2", "k", "alpha", "x_0",   "y_0"};
      bool ok = false;
      for (const char* k : known) ok = ok || key == k;
      if (!ok) return fail("key \"" + key + "\" of zone " + open->code + " is not known");
      if (open->keys.count(key)) return fail("key \"" + key + "\" given twice");
      open->keys[key] = value;
    }
  }
  if (open) return fail("entry <" + open->code + "> has no \"<>\"");
  if (zones.empty()) return fail("no zone");

  std::ostringstream out;
  out << "// NAD27 state-plane zones: projection, constants and ellipsoid of each zone, keyed by\n"
         "// the zone code of the cards. Written by tools/zor_spcs27_table from\n"
         "// /usr/share/proj/nad27; do not edit (regenerate: build/release/zor_spcs27_table\n"
         "// /usr/share/proj/nad27 src/grid/proj_spcs27_table.cpp).\n"
         "//\n"
      << kNotice
      << "//\n"
         "// Angles are GCTP's packed angles (DDDMMMSSS.SS), lengths metres; a = 0 is the Clarke\n"
         "// 1866 ellipsoid of the datum.\n"
         "// clang-format off\n"
         "#include \"grid/proj_spcs27.h\"\n"
         "\n"
         "namespace zor {\n"
         "\n"
         "const std::array<Spcs27Zone, "
      << zones.size() << "> kSpcs27Zones = {{\n";
  for (const ZoneText& z : zones) {
    lineno = z.line;
    const auto get = [&](const char* key) {
      const auto it = z.keys.find(key);
      return it == z.keys.end() ? std::string() : it->second;
    };
    const std::string proj = get("proj");
    char kind = 0;
    std::vector<const char*> angles, lengths;
    if (proj == "tmerc") {
      kind = 'T';
      angles = {"lon_0", "lat_0"};
      lengths = {"k"};
    } else if (proj == "lcc") {
      kind = 'L';
      angles = {"lon_0", "lat_0", "lat_1", "lat_2"};
    } else if (proj == "omerc") {
      kind = 'O';
      angles = {"lonc", "lat_0", "alpha"};
      lengths = {"k"};
    } else if (proj == "poly") {
      kind = 'P';
      angles = {"lon_0", "lat_0"};
    } else {
      return fail("zone " + z.code + ": projection \"" + proj +
                  "\" is not one of tmerc, lcc, "
                  "omerc, poly");
    }
    lengths.push_back("x_0");
    lengths.push_back("y_0");
    const bool own_ellipsoid = z.keys.count("a") || z.keys.count("es");
    if (own_ellipsoid) {
      if (!z.keys.count("a") || !z.keys.count("es") || z.keys.count("datum"))
        return fail("zone " + z.code + ": an ellipsoid needs a= and es= and no datum=");
      lengths.push_back("a");
      lengths.push_back("es");
    } else if (get("datum") != "NAD27") {
      return fail("zone " + z.code + ": datum is not NAD27");
    }
    std::map<std::string, std::string> v;
    for (const char* key : angles) {
      if (!packed_angle(get(key), v[key]))
        return fail("zone " + z.code + ": " + key + "=\"" + get(key) + "\" is not an angle");
    }
    for (const char* key : lengths) {
      if (!plain_number(get(key)))
        return fail("zone " + z.code + ": " + key + "=\"" + get(key) + "\" is not a number");
      v[key] = get(key);
    }
    for (const auto& [key, value] : z.keys) {
      bool used = key == "proj" || key == "datum" || v.count(key) > 0;
      if (!used) return fail("zone " + z.code + ": key " + key + " does not belong to " + proj);
    }
    const auto val = [&](const char* key) {
      const auto it = v.find(key);
      return it == v.end() ? std::string("0") : it->second;
    };
    out << "    {" << z.code << ", \"" << z.name << "\", '" << kind << "', "
        << val(kind == 'O' ? "lonc" : "lon_0") << ", " << val("lat_0") << ", " << val("lat_1")
        << ", " << val("lat_2") << ", " << val("k") << ", " << val("alpha") << ", " << val("x_0")
        << ", " << val("y_0") << ", " << val("a") << ", " << val("es") << "},\n";
  }
  out << "}};\n"
         "\n"
         "}  // namespace zor\n"
         "// clang-format on\n";
  return out.str();
}

}  // namespace zor::spcs27gen
