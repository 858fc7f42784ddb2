// A test's own reader and writer of sequential unformatted record files (each record framed by
// its 4-byte little-endian length before and after) and of the 64-bit FNV-1a hash, written
// from the definitions, independently of the model's code, to check the caches it writes.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace zor::test {

using Bytes = std::vector<unsigned char>;

inline Bytes file_bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void put_file_bytes(const std::filesystem::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// 64-bit FNV-1a: offset basis 0xcbf29ce484222325, prime 0x100000001b3.
inline std::uint64_t fnv1a(const Bytes& b, std::size_t n) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 0x100000001b3ull;
  return h;
}

inline void le32(Bytes& b, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
}
inline void le64(Bytes& b, std::uint64_t v) {
  for (int k = 0; k < 8; ++k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
}
inline void lef32(Bytes& b, float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  le32(b, u);
}

// The file as a list of record payloads; ok is false when a length word is missing or the
// two words of a record differ.
struct RecordList {
  std::vector<Bytes> rec;
  std::vector<std::size_t> start;  // offset of each record's first length word
  bool ok = true;
};
inline RecordList parse_records(const Bytes& b) {
  RecordList p;
  std::size_t pos = 0;
  auto u32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= std::uint32_t(b[at + k]) << (8 * k);
    return v;
  };
  while (pos < b.size()) {
    if (pos + 8 > b.size()) return p.ok = false, p;
    const std::uint32_t n = u32(pos);
    if (pos + 8 + n > b.size() || u32(pos + 4 + n) != n) return p.ok = false, p;
    p.start.push_back(pos);
    p.rec.emplace_back(b.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                       b.begin() + static_cast<std::ptrdiff_t>(pos + 4 + n));
    pos += 8 + n;
  }
  return p;
}
// The records framed again, one after the other.
inline Bytes join_records(const std::vector<Bytes>& recs) {
  Bytes o;
  for (const auto& r : recs) {
    le32(o, static_cast<std::uint32_t>(r.size()));
    o.insert(o.end(), r.begin(), r.end());
    le32(o, static_cast<std::uint32_t>(r.size()));
  }
  return o;
}
// Replaces the last record (a checksum) by the FNV-1a hash of every byte before it.
inline void reseal(std::vector<Bytes>& recs) {
  recs.pop_back();
  const Bytes body = join_records(recs);
  Bytes cs;
  le64(cs, fnv1a(body, body.size()));
  recs.push_back(cs);
}

template <class T>
T rec_value(const Bytes& r, std::size_t at) {
  T v;
  std::memcpy(&v, r.data() + at, sizeof(T));
  return v;
}
template <class T>
void set_rec_value(Bytes& r, std::size_t at, T v) {
  std::memcpy(r.data() + at, &v, sizeof(T));
}

}  // namespace zor::test
