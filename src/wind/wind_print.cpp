// Summary of the wind and atmospheric pressure forcing, on the console and in the diagnostic
// file.
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "util/string_lib.h"
#include "wind/feature.h"

namespace zor {

namespace {

// True for an empty string as well as one of spaces only, since the search finds nothing in
// either. A tab counts as text.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string frame_line(int windframe) {
  return windframe == 1 ? "  Reference frame:              LAGRANGIAN"
                        : "  Reference frame:              EULERIAN";
}

// Gathers the whole summary from wind_def in memory and writes nothing itself, except when the
// pressure file is missing. WIND_PRINT sends the returned lines out.
std::vector<std::string> summary_lines() {
  const auto& w = wind_def;
  std::vector<std::string> out;
  out.emplace_back("");
  const bool wind = w.wndcurvon || w.wndfldon || w.metstaon;
  out.emplace_back(wind ? "Wind Forcing:                   ON"
                        : "Wind Forcing:                   OFF");
  // A curve takes precedence over a field when both flags are set; met stations are tested
  // separately below and can be listed beside either.
  if (w.wndcurvon) {
    // A wndfile without an extension is taken as a station name rather than a file, so its path
    // goes on a line of its own.
    if (FILEEXT(w.wndfile).empty()) {
      out.push_back("  Met Station Name:             " + trimmed(w.wndfile));
      if (!blank(w.wndpath)) out.push_back("  Met Station Path:             " + trimmed(w.wndpath));
    } else {
      // The curve's file, and for a PLOV (.h5) file the dataset path in it.
      std::string ext = FILEEXT(w.wndfile);
      // Lowered in place on a copy, so .H5 matches too while the printed file name keeps its case.
      LOWERCASE(ext);
      std::string curve = trimmed(w.wndfile);
      if (ext.starts_with("h5") && !blank(w.wndpath)) curve += " \"" + trimmed(w.wndpath) + "\"";
      out.push_back("  Wind Curve:                   " + curve);
    }
    out.push_back("    Length of Wind Data:       " + fmt_I_whole(w.nwndcurv, 8));
  } else if (w.wndfldon) {
    out.push_back("  Wind Field:                   " + trimmed(w.wndfile));
  }
  if (w.wndcurvon || w.wndfldon) {
    out.push_back("  Anemometer Height:         " + fmt_F_whole(w.anemoheight, 9, 3) + " m");
    // wdragcoef is stored with 0.4 multiplied in; dividing it out shows the bare factor, so a
    // stored 0.4 prints as 1.000 and 0.6 as 1.500.
    out.push_back("  Drag Coefficient Factor:   " + fmt_F_whole(w.wdragcoef / 0.4, 8, 3));
    out.push_back(frame_line(w.windframe));
  }
  if (w.metstaon) {
    out.push_back(frame_line(w.windframe));
    out.push_back("  Number of Met Stations:    " + fmt_I_whole(w.nmetsta, 8));
    for (const auto& s : w.metsta) {
      out.push_back("  Met Station:                  " + trimmed(s.name));
      out.push_back("    Anemometer Height:       " + fmt_F_whole(s.anemoheight, 9, 3) + " m");
      out.push_back("    Wind Scaling Factor:     " + fmt_F_whole(s.wndfac, 8, 3));
      out.push_back("    Coordinates:             " + fmt_F_whole(s.x, 12, 3) +
                    fmt_F_whole(s.y, 12, 3) + " m");
      out.push_back("    Power Parameter:         " + fmt_F_whole(s.power, 8, 3));
      out.push_back("    Time Series Length:      " + fmt_I_whole(s.nrec, 8));
      if (!blank(s.file)) {
        out.push_back("    File:                       " + trimmed(s.file));
        out.push_back("    Path:                       " + trimmed(s.path));
      }
    }
  }
  // A pressure field is reported only for the kWndOceanweather kind. With another kind the test
  // falls through to the pressure curve, and if that is off too, no pressure section is printed.
  if (w.presfldon && w.wndfldkind == kWndOceanweather) {
    std::error_code ec;
    // With the error code given, exists() returns false instead of throwing when the path can't be
    // examined, so that case ends in the same stop as a missing file.
    if (!std::filesystem::exists(trimmed(w.presfile), ec)) {
      // Stops before anything of the summary reaches the diagnostic file.
      con_lines(out);
      // ToDiag::no keeps the message out of the diagnostic file too. The stop throws, so
      // WIND_PRINT never gets the lines and they aren't shown twice.
      fatal_stop({"ERROR: Could not find pressure file:", trimmed(w.presfile)}, ToDiag::no);
    }
    out.emplace_back("");
    out.emplace_back("Atm Pressure Forcing:           ON");
    out.push_back("  Pressure Field:               " + trimmed(w.presfile));
  } else if (w.prescurvon) {
    out.emplace_back("");
    out.emplace_back("Atm Pressure Forcing:           ON");
    out.push_back("  Pressure Curve:               " + trimmed(w.presfile));
  }
  return out;
}

}  // namespace

// The lines are complete before either output is touched, so a stop in summary_lines leaves the
// diagnostic file as it was; otherwise console and file get the same text.
void WIND_PRINT() {
  const auto lines = summary_lines();
  con_lines(lines);
  diag_append(lines);
}

}  // namespace zor
