// The water surface and the set-up of a case, and the field files of its total sea, swell and
// wind sea.
//
// Water surface ws (m) of every cell of the pass, with the case's water level eta (`wvtide`),
// the set-up S and the wave height H:
//   without the set-up (irs < 2):  ws = eta + S + H/2           (eta left out with irunup 2)
//   with the set-up (irs >= 2):    the run-up R = S + H/2, raised to 2.5 S where the set-up of
//                                  more than 1 cm meets the shoreline; ws = eta + R, or R alone
//                                  where R vanishes or with irunup 2.
// With two half-plane passes the first pass keeps its set-up, water surface and breaking flags
// in "setup.dat" (working directory) and the seaward pass takes the larger of the two in every
// cell; "setup.wav" then holds the case once, under the first pass's stamp.
//
// File layouts (every block one record per grid row, from the last row down, 16 values a line):
//   setup.wav   stamp; set-up (F7.3), water surface (F9.4), direction (F6.0; turned by 180
//               degrees where the set-up is negative)
//   total.wav   stamp; height (F7.3), period (F5.1), direction (F6.1) of the whole sea
//   swell.wav   the same of the swell, sea.wav of the wind sea
//   setup.dat   the stamp, then set-up (F7.3), water surface (F9.4) and breaking flags (F6.0) of
//               the first pass, one record per row of the pass from its last row down, each
//               from the last cell across to the first: read in the seaward pass, whose grid is
//               turned by 180 degrees, record r and value v are its cell (r, v).
#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "base/array.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "base/input_files.h"
#include "util/record_read.h"
#include "wave/wave_def.h"
#include "wave/wave_lib.h"
#include "wave/wave_march.h"
#include "wave/wave_outputs.h"
#include "wave/wave_spectrum_read.h"

namespace zor {

namespace {

// The first pass's results, carried to the seaward pass (fixed name, working directory).
constexpr const char* kSetupPassFile = "setup.dat";

// Fw.0 as a Fortran run time writes it: the whole number followed by its decimal point.
std::string setout_fmt_F0(double v, int w) {
  const std::string s = fmt_F(v, w - 1, 0);
  if (s.find('*') != std::string::npos) return std::string(static_cast<std::size_t>(w), '*');
  return s + ".";
}

// Value x in Fw.d (d = 0 with its point).
std::string setout_value(double x, int width, int dec) {
  return dec == 0 ? setout_fmt_F0(x, width) : fmt_F(x, width, dec);
}

// Writes nrec records of nval values each, 16 values a line, every record on a new line;
// value(rec, v) gives value v of record rec.
template <class Value>
void setout_records(std::ostream& out, int nrec, int nval, int width, int dec, Value value) {
  wave_write_records(out, nrec, nval, [&](int rec, int v, std::string& line) {
    line += setout_value(value(rec, v), width, dec);
  });
}

// A field block of the grid (rows from the last grid row down, each holding the grid's columns
// in order), value(i, j) taken at pass cell (i, j).
template <class Value>
void setout_grid_block(std::ostream& out, int width, int dec, Value value) {
  setout_records(out, wave_block_records(), wave_block_values(), width, dec, [&](int rec, int v) {
    int i = 0, j = 0;
    wave_block_cell(rec, v, i, j);
    return value(i, j);
  });
}

// The work fields of the step, sized once for the grid; the water surface reshaped to the pass.
void setout_size_work() {
  auto& w = wave_def;
  const std::size_t cells = static_cast<std::size_t>(w.wvni) * static_cast<std::size_t>(w.wvnj);
  if (w.ws.size() != cells) w.ws.resize(w.ni, w.nj);
  if (w.ws.size(1) != w.ni || w.ws.size(2) != w.nj) w.ws.reshape(w.ni, w.nj);
  if (w.wsdepth.size(1) != w.wvni || w.wsdepth.size(2) != w.wvnj) w.wsdepth.resize(w.wvni, w.wvnj);
  const int nmax = std::max(w.wvni, w.wvnj);
  if (w.wsrow.size() < nmax) w.wsrow.resize(nmax);
}

// The still depth of the grid with the structure cells: land, reef and trench cells take their
// depth; run-up cells and bottom mounds lie at their height above the still level (negative
// depth). A coupled run's depth is the flow model's bed.
void setout_structure_depth() {
  auto& w = wave_def;
  auto& D = w.wsdepth;
  for (int i = 1; i <= w.wvni; ++i)
    for (int j = 1; j <= w.wvnj; ++j) D(i, j) = w.wvdep(i, j);
  for (int n = 1; n <= w.nfeat; ++n) D(w.ifeat(n), w.jfeat(n)) = w.dfeat(n);
  for (int n = 1; n <= w.nrun; ++n) D(w.irun(n), w.jrun(n)) = -w.zrun(n);
  for (int n = 1; n <= w.nmound; ++n) D(w.imound(n), w.jmound(n)) = -w.zmound(n);
}

// The stamp at the head of setup.wav: a steering cycle's number, else the date and index split
// as the wave-field file splits them (I7,I6), or in full (I8,I10) for an index above 9999.
std::string setout_setup_stamp() {
  const auto& w = wave_def;
  const long long d = w.wvdatehi, n = w.wvindex;
  if (n < 10000) {
    if (w.isteer == 1) return fmt::format("{}", w.iidate);
    return fmt_I(d / 10, 7) + fmt_I((d % 10) * 100000 + n, 6);
  }
  return fmt_I(d, 8) + fmt_I(n, 10);
}

// The stamp at the head of total.wav, swell.wav and sea.wav: a steering cycle's number; a
// dated stamp as the wave-field file writes it; the index alone after one blank.
std::string setout_partition_stamp() {
  const auto& w = wave_def;
  const long long d = w.wvdatehi, n = w.wvindex;
  if (w.isteer == 1 && n < 10000) return fmt::format("{}", w.iidate);
  if (d >= 1) {
    if (n >= 10000) return fmt_I(d, 8) + fmt_I(n, 5);
    return fmt_I(d / 10, 7) + fmt_I((d % 10) * 100000 + n, 6);
  }
  return " " + fmt_I(n, 8);
}

// The stamp the first pass leaves in setup.dat: the steering cycle's number, or the whole stamp
// date x 100000 + index, so that the seaward pass takes back both of its parts.
long long setout_pass_stamp() {
  const auto& w = wave_def;
  if (w.isteer == 1 && w.wvindex < 10000) return w.iidate;
  return static_cast<long long>(w.wvdatehi) * 100000LL + w.wvindex;
}

// The water surface without the set-up: still level, set-up and half the wave height.
void setout_plain_surface() {
  auto& w = wave_def;
  const float eta = wave_opts.irunup == 2 ? 0.0f : w.wvtide;
  for (int i = 1; i <= w.ni; ++i)
    for (int j = 1; j <= w.nj; ++j) w.ws(i, j) = eta + w.wvsetup(i, j) + 0.5f * w.wvhgt(i, j);
}

// The run-up rule R = max(R, 2.5 S) holds at a cell with more than 1 cm of set-up, away from
// the first and last rows of the pass, except on an open lateral edge (flag 2) or an edge cell
// whose neighbours along the edge and inward all carry set-up (the shoreline is not there);
// inside the grid a cell without waves has no run-up. Neighbours are read as the sweep left
// them (rows before i already done). `cut` is set when the run-up of an interior cell without
// waves is taken away.
bool setout_runup_rule(int i, int j, float H, bool& cut) {
  const auto& w = wave_def;
  const auto& S = w.wvsetup;
  const int nj = w.nj;
  cut = false;
  if (j == 1 || j == nj) {
    if (w.wvmask(i, j) == 2) return false;
    // Along the edge: the next and the previous row; inward: the previous row on the first
    // edge, the next row on the last (a pass one cell wide has no inward neighbour).
    const int in_i = j == 1 ? i - 1 : i + 1;
    const int in_j = j == 1 ? 2 : nj - 1;
    const bool inward_wet = nj < 2 || S(in_i, in_j) >= 0.01f;
    return !(S(i + 1, j) >= 0.01f && S(i - 1, j) >= 0.01f && inward_wet);
  }
  if (H <= 1.0e-5f) {
    cut = true;
    return false;
  }
  return true;
}

// The water surface with the set-up and the run-up at the shoreline, cell by cell (j outer, i
// inner); the set-up takes the still level, and is raised where the surface would lie below
// the bed.
void setout_setup_surface() {
  auto& w = wave_def;
  const float eta = w.wvtide, H0 = w.wvhs0;
  const bool no_tide = wave_opts.irunup == 2;
  const auto& Dg = w.wsdepth;
  auto& setup = w.wvsetup;
  for (int j = 1; j <= w.nj; ++j)
    for (int i = 1; i <= w.ni; ++i) {
      int gi = 0, gj = 0;
      wave_grid_cell(i, j, gi, gj);
      const float D = std::max(Dg(gi, gj), -20.0f);
      const float H = w.wvhgt(i, j);
      float S = setup(i, j), d = w.wvdcase(i, j);
      const float h2 = 0.5f * H;
      // A dry cell reached by the waves: set-up and depth of half the wave height.
      if (S == 0.0f && H > 0.001f && d < H0) {
        S = h2;
        d = h2;
      }
      float R = S + h2, W = R;
      if (S == 0.0f && H < 0.25f * H0) R = W = 0.0f;
      if (S > 0.01f && i > 1 && i < w.ni) {
        bool cut = false;
        if (setout_runup_rule(i, j, H, cut)) {
          R = std::max(R, 2.5f * S);
          W = R;
        } else if (cut) {
          R = W = 0.0f;
        }
      }
      // The surface meets the bed (still depth D below the still level) at least.
      if (D + eta + S < 0.0f && d > 0.0f) {
        S = d - eta - D;
        setup(i, j) = S;
      }
      if (R < 1.0e-7f || no_tide) {
        w.ws(i, j) = W;
      } else {
        setup(i, j) = eta + S;
        w.ws(i, j) = eta + R;
      }
    }
}

// The first pass's blocks of setup.dat: record r holds pass cells (ni + 1 - r, j), j = nj..1.
void setout_write_pass_file(std::ofstream& out) {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  auto at = [&](const auto& f) {
    return [&f, ni, nj](int r, int v) { return static_cast<double>(f(ni + 1 - r, nj + 1 - v)); };
  };
  setout_records(out, ni, nj, 7, 3, at(w.wvsetup));
  setout_records(out, ni, nj, 9, 4, at(w.ws));
  setout_records(out, ni, nj, 6, 0, at(w.wvbrk));
}

// Opens setup.dat of the first pass in the seaward pass and takes back its stamp.
void setout_read_pass_stamp(RecordReader& in) {
  if (!in.open(kSetupPassFile, "wave-setup-pass"))
    fatal_stop({std::string("ERROR: The set-up file ") + kSetupPassFile +
                    " of the first half-plane pass is missing from the working directory",
                "       (it is written by the first pass and read by the seaward pass)"});
  double x = 0.0;
  if (in.read_values(&x, 1, "the stamp of the first pass") != RecordReader::ok)
    fatal_stop({std::string("ERROR: The set-up file ") + kSetupPassFile +
                " ends before the stamp of the first pass (line 1)"});
  // The first pass writes a case's stamp: one the case's date and index cannot hold is no
  // file of the first pass.
  wave_check_stamp(in, x);
  wave_split_stamp(x);
}

// The seaward pass takes the larger set-up and water surface of the two passes in every cell,
// and the breaking flags of either.
void setout_merge_pass_file(RecordReader& in) {
  auto& w = wave_def;
  const int ni = w.ni, nj = w.nj;
  auto& row = w.wsrow;
  const char* what[3] = {"the first pass's set-up", "the first pass's water surface",
                         "the first pass's breaking flags"};
  for (int b = 0; b < 3; ++b)
    for (int r = 1; r <= ni; ++r) {
      if (in.read_values(row.data(), nj, what[b]) != RecordReader::ok)
        fatal_stop({std::string("ERROR: The set-up file ") + kSetupPassFile + " ends after line " +
                        std::to_string(in.line_number()) + " inside " + what[b] + ", record " +
                        std::to_string(r) + " of " + std::to_string(ni) + " (" +
                        std::to_string(nj) + " values each)",
                    "       The first pass wrote a grid of another size, or the file was cut"});
      for (int v = 1; v <= nj; ++v) {
        const float x = row(v);
        if (b == 0) w.wvsetup(r, v) = std::max(w.wvsetup(r, v), x);
        if (b == 1) w.ws(r, v) = std::max(w.ws(r, v), x);
        if (b == 2 && x > static_cast<float>(w.wvbrk(r, v))) w.wvbrk(r, v) = 1;
      }
    }
  // The three blocks are the whole file: a record left over is another grid's.
  std::string line;
  if (in.at_end() || !in.next_line(line)) return;
  fatal_stop({std::string("ERROR: The set-up file ") + kSetupPassFile +
                  " holds more than the first pass's three blocks of " + std::to_string(ni) +
                  " records (" + std::to_string(nj) + " values each): line " +
                  std::to_string(in.line_number()) + ": \"" + line + "\"",
              "       The first pass wrote a grid of another size, or the file was changed"});
}

}  // namespace

void wave_out_setup_surface() {
  auto& w = wave_def;
  const auto& o = wave_opts;
  setout_size_work();
  if (o.irs < 2) {
    setout_plain_surface();
    return;
  }

  // The seaward pass carries the first pass's stamp, setup.wav's included.
  RecordReader pass_in;
  if (w.ipass == 2) setout_read_pass_stamp(pass_in);

  auto& setup_wav = wave_out_files.setup;
  if (o.kout >= 0 && w.ipass != 1 && o.iplov == 0 && setup_wav.is_open()) {
    setup_wav << setout_setup_stamp() << '\n';
    wave_check_written(setup_wav, w.wvsetupfile);
  }

  std::ofstream pass_out;
  if (w.ipass == 1) {
    check_not_input_file(kSetupPassFile, "the set-up pass file's fixed name");
    pass_out.open(kSetupPassFile, std::ios::out | std::ios::trunc);
    if (!pass_out)
      fatal_stop({std::string("ERROR: Could not open the set-up file ") + kSetupPassFile +
                  " in the working directory for the first half-plane pass"});
    pass_out << setout_pass_stamp() << '\n';
  }

  setout_structure_depth();
  setout_setup_surface();

  if (w.ipass == 1) {
    setout_write_pass_file(pass_out);
    wave_check_written(pass_out, kSetupPassFile);
    pass_out.close();
    if (!pass_out)
      fatal_stop({std::string("ERROR: Could not close the set-up file ") + kSetupPassFile +
                  " of the first half-plane pass; its contents may be incomplete"});
  } else if (w.ipass == 2) {
    setout_merge_pass_file(pass_in);
    pass_in.close();
    // The file is the run's own: the next case's first pass writes it again.
    release_input_file(kSetupPassFile);
  }
}

void wave_out_setup_blocks() {
  auto& w = wave_def;
  const auto& o = wave_opts;
  auto& out = wave_out_files.setup;
  if (o.irs < 2 || o.kout < 0 || o.iplov >= 1 || w.ipass == 1 || !out.is_open()) return;
  const bool clamp = o.iview == 0;
  setout_grid_block(out, 7, 3, [&](int i, int j) { return w.wvsetup(i, j); });
  setout_grid_block(out, 9, 4, [&](int i, int j) { return w.ws(i, j); });
  // Directions no lower than -99.9 in a one-pass case; turned by 180 degrees where the
  // set-up is negative (set-down).
  setout_grid_block(out, 6, 0, [&](int i, int j) {
    float d = w.wvdir(i, j);
    if (clamp) d = std::max(-99.9f, d);
    return w.wvsetup(i, j) < 0.0f ? d - 180.0f : d;
  });
  wave_check_written(out, w.wvsetupfile);
}

void wave_out_partitions() {
  auto& w = wave_def;
  const auto& o = wave_opts;
  if (o.iwet >= 0 || o.iplov >= 1) return;
  auto& files = wave_out_files;
  struct Part {
    std::ofstream* out;
    const char* name;
    const Array2<float>*h, *t, *d;
    bool selected;
  };
  // -1 swell and sea, -2 the total sea alone, any other negative value all three.
  const Part parts[] = {
      {&files.total, "total.wav", &w.wvhgt, &w.wvper, &w.wvdir, o.iwet != -1},
      {&files.swell, "swell.wav", &w.wvhswell, &w.wvtswell, &w.wvdswell, o.iwet != -2},
      {&files.sea, "sea.wav", &w.wvhsea, &w.wvtsea, &w.wvdsea, o.iwet != -2}};
  for (const auto& p : parts) {
    if (!p.selected || !p.out->is_open()) continue;
    auto& out = *p.out;
    out << setout_partition_stamp() << '\n';
    wave_write_block(out, *p.h, 7, 3, false);
    wave_write_block(out, *p.t, 5, 1, false);  // one decimal whatever the depth
    wave_write_block(out, *p.d, 6, 1, true);
    wave_check_written(out, p.name);
  }
}

}  // namespace zor
