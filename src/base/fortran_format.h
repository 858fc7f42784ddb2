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
// Fw.d and Iw for the fields of a summary, which show every value the run uses whole: a value
// too wide for w columns takes the columns it needs (with d decimals) after one blank, so that
// it stays apart from a field before it; one that fits prints as Fw.d (Iw) does. A value that
// is not finite prints as fmt_F does.
std::string fmt_F_whole(double v, int w, int d);
std::string fmt_I_whole(long long v, int w);
// A plain text right-justified (or cut) to width w, like Aw on output.
std::string fmt_A(const std::string& s, int w);

}  // namespace zor
