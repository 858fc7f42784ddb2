#include "base/fortran_format.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace zor {

namespace {

std::string stars(int w) { return std::string(static_cast<std::size_t>(std::max(w, 0)), '*'); }

std::string fit(const std::string& s, int w) {
  if (static_cast<int>(s.size()) > w) return stars(w);
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

std::string nonfinite(double v, int w) {
  std::string s = std::isnan(v) ? "NaN" : (v > 0 ? "Infinity" : "-Infinity");
  if (static_cast<int>(s.size()) > w && std::isinf(v)) s = v > 0 ? "Inf" : "-Inf";
  return fit(s, w);
}

// Exponent field of E and ES layouts: "E+dd" for |e| <= 99, "+ddd" beyond.
std::string exponent_field(int e) {
  if (std::abs(e) <= 99) return fmt::format("E{}{:02d}", e < 0 ? '-' : '+', std::abs(e));
  return fmt::format("{}{:03d}", e < 0 ? '-' : '+', std::abs(e));
}

}  // namespace

std::string fmt_F(double v, int w, int d) {
  if (!std::isfinite(v)) return nonfinite(v, w);
  std::string s = fmt::format("{:.{}f}", v, d);
  // A negative value that rounds to zero prints without the sign, as "-0.00" would mislead.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  if (static_cast<int>(s.size()) > w && (s.rfind("0.", 0) == 0 || s.rfind("-0.", 0) == 0)) {
    // Fortran drops the optional leading zero when the field is too narrow for it.
    s.erase(s.find('0'), 1);
  }
  return fit(s, w);
}

std::string fmt_E(double v, int w, int d) {
  if (!std::isfinite(v)) return nonfinite(v, w);
  double a = std::fabs(v);
  int e = 0;
  std::string digits;
  if (a == 0.0) {
    digits = std::string(static_cast<std::size_t>(d), '0');
  } else {
    // Mantissa 0.ddd: round to d significant digits first, then take the exponent.
    std::string sci = fmt::format("{:.{}e}", a, std::max(d - 1, 0));
    auto epos = sci.find('e');
    int e10 = std::atoi(sci.c_str() + epos + 1);
    for (char c : sci.substr(0, epos))
      if (c != '.') digits += c;
    digits.resize(static_cast<std::size_t>(d), '0');
    e = e10 + 1;
  }
  std::string s = std::string(v < 0 && a != 0.0 ? "-" : "") + "0." + digits + exponent_field(e);
  if (static_cast<int>(s.size()) > w) {
    s.erase(s.find('0'), 1);  // drop the optional leading zero
  }
  return fit(s, w);
}

std::string fmt_ES(double v, int w, int d) {
  if (!std::isfinite(v)) return nonfinite(v, w);
  std::string sci = fmt::format("{:.{}e}", std::fabs(v), d);
  auto epos = sci.find('e');
  int e = std::atoi(sci.c_str() + epos + 1);
  std::string s =
      std::string(v < 0 && v != 0.0 ? "-" : "") + sci.substr(0, epos) + exponent_field(e);
  return fit(s, w);
}

std::string fmt_I(long long v, int w) { return fit(fmt::format("{}", v), w); }

std::string fmt_F_whole(double v, int w, int d) {
  const std::string s = fmt_F(v, w, d);
  if (!std::isfinite(v) || s.find('*') == std::string::npos) return s;
  return " " + fmt::format("{:.{}f}", v, d);
}

std::string fmt_I_whole(long long v, int w) {
  const std::string s = fmt_I(v, w);
  return s.find('*') == std::string::npos ? s : " " + fmt::format("{}", v);
}

std::string fmt_G(double v, int w, int d) {
  if (!std::isfinite(v)) return nonfinite(v, w);
  double a = std::fabs(v);
  if (a == 0.0) {
    // Zero uses the F layout with d-1 decimals and four trailing blanks.
    return fmt_F(0.0, w - 4, std::max(d - 1, 0)) + "    ";
  }
  // Find the decimal exponent k of the value rounded to d significant digits.
  std::string sci = fmt::format("{:.{}e}", a, std::max(d - 1, 0));
  int k = std::atoi(sci.c_str() + sci.find('e') + 1) + 1;
  if (k >= 0 && k <= d) return fmt_F(v, w - 4, d - k) + "    ";
  return fmt_E(v, w, d);
}

std::string fmt_A(const std::string& s, int w) {
  if (static_cast<int>(s.size()) >= w) return s.substr(0, static_cast<std::size_t>(w));
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

}  // namespace zor
