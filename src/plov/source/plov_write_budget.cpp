// A full disk on demand, for tests of the write-failure path: a file driver that hands every
// operation to HDF5's ordinary POSIX driver but lets only a set number of bytes reach the disk.
// Bytes written over what a file already holds are free, as on a real disk; the write that
// would grow the files past the number writes what still fits and then fails as a full disk
// does (errno ENOSPC, reported in the POSIX driver's words), and so does every later one.
// Files use it only when they are created or opened while a budget is set; normal runs never
// set one and open their files with the ordinary driver.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "plov/source/plov_hdf5.h"
#include "plov/source/plov_private.h"

namespace plov {

using namespace detail;

namespace {

int64_t g_budget = -1;     // bytes that may still reach the disk; negative: no budget set
bool g_reservable = true;  // whether the disk takes space reservations
::hid_t g_driver = -1;

struct LimitedFile {
  H5FD_t pub;              // filled in by HDF5; must come first
  H5FD_t* disk = nullptr;  // the same file through the POSIX driver
};

LimitedFile* limited(const H5FD_t* f) {
  return reinterpret_cast<LimitedFile*>(const_cast<H5FD_t*>(f));
}

// Calls into the POSIX driver go through HDF5's public interface, which starts a fresh error
// stack: the stack of the operation in progress is set aside and put back after a call that
// succeeds (after a failure the inner call's own errors stay).
class KeepStack {
 public:
  KeepStack() : saved_(H5Eget_current_stack()) {}
  ~KeepStack() {
    if (saved_ < 0) return;
    if (ok_) {
      H5Eset_current_stack(saved_);
    } else {
      H5Eclose_stack(saved_);
    }
  }
  KeepStack(const KeepStack&) = delete;
  KeepStack& operator=(const KeepStack&) = delete;
  template <class T>
  T check(T status) {
    ok_ = status >= 0;
    return status;
  }

 private:
  ::hid_t saved_;
  bool ok_ = true;
};

H5FD_t* open_limited(const char* name, unsigned flags, ::hid_t, haddr_t maxaddr) {
  H5FD_t* disk = nullptr;
  {
    KeepStack keep;
    disk = H5FDopen(name, flags, H5P_DEFAULT, maxaddr);
    keep.check(disk ? 0 : -1);
  }
  if (!disk) return nullptr;
  auto f = std::make_unique<LimitedFile>();
  f->disk = disk;
  return &f.release()->pub;
}

herr_t close_limited(H5FD_t* file) {
  std::unique_ptr<LimitedFile> f(limited(file));
  KeepStack keep;
  return keep.check(H5FDclose(f->disk));
}

int cmp_limited(const H5FD_t* a, const H5FD_t* b) {
  KeepStack keep;
  return H5FDcmp(limited(a)->disk, limited(b)->disk);
}

// The POSIX driver's features that concern the library's use of the file (asked before any
// file is open too).
herr_t query_limited(const H5FD_t*, unsigned long* flags) {
  if (flags)
    *flags = H5FD_FEAT_AGGREGATE_METADATA | H5FD_FEAT_ACCUMULATE_METADATA | H5FD_FEAT_DATA_SIEVE |
             H5FD_FEAT_AGGREGATE_SMALLDATA;
  return 0;
}

haddr_t get_eoa_limited(const H5FD_t* file, H5FD_mem_t type) {
  KeepStack keep;
  return H5FDget_eoa(limited(file)->disk, type);
}

herr_t set_eoa_limited(H5FD_t* file, H5FD_mem_t type, haddr_t addr) {
  KeepStack keep;
  return keep.check(H5FDset_eoa(limited(file)->disk, type, addr));
}

haddr_t get_eof_limited(const H5FD_t* file, H5FD_mem_t type) {
  KeepStack keep;
  return H5FDget_eof(limited(file)->disk, type);
}

herr_t get_handle_limited(H5FD_t* file, ::hid_t fapl, void** handle) {
  KeepStack keep;
  return keep.check(H5FDget_vfd_handle(limited(file)->disk, fapl, handle));
}

herr_t read_limited(H5FD_t* file, H5FD_mem_t type, ::hid_t dxpl, haddr_t addr, size_t size,
                    void* buf) {
  KeepStack keep;
  return keep.check(H5FDread(limited(file)->disk, type, dxpl, addr, size, buf));
}

// Only bytes written behind the end of the file need new space: rewriting what the file
// already holds succeeds on a full disk as well.
herr_t write_limited(H5FD_t* file, H5FD_mem_t type, ::hid_t dxpl, haddr_t addr, size_t size,
                     const void* buf) {
  H5FD_t* disk = limited(file)->disk;
  haddr_t eof = 0;
  {
    KeepStack keep;
    eof = H5FDget_eof(disk, type);
  }
  const size_t in_place = eof > addr ? static_cast<size_t>(std::min<haddr_t>(eof - addr, size)) : 0;
  const size_t growth = size - in_place;
  if (g_budget < 0 || growth <= static_cast<size_t>(g_budget)) {
    if (g_budget >= 0) g_budget -= static_cast<int64_t>(growth);
    KeepStack keep;
    return keep.check(H5FDwrite(disk, type, dxpl, addr, size, buf));
  }
  const size_t fits = in_place + static_cast<size_t>(g_budget);
  if (fits > 0) {
    KeepStack keep;
    if (keep.check(H5FDwrite(disk, type, dxpl, addr, fits, buf)) < 0) return -1;
  }
  g_budget = 0;
  errno = ENOSPC;
  H5Epush2(H5E_DEFAULT, __FILE__, __func__, __LINE__, H5E_ERR_CLS, H5E_IO, H5E_WRITEERROR,
           "file write failed: errno = %d, error message = '%s', total write size = %zu, bytes "
           "actually written = %zu, offset = %llu",
           ENOSPC, std::strerror(ENOSPC), size, fits, static_cast<unsigned long long>(addr));
  return -1;
}

herr_t flush_limited(H5FD_t* file, ::hid_t dxpl, hbool_t closing) {
  KeepStack keep;
  return keep.check(H5FDflush(limited(file)->disk, dxpl, closing));
}

herr_t truncate_limited(H5FD_t* file, ::hid_t dxpl, hbool_t closing) {
  KeepStack keep;
  return keep.check(H5FDtruncate(limited(file)->disk, dxpl, closing));
}

herr_t lock_limited(H5FD_t* file, hbool_t rw) {
  KeepStack keep;
  return keep.check(H5FDlock(limited(file)->disk, rw));
}

herr_t unlock_limited(H5FD_t* file) {
  KeepStack keep;
  return keep.check(H5FDunlock(limited(file)->disk));
}

H5FD_class_t make_class() {
  H5FD_class_t c{};
  c.name = "plov_write_budget";
  c.maxaddr = (static_cast<haddr_t>(1) << (8 * sizeof(off_t) - 1)) - 1;
  c.fc_degree = H5F_CLOSE_WEAK;
  c.open = open_limited;
  c.close = close_limited;
  c.cmp = cmp_limited;
  c.query = query_limited;
  c.get_eoa = get_eoa_limited;
  c.set_eoa = set_eoa_limited;
  c.get_eof = get_eof_limited;
  c.get_handle = get_handle_limited;
  c.read = read_limited;
  c.write = write_limited;
  c.flush = flush_limited;
  c.truncate = truncate_limited;
  c.lock = lock_limited;
  c.unlock = unlock_limited;
  const H5FD_mem_t map[] = H5FD_FLMAP_DICHOTOMY;
  std::memcpy(c.fl_map, map, sizeof map);
  return c;
}

}  // namespace

bool pvpIsWriteBudgetDriver(hid_t driver) { return g_driver >= 0 && driver == g_driver; }

bool pvpWriteBudgetRefuses(int64_t bytes) { return g_budget >= 0 && bytes > g_budget; }

bool pvpWriteBudgetReservable() { return g_budget < 0 || g_reservable; }

void pvpSetWriteBudget(int64_t bytes, bool reservable) {
  g_budget = bytes < 0 ? -1 : bytes;
  g_reservable = reservable;
}

int pvpApplyWriteBudget(hid_t fapl) {
  if (g_budget < 0) return 0;
  static const H5FD_class_t cls = make_class();
  // A driver's registration ends with the library (pvpShutdown): register again after it.
  if (g_driver < 0 || H5Iis_valid(g_driver) <= 0) g_driver = H5FDregister(&cls);
  if (g_driver < 0) return static_cast<int>(g_driver);
  return H5Pset_driver(fapl, g_driver, nullptr);
}

}  // namespace plov
