// The "Boundaries" block of the run summary: every open boundary, kind by kind in record order,
// with its cell string, its forcing source and its settings, turned back into the units and
// directions of the card file so that the user can check what the model understood. Written to
// the console and then, line for line the same, to the diagnostic file.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "base/diag.h"
#include "base/fortran_format.h"
#include "boundary/bnd_text.h"
#include "boundary/feature.h"
#include "grid/grid_def.h"
#include "grid/proj_def.h"
#include "solvers/series_lib.h"
#include "util/date_lib.h"
#include "util/math_const.h"
#include "util/string_lib.h"

namespace zor {

namespace {

using Lines = std::vector<std::string>;

// Drops trailing blanks from a file or constituent name and returns an owned string, so the result
// can be joined to a label with +.
std::string name(const std::string& s) { return std::string(trim_trailing(s)); }
using bnd_text::blank;
std::string on_off(bool on) { return on ? "ON" : "OFF"; }

// The card's direction (degrees clockwise from north) of one kept in the grid frame:
// 90 - gridangle - d, brought once into 0..360, the inverse of the card reader's conversion.
double card_frame_direction(double d) {
  // With a grid angle of 30 and d = 100, 90 - 30 - 100 gives -40, which prints as 320. A single
  // turn is added or taken off, so the result lands in 0..360 as long as this difference lies
  // between -360 and 720. Exactly 360 is left as 360, not turned into 0.
  double v = 90.0 - grid_def.gridangle - d;
  if (v < 0.0) {
    v += 360.0;
  } else if (v > 360.0) {
    v -= 360.0;
  }
  return v;
}

// One component above the threshold is enough. The callers leave the gradient line out altogether
// when both are practically zero, so a missing line in the summary means no gradient.
bool has_gradient(float gx, float gy) { return std::fabs(gx) > 1.0e-9f || std::fabs(gy) > 1.0e-9f; }

// The lines shared by the string kinds, read from the common base of their records. tidal_label
// changes nothing but the padding: the cell count of a tidal or harmonic boundary stands two
// columns further left than that of the other kinds.
void string_lines(Lines& out, const bnd_string_fields& r, bool tidal_label) {
  out.push_back("      Cellstring File:          " + name(r.bidfile));
  out.push_back("      Cellstring Path:          " + name(r.bidpath));
  out.push_back(
      (tidal_label ? "      Boundary Cells:         " : "      Boundary Cells:           ") +
      fmt_I_whole(r.ncells, 6));
}

void print_flux(Lines& out, int i, const flux_bnd_type& r) {
  out.push_back("    Flux Boundary:              " + fmt_I_whole(i, 2));
  string_lines(out, r, false);
  // Type 2 takes its flux from a file and shows the file and its number of points. Any other type
  // is shown as one constant value.
  if (r.fluxtype == 2) {
    out.push_back("      Flux Data File:           " + name(r.datafile));
    out.push_back("      Flux Data Path:           " + name(r.datapath));
    out.push_back("      Flux Data Points:         " + fmt_I_whole(r.npts, 6));
  } else {
    // Back into the card's units: per cell, cubic feet or the whole boundary.
    double f = 1.0;
    // The record holds the flux of the whole string in m^3/s, so dividing by f gives back what the
    // card said. With units 0, a stored 50 over 10 cells prints 5 per cell. With units 2, a stored
    // 2.8316848 prints 100 cubic feet per second. With units 1, f stays 1 and the value prints as
    // stored.
    if (r.units == 0) {
      f = r.ncells;
    } else if (r.units == 2) {
      f = 0.028316848;
    }
    out.push_back("      Flux Value:               " + fmt_E(r.fluxconst / f, 10, 3));
  }
  if (r.units == 0) {
    out.push_back("      Flux Input Units:          m^3/s/cell");
  } else if (r.units == 1) {
    out.push_back("      Flux Input Units:          m^3/s/boundary");
  } else {
    out.push_back("      Flux Input Units:          ft^3/s/boundary");
  }
  // inflowdir is already in degrees and goes straight into the conversion, unlike the incident
  // direction of a tidal boundary, which is kept in radians.
  out.push_back("      Inflow Direction:         " +
                fmt_F_whole(card_frame_direction(r.inflowdir), 8, 3) + " deg");
  out.push_back("      Conveyance Coefficient:   " + fmt_F_whole(r.conveyance, 8, 3));
}

void print_tidal(Lines& out, int i, const tidal_bnd_type& r) {
  // The flag picks both the heading and the table, not the card that made the record. A
  // TIDAL_CELLSTRING string switched by TIDAL_CORRECTIONS OFF has the flag cleared, so it prints
  // as a harmonic boundary, without its constituent names.
  out.push_back((r.tidal ? "    Tidal Boundary:            " : "    Harmonic Boundary:         ") +
                fmt_I_whole(i, 2));
  string_lines(out, r, true);
  out.push_back("      Water Level Offset:     " + fmt_F_whole(r.offset, 7, 3) + " m");
  // The gradients as the record holds them, in the grid frame.
  if (has_gradient(r.gradx, r.grady))
    out.push_back("      Water Level Gradients:  " + std::string(" ") + fmt_E(r.gradx, 9, 2) + " " +
                  fmt_E(r.grady, 9, 2));
  // A value of -900 or less stands for no incident direction and prints nothing. Otherwise the
  // angle goes from radians to degrees before the frame is turned: pi with a grid angle of 0 gives
  // 90 - 180 = -90, printed as 270.
  if (r.incdir > -900.0)
    out.push_back("      Incident Direction:       " +
                  fmt_F_whole(card_frame_direction(kRadToDegD * r.incdir), 7, 3) + " deg");
  if (r.tidal) {
    out.push_back("      Number of Constituents:   " + fmt_I_whole(r.ncons, 6));
    out.push_back("      ID  Name   Speed     Amplitude  Phase   Nodal Factor  Eq. Arg.");
    out.push_back("                [deg/hr]      [m]     [deg]       [-]        [deg]");
    for (int j = 1; j <= r.ncons; ++j) {
      const std::string con = j <= r.conname.size() ? name(r.conname(j)) : std::string();
      const float f = j <= r.nodalf.size() ? r.nodalf(j) : 1.0f;
      const double v = j <= r.eqarg.size() ? r.eqarg(j) : 0.0;
      // The name is both padded and cut to six characters, so a longer one cannot push the number
      // columns out of line. Speed, phase and argument are held in radians and turned to degrees
      // here: a speed of pi/2 rad/h prints as 90.00000.
      out.push_back(std::string(6, ' ') + fmt_I_whole(j, 2) + "  " + fmt::format("{:<6.6}", con) +
                    fmt_F_whole(r.speed(j) * kRadToDegD, 9, 5) + "  " +
                    fmt_F_whole(r.amp(j), 7, 3) + "  " +
                    fmt_F_whole(r.phase(j) * kRadToDegD, 8, 2) + "   " + fmt_F_whole(f, 7, 3) +
                    "    " + fmt_F_whole(v * kRadToDegD, 8, 2));
    }
  } else {
    out.push_back("      Number of Harmonics:   " + fmt_I_whole(r.ncons, 6));
    out.push_back("      ID    Speed     Amplitude  Phase");
    out.push_back("           [deg/hr]      [m]     [deg]");
    // A harmonic has no name or corrections to show, so its place in the list is what ties a row
    // to its input line.
    for (int j = 1; j <= r.ncons; ++j)
      out.push_back(std::string(6, ' ') + fmt_I_whole(j, 2) + "  " +
                    fmt_F_whole(r.speed(j) * kRadToDegD, 9, 5) + "  " +
                    fmt_F_whole(r.amp(j), 7, 3) + "  " +
                    fmt_F_whole(r.phase(j) * kRadToDegD, 8, 2));
  }
}

void print_wse(Lines& out, int i, const wse_bnd_type& r) {
  out.push_back("    Single Water Level Boundary: " + fmt_I_whole(i, 2));
  string_lines(out, r, false);
  // The data file name decides the form: when it is blank the boundary has a constant level, and
  // wseconst is shown in place of the file and its number of points.
  if (!blank(r.datafile)) {
    out.push_back("      Water Level Data File:    " + name(r.datafile));
    if (!blank(r.datapath)) out.push_back("      Water Level Data Path:    " + name(r.datapath));
    out.push_back("      Water Level Data Points: " + fmt_I_whole(r.npts, 6));
  } else {
    out.push_back("      Water Level Value:      " + fmt_F_whole(r.wseconst, 7, 3) + " m");
  }
  out.push_back("      Water Level Offset:     " + fmt_F_whole(r.offset, 7, 3) + " m");
  out.push_back("      Temporal Interp Order:" + fmt_I_whole(r.order, 6));
  if (has_gradient(r.gradx, r.grady)) {
    // Back from the grid frame into the frame of the card.
    const double a = grid_def.gridangle / kRadToDegD;
    // Rotates the gradient by the grid angle. With an angle of 90 degrees, a stored gradient of
    // (1e-5, 0) comes back as (0, 1e-5). Both results are computed from the stored pair, so
    // neither line uses a value the other has changed.
    double gx = r.gradx * std::cos(a) - r.grady * std::sin(a);
    double gy = r.grady * std::cos(a) + r.gradx * std::sin(a);
    // The cosine of 90 degrees is not exactly zero in floating point, so a tiny remainder would
    // otherwise print as a gradient. The limit lies well below the 1e-9 of has_gradient: a
    // gradient that passed that test keeps at least one component of about 7e-10 or more after the
    // rotation, so the two can't both be cleared here.
    if (std::fabs(gx) < 1.0e-10) gx = 0.0;
    if (std::fabs(gy) < 1.0e-10) gy = 0.0;
    out.push_back("      Water Level Gradients:   " + std::string(" ") + fmt_E(gx, 9, 2) + " " +
                  fmt_E(gy, 9, 2));
  }
}

void print_mwse(Lines& out, int i, const mwse_bnd_type& r) {
  out.push_back("    Multiple Water Level Boundary: " + fmt_I_whole(i, 2));
  string_lines(out, r, false);
  out.push_back("      Water Level Data File:    " + name(r.wsefile));
  if (!blank(r.wsepath)) out.push_back("      Water Level Data Path:    " + name(r.wsepath));
  out.push_back("      Water Level Data Points: " + fmt_I_whole(r.npts, 6));
}

// Level and velocity may come from one file: the MULTI_VDRIVER_CELLSTRING card stores its
// boundary-ID file under both names, and the same file and path are then listed twice. One count
// of points covers both series.
void print_mwsevel(Lines& out, int i, const mwsevel_bnd_type& r) {
  out.push_back("    Multiple Water Level and Velocity Boundary: " + fmt_I_whole(i, 2));
  string_lines(out, r, false);
  out.push_back("      WSE Data File:            " + name(r.wsefile));
  if (!blank(r.wsepath)) out.push_back("      WSE Data Path:            " + name(r.wsepath));
  out.push_back("      Velocity Data File:       " + name(r.velfile));
  if (!blank(r.velpath)) out.push_back("      Velocity Data Path:       " + name(r.velpath));
  out.push_back("      WSE and Vel Data Points: " + fmt_I_whole(r.npts, 6));
}

// The summary shows nothing but the cell string for this kind, with no forcing file or value.
void print_xshore(Lines& out, int i, const xshore_bnd_type& r) {
  out.push_back("    Cross-shore Boundary:       " + fmt_I_whole(i, 2));
  string_lines(out, r, false);
}

template <std::size_t N>
std::string table_name(const std::array<std::string_view, N>& table, int code) {
  // The code is a zero-based index into the table. One outside it gives an empty text, so the
  // summary keeps the label with nothing after it instead of reading past the table.
  return code >= 0 && code < static_cast<int>(N) ? std::string(trim_trailing(table[code]))
                                                 : std::string();
}

// Coordinate system, datum and zone (not for a local system) and units of a projection, with
// the label column of the caller.
void projection_lines(Lines& out, const proj_type& p, const std::string& indent, int width) {
  // width counts the label and its padding but not the indent. The two callers pass 10 + 22 and 8
  // + 24, so the values start in the same column in both blocks; change an indent and its width
  // together.
  auto label = [&](std::string_view l) { return fmt::format("{}{:<{}}", indent, l, width); };
  out.push_back(label("Coordinate System:") + table_name(projnames, p.hsystem));
  // A datum and zone have no meaning for a local system, so both are left out there. For the other
  // systems, zone 0 counts as no zone and gets no line.
  if (p.hsystem != kSysLocal) {
    out.push_back(label("Datum:") + table_name(datumnames, p.hdatum));
    if (p.zone != 0) out.push_back(label("Zone:") + fmt_I_whole(p.zone, 4));
  }
  out.push_back(label("Units:") + table_name(unitnames, p.hunits));
}

void parent_start(Lines& out, const parent_sim_type& p) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  JULIAN_TO_DATE_TIME(p.startjd, year, month, day, hour, minute, second);
  out.push_back(
      fmt::format("        Start Date and Time:    {}-{:02d}-{:02d} {:02d}:{:02d}:{:02d} UTC",
                  fmt_I_whole(year, 4), month, day, hour, minute, second));
}

// Parent numbers start at 1. A number outside the list gives null, which the caller must test. The
// pointer refers to the record in bnd_def itself, not to a copy.
const parent_sim_type* parent_of(int k) {
  const auto& b = bnd_def;
  return k >= 1 && k <= b.nparentsim ? &b.parentsim(k) : nullptr;
}

// Serves both nested kinds. Exactly one of w and wv must be set, as the two print_string overloads
// do; the null one tells which labels and velocity lines to use. The file names come from the
// parent record, so boundaries sharing a parent show the same files, while the output switches
// belong to the boundary.
void print_nest(Lines& out, int i, const nest_wse_bnd_type* w, const nest_wsevel_bnd_type* wv) {
  const bnd_string_fields& r = w ? static_cast<const bnd_string_fields&>(*w) : *wv;
  const int parent = w ? w->parent : wv->parent;
  out.push_back(
      (w ? "    Nested Water Level Boundary: " : "    Nested Water Level and Velocity Boundary: ") +
      fmt_I_whole(i, 2));
  string_lines(out, r, false);
  out.push_back("      Parent Simulation:       " + fmt_I_whole(parent, 2));
  const parent_sim_type* p = parent_of(parent);
  // Without a valid parent record the block ends after the parent number, and the output switches
  // below are left out too.
  if (!p) return;
  out.push_back("        Control File:           " + name(p->ctlfile));
  out.push_back("        Grid File:              " + name(p->grdfile));
  out.push_back((w ? "        WSE Input File:         " : "        WSE Iput File:          ") +
                name(p->wsefile));
  if (!blank(p->wsepath)) out.push_back("        WSE Input Path:         " + name(p->wsepath));
  if (wv) {
    out.push_back("        Vel Input File:         " + name(p->velfile));
    if (!blank(p->velpath)) out.push_back("        Vel Input Path:         " + name(p->velpath));
  }
  out.push_back("        WSE Output:               " + on_off(w ? w->wseout : wv->wseout));
  if (wv) out.push_back("        Velocity Output:          " + on_off(wv->velout));
  parent_start(out, *p);
  out.push_back("        Horizontal Projection");
  projection_lines(out, p->proj, "          ", 22);
}

// One table of database constituents: per constituent the speed, the least, greatest and mean
// amplitude and phase over the string cells (the means of the amplitude vectors), the nodal
// factor and the equilibrium argument.
template <class AmpT, class PhaseT>
void constituent_table(Lines& out, const std::string& title, const std::string& speedline, int n,
                       int ncons, const Array1<std::string>& conname, const Array1<double>& speed,
                       const Array1<float>& nodalf, const Array1<double>& eqarg,
                       const Array2<AmpT>& amp, const Array2<PhaseT>& phase) {
  out.push_back("      Summary of " + title + " Constitients:");
  out.push_back("                             Amplitude            Phase         Nodal     Eq.");
  out.push_back(speedline);
  out.push_back("      ID  Name   [deg/hr]  Min   Max   Avg    Min   Max   Avg    [-]    [deg]");
  // Work arrays for one constituent over the string cells, filled again for the next. They hold at
  // least one element even when the string has no cells, in which case the least and greatest
  // values stay 0.
  Array1<float> a(std::max(n, 1)), ph(std::max(n, 1));
  for (int j = 1; j <= ncons; ++j) {
    double amin = 0.0, amax = 0.0, pmin = 0.0, pmax = 0.0;
    for (int k = 1; k <= n; ++k) {
      a(k) = static_cast<float>(amp(k, j));
      ph(k) = static_cast<float>(phase(k, j));
      // The first cell sets both limits, so the starting zeros never count as data; without that,
      // the least of a set of positive amplitudes would come out as 0.
      if (k == 1 || a(k) < amin) amin = a(k);
      if (k == 1 || a(k) > amax) amax = a(k);
      // Phases are compared as plain numbers, with no regard to the wrap at a full turn. Two cells
      // kept at 350 and 10 degrees give a least of 10 and a greatest of 350, although they are
      // only 20 degrees apart.
      if (k == 1 || phase(k, j) < pmin) pmin = phase(k, j);
      if (k == 1 || phase(k, j) > pmax) pmax = phase(k, j);
    }
    float amean = 0.0f, pmean = 0.0f;
    // Amplitude and phase are averaged together as a vector because phases wrap: the plain mean of
    // 350 and 10 degrees is 180, the opposite of where both point. The average phase can therefore
    // lie outside the printed least and greatest.
    MEAN_VECTOR_DIR(n, a, ph, amean, pmean);
    // Names, speeds, nodal factors and arguments are indexed without a size test, unlike in the
    // tidal table, so those arrays must hold at least ncons entries. Angles are turned to degrees,
    // while amplitudes print as stored, in the unit named by speedline.
    out.push_back(std::string(6, ' ') + fmt_I_whole(j, 2) + "  " +
                  fmt::format("{:<6.6}", name(conname(j))) +
                  fmt_F_whole(speed(j) * kRadToDegD, 9, 5) + " " + fmt_F_whole(amin, 6, 3) +
                  fmt_F_whole(amax, 6, 3) + fmt_F_whole(amean, 6, 3) + " " +
                  fmt_F_whole(pmin * kRadToDegD, 6, 1) + fmt_F_whole(pmax * kRadToDegD, 6, 1) +
                  fmt_F_whole(pmean * kRadToDegD, 6, 1) + " " + fmt_F_whole(nodalf(j), 6, 3) +
                  "  " + fmt_F_whole(eqarg(j) * kRadToDegD, 6, 2));
  }
}

// The two unit lines differ in [m] and [m/s] alone and are padded to equal length, so the columns
// below fit either one.
const std::string kWseSpeedLine =
    "                  Speed         [m]               [deg]         Factor   Arg.";
const std::string kVelSpeedLine =
    "                  Speed        [m/s]              [deg]         Factor   Arg.";

void database_projection(Lines& out, const proj_type& p) {
  out.push_back("      Tidal Database Horizontal Projection");
  projection_lines(out, p, "        ", 24);
}

void print_tdb_wse(Lines& out, int i, const tdb_wse_bnd_type& r) {
  out.push_back("    Tidal Database Water Level Boundary: " + fmt_I_whole(i, 2));
  string_lines(out, r, false);
  out.push_back("      Number of Constituents:   " + fmt_I_whole(r.ncons, 2));
  constituent_table(out, "Water Level", kWseSpeedLine, r.ncells, r.ncons, r.conname, r.speed,
                    r.nodalf, r.eqarg, r.amp, r.phase);
  out.push_back("        WSE Output:               " + on_off(r.wseout));
  database_projection(out, r.proj);
}

void print_tdb_wsevel(Lines& out, int i, const tdb_wsevel_bnd_type& r) {
  out.push_back("    Tidal Database Water Level and Velocity Boundary: " + fmt_I_whole(i, 2));
  string_lines(out, r, false);
  out.push_back("      Number of Constituents:   " + fmt_I_whole(r.ncons, 2));
  // The three tables share the names, speeds, nodal factors and arguments of the one constituent
  // list; what changes is the pair of amplitude and phase arrays, which must be passed as a
  // matching pair.
  constituent_table(out, "Water Level", kWseSpeedLine, r.ncells, r.ncons, r.conname, r.speed,
                    r.nodalf, r.eqarg, r.amp, r.phase);
  constituent_table(out, "U-Velocity", kVelSpeedLine, r.ncells, r.ncons, r.conname, r.speed,
                    r.nodalf, r.eqarg, r.uamp, r.uphase);
  constituent_table(out, "V-Velocity", kVelSpeedLine, r.ncells, r.ncons, r.conname, r.speed,
                    r.nodalf, r.eqarg, r.vamp, r.vphase);
  out.push_back("        WSE Output:               " + on_off(r.wseout));
  out.push_back("        Velocity Output:          " + on_off(r.velout));
  database_projection(out, r.proj);
}

// The lines of one string, by its kind; i is its number within its kind.
void print_string(Lines& out, int i, const flux_bnd_type& r) { print_flux(out, i, r); }
void print_string(Lines& out, int i, const tidal_bnd_type& r) { print_tidal(out, i, r); }
void print_string(Lines& out, int i, const wse_bnd_type& r) { print_wse(out, i, r); }
void print_string(Lines& out, int i, const mwse_bnd_type& r) { print_mwse(out, i, r); }
void print_string(Lines& out, int i, const mwsevel_bnd_type& r) { print_mwsevel(out, i, r); }
void print_string(Lines& out, int i, const xshore_bnd_type& r) { print_xshore(out, i, r); }
// The pointer position tells print_nest the kind: the level record goes first, the level and
// velocity record second, with null for the other.
void print_string(Lines& out, int i, const nest_wse_bnd_type& r) {
  print_nest(out, i, &r, nullptr);
}
void print_string(Lines& out, int i, const nest_wsevel_bnd_type& r) {
  print_nest(out, i, nullptr, &r);
}
void print_string(Lines& out, int i, const tdb_wse_bnd_type& r) { print_tdb_wse(out, i, r); }
void print_string(Lines& out, int i, const tdb_wsevel_bnd_type& r) { print_tdb_wsevel(out, i, r); }

}  // namespace

// Belongs after the boundary set-up. The list reader fills nodal factors with 1 and equilibrium
// arguments with 0 until the set-up supplies those of the start year, so an earlier call would
// show these placeholders.
void BND_PRINT() {
  const auto& b = bnd_def;
  Lines out{"  Boundaries"};
  // The overload is chosen at compile time from the record's type, so a new boundary kind needs
  // its own print_string. s.rec is the record's number within its kind, which is why the printed
  // numbers start again for another kind.
  bnd_each_string(b,
                  [&](const auto& rec, const bnd_str_type& s) { print_string(out, s.rec, rec); });
  // The lines are collected in full and handed over once, so a print function must add to out
  // rather than write by itself, or its text would appear ahead of the block.
  report(out);
}

}  // namespace zor
