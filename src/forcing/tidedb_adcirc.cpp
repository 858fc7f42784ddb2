// ADCIRC-type tidal databases (EC2001, ENPAC2003): a triangular mesh ".grd" and a table of
// harmonic constants per mesh node ".tdb". Only the part of the mesh around the boundary is
// kept; the constants are read for its nodes alone and interpolated to the boundary points.
//
// Constants file layout (free format, one line per item group):
//   ncon                                     number of constituents (at most 38)
//   frequency(rad/s) nodal eqarg name        ncon lines, nodal factor and argument unused
//   nnodes
//   node  A1 g1 ... Ancon gncon              three lines per node, ascending node numbers:
//         A1 g1 ... (u current)              level, then the two current components,
//         A1 g1 ... (v current)              phases in degrees
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "forcing/tidedb.h"
#include "forcing/tidedb_text.h"
#include "grid/adcirc_grid.h"
#include "grid/intp_coef_lib.h"
#include "util/list_read.h"
#include "util/math_const.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// rad/s -> deg/h: 180 x 3600 / pi.
constexpr double kRadPerSecToDegPerHour = 206264.8;
constexpr std::string_view kTdbKind = "Tidal Database File";

using tidedb_text::starts_with;

// Length and direction of the weighted vector mean of (A cos g, A sin g) over the nodes of one
// point, single precision as the constants are stored:
//   C = sum w_k A_k cos g_k,  S = sum w_k A_k sin g_k,
//   A = sqrt(C^2 + S^2),  g = acos(C / A) (360 - that when S < 0), g = 0 when A = 0.
// Averaging the vectors rather than the phases keeps 350 and 20 degrees together (5 degrees).
void vector_mean(int i, int j, const Array2<int>& nodes, const Array2<float>& w,
                 const Array2<float>& ampDB, const Array2<float>& phaseDB, Array2<float>& amp,
                 Array2<double>& phase) {
  float c = 0.0f, s = 0.0f;
  for (int k = 1; k <= nodes(i, 0); ++k) {
    const int n = nodes(i, k);
    const float a = ampDB(n, j);
    const float g = phaseDB(n, j) * kDegToRad;
    c += w(i, k) * a * std::cos(g);
    s += w(i, k) * a * std::sin(g);
  }
  const float a = std::sqrt(c * c + s * s);
  amp(i, j) = a;
  if (a == 0.0f) {
    phase(i, j) = 0.0;
    return;
  }
  float g = std::acos(std::clamp(c / a, -1.0f, 1.0f)) * kRadToDeg;
  if (s < 0.0f) g = 360.0f - g;
  phase(i, j) = g;
}

// Takes the ncon (amplitude, phase) pairs of one line, beginning with item `first`, into row j.
void take_pairs(tidedb_text::TextFile& in, int first, int ncon, int j, Array2<float>& a,
                Array2<float>& g, std::string_view what) {
  const auto& it = in.items();
  const int need = first + 2 * ncon;
  if (static_cast<int>(it.size()) < need)
    in.fail(fmt::format("Could not read {}:", kTdbKind),
            fmt::format("{} values of {} wanted, {} found", need, what, it.size()));
  for (int k = 1; k <= ncon; ++k) {
    a(j, k) = in.to_real(it[first + 2 * (k - 1)], what);
    g(j, k) = in.to_real(it[first + 2 * (k - 1) + 1], what);
  }
  in.require_whole(static_cast<std::size_t>(need), what);
}

// A line of ncon (amplitude, phase) pairs after `first` items that the run does not keep (a
// node away from the boundary, or the currents of a level boundary): it must still hold its
// pairs and nothing more, so that a value written twice or with a decimal comma stops the run
// here rather than pass unseen.
void check_pairs(tidedb_text::TextFile& in, int first, int ncon, std::string_view what) {
  const auto& it = in.items();
  const int need = first + 2 * ncon;
  if (static_cast<int>(it.size()) < need)
    in.fail(fmt::format("Could not read {}:", kTdbKind),
            fmt::format("{} values of {} wanted, {} found", need, what, it.size()));
  in.require_whole(static_cast<std::size_t>(need), what);
}

}  // namespace

void TIDEDB_TDB_READ(const std::string& file, int nsub, const Array1<int>& nodemap, int /*ntc*/,
                     const Array1<std::string>& /*tcnames*/, int& ncons,
                     Array1<std::string>& dbnames, Array1<double>& dbspeeds, Array2<float>& ampDB,
                     Array2<float>& phaseDB, Array2<float>* uampDB, Array2<float>* uphaseDB,
                     Array2<float>* vampDB, Array2<float>* vphaseDB) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec))
    fatal_stop({"ERROR: Could not find Tidal Database File:", file}, ToDiag::no);
  tidedb_text::TextFile in(file, std::string(kTdbKind), "tdb");
  if (!in.is_open()) fatal_stop({"ERROR: Could not open Tidal Database File:", file}, ToDiag::no);
  const bool currents = uampDB && uphaseDB && vampDB && vphaseDB;

  in.need_line("the number of constituents");
  if (in.items().empty())
    in.fail("Could not read Tidal Database File:", "the number of constituents is missing");
  const int ncon = in.to_int(in.items()[0], "number of constituents");
  in.require_whole(1, "The number of constituents");
  if (ncon > tdb_max_cons)
    fatal_stop(
        {"ERROR: Maximum number of constituents exceeded in", "Tidal Database File: " + file},
        ToDiag::no);
  if (ncon < 0)
    in.fail("Invalid number of constituents in Tidal Database File:",
            fmt::format("{} constituents", ncon));

  dbnames.resize(ncon);
  dbspeeds.resize(ncon);
  for (int k = 1; k <= ncon; ++k) {
    in.need_line("a constituent line");
    // Frequency, nodal factor, equilibrium argument, name (the name may be quoted).
    const auto items = list_items(in.line());
    if (items.size() < 4)
      in.fail("Could not read Tidal Database File:",
              fmt::format("constituent {} needs frequency, nodal factor, argument and name", k));
    double freq = 0.0;
    if (items[0].null || !tidedb_text::parse_real(items[0].text, freq))
      in.fail("Could not read Tidal Database File:",
              fmt::format("'{}' is not a frequency (constituent {})", items[0].text, k));
    in.require_whole(4, fmt::format("Constituent {}", k));
    // A decimal comma in a value ("1,405189E-04") splits it in two: the values after it move
    // one place on and the name is left over, where a word is let be as a comment.
    if (holds_decimal_comma_among_blanks(in.line(), items))
      line_taken_whole(in.line(), items, 0, fmt::format("Constituent {}", k), in.line_number(),
                       in.file());
    for (std::size_t m = 1; m < 3; ++m) {
      double v = 0.0;
      if (items[m].null || !tidedb_text::parse_real(items[m].text, v))
        in.fail("Could not read Tidal Database File:",
                fmt::format("'{}' is not a number (constituent {}: frequency, nodal factor, "
                            "argument, name)",
                            items[m].text, k));
    }
    {
      double v = 0.0;
      if (items[3].quoted ? false : tidedb_text::parse_real(items[3].text, v))
        in.fail("Could not read Tidal Database File:",
                fmt::format("the name of constituent {} is the number '{}' (frequency, nodal "
                            "factor, argument, name)",
                            k, items[3].text));
    }
    dbnames(k) = items[3].text.substr(0, 6);
    dbspeeds(k) = freq * kRadPerSecToDegPerHour;
  }
  in.need_line("the number of nodes");
  if (in.items().empty())
    in.fail("Could not read Tidal Database File:", "the number of nodes is missing");
  const int nnodes = in.to_int(in.items()[0], "number of nodes");
  in.require_whole(1, "The number of nodes");
  ncons = ncon;

  ampDB.resize(nsub, ncon);
  phaseDB.resize(nsub, ncon);
  if (currents) {
    uampDB->resize(nsub, ncon);
    uphaseDB->resize(nsub, ncon);
    vampDB->resize(nsub, ncon);
    vphaseDB->resize(nsub, ncon);
  }
  if (nsub < 1) return;

  // Node groups are matched in sequence with the wanted nodes (ascending); unwanted groups are
  // skipped line by line and reading ends with the last wanted node.
  const int quarter = nnodes / 4;
  int j = 1;
  int last = 0;  // node number of the previous group
  for (int i = 1; i <= nnodes; ++i) {
    in.need_line("a node's water level line");
    const std::string_view first = in.first_item();
    if (first.empty()) in.fail("Could not read Tidal Database File:", "a node number is missing");
    const int node = in.to_int(first, "node number");
    if (node <= last)
      in.fail("Nodes out of order in Tidal Database File:",
              fmt::format("node {} follows node {}", node, last));
    if (node > nodemap(j))
      in.fail("Tidal Database File lacks a node of the boundary area:",
              fmt::format("node {} missing (node {} found in its place)", nodemap(j), node));
    last = node;
    if (quarter > 0 && i % quarter == 0)
      con_line(fmt::format("    Percent Read: {:5.1f}",
                           100.0f * static_cast<float>(i) / static_cast<float>(nnodes)));
    if (node == nodemap(j)) {
      take_pairs(in, 1, ncon, j, ampDB, phaseDB, "water level amplitude and phase");
      if (currents) {
        in.need_line("a node's u current line");
        take_pairs(in, 0, ncon, j, *uampDB, *uphaseDB, "u current amplitude and phase");
        in.need_line("a node's v current line");
        take_pairs(in, 0, ncon, j, *vampDB, *vphaseDB, "v current amplitude and phase");
      } else {
        in.need_line("a node's u current line");
        check_pairs(in, 0, ncon, "u current amplitude and phase");
        in.need_line("a node's v current line");
        check_pairs(in, 0, ncon, "v current amplitude and phase");
      }
      if (j == nsub) return;
      ++j;
    } else {
      check_pairs(in, 1, ncon, "water level amplitude and phase");
      in.need_line("a node's u current line");
      check_pairs(in, 0, ncon, "u current amplitude and phase");
      in.need_line("a node's v current line");
      check_pairs(in, 0, ncon, "v current amplitude and phase");
    }
  }
  fatal_stop({"ERROR: Tidal Database File lacks a node of the boundary area:", file,
              fmt::format("  node {} missing ({} nodes listed)", nodemap(j), nnodes)},
             ToDiag::no);
}

void TIDEDB_INTERP(int np, const Array2<int>& coefnodes, const Array2<float>& coefweights,
                   int /*nsub*/, int ncons, const Array2<float>& ampDB,
                   const Array2<float>& phaseDB, Array2<float>& amp, Array2<double>& phase,
                   const Array2<float>* uampDB, const Array2<float>* uphaseDB,
                   const Array2<float>* vampDB, const Array2<float>* vphaseDB, Array2<float>* uamp,
                   Array2<double>* uphase, Array2<float>* vamp, Array2<double>* vphase) {
  const bool currents =
      uampDB && uphaseDB && vampDB && vphaseDB && uamp && uphase && vamp && vphase;
  for (int i = 1; i <= np; ++i)
    for (int j = 1; j <= ncons; ++j) {
      vector_mean(i, j, coefnodes, coefweights, ampDB, phaseDB, amp, phase);
      if (!currents) continue;
      vector_mean(i, j, coefnodes, coefweights, *uampDB, *uphaseDB, *uamp, *uphase);
      vector_mean(i, j, coefnodes, coefweights, *vampDB, *vphaseDB, *vamp, *vphase);
    }
}

void TIDEDB_ADCIRC(const std::string& name, const std::string& path, int np, const Array1<float>& x,
                   const Array1<float>& y, int ntc, const Array1<std::string>& tcnames, int& ncons,
                   Array1<std::string>& dbnames, Array1<double>& dbspeeds, Array2<float>& amp,
                   Array2<double>& phase, Array2<float>* uamp, Array2<double>* uphase,
                   Array2<float>* vamp, Array2<double>* vphase) {
  const bool currents = uamp && uphase && vamp && vphase;
  std::string base;
  if (starts_with(name, "EC2001"))
    base = "ec2001";
  else if (starts_with(name, "ENPAC2003"))
    base = "enpac2003";
  else
    fatal_stop({"ERROR: Tidal database " + std::string(trim_trailing(name)) +
                " is not an ADCIRC-type database (EC2001, ENPAC2003)"},
               ToDiag::no);
  const std::string grdfile = tidedb_file(path, base + ".grd");
  const std::string tdbfile = tidedb_file(path, base + ".tdb");

  con_line(" Reading Tidal Database Grid ...");
  TriMesh mesh;
  ADCIRC_GRID_READ(grdfile, mesh);
  con_line(fmt::format("   Elements: {} Nodes: {}", mesh.ne, mesh.np));

  float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
  if (np >= 1) {
    xmin = xmax = x(1);
    ymin = ymax = y(1);
  }
  for (int i = 2; i <= np; ++i) {
    xmin = std::min(xmin, x(i));
    xmax = std::max(xmax, x(i));
    ymin = std::min(ymin, y(i));
    ymax = std::max(ymax, y(i));
  }

  con_line(" Extracting Subgrid ...");
  TriMesh sub;
  Array1<int> nodemap;
  SUBGRID_EXTRACT(mesh, xmin, xmax, ymin, ymax, sub, nodemap);
  mesh = TriMesh{};
  con_line(fmt::format("   Elements: {} Nodes: {}", sub.ne, sub.np));
  if (sub.np < 1)
    fatal_stop({"ERROR: No node of tidal database " + std::string(trim_trailing(name)) +
                    " lies near the boundary",
                "  Mesh file: " + grdfile,
                fmt::format("  Boundary box: x {} to {}, y {} to {}", xmin, xmax, ymin, ymax)},
               ToDiag::no);
  if (run_def.debugmode) {
    const std::filesystem::path out = run_def.flowpath.empty()
                                          ? std::filesystem::path("subgrid.grd")
                                          : std::filesystem::path(run_def.flowpath) / "subgrid.grd";
    ADCIRC_GRID_WRITE(out.string(), "Subgrid", sub);
  }
  sub.z = Array1<float>{};

  con_line(" Reading Tidal Database: " + tdbfile);
  Array2<float> ampDB, phaseDB, uampDB, uphaseDB, vampDB, vphaseDB;
  if (currents)
    TIDEDB_TDB_READ(tdbfile, sub.np, nodemap, ntc, tcnames, ncons, dbnames, dbspeeds, ampDB,
                    phaseDB, &uampDB, &uphaseDB, &vampDB, &vphaseDB);
  else
    TIDEDB_TDB_READ(tdbfile, sub.np, nodemap, ntc, tcnames, ncons, dbnames, dbspeeds, ampDB,
                    phaseDB);

  con_line(" Calculating Interpolation Coefficients ...");
  Array2<int> coefnodes;
  Array2<float> coefweights;
  INTP_COEF_MESH2PTS_EXTRAP(sub.ne, sub.np, sub.x, sub.y, sub.elems, np, x, y, 1.0e20f, coefnodes,
                            coefweights);

  amp.resize(np, ncons);
  phase.resize(np, ncons);
  if (currents) {
    uamp->resize(np, ncons);
    uphase->resize(np, ncons);
    vamp->resize(np, ncons);
    vphase->resize(np, ncons);
  }
  con_line(" Interpolating Tidal Constituents ...");
  if (currents)
    TIDEDB_INTERP(np, coefnodes, coefweights, sub.np, ncons, ampDB, phaseDB, amp, phase, &uampDB,
                  &uphaseDB, &vampDB, &vphaseDB, uamp, uphase, vamp, vphase);
  else
    TIDEDB_INTERP(np, coefnodes, coefweights, sub.np, ncons, ampDB, phaseDB, amp, phase);
}

}  // namespace zor
