/*
 * Frames and walks records in memory, hashes bytes and moves whole files between memory and disc.
 * put_record grows a buffer that write_file_replacing can save; read_whole_file fills one that
 * Records can walk, where peek_length checks the framing before next moves on. The pointer from
 * next lies inside the caller's buffer, which must stay alive and unresized while it is used.
 */
#include "base/seq_records.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "base/file_sync.h"
#include "base/input_files.h"

namespace zor {

std::uint64_t fnv1a64(const unsigned char* p, std::size_t n, std::uint64_t h) {
  for (std::size_t k = 0; k < n; ++k) {
    h ^= p[k];
    h *= 1099511628211ull;
  }
  return h;
}

void put_record(std::vector<unsigned char>& out, const std::vector<unsigned char>& payload) {
  // A 3-byte payload adds 11 bytes: the length 3, the payload, the length 3 again.
  put_le(out, static_cast<std::uint32_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  put_le(out, static_cast<std::uint32_t>(payload.size()));
}

const unsigned char* Records::next(std::uint32_t len) {
  // Compared as long long, so that the -1 of a broken record cannot equal a length of 4294967295.
  if (peek_length() != static_cast<long long>(len)) return nullptr;
  const unsigned char* p = b_.data() + pos_ + 4;
  pos_ += kRecordFrame + len;
  return p;
}

long long Records::peek_length() const {
  // pos_ moves only past records already checked, so it stays within the buffer and this unsigned
  // subtraction cannot wrap.
  if (b_.size() - pos_ < kRecordFrame) return -1;
  const std::uint32_t len = get_le<std::uint32_t>(b_.data() + pos_);
  // With 20 bytes left and len 13, only 12 remain beside the frame: -1, before the trailing word
  // is read out of bounds.
  if (b_.size() - pos_ - kRecordFrame < len) return -1;
  if (get_le<std::uint32_t>(b_.data() + pos_ + 4 + len) != len) return -1;
  return len;
}

bool read_whole_file(const std::filesystem::path& file, std::vector<unsigned char>& bytes) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return false;
  bytes.assign(static_cast<std::size_t>(size), 0);
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  if (size > 0 &&
      !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
    return false;
  // A file that grew meanwhile is not the one measured.
  return in.peek() == std::ifstream::traits_type::eof();
}

namespace {

// Creates a temporary file beside `file` that did not exist before (exclusive create), named
// after the file, the process and a counter; returns its descriptor, or -1 with errno set.
int seq_open_unique_temp(const std::filesystem::path& file, std::filesystem::path& tmp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = file;
    tmp += "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
    if (is_input_file(tmp)) continue;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Only a name already taken is worth another try; other errors would meet the next name too.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool seq_write_all(int fd, const unsigned char* p, std::size_t n) {
  while (n > 0) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

bool write_file_replacing(const std::filesystem::path& file,
                          const std::vector<unsigned char>& bytes, std::string& why) {
  if (is_input_file(file)) {
    why = file.string() + " is an input file of this run";
    return false;
  }
  std::filesystem::path tmp;
  const int fd = seq_open_unique_temp(file, tmp);
  if (fd < 0) {
    why = std::string("it cannot be written (") + std::strerror(errno) + ")";
    return false;
  }
  std::error_code ec;
  const bool written = seq_write_all(fd, bytes.data(), bytes.size());
  // Kept before close, which can overwrite errno.
  const int werr = errno;
  // close stands first in the test so that the descriptor is released after a failed write too.
  if (::close(fd) != 0 || !written) {
    std::filesystem::remove(tmp, ec);
    why = std::string("it cannot be written (") + std::strerror(written ? errno : werr) + ")";
    return false;
  }
  if (const std::string e = sync_file(tmp); !e.empty()) {
    std::filesystem::remove(tmp, ec);
    why = "it cannot be written (" + e + ")";
    return false;
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    // Taken before remove, which reuses ec.
    const std::string reason = ec.message();
    std::filesystem::remove(tmp, ec);
    why = "it cannot be put in place (" + reason + ")";
    return false;
  }
  // The rename is an entry of the folder: flushed too, or a system crash could undo it.
  sync_folder(file.parent_path());
  return true;
}

}  // namespace zor
