// Reading and writing the cache of the wind-to-flow stencils and weights (layout in
// wind_coef_cache.h). The whole file is checked before any value of it is used, so a cache
// that does not fit the run changes nothing.
#include "wind/wind_coef_cache.h"

#include <fmt/format.h>

#include <bit>
#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "base/diag.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "grid/grid_def.h"
#include "grid/intp_coef_lib.h"
#include "wind/wind_def.h"
#include "wind/wind_grid.h"

namespace zor {

namespace {

// Little-endian bytes of 4- and 8-byte values, whatever the machine's order.
template <class T>
void put_le(std::vector<unsigned char>& out, T v) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  const U u = std::bit_cast<U>(v);
  for (std::size_t b = 0; b < sizeof(T); ++b)
    out.push_back(static_cast<unsigned char>(u >> (8 * b)));
}

template <class T>
T get_le(const unsigned char* p) {
  using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  U u = 0;
  for (std::size_t b = 0; b < sizeof(T); ++b) u |= static_cast<U>(p[b]) << (8 * b);
  return std::bit_cast<T>(u);
}

// Sizes of the records' payloads and of the whole file.
constexpr std::size_t kFrame = 8;  // the two length markers of a record
constexpr std::size_t kHeadBytes = (kFrame + 4) + (kFrame + 16) + (kFrame + 8);
constexpr std::size_t kCellBytes = (kFrame + 8) + (kFrame + 16);
constexpr std::size_t kTailBytes = kFrame + 8;

std::size_t cache_file_bytes(int ncellstot) {
  return kHeadBytes + kCellBytes * static_cast<std::size_t>(ncellstot) + kTailBytes;
}

// Walks the framed records of a byte buffer.
class Records {
 public:
  explicit Records(const std::vector<unsigned char>& b) : b_(b) {}
  // The payload of the next record when it has `len` bytes and intact markers; else null.
  const unsigned char* next(std::uint32_t len) {
    if (pos_ + kFrame + len > b_.size()) return nullptr;
    const unsigned char* p = b_.data() + pos_;
    if (get_le<std::uint32_t>(p) != len || get_le<std::uint32_t>(p + 4 + len) != len)
      return nullptr;
    pos_ += kFrame + len;
    return p + 4;
  }
  std::size_t pos() const { return pos_; }

 private:
  const std::vector<unsigned char>& b_;
  std::size_t pos_ = 0;
};

void put_record(std::vector<unsigned char>& out, const std::vector<unsigned char>& payload) {
  put_le(out, static_cast<std::uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  put_le(out, static_cast<std::uint32_t>(payload.size()));
}

}  // namespace

std::uint64_t fnv1a64(const unsigned char* p, std::size_t n, std::uint64_t h) {
  for (std::size_t k = 0; k < n; ++k) {
    h ^= p[k];
    h *= 1099511628211ull;
  }
  return h;
}

std::uint64_t wind_coef_fingerprint(int ni, int nj, const Array2<float>& xwnd,
                                    const Array2<float>& ywnd, int ncells, const Array1<float>& xc,
                                    const Array1<float>& yc) {
  std::vector<unsigned char> b;
  b.reserve(8 * static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj));
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) put_le(b, xwnd(i, j));
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) put_le(b, ywnd(i, j));
  std::uint64_t h = fnv1a64(b.data(), b.size());
  b.clear();
  for (int c = 1; c <= ncells; ++c) {
    put_le(b, xc(c));
    put_le(b, yc(c));
  }
  return fnv1a64(b.data(), b.size(), h);
}

bool wind_coef_cache_read(const std::filesystem::path& file, const WindCoefKey& key,
                          Array2<int>& ij, Array2<float>& wts, std::string& why) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    why = "it cannot be read";
    return false;
  }
  std::vector<unsigned char> b(static_cast<std::size_t>(size));
  {
    std::ifstream in(file, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(size))) {
      why = "it cannot be read";
      return false;
    }
  }
  Records r(b);
  const unsigned char* p = r.next(4);
  if (!p) {
    why = "its first record is not a version number";
    return false;
  }
  const int version = get_le<std::int32_t>(p);
  if (version != kWindCoefVersion) {
    why = fmt::format("it has version {}, this run needs version {}", version, kWindCoefVersion);
    return false;
  }
  p = r.next(16);
  if (!p) {
    why = "it is cut short in its sizes";
    return false;
  }
  const int n[4] = {get_le<std::int32_t>(p), get_le<std::int32_t>(p + 4),
                    get_le<std::int32_t>(p + 8), get_le<std::int32_t>(p + 12)};
  if (n[0] != key.ncells || n[1] != key.ncellstot || n[2] != key.niwnd || n[3] != key.njwnd) {
    why = fmt::format(
        "it was made for {} cells ({} with ghosts) and a {} x {} wind grid, this run has {} ({}) "
        "and {} x {}",
        n[0], n[1], n[2], n[3], key.ncells, key.ncellstot, key.niwnd, key.njwnd);
    return false;
  }
  const std::size_t want = cache_file_bytes(key.ncellstot);
  if (b.size() != want) {
    why = fmt::format("it has {} bytes, its sizes need {} ({})", b.size(), want,
                      b.size() < want ? "cut short" : "too long");
    return false;
  }
  const unsigned char* fp = r.next(8);
  std::vector<const unsigned char*> cells(2 * static_cast<std::size_t>(key.ncellstot));
  bool intact = fp != nullptr;
  for (int c = 0; intact && c < key.ncellstot; ++c) {
    cells[2 * c] = r.next(8);
    cells[2 * c + 1] = r.next(16);
    intact = cells[2 * c] && cells[2 * c + 1];
  }
  const std::size_t body = r.pos();
  const unsigned char* cs = intact ? r.next(8) : nullptr;
  if (!cs) {
    why = "its record markers are damaged";
    return false;
  }
  if (get_le<std::uint64_t>(cs) != fnv1a64(b.data(), body)) {
    why = "its checksum does not match its contents (the file is damaged)";
    return false;
  }
  if (get_le<std::uint64_t>(fp) != key.fingerprint) {
    why = "it was made for other wind-grid points or other cell centres";
    return false;
  }
  for (int c = 1; c <= key.ncellstot; ++c) {
    const unsigned char* s = cells[2 * (c - 1)];
    const unsigned char* w = cells[2 * (c - 1) + 1];
    ij(c, 1) = get_le<std::int32_t>(s);
    ij(c, 2) = get_le<std::int32_t>(s + 4);
    for (int m = 1; m <= 4; ++m) wts(c, m) = get_le<float>(w + 4 * (m - 1));
  }
  return true;
}

bool wind_coef_cache_write(const std::filesystem::path& file, const WindCoefKey& key,
                           const Array2<int>& ij, const Array2<float>& wts, std::string& why) {
  std::filesystem::path tmp = file;
  tmp += ".partial";
  for (const auto& f : {file, tmp})
    if (is_input_file(f)) {
      why = f.string() + " is an input file of this run";
      return false;
    }
  std::vector<unsigned char> b, rec;
  b.reserve(cache_file_bytes(key.ncellstot));
  rec.clear();
  put_le(rec, static_cast<std::int32_t>(kWindCoefVersion));
  put_record(b, rec);
  rec.clear();
  for (int v : {key.ncells, key.ncellstot, key.niwnd, key.njwnd}) put_le(rec, v);
  put_record(b, rec);
  rec.clear();
  put_le(rec, key.fingerprint);
  put_record(b, rec);
  for (int c = 1; c <= key.ncellstot; ++c) {
    rec.clear();
    put_le(rec, ij(c, 1));
    put_le(rec, ij(c, 2));
    put_record(b, rec);
    rec.clear();
    for (int m = 1; m <= 4; ++m) put_le(rec, wts(c, m));
    put_record(b, rec);
  }
  rec.clear();
  put_le(rec, fnv1a64(b.data(), b.size()));
  put_record(b, rec);

  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out ||
        !out.write(reinterpret_cast<const char*>(b.data()),
                   static_cast<std::streamsize>(b.size())) ||
        !out.flush()) {
      out.close();
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      why = "it cannot be written";
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    why = "it cannot be put in place (" + ec.message() + ")";
    return false;
  }
  return true;
}

}  // namespace zor

namespace zor {

// Stencils and weights of the cells in the wind grid: from the cache when it fits the run,
// else searched (INTP_COEF_WIND2FLOW) and cached for the next run. The search takes the
// global cell centres, or the local ones on grids with polygon cells.
void INTPCOEF_WNDFL() {
  auto& w = wind_def;
  const auto& g = grid_def;
  const bool global = !g.is_mesh();
  const Array1<float>& xc = global ? g.xglobal : g.x;
  const Array1<float>& yc = global ? g.yglobal : g.y;
  WindCoefKey key{g.ncells, g.ncellstot, w.niwnd, w.njwnd, 0};
  key.fingerprint = wind_coef_fingerprint(w.niwnd, w.njwnd, w.xwnd, w.ywnd, g.ncells, xc, yc);
  const std::filesystem::path file(w.wndcoeffile);
  w.iwndcell.resize(g.ncellstot, 2, 0);
  w.wndwts.resize(g.ncellstot, 4, 0.0f);

  bool have = false;
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    std::string why;
    have = wind_coef_cache_read(file, key, w.iwndcell, w.wndwts, why);
    if (have)
      report({"", "Reading wind-to-flow interpolation coefficients", ""});
    else
      report(
          {" Wind-to-flow interpolation coefficients of " + file.string() + " not used: " + why});
  }
  if (!have) {
    report({"", "Calculating wind-to-flow interpolation coefficients", ""});
    INTP_COEF_WIND2FLOW(w.niwnd, w.njwnd, w.xwnd, w.ywnd, g.ncellstot, g.ncells, xc, yc, w.iwndcell,
                        w.wndwts);
    report({"", " Saving wind-to-flow interpolation coefficients", ""});
    std::string why;
    if (!wind_coef_cache_write(file, key, w.iwndcell, w.wndwts, why))
      warn({"WARNING: Could not save the wind-to-flow interpolation coefficients in " +
                file.string() + ": " + why,
            "  They are calculated again by the next run."});
  }

  int outside = 0;
  for (int c = 1; c <= g.ncells; ++c)
    if (w.iwndcell(c, 1) == 0 || w.iwndcell(c, 2) == 0) ++outside;
  if (outside > 0)
    warn({"WARNING: " + std::to_string(outside) + " of " + std::to_string(g.ncells) +
              " cells lie outside the wind grid",
          "  They take the default wind and pressure."});
}

}  // namespace zor
