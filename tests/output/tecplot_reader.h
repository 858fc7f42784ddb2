// A small reader of Tecplot ASCII data files, written from the format's public description:
// a file is a sequence of records, each opened by a keyword (case-insensitive):
//   TITLE = "text"
//   VARIABLES = "name1", "name2", ...         (names may run over several lines)
//   ZONE key = value, key = value, ...         (T = "title", F or DATAPACKING = BLOCK | POINT,
//                                               I = points; may run over several lines)
// followed, after a zone record, by its numbers: with BLOCK packing all I values of the first
// variable, then of the second, and so on. Blanks, tabs, newlines and commas separate items.
// The reader keeps each number's text as well, so a test can check how it was written.
#pragma once

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace zor::test {

struct TecZone {
  std::string title;                           // T = "...", empty when not given
  std::string packing;                         // upper case
  long points = 0;                             // I = ...
  std::vector<std::string> variables;          // the variables in force for the zone
  std::vector<std::vector<std::string>> text;  // per variable, the values as written
  std::vector<std::vector<double>> values;     // per variable, the values read
};

struct TecFile {
  std::string error;  // empty when the whole file was read
  std::vector<std::string> titles;
  std::vector<TecZone> zones;
};

namespace tec_detail {

struct Token {
  std::string text;
  bool quoted = false;
};

inline std::vector<Token> tokens(const std::string& s, std::string& error) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
      ++i;
    } else if (c == '=') {
      out.push_back({"=", false});
      ++i;
    } else if (c == '"') {
      const std::size_t end = s.find('"', i + 1);
      if (end == std::string::npos) {
        error = "unclosed quote";
        return out;
      }
      out.push_back({s.substr(i + 1, end - i - 1), true});
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end])) && s[end] != ',' &&
             s[end] != '=' && s[end] != '"')
        ++end;
      out.push_back({s.substr(i, end - i), false});
      i = end;
    }
  }
  return out;
}

inline std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

inline bool number(const std::string& s, double& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

}  // namespace tec_detail

inline TecFile read_tecplot(const std::string& content) {
  using namespace tec_detail;
  TecFile f;
  const auto tok = tokens(content, f.error);
  if (!f.error.empty()) return f;
  std::vector<std::string> vars;
  std::size_t k = 0;
  auto fail = [&](const std::string& what) {
    f.error = what + " at item " + std::to_string(k);
    return f;
  };
  while (k < tok.size()) {
    const std::string key = tok[k].quoted ? "" : upper(tok[k].text);
    if (key == "TITLE") {
      if (k + 2 >= tok.size() || tok[k + 1].text != "=" || !tok[k + 2].quoted)
        return fail("bad TITLE record");
      f.titles.push_back(tok[k + 2].text);
      k += 3;
    } else if (key == "VARIABLES") {
      if (k + 1 >= tok.size() || tok[k + 1].text != "=") return fail("bad VARIABLES record");
      k += 2;
      vars.clear();
      while (k < tok.size() && tok[k].quoted) vars.push_back(tok[k++].text);
      if (vars.empty()) return fail("VARIABLES without names");
    } else if (key == "ZONE") {
      ++k;
      TecZone z;
      z.variables = vars;
      z.packing = "POINT";
      // key = value pairs until the first number
      while (k + 2 < tok.size() && !tok[k].quoted && tok[k + 1].text == "=" &&
             std::isalpha(static_cast<unsigned char>(tok[k].text[0]))) {
        const std::string zk = upper(tok[k].text);
        const Token& val = tok[k + 2];
        if (zk == "T")
          z.title = val.text;
        else if (zk == "F" || zk == "DATAPACKING")
          z.packing = upper(val.text);
        else if (zk == "I")
          z.points = std::strtol(val.text.c_str(), nullptr, 10);
        k += 3;
      }
      if (vars.empty()) return fail("ZONE before VARIABLES");
      if (z.points <= 0) return fail("ZONE without I");
      if (z.packing != "BLOCK") return fail("ZONE packing " + z.packing + " not BLOCK");
      z.text.assign(vars.size(), {});
      z.values.assign(vars.size(), {});
      for (std::size_t v = 0; v < vars.size(); ++v) {
        for (long n = 0; n < z.points; ++n, ++k) {
          double x = 0.0;
          if (k >= tok.size()) return fail("zone ends early in \"" + vars[v] + "\"");
          if (tok[k].quoted || !number(tok[k].text, x))
            return fail("not a number \"" + tok[k].text + "\" in \"" + vars[v] + "\"");
          z.text[v].push_back(tok[k].text);
          z.values[v].push_back(x);
        }
      }
      f.zones.push_back(std::move(z));
    } else {
      return fail("unexpected \"" + tok[k].text + "\"");
    }
  }
  return f;
}

}  // namespace zor::test
