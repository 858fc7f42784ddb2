// Coastal works and shoreline features of the wave grid: the structure file read once per run,
// the run-up cells (from the file or found along the shoreline), the bottom mounds placed on the
// depth of every pass with the first structure row of the pass, and the blocked cells of
// "block.dat".
//
// Structure file (text):
//   n                       number of cell records
//   i j type value          n records, one a line (free format, first 180 columns)
// Types: 1 or below a land, reef or trench cell of the depth given (-10 without a value);
// 2 a run-up cell (highest beach or structure-top elevation); 3 a floating breakwater (draft);
// 4 and 5 a bottom mound (crest elevation); 6, 7 and above a porous or permeable breakwater
// (depth without the breakwater). A record without its i and j is passed over; a cell outside
// the grid (j = 0 too) stops the run.
//
// "block.dat" (working directory, cells of the pass layout):
//   n
//   i j                     n pairs
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"

namespace zor {

namespace {

// Columns of a structure record that are read.
constexpr std::size_t kStrucColumns = 180;
// Automatic run-up search stops at this many cells.
constexpr int kStrucAutoRunupCells = kWaveMaxRunupCells - 1;

// One record of the structure file as read: cell, type, value and its line in the file.
struct StrucRecord {
  int i = 0, j = 0, type = 0;
  float value = -1000.0f;
  bool cell_given = false;  // the record holds its i and j
  bool given = false;       // the record holds its value
  int line = 0;
};

std::string struc_num(float v) {
  std::string s = fmt_G(v, 14, 6);
  const auto b = s.find_first_not_of(' ');
  s = b == std::string::npos ? std::string() : s.substr(b);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The count n of the first record; false when it cannot be read (no cell records then). A
// structure file the run was given must begin with a count of 0 or more.
bool struc_read_count(RecordReader& in, int& n) {
  std::string line;
  if (!in.next_line(line)) return false;
  n = 0;
  // The count stands alone on its line (a comment may follow it).
  const bool read =
      in.take_line(
          1, "The count of cell records",
          [&](int, const std::string& text) { return list_parse(text, n); },
          RecordEnd::record_line("The count of cell records")) == RecordReader::items_ok;
  if (read) in.count_begins(n, "cell records");
  if (wave_def.wvstrgiven && (!read || n < 0))
    fatal_stop({"ERROR: The structure file " + in.file() +
                    " does not begin with its number of cell records, line " +
                    std::to_string(in.line_number()) + ": \"" + line + "\"",
                "  Its first line holds the number n of cell records (0 or more), then n lines "
                "of i j type value"});
  return read;
}

// The cell records after the count: up to n lines, the reading ending early at the end of the
// file (a structure file the run was given must hold them all). Missing values keep their
// defaults (a record without its i and j is passed over).
std::vector<StrucRecord> struc_read_records(RecordReader& in, int n) {
  std::vector<StrucRecord> recs;
  std::string line;
  for (int r = 1; r <= n; ++r) {
    // Blank lines between the records are no records.
    if (in.at_end() || !in.next_line(line)) {
      if (wave_def.wvstrgiven) in.count_short(r - 1);
      break;
    }
    StrucRecord rec;
    rec.line = in.line_number();
    // A value left out keeps its default; one that is there but not a number (a type written
    // "3.0", say) would leave the record a land cell, so it stops the run.
    const LineColumns columns{0, kStrucColumns};
    const int given = static_cast<int>(std::min<std::size_t>(4, in.line_items(columns).size()));
    const auto take = [&](int k, const std::string& text) {
      return k == 3 ? list_parse(text, rec.value)
                    : list_parse(text, k == 0   ? rec.i
                                       : k == 1 ? rec.j
                                                : rec.type);
    };
    if (in.take_line(given, "Structure record", take, RecordEnd::record_line("Structure record", r),
                     columns) == RecordReader::bad_item)
      in.fail("the structure record i j type value (i, j and type whole numbers)",
              in.bad_item_text());
    rec.cell_given = given >= 2;
    rec.given = given >= 4;
    recs.push_back(rec);
  }
  if (static_cast<int>(recs.size()) == n) in.count_end();
  return recs;
}

[[noreturn]] void struc_fail(const RecordReader& in, const StrucRecord& r, const std::string& why) {
  fatal_stop({"ERROR: " + why + " in the structure file " + in.file() + ", line " +
                  std::to_string(r.line) + ": i = " + std::to_string(r.i) +
                  ", j = " + std::to_string(r.j) + ", type = " + std::to_string(r.type) +
                  ", value = " + struc_num(r.value),
              "       The grid has " + std::to_string(wave_def.wvni) + " x " +
                  std::to_string(wave_def.wvnj) + " cells; each list holds at most " +
                  std::to_string(kWaveMaxListCells) + " cells"});
}

// A value the record gives is a depth, an elevation or a draft (m): one beyond kWaveMaxDepth in
// magnitude, or a floating breakwater's draft below 0, cannot be meant and stops the run.
void struc_check_value(const RecordReader& in, const StrucRecord& r) {
  if (!r.given) return;
  std::string why;
  if (std::fabs(r.value) > kWaveMaxDepth)
    why = "A structure value (depth, elevation or draft) beyond 11000 m in magnitude";
  else if (r.type == 3 && r.value < 0.0f)
    why = "A floating breakwater's draft below 0 m";
  if (why.empty()) return;
  fatal_stop({"ERROR: " + why + " in the structure file " + in.file() + ", line " +
                  std::to_string(r.line) + ": i = " + std::to_string(r.i) +
                  ", j = " + std::to_string(r.j) + ", type = " + std::to_string(r.type) +
                  ", value = " + struc_num(r.value),
              "  The value is in m: the depth of a land, reef or trench cell (1), the top "
              "elevation (2, 4, 5), the draft (3) or the depth without the breakwater (6 and "
              "above)"});
}

// Breakwater records the model passes over: a floating breakwater (3) whose draft is below
// 0.05 m or deeper than the cell, a porous or permeable one (6 and above) whose depth is below
// 0.05 m. One warning counts them and names the first, so that no breakwater cell is lost
// without a word.
struct StrucPassedOver {
  int count = 0;
  StrucRecord first;
  void add(const StrucRecord& r) {
    if (count++ == 0) first = r;
  }
  void report(const RecordReader& in) const {
    if (count == 0) return;
    warn({"WARNING: " + std::to_string(count) + " breakwater record(s) of the structure file " +
              in.file() + " passed over; the first on line " + std::to_string(first.line) +
              ": i = " + std::to_string(first.i) + ", j = " + std::to_string(first.j) +
              ", type = " + std::to_string(first.type) +
              ", value = " + (first.given ? struc_num(first.value) : std::string("not given")),
          "  A floating breakwater (3) needs a draft of 0.05 m or more and not below the bed; a "
          "porous or permeable one (6 and above) a depth without it of 0.05 m or more"});
  }
};

// Appends to a list of at most kWaveMaxListCells cells.
template <class T>
void struc_push(std::vector<T>& list, const T& v, const RecordReader& in, const StrucRecord& r,
                const std::string& kind) {
  if (static_cast<int>(list.size()) >= kWaveMaxListCells)
    struc_fail(in, r, "More than " + std::to_string(kWaveMaxListCells) + " " + kind + " cells");
  list.push_back(v);
}

template <class T>
void struc_store(Array1<T>& a, const std::vector<T>& v) {
  a.resize(static_cast<int>(v.size()));
  for (std::size_t n = 0; n < v.size(); ++n) a(static_cast<int>(n) + 1) = v[n];
}

// The summary blocks of the lists (console; in the coupled run also the diagnostic file).
void struc_summaries() {
  auto& w = wave_def;
  const bool coupled = run_def.runmode == 3;
  auto show = [&](std::vector<std::string> lines, const std::string& label, int n,
                  const std::string& diag_label) {
    lines.insert(lines.begin(), " ");
    lines.push_back(label + fmt_I_whole(n, 8));
    con_lines(lines);
    if (coupled) {
      lines.back() = diag_label + fmt_I_whole(n, 8);
      diag_append(lines);
    }
  };
  if (w.nfeat >= 1)
    show({"*** Land/reef/trench feature ***", "   (need feature depth info,",
          "    can be negative for land)"},
         "Total Struc 1 Cell(s)=", w.nfeat, "Total Struc 1 Cell(s)=");
  if (w.nrun >= 1) {
    show({"*** Wave run-up calculation ***", "    (input max beach height,",
          "     or top structure elev.,", "     no effect if elev < 0 m)"},
         "Total Struc 2 Cell(s)=  ", w.nrun, "Total Struc 2 Cell(s)=");
    wave_opts.irs = 2;
  }
  int n3 = 0, n6 = 0, n7 = 0;
  for (int n = 1; n <= w.nbw; ++n) {
    n3 += w.kbw(n) == 3;
    n6 += w.kbw(n) == 6;
    n7 += w.kbw(n) == 7;
  }
  if (n3 >= 1)
    show({"*** Floating Breakwater ***", "    (need average draft", "     < depth & > 0.05 m)"},
         "Total Struc 3 Cell(s)=", n3, "Total Struc 3 Cell(s)=");
  if (n6 >= 1)
    show({"*** Flexible Porous Breakwater ***", "    (need without-breakwater",
          "     depth & > 0.05 m)"},
         "Total Struc 6 Cell(s)=", n6, "Total Struc 6 Cell(s)=");
  if (n7 >= 1)
    show({"*** Normal Permeable Breakwater ***", "    (need without-breakwater",
          "     depth & > 0.05 m)"},
         "Total Struc 7 Cell(s)=", n7, "Total Struc 7 Cell(s)=");
  if (w.nmound >= 1)
    show({"*** Bottom-mound Breakwater ***", "    (input crest elevation,",
          "     can be submerged < 0 m)"},
         "Total Struc 4/5 Cell(s)=", w.nmound, "Total Struc 4/5 Cell(s)=");
}

// Run-up cells found along the shoreline: every cell between 3 m above and 5 cm below the
// water, row by row, until the search holds 79,999 cells.
void struc_auto_runup(std::vector<int>& ir, std::vector<int>& jr, std::vector<float>& zr) {
  const auto& w = wave_def;
  bool full = false;
  for (int j = 1; j <= w.wvnj && !full; ++j)
    for (int i = 1; i <= w.wvni && !full; ++i) {
      const float d = w.wvdepw(i, j);
      if (!(d > -3.0f && d < 0.05f)) continue;
      ir.push_back(i);
      jr.push_back(j);
      zr.push_back(-d);
      full = static_cast<int>(ir.size()) >= kStrucAutoRunupCells;
    }
  if (full)
    con_lines({" ", "***************************************************",
               "************ WARNING  WARNING  WARNING ************",
               "***************************************************",
               "This version of ZOR-Wave is statically dimensioned.",
               "It has a limit of total wave run-up cells  = 80000.",
               "The total wave runup cells found is over the limit.",
               "This Run-up setting covers only partial model area.",
               "Suggest switch to non-automatic mode, use *.struct.",
               "***************************************************", " "});
  con_line("*** Automatic Runup trigger ***");
}

// Cells of "block.dat" in the layout of the pass; every cell must lie in the pass grid.
std::vector<std::pair<int, int>> struc_block_cells() {
  const auto& w = wave_def;
  RecordReader in;
  std::vector<std::pair<int, int>> cells;
  if (!in.open("block.dat", "wave-blocks"))
    fatal_stop({"ERROR: Could not open the blocked-cell file block.dat"});
  int n = 0;
  if (in.read_values(&n, 1, "the number of blocked cells") != RecordReader::ok)
    fatal_stop({"ERROR: The blocked-cell file block.dat has no count of cells on its first line"});
  if (n < 0) in.fail("the number of blocked cells (0 or more)", std::to_string(n));
  in.count_begins(n, "blocked cells");
  for (int r = 1; r <= n; ++r) {
    int ij[2] = {0, 0};
    // One cell a line.
    if (!in.at_end())
      in.read_columns(ij, 2, "the blocked cell i j");
    else
      in.count_short(r - 1);
    if (ij[0] < 1 || ij[0] > w.ni || ij[1] < 1 || ij[1] > w.nj)
      fatal_stop({"ERROR: Blocked cell i = " + std::to_string(ij[0]) +
                      ", j = " + std::to_string(ij[1]) + " lies outside the grid of the pass (" +
                      std::to_string(w.ni) + " x " + std::to_string(w.nj) +
                      ") in the blocked-cell file block.dat, line " +
                      std::to_string(in.line_number()),
                  "       Its cells are given in the layout of the pass"});
    cells.emplace_back(ij[0], ij[1]);
  }
  in.count_end();
  in.close();
  return cells;
}

}  // namespace

void wave_open_structures() {
  auto& w = wave_def;
  auto& in = w.wvstrin;
  in.close();
  std::error_code ec;
  // A structure file the sim file names must be one: a folder, a missing or an empty file
  // would run the case without the structures it was meant to have.
  const std::string& named = w.wvstrfile;
  w.wvstrgiven = w.wvstrnamed;
  if (w.wvstrgiven) {
    if (std::filesystem::is_directory(named, ec))
      fatal_stop({"ERROR: The structure file " + named + " named in the sim file is a folder"});
    if (!std::filesystem::exists(named, ec))
      fatal_stop({"ERROR: The structure file " + named + " named in the sim file does not exist"});
  }
  // Without a STRUC line a missing structure file means a case without structures; it is not
  // created (an empty file made here would then be reported as found).
  if (!named.empty() && !std::filesystem::is_directory(named, ec) &&
      in.open(named, "wave-structures")) {
    std::string line;
    if (in.next_line(line)) {
      in.back_one_line();
    } else {
      in.close();
      if (w.wvstrgiven)
        fatal_stop({"ERROR: The structure file " + named + " named in the sim file is empty",
                    "  Its first line holds the number of cell records (0 for none)"});
    }
  }
  if (std::filesystem::exists("struct.dat", ec)) {
    const std::vector<std::string> lines = {" *** struct.dat FILE FOUND ***",
                                            "     Read struct.dat file", " "};
    con_lines(lines);
    if (run_def.runmode == 3) diag_append(lines);
    if (std::filesystem::is_directory("struct.dat", ec))
      fatal_stop({"ERROR: struct.dat of the working directory is a folder, not a structure file"});
    in.close();
    in.open("struct.dat", "wave-structures");
    // An empty "struct.dat" (as an earlier run may have left) means no structures.
    std::string line;
    w.wvstrgiven = in.next_line(line);
    if (w.wvstrgiven) in.back_one_line();
  }
}

void wave_read_structures() {
  auto& w = wave_def;
  auto& in = w.wvstrin;
  std::vector<int> fi, fj, bi, bj, bk, mi, mj, mk, ri, rj;
  std::vector<float> fd, bd, bh, mz, rz;

  // First reading: features, breakwaters and mounds, in file order.
  int n = 0;
  std::vector<StrucRecord> recs;
  if (in.is_open() && struc_read_count(in, n)) recs = struc_read_records(in, n);
  StrucPassedOver passed;
  for (const auto& r : recs) {
    // A record without its cell is passed over; one whose cell lies outside the grid (j = 0
    // included) would drop a structure cell, and stops the run.
    if (!r.cell_given) continue;
    if (r.i < 1 || r.i > w.wvni || r.j < 1 || r.j > w.wvnj)
      struc_fail(in, r, "Structure cell outside the grid");
    struc_check_value(in, r);
    float& d = w.wvdepw(r.i, r.j);
    const float e = w.wvetaw(r.i, r.j);
    if ((r.type == 3 && !(r.value >= 0.05f && d >= r.value)) ||
        (r.type >= 6 && !(r.value >= 0.05f)))
      passed.add(r);
    if (r.type <= 1) {
      const float v = r.value < -999.0f ? -10.0f : r.value;
      struc_push(fi, r.i, in, r, "land/reef/trench");
      fj.push_back(r.j);
      fd.push_back(v);
      d = v;
    } else if (r.type == 3) {
      if (r.value >= 0.05f && d >= r.value) {
        struc_push(bi, r.i, in, r, "breakwater");
        bj.push_back(r.j);
        bk.push_back(3);
        bd.push_back(r.value);
        bh.push_back(0.0f);
      }
    } else if (r.type == 4 || r.type == 5) {
      const float crest = r.value < -999.0f ? e - d : r.value;
      struc_push(mi, r.i, in, r, "bottom-mound");
      mj.push_back(r.j);
      mk.push_back(r.type);
      mz.push_back(crest);
      d = e - crest;
    } else if (r.type >= 6) {
      if (r.value >= 0.05f) {
        struc_push(bi, r.i, in, r, "breakwater");
        bj.push_back(r.j);
        bk.push_back(r.type);
        bd.push_back(r.value);
        bh.push_back(d);
        d = std::max(r.value, d) + e;
      }
    }
  }
  passed.report(in);
  if (in.is_open()) in.rewind();

  // Run-up cells: along the shoreline, or the file's type-2 records.
  const auto& o = wave_opts;
  if (o.irunup >= 1 && w.wvdmin < -0.01f) {
    struc_auto_runup(ri, rj, rz);
  } else {
    recs.clear();
    if (in.is_open() && struc_read_count(in, n)) recs = struc_read_records(in, n);
    for (const auto& r : recs) {
      if (!r.cell_given || r.type != 2) continue;
      if (static_cast<int>(ri.size()) >= kWaveMaxRunupCells)
        fatal_stop({" ", "***************************************************",
                    "This version of ZOR-Wave is statically dimensioned.",
                    "It has a limit of total wave run-up cells  = 80000.",
                    "The input total wave run-up cells is over the limit",
                    "Please revise the data in *.struct file and re-run.",
                    "***************************************************",
                    "ERROR: run-up cell " + std::to_string(kWaveMaxRunupCells + 1) +
                        " is on line " + std::to_string(r.line) + " of the structure file " +
                        in.file()});
      float& d = w.wvdepw(r.i, r.j);
      const float z = r.value >= 0.0f ? r.value - w.wvetaw(r.i, r.j) : -d;
      ri.push_back(r.i);
      rj.push_back(r.j);
      rz.push_back(z);
      if (r.value >= 0.0f) d = -z;
    }
    in.close();
  }

  w.nfeat = static_cast<int>(fi.size());
  struc_store(w.ifeat, fi);
  struc_store(w.jfeat, fj);
  struc_store(w.dfeat, fd);
  w.nbw = static_cast<int>(bi.size());
  struc_store(w.ibw, bi);
  struc_store(w.jbw, bj);
  struc_store(w.kbw, bk);
  struc_store(w.dbw, bd);
  struc_store(w.hbw0, bh);
  w.nmound = static_cast<int>(mi.size());
  struc_store(w.imound, mi);
  struc_store(w.jmound, mj);
  struc_store(w.kmound, mk);
  struc_store(w.zmound, mz);
  w.hmound.resize(w.nmound);
  w.fmound.resize(w.nmound);
  w.nrun = static_cast<int>(ri.size());
  struc_store(w.irun, ri);
  struc_store(w.jrun, rj);
  struc_store(w.zrun, rz);

  struc_summaries();
}

void wave_place_mounds() {
  auto& w = wave_def;
  const int gni = w.wvni, gnj = w.wvnj;
  int li = 0, lj = 0;
  for (int n = 1; n <= w.nrun; ++n) {
    wave_local_cell(w.irun(n), w.jrun(n), li, lj);
    w.irowstr = std::min(w.irowstr, li);
  }
  for (int n = 1; n <= w.nbw; ++n) {
    wave_local_cell(w.ibw(n), w.jbw(n), li, lj);
    w.irowstr = std::min(w.irowstr, li);
  }
  if (w.nmound >= 1) {
    // Pass cells of the run-up list: a mound on one keeps its depth over the crest.
    std::vector<char> runup(static_cast<std::size_t>(w.ni) * static_cast<std::size_t>(w.nj), 0);
    for (int n = 1; n <= w.nrun; ++n) {
      wave_local_cell(w.irun(n), w.jrun(n), li, lj);
      runup[static_cast<std::size_t>(li - 1) * w.nj + (lj - 1)] = 1;
    }
    for (int m = 1; m <= w.nmound; ++m) {
      const int gi = w.imound(m), gj = w.jmound(m);
      wave_local_cell(gi, gj, li, lj);
      // The next cell along the march of the pass, in grid numbers.
      int i2 = gi, j2 = gj;
      switch (w.imod) {
        case 1:
          j2 = std::min(gj + 1, gnj);
          break;
        case 2:
          i2 = std::max(gi - 1, 1);
          break;
        case 3:
          j2 = std::max(gj - 1, 1);
          break;
        default:
          i2 = std::min(gi + 1, gni);
          break;
      }
      w.hmound(m) = w.wvtide + w.wvetaw(gi, gj) - w.zmound(m);
      if ((w.wvetaw(gi, gj) - w.wvetaw(i2, j2)) / w.wvdxc(li) > 0.0f) w.fmound(m) = 1;
      float& d = w.wvdcase(li, lj);
      d = w.hmound(m);
      if (!runup[static_cast<std::size_t>(li - 1) * w.nj + (lj - 1)]) d = std::max(0.01f, d);
      w.irowstr = std::min(w.irowstr, li);
    }
  }
  w.irowstr -= 1;
}

std::vector<std::pair<int, int>> wave_blocked_cells() { return struc_block_cells(); }

void wave_block_cells_depth() {
  auto& w = wave_def;
  w.blockfound = 0;
  std::error_code ec;
  if (!std::filesystem::exists("block.dat", ec)) return;
  w.blockfound = 1;
  con_lines({" *** block.dat FILE FOUND ***", "     Read block cell file", " "});
  for (const auto& [i, j] : struc_block_cells())
    if (i != 1) w.wvdcase(i, j) = 0.0f;
}

void wave_block_cells_flags() {
  auto& w = wave_def;
  if (w.blockfound != 1) return;
  auto& mask = w.wvmask;
  for (const auto& [i, j] : struc_block_cells()) {
    mask(i, j) = -1;
    if (j + 1 <= w.nj && mask(i, j + 1) == 4) mask(i, j + 1) = 2;
    if (j - 1 >= 1 && mask(i, j - 1) == 5) mask(i, j - 1) = 2;
  }
}

}  // namespace zor
