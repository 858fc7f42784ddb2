// Interpolation weights between the flow cells and the wave grid, and their cache files.
//
// Searching the other grid for every point is slow on large grids, so each weight set is kept
// in a cache file that a later run with the same grids reads back: "Intpcoef_flwav.bin" beside
// the flow card file and "Intpcoef_wavfl.bin" beside the wave sim file. Both are sequential
// unformatted files (base/seq_records.h), every record framed by its length:
//
//   flow to wave                                     wave to flow
//   6 (format tag)                                   4 (format tag)
//   igridmod                                         igridmod
//   ncells, ncellstot, wni, wnj                      ncells, ncellstot, wni, wnj
//   extrapflow (m, 32-bit real)                      extrapwave (m, 32-bit real)
//   nmaxcellnode                                     fingerprint (64-bit)
//   fingerprint (64-bit)                             per cell k = 1..ncellstot:
//   per wave point, i = 1..wni, j = 1..wnj:            iwavfl(k, 1..2)
//     n = iflwav(i, j, 0)                              cwavfl(k, 1..4)
//     iflwav(i, j, 1..n)   (empty when n = 0)        checksum (64-bit)
//     cflwav(i, j, 1..n)   (empty when n = 0)
//   checksum (64-bit)
//
// The header's counts cannot tell a moved or reshaped grid of the same size, so the
// fingerprint, a 64-bit FNV-1a hash of the builder used and of every value it reads (counts,
// origins, angles, cell centres and sizes, connectivity, boundary cells or node lists, wave-grid
// centres and widths), is compared too. The checksum, FNV-1a of every byte before it, finds a
// damaged file. A file is used only when all of these fit the run and every count, cell and
// wave-point number is in range and every weight is a finite number; otherwise one line says
// why and the weights are computed again and saved over it.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/diag.h"
#include "base/fatal.h"
#include "base/fortran_format.h"
#include "base/seq_records.h"
#include "boundary/bnd_def.h"
#include "coupling/steer_lib.h"
#include "flow/flow_def.h"
#include "flow/hydro_def.h"
#include "grid/grid_def.h"
#include "grid/intp_coef_lib.h"
#include "util/math_const.h"
#include "wave/wave_def.h"

namespace zor {

namespace {

constexpr int kStcFlowWaveTag = 6;
constexpr int kStcWaveFlowTag = 4;
constexpr int kStcMesh2ptsRevision = 3;

// The builder a weight set comes from: hashed first into the fingerprint, so weights of one
// builder never pass for another's.
enum class StcBuilder : int {
  none = 0,
  mesh2pts = 1,
  flow2wave = 2,
  wav2flow = 3,
  wav2flow_poly = 4
};

// FNV-1a of a sequence of values, each as its little-endian bytes; arrays are hashed with
// their lengths, so that values cannot shift from one array into the next unnoticed.
class StcHash {
 public:
  void i(int v) {
    put_le(buf_, static_cast<std::int32_t>(v));
    flush_if_full();
  }
  void f(float v) {
    put_le(buf_, v);
    flush_if_full();
  }
  // Elements 1..n of a, or as many as a has.
  template <class T>
  void range(const Array1<T>& a, int n) {
    n = std::clamp(n, 0, a.size());
    i(n);
    for (int k = 1; k <= n; ++k) put(a(k));
  }
  // Rows 1..n1 of a, each with its columns lb..ub.
  template <class T>
  void rows(const Array2<T>& a, int n1) {
    n1 = std::clamp(n1, 0, a.size(1));
    i(n1);
    i(a.size(2));
    for (int r = 1; r <= n1; ++r)
      for (int c = a.lbound(2); c <= a.ubound(2); ++c) put(a(r, c));
  }
  std::uint64_t value() {
    h_ = fnv1a64(buf_.data(), buf_.size(), h_);
    buf_.clear();
    return h_;
  }

 private:
  void put(int v) { i(v); }
  void put(float v) { f(v); }
  void flush_if_full() {
    if (buf_.size() >= 4096) value();
  }
  std::vector<unsigned char> buf_;
  std::uint64_t h_ = 14695981039346656037ull;
};

void stc_hash_wave(StcHash& h, const WaveGridAxes& w) {
  h.i(w.ni);
  h.i(w.nj);
  h.f(w.x0w);
  h.f(w.y0w);
  h.f(w.thetaw);
  h.range(w.xw, w.ni);
  h.range(w.yw, w.nj);
  h.range(w.dxw, w.ni);
  h.range(w.dyw, w.nj);
}

// The cells of every boundary string, in list order, and after them the cells with a wall
// face, in cell order: where a wave point outside the flow domain finds its nearest cell. With
// the wall cells every edge of the grid is covered, so a point beyond a wall takes the nearest
// cell of the grid and not an open-boundary cell far off (nor nothing in a closed basin).
std::vector<std::vector<int>> stc_boundary_cells() {
  const auto& b = bnd_def;
  std::vector<std::vector<int>> cells;
  for (int s = 1; s <= b.nbndstr; ++s) {
    const auto& str = b.bndstr(s);
    auto& c = cells.emplace_back();
    for (int k = 1; k <= std::min(str.ncells, str.cells.size()); ++k) c.push_back(str.cells(k));
  }
  auto& walls = cells.emplace_back();
  for (int n = 1; n <= std::min(b.nwallface, b.wallcell.size()); ++n)
    if (walls.empty() || walls.back() != b.wallcell(n)) walls.push_back(b.wallcell(n));
  return cells;
}

StcBuilder stc_flow2wave_builder() {
  const auto& g = grid_def;
  if (g.ncellsreg > 0) return StcBuilder::mesh2pts;
  if (g.is_mesh()) return StcBuilder::flow2wave;
  return StcBuilder::none;
}

StcBuilder stc_wave2flow_builder() {
  const auto& g = grid_def;
  if (g.ncellsreg > 0) return StcBuilder::wav2flow;
  if (g.is_mesh()) return StcBuilder::wav2flow_poly;
  return StcBuilder::none;
}

std::uint64_t stc_flow2wave_fingerprint(StcBuilder kind, const WaveGridAxes& w,
                                        const std::vector<std::vector<int>>& bnd) {
  const auto& g = grid_def;
  StcHash h;
  h.i(static_cast<int>(kind));
  stc_hash_wave(h, w);
  if (kind == StcBuilder::mesh2pts) {
    // Revision of the regular-grid weights: 2 since wave points no longer take ghost cells
    // (nor boundary cells far off across a wall), 3 since a bilinear block of centres is taken
    // only where the four form a rectangle (not across the joint of a refined block); a file
    // of earlier weights is remade.
    h.i(kStcMesh2ptsRevision);
    for (int v : {g.ncells, g.ncellstot, g.nmaxfaces}) h.i(v);
    for (float v : {g.xorigin, g.yorigin, g.gridangle}) h.f(v);
    for (const auto* a : {&g.x, &g.y, &g.dx, &g.dy}) h.range(*a, g.ncellstot);
    h.range(g.ncface, g.ncellstot);
    h.rows(g.cell2cell, g.ncellstot);
    h.rows(g.idirface, g.ncellstot);
    h.i(static_cast<int>(bnd.size()));
    for (const auto& s : bnd) {
      h.i(static_cast<int>(s.size()));
      for (int c : s) h.i(c);
    }
  } else if (kind == StcBuilder::flow2wave) {
    for (int v : {g.ncells, g.ncellstot, g.nmaxfaces, g.nnodes, g.nmaxcellnode}) h.i(v);
    h.range(g.x, g.ncellstot);
    h.range(g.y, g.ncellstot);
    h.range(g.ncface, g.ncellstot);
    h.rows(g.cell2cell, g.ncellstot);
    h.range(g.nncell, g.nnodes);
    h.rows(g.node2cell, g.nnodes);
    h.f(g.areamin);  // sets the distance within which a wave point takes a cell's value
  }
  return h.value();
}

std::uint64_t stc_wave2flow_fingerprint(StcBuilder kind, const WaveGridAxes& w) {
  const auto& g = grid_def;
  StcHash h;
  h.i(static_cast<int>(kind));
  stc_hash_wave(h, w);
  if (kind == StcBuilder::none) return h.value();
  h.i(g.ncells);
  h.i(g.ncellstot);
  if (kind == StcBuilder::wav2flow)
    for (float v : {g.xorigin, g.yorigin, g.gridangle}) h.f(v);
  h.range(g.x, g.ncells);
  h.range(g.y, g.ncells);
  return h.value();
}

// Whether a stored extrapolation distance stands for the run's: the two differ by less than
// the tolerance. A distance is held as a 32-bit real, so a change of exactly the tolerance
// written on a card can come out up to one rounding step smaller; it still counts as a change.
bool stc_same_distance(float stored, float run, double tol) {
  const double a = stored, b = run;
  const double big = std::max(std::fabs(a), std::fabs(b));
  const double ulp = static_cast<double>(std::nextafter(static_cast<float>(big),
                                                        std::numeric_limits<float>::infinity())) -
                     static_cast<double>(static_cast<float>(big));
  return std::fabs(a - b) < tol - ulp;
}

std::string stc_num(float v) { return fmt::format("{}", v); }

// The header records both files share: tag, grid modification number, counts, distance.
struct StcHeader {
  int tag = 0;
  float distance = 0.0f;
  double tolerance = 0.0;
};

bool stc_checksum_fits(const std::vector<unsigned char>& b, std::size_t header_end);

// Reads and checks the header records up to the fingerprint, and the checksum of the whole
// file; false with the reason in `why`.
// `data_bytes` is the length the data records of the file's counts take: a file that holds
// exactly the header and that much data is of the older layout, without fingerprint and
// checksum (0 where the data length depends on the data).
bool stc_read_header(Records& r, const StcHeader& want, bool with_nmaxcellnode,
                     std::size_t data_bytes, const std::vector<unsigned char>& b,
                     std::uint64_t& fingerprint, std::string& why) {
  const auto& g = grid_def;
  const auto& s = steer_def;
  const unsigned char* p = r.next(4);
  if (!p) {
    why = "its first record is not a format tag";
    return false;
  }
  if (const int tag = get_le<std::int32_t>(p); tag != want.tag) {
    why = fmt::format("it has format tag {}, this run needs {}", tag, want.tag);
    return false;
  }
  if (!(p = r.next(4))) {
    why = "it is cut short in its header";
    return false;
  }
  if (const int mod = get_le<std::int32_t>(p); mod != g.igridmod) {
    why = fmt::format("it was made for grid modification number {}, this run has {}", mod,
                      g.igridmod);
    return false;
  }
  if (!(p = r.next(16))) {
    why = "it is cut short in its header";
    return false;
  }
  const int n[4] = {get_le<std::int32_t>(p), get_le<std::int32_t>(p + 4),
                    get_le<std::int32_t>(p + 8), get_le<std::int32_t>(p + 12)};
  if (n[0] != g.ncells || n[1] != g.ncellstot || n[2] != s.wni || n[3] != s.wnj) {
    why = fmt::format(
        "it was made for {} cells ({} with ghosts) and a {} x {} wave grid, this run has {} ({}) "
        "and {} x {}",
        n[0], n[1], n[2], n[3], g.ncells, g.ncellstot, s.wni, s.wnj);
    return false;
  }
  if (!(p = r.next(4))) {
    why = "it is cut short in its header";
    return false;
  }
  if (const float d = get_le<float>(p); !stc_same_distance(d, want.distance, want.tolerance)) {
    why = fmt::format("it was made for an extrapolation distance of {} m, this run uses {} m",
                      stc_num(d), stc_num(want.distance));
    return false;
  }
  if (with_nmaxcellnode) {
    if (!(p = r.next(4))) {
      why = "it is cut short in its header";
      return false;
    }
    if (const int m = get_le<std::int32_t>(p); m != g.nmaxcellnode) {
      why =
          fmt::format("it was made for {} cells around a node, this run has {}", m, g.nmaxcellnode);
      return false;
    }
  }
  // The older layout went on with the data records: for the flow-to-wave file the donor count
  // of the first wave point, for the wave-to-flow file exactly the records of the cells.
  const bool older_layout =
      data_bytes > 0 ? b.size() - r.pos() == data_bytes : r.peek_length() == 4;
  if (older_layout) {
    why = "it has no fingerprint of the grids (an older layout)";
    return false;
  }
  if (!(p = r.next(8))) {
    why = "it is cut short in its header";
    return false;
  }
  fingerprint = get_le<std::uint64_t>(p);
  if (!stc_checksum_fits(b, r.pos())) {
    why = "its checksum does not match its contents (the file is damaged)";
    return false;
  }
  return true;
}

// Whether the buffer ends with a checksum record of every byte before it.
bool stc_checksum_fits(const std::vector<unsigned char>& b, std::size_t header_end) {
  constexpr std::size_t tail = kRecordFrame + 8;
  if (b.size() < header_end + tail) return false;
  const unsigned char* t = b.data() + b.size() - tail;
  return get_le<std::uint32_t>(t) == 8 && get_le<std::uint32_t>(t + 12) == 8 &&
         get_le<std::uint64_t>(t + 4) == fnv1a64(b.data(), b.size() - tail);
}

// The header records and, after them, the fingerprint of the grids.
void stc_put_header(std::vector<unsigned char>& b, int tag, float distance, bool nmaxcellnode,
                    std::uint64_t fingerprint) {
  const auto& g = grid_def;
  const auto& s = steer_def;
  std::vector<unsigned char> rec;
  auto one = [&](auto v) {
    rec.clear();
    put_le(rec, v);
    put_record(b, rec);
  };
  one(static_cast<std::int32_t>(tag));
  one(static_cast<std::int32_t>(g.igridmod));
  rec.clear();
  for (int v : {g.ncells, g.ncellstot, s.wni, s.wnj}) put_le(rec, static_cast<std::int32_t>(v));
  put_record(b, rec);
  one(distance);
  if (nmaxcellnode) one(static_cast<std::int32_t>(g.nmaxcellnode));
  one(fingerprint);
}

void stc_put_checksum(std::vector<unsigned char>& b) {
  std::vector<unsigned char> rec;
  put_le(rec, fnv1a64(b.data(), b.size()));
  put_record(b, rec);
}

// Donor slots of the flow-to-wave weights: as many as the builder can fill (4 on regular
// grids, the cells around a node on polygon meshes), and at least the storage's.
int stc_flwav_slots(StcBuilder kind) {
  const auto& s = steer_def;
  int k = std::max(grid_def.nmaxcellnode, 1);
  if (kind == StcBuilder::mesh2pts) k = std::max(k, 4);
  if (!s.cflwav.empty()) k = std::max(k, s.cflwav.ubound(3));
  return k;
}

// Sizes the flow-to-wave weights to (wni, wnj, slots), keeping the values that fit.
void stc_shape_flwav(int slots) {
  auto& s = steer_def;
  if (s.iflwav.size(1) == s.wni && s.iflwav.size(2) == s.wnj && s.iflwav.lbound(3) == 0 &&
      s.iflwav.ubound(3) == slots && s.cflwav.size(1) == s.wni && s.cflwav.size(2) == s.wnj &&
      s.cflwav.ubound(3) == slots)
    return;
  Array3<int> ic;
  Array3<float> cc;
  ic.resize_bounds(1, s.wni, 1, s.wnj, 0, slots, 0);
  cc.resize(s.wni, s.wnj, slots, 0.0f);
  for (int i = 1; i <= std::min(s.wni, s.iflwav.size(1)); ++i)
    for (int j = 1; j <= std::min(s.wnj, s.iflwav.size(2)); ++j) {
      const int n = std::clamp(s.iflwav(i, j, 0), 0, std::min(slots, s.iflwav.ubound(3)));
      ic(i, j, 0) = n;
      for (int k = 1; k <= n; ++k) {
        ic(i, j, k) = s.iflwav(i, j, k);
        if (k <= s.cflwav.ubound(3)) cc(i, j, k) = s.cflwav(i, j, k);
      }
    }
  s.iflwav = std::move(ic);
  s.cflwav = std::move(cc);
}

// Moves a walker over records already checked, up to the offset `to`.
void stc_skip_to(Records& d, std::size_t to) {
  while (d.pos() < to) {
    const long long len = d.peek_length();
    if (len < 0 || !d.next(static_cast<std::uint32_t>(len))) return;
  }
}

bool stc_read_flwav(const std::filesystem::path& file, std::uint64_t fingerprint, int slots,
                    std::string& why) {
  auto& s = steer_def;
  const auto& g = grid_def;
  std::vector<unsigned char> b;
  if (!read_whole_file(file, b)) {
    why = "it cannot be read";
    return false;
  }
  Records r(b);
  std::uint64_t fp = 0;
  if (!stc_read_header(r, {kStcFlowWaveTag, s.extrapflow, 0.001}, true, 0, b, fp, why))
    return false;
  if (fp != fingerprint) {
    why = "it was made for other grids (other positions, sizes, connectivity or boundary strings)";
    return false;
  }
  const std::size_t body_end = b.size() - (kRecordFrame + 8);
  const std::size_t data_start = r.pos();
  // First every record is checked, then the weights are taken: a file that fails halfway
  // changes nothing.
  for (int pass = 0; pass < 2; ++pass) {
    Records d(b);
    stc_skip_to(d, data_start);
    for (int i = 1; i <= s.wni; ++i)
      for (int j = 1; j <= s.wnj; ++j) {
        const unsigned char* pn = d.next(4);
        if (!pn) {
          why = fmt::format("its record markers are damaged at wave point ({}, {})", i, j);
          return false;
        }
        const int n = get_le<std::int32_t>(pn);
        if (n < 0 || n > slots) {
          why = fmt::format("wave point ({}, {}) has {} donor cells, at most {} are possible", i, j,
                            n, slots);
          return false;
        }
        const unsigned char* pc = d.next(4u * static_cast<std::uint32_t>(n));
        const unsigned char* pw = pc ? d.next(4u * static_cast<std::uint32_t>(n)) : nullptr;
        if (!pw || d.pos() > body_end) {
          why = fmt::format("its record markers are damaged at wave point ({}, {})", i, j);
          return false;
        }
        for (int k = 1; k <= n; ++k) {
          const int c = get_le<std::int32_t>(pc + 4 * (k - 1));
          const float w = get_le<float>(pw + 4 * (k - 1));
          if (c < 1 || c > g.ncellstot) {
            why = fmt::format("wave point ({}, {}) names cell {}, outside 1..{}", i, j, c,
                              g.ncellstot);
            return false;
          }
          // Ghost cells hold no flow state of their own: weights that use one are of an
          // earlier version and are made again.
          if (c > g.ncells) {
            why = fmt::format("wave point ({}, {}) takes ghost cell {} as a donor", i, j, c);
            return false;
          }
          if (!std::isfinite(w)) {
            why = fmt::format("wave point ({}, {}) has a weight that is not a finite number", i, j);
            return false;
          }
          if (pass == 1) {
            s.iflwav(i, j, k) = c;
            s.cflwav(i, j, k) = w;
          }
        }
        if (pass == 1) {
          s.iflwav(i, j, 0) = n;
          for (int k = n + 1; k <= slots; ++k) {
            s.iflwav(i, j, k) = 0;
            s.cflwav(i, j, k) = 0.0f;
          }
        }
      }
    if (d.pos() != body_end) {
      why = "it has more records than its wave grid needs";
      return false;
    }
  }
  return true;
}

bool stc_write_flwav(const std::filesystem::path& file, std::uint64_t fingerprint,
                     std::string& why) {
  const auto& s = steer_def;
  std::vector<unsigned char> b, rec;
  stc_put_header(b, kStcFlowWaveTag, s.extrapflow, true, fingerprint);
  for (int i = 1; i <= s.wni; ++i)
    for (int j = 1; j <= s.wnj; ++j) {
      const int n = std::max(s.iflwav(i, j, 0), 0);
      rec.clear();
      put_le(rec, static_cast<std::int32_t>(n));
      put_record(b, rec);
      rec.clear();
      for (int k = 1; k <= n; ++k) put_le(rec, static_cast<std::int32_t>(s.iflwav(i, j, k)));
      put_record(b, rec);
      rec.clear();
      for (int k = 1; k <= n; ++k) put_le(rec, s.cflwav(i, j, k));
      put_record(b, rec);
    }
  stc_put_checksum(b);
  return write_file_replacing(file, b, why);
}

bool stc_read_wavfl(const std::filesystem::path& file, std::uint64_t fingerprint,
                    std::string& why) {
  auto& s = steer_def;
  const auto& g = grid_def;
  std::vector<unsigned char> b;
  if (!read_whole_file(file, b)) {
    why = "it cannot be read";
    return false;
  }
  Records r(b);
  std::uint64_t fp = 0;
  const std::size_t cell_bytes = 2 * kRecordFrame + 24;
  if (!stc_read_header(r, {kStcWaveFlowTag, s.extrapwave, 0.0001}, false,
                       cell_bytes * static_cast<std::size_t>(g.ncellstot), b, fp, why))
    return false;
  if (fp != fingerprint) {
    why = "it was made for other grids (other positions or sizes of the cells or wave points)";
    return false;
  }
  const std::size_t body_end = b.size() - (kRecordFrame + 8);
  if (body_end - r.pos() != static_cast<std::size_t>(g.ncellstot) * cell_bytes) {
    why = "its length does not fit its cell count";
    return false;
  }
  const std::size_t data_start = r.pos();
  for (int pass = 0; pass < 2; ++pass) {
    Records d(b);
    stc_skip_to(d, data_start);
    for (int k = 1; k <= g.ncellstot; ++k) {
      const unsigned char* pij = d.next(8);
      const unsigned char* pw = pij ? d.next(16) : nullptr;
      if (!pw) {
        why = fmt::format("its record markers are damaged at cell {}", k);
        return false;
      }
      const int i = get_le<std::int32_t>(pij), j = get_le<std::int32_t>(pij + 4);
      float w[4];
      bool zero = true;
      for (int q = 0; q < 4; ++q) {
        w[q] = get_le<float>(pw + 4 * q);
        if (!std::isfinite(w[q])) {
          why = fmt::format("cell {} has a weight that is not a finite number", k);
          return false;
        }
        zero = zero && w[q] == 0.0f;
      }
      // A cell without wave points keeps (0, 0) and zero weights.
      const bool none = i == 0 && j == 0 && zero;
      if (!none && (i < 1 || i > s.wni || j < 1 || j > s.wnj)) {
        why = fmt::format("cell {} names wave point ({}, {}), outside the {} x {} wave grid", k, i,
                          j, s.wni, s.wnj);
        return false;
      }
      if (pass == 1) {
        s.iwavfl(k, 1) = i;
        s.iwavfl(k, 2) = j;
        for (int q = 1; q <= 4; ++q) s.cwavfl(k, q) = w[q - 1];
      }
    }
  }
  return true;
}

bool stc_write_wavfl(const std::filesystem::path& file, std::uint64_t fingerprint,
                     std::string& why) {
  const auto& s = steer_def;
  std::vector<unsigned char> b, rec;
  stc_put_header(b, kStcWaveFlowTag, s.extrapwave, false, fingerprint);
  for (int k = 1; k <= grid_def.ncellstot; ++k) {
    rec.clear();
    put_le(rec, static_cast<std::int32_t>(s.iwavfl(k, 1)));
    put_le(rec, static_cast<std::int32_t>(s.iwavfl(k, 2)));
    put_record(b, rec);
    rec.clear();
    for (int q = 1; q <= 4; ++q) put_le(rec, s.cwavfl(k, q));
    put_record(b, rec);
  }
  stc_put_checksum(b);
  return write_file_replacing(file, b, why);
}

// The common course of both caches: read when the file fits, else compute and save.
template <class Read, class Compute, class Write>
void stc_cached(const std::string& name, const std::string& what, float distance, Read read,
                Compute compute, Write write) {
  const std::filesystem::path file(name);
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::string why;
    if (read(file, why)) {
      report({"", "Reading " + what + " interpolation coefficients", ""});
      return;
    }
    std::string title = what;
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    report({" " + title + " interpolation coefficients of " + file.string() + " not used: " + why});
  }
  report({"", "Calculating " + what + " interpolation coefficients",
          "   Extrapolation distance: " + stc_num(distance) + " m", ""});
  compute();
  report({"", "Saving " + what + " interpolation coefficients", ""});
  std::string why;
  if (!write(file, why))
    warn({"WARNING: Could not save the " + what + " interpolation coefficients in " +
              file.string() + ": " + why,
          "  They are calculated again by the next run."});
}

}  // namespace

void STEER_COEF_FLOW2WAVE() {
  auto& s = steer_def;
  const auto& g = grid_def;
  // Without a card the weight of a wave point outside the flow domain falls to zero over two
  // typical cell widths.
  if (s.iextrapflow == 2) s.extrapflow = 2.0f * std::sqrt(std::max(g.areaavg, 0.0f));
  const StcBuilder kind = stc_flow2wave_builder();
  const WaveGridAxes wave = steer_wave_axes();
  const auto bnd =
      kind == StcBuilder::mesh2pts ? stc_boundary_cells() : std::vector<std::vector<int>>{};
  const std::uint64_t fp = stc_flow2wave_fingerprint(kind, wave, bnd);
  const int slots = stc_flwav_slots(kind);
  stc_shape_flwav(slots);

  stc_cached(
      s.flwavfile, "flow-to-wave", s.extrapflow,
      [&](const std::filesystem::path& f, std::string& why) {
        return stc_read_flwav(f, fp, slots, why);
      },
      [&] {
        if (kind == StcBuilder::mesh2pts)
          INTP_COEF_MESH2PTS(g.ncells, g.ncellstot, g.nmaxfaces, g.xorigin, g.yorigin, g.gridangle,
                             g.x, g.y, g.dx, g.dy, g.cell2cell, g.idirface, g.ncface, wave,
                             s.extrapflow, bnd, s.iflwav, s.cflwav);
        else if (kind == StcBuilder::flow2wave)
          INTP_COEF_FLOW2WAVE(g.ncells, g.ncellstot, g.nmaxfaces, g.x, g.y, g.ncface, g.cell2cell,
                              g.nnodes, g.nmaxcellnode, g.nncell, g.node2cell, wave, s.extrapflow,
                              s.iflwav, s.cflwav);
        stc_shape_flwav(slots);
      },
      [&](const std::filesystem::path& f, std::string& why) {
        return stc_write_flwav(f, fp, why);
      });
}

void STEER_COEF_WAVE2FLOW() {
  auto& s = steer_def;
  const auto& g = grid_def;
  // Without a card the weight of a cell outside the wave grid falls to zero over two of the
  // widest wave cells.
  if (s.iextrapwave == 2) {
    float widest = 0.0f;
    for (int i = 1; i <= s.dxwave.size(); ++i) widest = std::max(widest, s.dxwave(i));
    for (int j = 1; j <= s.dywave.size(); ++j) widest = std::max(widest, s.dywave(j));
    s.extrapwave = 2.0f * widest;
  }
  const StcBuilder kind = stc_wave2flow_builder();
  const WaveGridAxes wave = steer_wave_axes();
  const std::uint64_t fp = stc_wave2flow_fingerprint(kind, wave);
  if (s.iwavfl.size(1) != g.ncellstot || s.iwavfl.size(2) != 2) s.iwavfl.resize(g.ncellstot, 2, 0);
  if (s.cwavfl.size(1) != g.ncellstot || s.cwavfl.size(2) != 4)
    s.cwavfl.resize(g.ncellstot, 4, 0.0f);

  stc_cached(
      s.wavflfile, "wave-to-flow", s.extrapwave,
      [&](const std::filesystem::path& f, std::string& why) { return stc_read_wavfl(f, fp, why); },
      [&] {
        if (kind == StcBuilder::wav2flow)
          INTP_COEF_WAV2FLOW(wave, g.ncells, g.ncellstot, g.xorigin, g.yorigin, g.gridangle, g.x,
                             g.y, s.extrapwave, s.iwavfl, s.cwavfl);
        else if (kind == StcBuilder::wav2flow_poly)
          INTP_COEF_WAV2FLOW_POLY(wave, g.ncellstot, g.ncells, g.x, g.y, s.extrapwave, s.iwavfl,
                                  s.cwavfl);
      },
      [&](const std::filesystem::path& f, std::string& why) {
        return stc_write_wavfl(f, fp, why);
      });
}

// The coupling moves waves only to the flow cells inside the wave grid (the others take the
// nearest edge's, tapered to none over the extrapolation distance). A wave grid that covers no
// flow cell (an origin mistyped, or given in another coordinate system) would run the flow
// without waves: the run stops, with both grids' extents in the flow model's frame. One that
// covers fewer than half the wet cells is told with the share.
void steer_check_coverage() {
  const auto& g = grid_def;
  const auto& s = steer_def;
  if (stc_wave2flow_builder() == StcBuilder::none || g.ncells < 1) return;
  const WaveGridAxes wave = steer_wave_axes();
  float xlen = 0.0f, ylen = 0.0f;
  for (int i = 1; i <= s.dxwave.size(); ++i) xlen += s.dxwave(i);
  for (int j = 1; j <= s.dywave.size(); ++j) ylen += s.dywave(j);

  // Cell centres in the flow model's frame: a regular grid's are local to its origin and angle.
  const bool regular = g.ncellsreg > 0;
  const float a = g.gridangle * kDegToRad;
  const float ca = std::cos(a), sa = std::sin(a);
  // Wet: deeper than the drying depth at the start (the wet flags are set by the first step).
  const auto& h = flow_def.h;
  const float hmin = hydro_def.hmin;
  int covered = 0, wet = 0, wet_covered = 0;
  float xmin = std::numeric_limits<float>::max(), ymin = xmin;
  float xmax = -xmin, ymax = -xmin;
  for (int c = 1; c <= g.ncells; ++c) {
    const float X = regular ? g.x(c) * ca - g.y(c) * sa + g.xorigin : g.x(c);
    const float Y = regular ? g.x(c) * sa + g.y(c) * ca + g.yorigin : g.y(c);
    xmin = std::min(xmin, X), xmax = std::max(xmax, X);
    ymin = std::min(ymin, Y), ymax = std::max(ymax, Y);
    float xr = 0.0f, yr = 0.0f;
    intp_to_wave_frame(wave, X, Y, xr, yr);
    const bool in = xr >= 0.0f && xr <= xlen && yr >= 0.0f && yr <= ylen;
    const bool is_wet = c <= h.size() && h(c) > hmin;
    covered += in;
    wet += is_wet;
    wet_covered += in && is_wet;
  }

  // The wave grid's corners in the flow model's frame.
  const float t = wave.thetaw * kDegToRad;
  const float ct = std::cos(t), st = std::sin(t);
  float wxmin = std::numeric_limits<float>::max(), wymin = wxmin;
  float wxmax = -wxmin, wymax = -wxmin;
  for (const auto& [u, v] : {std::pair{0.0f, 0.0f}, {xlen, 0.0f}, {xlen, ylen}, {0.0f, ylen}}) {
    const float X = wave.x0w + u * ct - v * st, Y = wave.y0w + u * st + v * ct;
    wxmin = std::min(wxmin, X), wxmax = std::max(wxmax, X);
    wymin = std::min(wymin, Y), wymax = std::max(wymax, Y);
  }
  // Coordinates to 0.1 m (a turned corner's -1e-6 shows as 0.0, not -0.0).
  const auto m = [](float v) {
    const double r = std::round(static_cast<double>(v) * 10.0) / 10.0;
    return r == 0.0 ? 0.0 : r;
  };
  const std::vector<std::string> extents = {
      fmt::format("  Flow cell centres: x {:.1f} to {:.1f}, y {:.1f} to {:.1f}", m(xmin), m(xmax),
                  m(ymin), m(ymax)),
      fmt::format("  Wave grid of {} (origin {:.1f}, {:.1f}, azimuth {:g} deg, {:g} x {:g} m): "
                  "x {:.1f} to {:.1f}, y {:.1f} to {:.1f}",
                  wave_def.wvsimname, m(wave.x0w), m(wave.y0w), wave.thetaw, xlen, ylen, m(wxmin),
                  m(wxmax), m(wymin), m(wymax)),
      "  Both in the flow model's coordinates; the wave grid's origin and azimuth are on the "
      "first line of the sim file"};
  if (covered == 0) {
    std::vector<std::string> lines = {
        "ERROR: No flow cell lies within the wave grid: the flow would run without waves"};
    lines.insert(lines.end(), extents.begin(), extents.end());
    fatal_stop(lines);
  }
  if (wet > 0 && 2 * wet_covered < wet) {
    std::vector<std::string> lines = {
        fmt::format("WARNING: The wave grid covers {:.1f} % of the wet flow cells ({} of {}); the "
                    "others take the waves of its nearest edge, fading to none over the "
                    "extrapolation distance",
                    100.0 * wet_covered / wet, wet_covered, wet)};
    lines.insert(lines.end(), extents.begin(), extents.end());
    warn(lines);
  }
}

void STEER_NANCHECK2D(int n1, int n2, const Array2<float>& a, const std::string& label, int& flag) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n1; ++i)
    for (int j = 1; j <= n2; ++j)
      if (std::isnan(a(i, j))) {
        flag = 1;
        lines.push_back(label + "(" + fmt_I(i, 5) + fmt_I(j, 5) + ")=" + "NaN");
        con_line(lines.back());
      }
  diag_append(lines);
}

}  // namespace zor
