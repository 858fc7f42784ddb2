// Sequential unformatted record files, as the weight caches use them: little-endian 32-bit
// integers and reals, 64-bit hashes, each record framed by its length in bytes (a 4-byte
// little-endian integer) before and after its payload; an empty record is the two length
// words 0. A file is built in memory, checked with a 64-bit FNV-1a hash and written through
// a temporary file of its own beside the final one, renamed into place once it is complete.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace zor {

// 64-bit FNV-1a over a byte range, continuing from h:
//   h = 0xcbf29ce484222325; for each byte b: h = (h xor b) * 0x100000001b3  (mod 2^64)
std::uint64_t fnv1a64(const unsigned char* p, std::size_t n,
                      std::uint64_t h = 14695981039346656037ull);

// Appends the little-endian bytes of a 4- or 8-byte value, whatever the machine's order.
template <class T>
void put_le(std::vector<unsigned char>& out, T v) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  const U u = std::bit_cast<U>(v);
  for (std::size_t b = 0; b < sizeof(T); ++b)
    out.push_back(static_cast<unsigned char>(u >> (8 * b)));
}

// The 4- or 8-byte value whose little-endian bytes start at p.
template <class T>
T get_le(const unsigned char* p) {
  static_assert(sizeof(T) == 4 || sizeof(T) == 8);
  using U = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  U u = 0;
  for (std::size_t b = 0; b < sizeof(T); ++b) u |= static_cast<U>(p[b]) << (8 * b);
  return std::bit_cast<T>(u);
}

// Bytes of the two length words around every record.
inline constexpr std::size_t kRecordFrame = 8;

// Appends one framed record.
void put_record(std::vector<unsigned char>& out, const std::vector<unsigned char>& payload);

// Walks the framed records of a byte buffer, front to back.
class Records {
 public:
  explicit Records(const std::vector<unsigned char>& b) : b_(b) {}
  // The payload of the next record when it has exactly `len` bytes between two intact length
  // words; else null, and the position stays.
  const unsigned char* next(std::uint32_t len);
  // The payload length of the next record when its two length words are there and agree;
  // else -1.
  long long peek_length() const;
  // Offset of the next record's first length word.
  std::size_t pos() const { return pos_; }
  bool at_end() const { return pos_ == b_.size(); }

 private:
  const std::vector<unsigned char>& b_;
  std::size_t pos_ = 0;
};

// Reads a whole file into memory; false when it cannot be read.
bool read_whole_file(const std::filesystem::path& file, std::vector<unsigned char>& bytes);

// Writes `bytes` as `file`: into a new temporary file beside it whose name no other writer
// uses, flushed to the disc, then renamed over `file`, so that a reader (or a run stopped
// meanwhile) finds the old file or the complete new one, never a part. A file on the run's
// list of input files is never written. Returns false with the reason in `why` when the file
// cannot be written; the old file, if any, then stays as it was and no temporary file remains.
bool write_file_replacing(const std::filesystem::path& file,
                          const std::vector<unsigned char>& bytes, std::string& why);

}  // namespace zor
