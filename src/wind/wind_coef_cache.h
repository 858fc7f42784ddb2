// The cache of the wind-to-flow interpolation stencils and weights, "Intpcoef_wndfl.bin" in the
// card file's directory. Sequential unformatted records, little-endian, each framed by its
// 4-byte length before and after:
//
//   record 1            version, 5                                          1 x int32
//   record 2            ncells, ncellstot, niwnd, njwnd                     4 x int32
//   record 3            fingerprint of the wind-grid points and cell centres 1 x uint64
//   record 2c+2         iwndcell(c,1), iwndcell(c,2),  c = 1..ncellstot     2 x int32
//   record 2c+3         wndwts(c,1..4): corners (i,j), (i+1,j), (i,j+1), (i+1,j+1)  4 x float32
//   last record         checksum of every byte before it                    1 x uint64
//
// Fingerprint and checksum are 64-bit FNV-1a hashes. The fingerprint covers the converted
// wind-grid coordinates xwnd(i,j), ywnd(i,j) (for i, for j) and then the centres x(c), y(c) of
// cells 1..ncells that the stencils were searched for, each as its little-endian float32 bytes.
// A file is used only when its version, sizes, length, record markers, checksum and fingerprint
// all fit the run; it is replaced by writing a new file beside it and renaming it into place
// (records, hash and writer in base/seq_records.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/array.h"
#include "base/seq_records.h"

namespace zor {

inline constexpr int kWindCoefVersion = 5;
inline constexpr const char* kWindCoefFileName = "Intpcoef_wndfl.bin";

// Fingerprint of the wind-grid points (ni x nj) and of the centres of cells 1..ncells.
std::uint64_t wind_coef_fingerprint(int ni, int nj, const Array2<float>& xwnd,
                                    const Array2<float>& ywnd, int ncells, const Array1<float>& xc,
                                    const Array1<float>& yc);

// The sizes and fingerprint a cache must carry to fit the run.
struct WindCoefKey {
  int ncells = 0, ncellstot = 0, niwnd = 0, njwnd = 0;
  std::uint64_t fingerprint = 0;
};

// Reads the cache into ij (ncellstot, 2) and wts (ncellstot, 4), already sized. Returns true
// when the file fits; otherwise leaves ij and wts untouched and says why in `why`.
bool wind_coef_cache_read(const std::filesystem::path& file, const WindCoefKey& key,
                          Array2<int>& ij, Array2<float>& wts, std::string& why);

// Writes the cache through a temporary file beside it, renamed into place. Returns false
// with the reason in `why` when it cannot be written (the old file, if any, stays).
bool wind_coef_cache_write(const std::filesystem::path& file, const WindCoefKey& key,
                           const Array2<int>& ij, const Array2<float>& wts, std::string& why);

}  // namespace zor
