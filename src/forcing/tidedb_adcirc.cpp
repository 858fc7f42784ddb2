// ADCIRC-type tidal databases (EC2001, ENPAC2003): a triangular mesh ".grd" and a table of
// harmonic constants per mesh node ".tdb". Only the part of the mesh around the boundary is
// kept; the constants are read for its nodes alone and interpolated to the boundary points.
//
// Constants file layout (free format, one record a line, a comment may end a line):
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
#include <span>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "forcing/tidedb.h"
#include "grid/adcirc_grid.h"
#include "grid/intp_coef_lib.h"
#include "util/list_read.h"
#include "util/math_const.h"
#include "util/quantity.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// rad/s -> deg/h: 180 x 3600 / pi.
constexpr double kRadPerSecToDegPerHour = 206264.8;
constexpr std::string_view kTdbKind = "Tidal Database File";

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

// The constants file read through the record cursor, one record a line as the layout has it:
// each line holds its record's values and nothing more than a comment (a word, or an item
// beginning with `!` or `#`, and what follows it). A line with fewer values stops the run, and
// so does a number left on it, a decimal comma ("0,5" reads as two values) or a word for a
// number, naming the file and the line; the values of a node the run does not keep are not
// taken as numbers, but its lines are held to the same counts. Nothing is allocated per line
// beyond the cursor's own buffers and one list of a line's targets, as the files run to tens of
// megabytes.
class ConstantsFile {
 public:
  explicit ConstantsFile(const std::string& file) : file_(file) {
    if (!in_.open(file, "tdb"))
      fatal_stop({"ERROR: Could not open Tidal Database File:", file}, ToDiag::no);
  }

  // Reads the record of n items of the next line through take(k, item) (item k, 0-based;
  // false when the item is not of its kind). The end of the file stops the run saying what was
  // wanted; an item take refused is returned (true) for the caller to name.
  template <class Take>
  bool refused(int n, const std::string& what, const RecordEnd& end, Take&& take) {
    const auto status = in_.read_items(n, what, take, true, nullptr, end);
    if (status == RecordReader::items_end_of_file || status == RecordReader::items_cut)
      fatal_stop({fmt::format("ERROR: Unexpected end of {}:", kTdbKind), file_,
                  fmt::format("  after line {}, reading {}", in_.line_number(), what)},
                 ToDiag::no);
    return status == RecordReader::bad_item;
  }
  const std::string& bad_item() const { return in_.bad_item_text(); }
  // The reader, for a count that governs the records after it (RecordReader::count_begins).
  RecordReader& reader() { return in_; }

  // Stops the run: "ERROR: <first>", the file, the line and the detail.
  [[noreturn]] void fail(const std::string& first, const std::string& detail) const {
    fatal_stop({"ERROR: " + first, file_, fmt::format("  line {}: {}", in_.line_number(), detail)},
               ToDiag::no);
  }
  [[noreturn]] void unreadable(const std::string& detail) const {
    fail(fmt::format("Could not read {}:", kTdbKind), detail);
  }

  // A count of its own line (constituents, nodes).
  int count(const std::string& what, const std::string& record) {
    int v = 0;
    if (refused(1, what, RecordEnd{record, "It takes 1 value"},
                [&](int, const ListItem& item) { return list_parse(item.text, v); }))
      unreadable(fmt::format("'{}' is not an integer ({})", bad_item(), what));
    return v;
  }

  // A line of no values (the current pairs of a file of no constituents): it holds no number,
  // as a record's line does not after its values.
  void empty_line(const std::string& what, const std::string& record) {
    next_record_line(0, what);
    in_.take_line(
        0, record, [](int, const std::string&) { return false; }, RecordEnd::record_line(record));
  }

  // Reads the next line as a record of n items of its own: the end of the file stops the run
  // saying what was wanted, and so does a line of fewer items, naming it. Its items follow.
  const std::vector<ListItem>& next_record_line(int n, const std::string& what) {
    if (!in_.next_line(buf_))
      fatal_stop({fmt::format("ERROR: Unexpected end of {}:", kTdbKind), file_,
                  fmt::format("  after line {}, reading {}", in_.line_number(), what)},
                 ToDiag::no);
    const std::vector<ListItem>& items = in_.line_items();
    if (static_cast<int>(items.size()) < n) in_.fail(what, buf_);
    return items;
  }
  // Takes the line read last into `targets` (a quantity held to its range as it is taken), its
  // end checked as `end` says; false when an item is not a value of its target's kind (its text
  // in bad_item()).
  bool take(std::span<const RecordTarget> targets, const std::string& what, const RecordEnd& end) {
    return in_.take_line(targets, what, end) == RecordReader::items_ok;
  }
  // The targets of a line, cleared: one list for every line of the file.
  std::vector<RecordTarget>& targets() {
    targets_.clear();
    return targets_;
  }
  // Holds the line read last to a count of n items alone (its items not taken as numbers).
  void pass(int n, const std::string& what, const RecordEnd& end) {
    in_.take_line(
        n, what, [](int, const std::string&) { return true; }, end);
  }

  // The line holds a decimal comma (a number that goes on after a comma with a further number).
  bool decimal_comma() const { return holds_decimal_comma(list_items(in_.last_line())); }

 private:
  RecordReader in_;
  std::string file_;
  std::string buf_;
  std::vector<RecordTarget> targets_;
};

// A node's line of amplitude-phase pairs (after the node number on the level line): its
// record's name and what it takes, made once for every node. `names` names each constituent
// ("Constituent 3") in a stop for a value beyond its range.
struct PairLine {
  PairLine(std::string name, int first, int ncon, const std::vector<std::string>& names)
      : what(std::move(name)),
        n(first + 2 * ncon),
        first(first),
        end{sentence_case(what),
            first ? fmt::format("It takes the node number and {} amplitude-phase pairs", ncon)
                  : fmt::format("It takes {} amplitude-phase pairs", ncon)},
        names(names) {}
  std::string what;
  int n, first;
  RecordEnd end;
  const std::vector<std::string>& names;
};

// Reads a pair line: into row j of a and g when they are given, else held to its count alone
// (its items not taken as numbers). `node` takes the level line's node number and says whether
// the pairs are wanted. A kept node's values are held to their quantities' ranges as they are
// taken: every phase is a tidal phase; the level line's amplitudes are tidal amplitudes (m), the
// currents' are velocities.
template <class Node>
void read_pairs(ConstantsFile& in, const PairLine& line, int j, Array2<float>* a, Array2<float>* g,
                Node&& node) {
  if (line.n == 0) return in.empty_line(line.what, line.end.record);
  const std::vector<ListItem>& items = in.next_record_line(line.n, line.what);
  bool wanted = a != nullptr;
  int number = 0;
  if (line.first && !node(items[0].text, wanted, number))
    in.unreadable(fmt::format("'{}' is not an integer (node number)", items[0].text));
  if (!wanted) return in.pass(line.n, line.what, line.end);
  std::vector<RecordTarget>& targets = in.targets();
  if (line.first) targets.emplace_back(&number);
  for (int m = 0; m < line.n - line.first; ++m) {
    const int con = m / 2 + 1;
    const char* name = line.names[static_cast<std::size_t>(con - 1)].c_str();
    if (m % 2 == 1)
      targets.emplace_back(InRange<float>{&(*g)(j, con), &kTidalPhases, name});
    else if (line.first)
      targets.emplace_back(InRange<float>{&(*a)(j, con), &kTidalAmplitudes, name});
    else
      targets.emplace_back(&(*a)(j, con));
  }
  if (!in.take(targets, line.what, line.end))
    in.unreadable(fmt::format("'{}' is not a real number ({})", in.bad_item(), line.what));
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
  ConstantsFile in(file);
  const bool currents = uampDB && uphaseDB && vampDB && vphaseDB;

  const int ncon = in.count("the number of constituents", "The number of constituents");
  if (ncon > tdb_max_cons)
    fatal_stop(
        {"ERROR: Maximum number of constituents exceeded in", "Tidal Database File: " + file},
        ToDiag::no);
  if (ncon < 0)
    in.fail("Invalid number of constituents in Tidal Database File:",
            fmt::format("{} constituents", ncon));

  dbnames.resize(ncon);
  dbspeeds.resize(ncon);
  in.reader().count_begins(ncon, "constituents");
  for (int k = 1; k <= ncon; ++k) {
    // Frequency, nodal factor, equilibrium argument, name (the name may be quoted; a number
    // is no name, unless quoted).
    double v[3] = {0.0, 0.0, 0.0};
    int at = 0;
    bool number_name = false;
    const std::string what = fmt::format("constituent {}", k);
    if (in.refused(4, what,
                   RecordEnd{fmt::format("Constituent {}", k),
                             "It takes frequency, nodal factor, argument and name"},
                   [&](int m, const ListItem& item) {
                     at = m;
                     if (m < 3) return list_parse(item.text, v[m]);
                     double x = 0.0;
                     number_name = !item.quoted && list_parse(item.text, x);
                     // A decimal comma in a value ("1,405189E-04") splits it in two: the
                     // values after it move one place on, and the line's end names the comma.
                     if (number_name && in.decimal_comma()) return true;
                     if (!number_name) dbnames(k) = item.text.substr(0, 6);
                     return !number_name;
                   })) {
      if (at == 0)
        in.unreadable(fmt::format("'{}' is not a frequency (constituent {})", in.bad_item(), k));
      if (at < 3)
        in.unreadable(
            fmt::format("'{}' is not a number (constituent {}: frequency, nodal factor, "
                        "argument, name)",
                        in.bad_item(), k));
      in.unreadable(
          fmt::format("the name of constituent {} is the number '{}' (frequency, nodal "
                      "factor, argument, name)",
                      k, in.bad_item()));
    }
    dbspeeds(k) = v[0] * kRadPerSecToDegPerHour;
  }
  // The constituent lines end at the node count, a line of one number (a comment may follow
  // it): a constituent line more than the count stops there.
  in.reader().count_end(RecordReader::begins_with_count);
  const int nnodes = in.count("the number of nodes", "The number of nodes");
  in.reader().count_begins(nnodes, "nodes");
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

  // Node groups are matched in sequence with the wanted nodes (ascending); the lines of the
  // others are held to their counts and passed over. The node count governs the file's records
  // to its end: the nodes after the last wanted one are passed over as well, so that a node
  // more or fewer than the count, or one out of order, is found wherever it stands.
  std::vector<std::string> names;
  for (int k = 1; k <= ncon; ++k) names.push_back(fmt::format("Constituent {}", k));
  const PairLine level("water level amplitude and phase", 1, ncon, names);
  const PairLine uline("U current amplitude and phase", 0, ncon, names);
  const PairLine vline("V current amplitude and phase", 0, ncon, names);
  // The current lines of a wanted node are read as numbers whether or not the run keeps them
  // (a run without currents reads them into scratch): a word there is a fault of the file
  // whichever run reads it.
  Array2<float> passed_amp, passed_phase;
  if (!currents) {
    passed_amp.resize(nsub, ncon);
    passed_phase.resize(nsub, ncon);
  }
  Array2<float>* ucur = currents ? uampDB : &passed_amp;
  Array2<float>* ucurphase = currents ? uphaseDB : &passed_phase;
  Array2<float>* vcur = currents ? vampDB : &passed_amp;
  Array2<float>* vcurphase = currents ? vphaseDB : &passed_phase;
  const int quarter = nnodes / 4;
  int j = 1;
  int last = 0;      // node number of the previous group
  bool all = false;  // every wanted node read
  for (int i = 1; i <= nnodes; ++i) {
    int node = 0;
    read_pairs(in, level, j, all ? nullptr : &ampDB, all ? nullptr : &phaseDB,
               [&](const std::string& text, bool& wanted, int& number) {
                 if (!list_parse(text, node)) return false;
                 number = node;
                 wanted = !all && node == nodemap(j);
                 return true;
               });
    if (node <= last)
      in.fail("Nodes out of order in Tidal Database File:",
              fmt::format("node {} follows node {}", node, last));
    if (!all && node > nodemap(j))
      in.fail("Tidal Database File lacks a node of the boundary area:",
              fmt::format("node {} missing (node {} found in its place)", nodemap(j), node));
    last = node;
    if (quarter > 0 && i % quarter == 0)
      con_line(fmt::format("    Percent Read: {:5.1f}",
                           100.0f * static_cast<float>(i) / static_cast<float>(nnodes)));
    const bool wanted = !all && node == nodemap(j);
    const auto none = [](const std::string&, bool&, int&) { return true; };
    read_pairs(in, uline, j, wanted ? ucur : nullptr, wanted ? ucurphase : nullptr, none);
    read_pairs(in, vline, j, wanted ? vcur : nullptr, wanted ? vcurphase : nullptr, none);
    if (wanted) {
      if (j == nsub)
        all = true;
      else
        ++j;
    }
  }
  if (!all)
    fatal_stop({"ERROR: Tidal Database File lacks a node of the boundary area:", file,
                fmt::format("  node {} missing ({} nodes listed)", nodemap(j), nnodes)},
               ToDiag::no);
  in.reader().count_end();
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
  if (name.starts_with("EC2001"))
    base = "ec2001";
  else if (name.starts_with("ENPAC2003"))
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
