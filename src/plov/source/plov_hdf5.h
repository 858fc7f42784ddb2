// Internal to the PLOV library: the one header that includes HDF5's C API. It gives scoped
// owners for HDF5 identifiers (so every path closes what it opened) and a guard that silences
// HDF5's automatic error report around existence probes.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <type_traits>
#include <utility>

namespace plov {
using hid_t = int64_t;
// Closes a file through the library, which remembers a failed close (plov_private.h).
int pvpCloseFileChecked(hid_t file);
}

static_assert(sizeof(::hid_t) == sizeof(plov::hid_t), "HDF5 identifiers must be 64-bit");
static_assert(std::is_same_v<::hid_t, plov::hid_t>, "plov::hid_t must be HDF5's hid_t");
static_assert(std::is_same_v<::hsize_t, unsigned long long>, "sizes are HDF5's hsize_t");

namespace plov::detail {

// Owns one HDF5 identifier and closes it with Close when it goes out of scope.
template <herr_t (*Close)(::hid_t)>
class Id {
 public:
  Id() = default;
  explicit Id(::hid_t id) : id_(id) {}
  Id(const Id&) = delete;
  Id& operator=(const Id&) = delete;
  Id(Id&& o) noexcept : id_(std::exchange(o.id_, -1)) {}
  Id& operator=(Id&& o) noexcept {
    if (this != &o) {
      reset();
      id_ = std::exchange(o.id_, -1);
    }
    return *this;
  }
  ~Id() { reset(); }
  void reset(::hid_t id = -1) {
    if (id_ > 0) Close(id_);
    id_ = id;
  }
  // Hand the identifier to the caller, who closes it.
  ::hid_t release() { return std::exchange(id_, -1); }
  // Hand it over as release() does, storing it in *out as well when out is given.
  ::hid_t release_to(::hid_t* out) {
    ::hid_t id = release();
    if (out) *out = id;
    return id;
  }
  ::hid_t get() const { return id_; }
  operator ::hid_t() const { return id_; }
  bool ok() const { return id_ > 0; }

 private:
  ::hid_t id_ = -1;
};

using FileId = Id<pvpCloseFileChecked>;
using GroupId = Id<H5Gclose>;
using DsetId = Id<H5Dclose>;
using SpaceId = Id<H5Sclose>;
using TypeId = Id<H5Tclose>;
using AttrId = Id<H5Aclose>;
using PlistId = Id<H5Pclose>;

// Hands a newly made group to the caller when st, the status of filling it in, is not
// negative; else hands out st (the group is closed by its owner). Either goes to *out as well
// when out is given.
inline ::hid_t hand_over(GroupId& g, int st, ::hid_t* out) {
  if (st >= 0) return g.release_to(out);
  if (out) *out = st;
  return st;
}

// Switches HDF5's automatic error report off for its lifetime and restores the handler that
// was installed before.
class ErrorSilence {
 public:
  ErrorSilence() {
    H5Eget_auto2(H5E_DEFAULT, &func_, &data_);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  }
  ~ErrorSilence() { H5Eset_auto2(H5E_DEFAULT, func_, data_); }
  ErrorSilence(const ErrorSilence&) = delete;
  ErrorSilence& operator=(const ErrorSilence&) = delete;

 private:
  H5E_auto2_t func_ = nullptr;
  void* data_ = nullptr;
};

// Open a dataset / group / attribute with the report silenced (the thing may be absent).
inline ::hid_t open_dset_quiet(::hid_t loc, const char* name) {
  ErrorSilence s;
  return H5Dopen2(loc, name, H5P_DEFAULT);
}
inline ::hid_t open_group_quiet(::hid_t loc, const char* name) {
  ErrorSilence s;
  return H5Gopen2(loc, name, H5P_DEFAULT);
}
inline ::hid_t open_attr_quiet(::hid_t loc, const char* name) {
  ErrorSilence s;
  return H5Aopen(loc, name, H5P_DEFAULT);
}

}  // namespace plov::detail
