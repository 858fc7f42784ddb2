// Fortran-style edit descriptors for console and file layouts: F, E, ES, I and G.
// Each result is exactly w characters, right-justified; a value that does not fit is shown as
// w asterisks, as a Fortran run time shows it.
#pragma once

#include <string>

namespace zor {

std::string fmt_F(double v, int w, int d);   // Fw.d   e.g. F8.3   "   1.500"
std::string fmt_E(double v, int w, int d);   // Ew.d   e.g. E12.4  "  0.1500E+01"
std::string fmt_ES(double v, int w, int d);  // ESw.d  e.g. ES12.4 "  1.5000E+00"
std::string fmt_I(long long v, int w);       // Iw     e.g. I6     "    42"
std::string fmt_G(double v, int w, int d);   // Gw.d   F layout for moderate values, else E
// A plain text right-justified (or cut) to width w, like Aw on output.
std::string fmt_A(const std::string& s, int w);

}  // namespace zor
