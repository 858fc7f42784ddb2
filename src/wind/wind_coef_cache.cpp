// Reading and writing the cache of the wind-to-flow stencils and weights (layout in
// wind_coef_cache.h). The whole file is checked before any value of it is used, so a cache
// that does not fit the run changes nothing.
#include "wind/wind_coef_cache.h"

#include <fmt/format.h>

#include <system_error>
#include <vector>

#include "base/diag.h"
#include "base/fatal.h"
#include "base/seq_records.h"
#include "grid/grid_def.h"
#include "grid/intp_coef_lib.h"
#include "wind/wind_def.h"
#include "wind/wind_grid.h"

namespace zor {

namespace {

// Sizes of the records' payloads and of the whole file.
constexpr std::size_t kFrame = kRecordFrame;  // the two length markers of a record
// Each sum is frame plus payload, in file order: version (4), four sizes (16), fingerprint (8).
// These must change together with the records that the writer puts out and the reader asks for, or
// the length check rejects every cache.
constexpr std::size_t kHeadBytes = (kFrame + 4) + (kFrame + 16) + (kFrame + 8);
constexpr std::size_t kCellBytes = (kFrame + 8) + (kFrame + 16);
constexpr std::size_t kTailBytes = kFrame + 8;

// The cast widens the count before the multiplication, so the product is formed in std::size_t.
// With the 8-byte frame of two 4-byte markers, 10 cells give 52 + 40 * 10 + 16 = 468 bytes.
std::size_t cache_file_bytes(int ncellstot) {
  return kHeadBytes + kCellBytes * static_cast<std::size_t>(ncellstot) + kTailBytes;
}

}  // namespace

// Packs the coordinates into bytes and hashes them in two stages. The loop order is part of the
// result: all xwnd, then all ywnd, with j fastest, then x and y alternating per cell. Changing it
// makes existing caches fail to match.
std::uint64_t wind_coef_fingerprint(int ni, int nj, const Array2<float>& xwnd,
                                    const Array2<float>& ywnd, int ncells, const Array1<float>& xc,
                                    const Array1<float>& yc) {
  std::vector<unsigned char> b;
  b.reserve(8 * static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj));
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) put_le(b, xwnd(i, j));
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) put_le(b, ywnd(i, j));
  // This hash is handed to the second call below, so the returned value depends on the grid points
  // as well as the centres, and the buffer can be reused.
  std::uint64_t h = fnv1a64(b.data(), b.size());
  b.clear();
  for (int c = 1; c <= ncells; ++c) {
    put_le(b, xc(c));
    put_le(b, yc(c));
  }
  return fnv1a64(b.data(), b.size(), h);
}

// Walks the records in file order and returns at the first mismatch, with the cheap checks first.
// Only pointers to the cell payloads are kept until everything has passed; the output arrays are
// filled last.
bool wind_coef_cache_read(const std::filesystem::path& file, const WindCoefKey& key,
                          Array2<int>& ij, Array2<float>& wts, std::string& why) {
  std::vector<unsigned char> b;
  if (!read_whole_file(file, b)) {
    why = "it cannot be read";
    return false;
  }
  Records r(b);
  const unsigned char* p = r.next(4);
  if (!p) {
    why = "its first record is not a version number";
    return false;
  }
  const int version = get_le<std::int32_t>(p);
  // The version comes before all else because the layout of the later records depends on it.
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
  // Once these agree, key.ncellstot can stand for the file's own count, so the length and the
  // pointer table below never rest on a number from a damaged file.
  if (n[0] != key.ncells || n[1] != key.ncellstot || n[2] != key.niwnd || n[3] != key.njwnd) {
    why = fmt::format(
        "it was made for {} cells ({} with ghosts) and a {} x {} wind grid, this run has {} ({}) "
        "and {} x {}",
        n[0], n[1], n[2], n[3], key.ncells, key.ncellstot, key.niwnd, key.njwnd);
    return false;
  }
  const std::size_t want = cache_file_bytes(key.ncellstot);
  // The length must match exactly. For 10 cells, 467 bytes is reported as cut short and 469 as too
  // long.
  if (b.size() != want) {
    why = fmt::format("it has {} bytes, its sizes need {} ({})", b.size(), want,
                      b.size() < want ? "cut short" : "too long");
    return false;
  }
  const unsigned char* fp = r.next(8);
  // Two entries per cell, stencil then weights: cell c, counted from 1, has them at 2(c-1) and
  // 2(c-1)+1, so cell 3 uses entries 4 and 5.
  std::vector<const unsigned char*> cells(2 * static_cast<std::size_t>(key.ncellstot));
  bool intact = fp != nullptr;
  for (int c = 0; intact && c < key.ncellstot; ++c) {
    cells[2 * c] = r.next(8);
    cells[2 * c + 1] = r.next(16);
    intact = cells[2 * c] && cells[2 * c + 1];
  }
  // Taken before the checksum record is read, so it marks the end of the hashed bytes, markers
  // included: 452 of the 468 bytes for 10 cells.
  const std::size_t body = r.pos();
  const unsigned char* cs = intact ? r.next(8) : nullptr;
  if (!cs) {
    why = "its record markers are damaged";
    return false;
  }
  // Tested ahead of the fingerprint, so that a damaged file is reported as damaged and not as made
  // for another grid.
  if (get_le<std::uint64_t>(cs) != fnv1a64(b.data(), body)) {
    why = "its checksum does not match its contents (the file is damaged)";
    return false;
  }
  if (get_le<std::uint64_t>(fp) != key.fingerprint) {
    why = "it was made for other wind-grid points or other cell centres";
    return false;
  }
  // Nothing can fail from here on, which is what keeps the arrays untouched on every false return.
  for (int c = 1; c <= key.ncellstot; ++c) {
    const unsigned char* s = cells[2 * (c - 1)];
    const unsigned char* w = cells[2 * (c - 1) + 1];
    ij(c, 1) = get_le<std::int32_t>(s);
    ij(c, 2) = get_le<std::int32_t>(s + 4);
    for (int m = 1; m <= 4; ++m) wts(c, m) = get_le<float>(w + 4 * (m - 1));
  }
  return true;
}

// Builds the whole file image in memory, in the order the reader expects, and hands it over in one
// call.
bool wind_coef_cache_write(const std::filesystem::path& file, const WindCoefKey& key,
                           const Array2<int>& ij, const Array2<float>& wts, std::string& why) {
  std::vector<unsigned char> b, rec;
  b.reserve(cache_file_bytes(key.ncellstot));
  rec.clear();
  put_le(rec, static_cast<std::int32_t>(kWindCoefVersion));
  put_record(b, rec);
  rec.clear();
  // Same order as n[0] to n[3] in the reader.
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
  // The hash is taken while b still lacks this last record, so it covers the same bytes as the
  // reader's body.
  put_le(rec, fnv1a64(b.data(), b.size()));
  put_record(b, rec);

  return write_file_replacing(file, b, why);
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
  // Uses the same xc and yc as the search below; otherwise a cache could match centres it was not
  // searched for.
  key.fingerprint = wind_coef_fingerprint(w.niwnd, w.njwnd, w.xwnd, w.ywnd, g.ncells, xc, yc);
  const std::filesystem::path file(w.wndcoeffile);
  // Sizing comes first because the reader fills the arrays without resizing them.
  w.iwndcell.resize(g.ncellstot, 2, 0);
  w.wndwts.resize(g.ncellstot, 4, 0.0f);

  bool have = false;
  std::error_code ec;
  // With the error code this call does not throw; an error counts as no file and leads to the
  // search. A missing file is passed over silently, while one that does not fit is reported with
  // its reason.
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
    // A failed save only warns, since the coefficients in memory serve this run.
    if (!wind_coef_cache_write(file, key, w.iwndcell, w.wndwts, why))
      warn({"WARNING: Could not save the wind-to-flow interpolation coefficients in " +
                file.string() + ": " + why,
            "  They are calculated again by the next run."});
  }

  // Runs for cached and searched stencils alike. A zero in either index marks a cell without a
  // stencil; ghost cells beyond ncells are not counted.
  int outside = 0;
  for (int c = 1; c <= g.ncells; ++c)
    if (w.iwndcell(c, 1) == 0 || w.iwndcell(c, 2) == 0) ++outside;
  if (outside > 0)
    warn({"WARNING: " + std::to_string(outside) + " of " + std::to_string(g.ncells) +
              " cells lie outside the wind grid",
          "  They take the default wind and pressure."});
}

}  // namespace zor
