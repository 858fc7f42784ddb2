// Contiguous arrays with given lower bounds (default 1), indexed with operator().
// The last index runs fastest, so the faces of one cell lie together in (cell, face) arrays.
// Bounds are checked when ZOR_BOUNDS_CHECK is defined (Debug and sanitizer builds).
#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace zor {

namespace detail {
[[noreturn]] void array_bounds_error(const char* kind, int dim, long index, long lo, long hi);
}

#ifdef ZOR_BOUNDS_CHECK
#define ZOR_ARRAY_CHECK(dim, i, lo, n)                                                  \
  do {                                                                                  \
    if ((i) < (lo) || (i) >= (lo) + (n))                                                \
      ::zor::detail::array_bounds_error(kind_name, dim, (i), (lo), (long)(lo) + (n)-1); \
  } while (0)
#else
#define ZOR_ARRAY_CHECK(dim, i, lo, n) \
  do {                                 \
  } while (0)
#endif

// One-dimensional array a(lo..hi).
template <class T>
class Array1 {
 public:
  static constexpr const char* kind_name = "Array1";
  Array1() = default;
  explicit Array1(int n, T value = T{}) { resize(n, value); }
  Array1(int lo, int hi, T value) { resize_bounds(lo, hi, value); }

  // Size n with lower bound 1.
  void resize(int n, T value = T{}) { resize_bounds(1, n, value); }
  // Bounds lo..hi inclusive (empty when hi < lo).
  void resize_bounds(int lo, int hi, T value = T{}) {
    lo_ = lo;
    n_ = std::max(0, hi - lo + 1);
    v_.assign(static_cast<std::size_t>(n_), value);
  }
  // Upper bound lo..lo+n-1 with the lower bound kept; the values already there stay, new ones
  // are T{} (lists that grow one entry at a time while a card file is read).
  void resize_keep(int n) {
    n_ = std::max(0, n);
    v_.resize(static_cast<std::size_t>(n_));
  }
  void clear() {
    v_.clear();
    v_.shrink_to_fit();
    n_ = 0;
    lo_ = 1;
  }

  T& operator()(int i) {
    ZOR_ARRAY_CHECK(1, i, lo_, n_);
    return v_[static_cast<std::size_t>(i - lo_)];
  }
  const T& operator()(int i) const {
    ZOR_ARRAY_CHECK(1, i, lo_, n_);
    return v_[static_cast<std::size_t>(i - lo_)];
  }

  int size() const { return n_; }
  bool empty() const { return n_ == 0; }
  int lbound() const { return lo_; }
  int ubound() const { return lo_ + n_ - 1; }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }
  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }

 private:
  int lo_ = 1;
  int n_ = 0;
  std::vector<T> v_;
};

// Two-dimensional array a(lo1..hi1, lo2..hi2), second index fastest.
template <class T>
class Array2 {
 public:
  static constexpr const char* kind_name = "Array2";
  Array2() = default;
  Array2(int n1, int n2, T value = T{}) { resize(n1, n2, value); }

  void resize(int n1, int n2, T value = T{}) { resize_bounds(1, n1, 1, n2, value); }
  void resize_bounds(int lo1, int hi1, int lo2, int hi2, T value = T{}) {
    lo1_ = lo1;
    lo2_ = lo2;
    n1_ = std::max(0, hi1 - lo1 + 1);
    n2_ = std::max(0, hi2 - lo2 + 1);
    v_.assign(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_), value);
  }
  void clear() {
    v_.clear();
    v_.shrink_to_fit();
    n1_ = n2_ = 0;
    lo1_ = lo2_ = 1;
  }
  // New extents n1 x n2 (lower bounds 1) over the same elements in memory order; allocates only
  // when the array grows beyond its capacity (new elements are T{}).
  void reshape(int n1, int n2) {
    lo1_ = lo2_ = 1;
    n1_ = std::max(0, n1);
    n2_ = std::max(0, n2);
    v_.resize(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_));
  }

  T& operator()(int i, int j) { return v_[offset(i, j)]; }
  const T& operator()(int i, int j) const { return v_[offset(i, j)]; }

  // Extent of dimension d (1 or 2).
  int size(int d) const { return d == 1 ? n1_ : n2_; }
  std::size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }
  int lbound(int d) const { return d == 1 ? lo1_ : lo2_; }
  int ubound(int d) const { return d == 1 ? lo1_ + n1_ - 1 : lo2_ + n2_ - 1; }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }

 private:
  std::size_t offset(int i, int j) const {
    ZOR_ARRAY_CHECK(1, i, lo1_, n1_);
    ZOR_ARRAY_CHECK(2, j, lo2_, n2_);
    return static_cast<std::size_t>(i - lo1_) * static_cast<std::size_t>(n2_) +
           static_cast<std::size_t>(j - lo2_);
  }
  int lo1_ = 1, lo2_ = 1;
  int n1_ = 0, n2_ = 0;
  std::vector<T> v_;
};

// Three-dimensional array a(lo1..hi1, lo2..hi2, lo3..hi3), third index fastest.
template <class T>
class Array3 {
 public:
  static constexpr const char* kind_name = "Array3";
  Array3() = default;
  Array3(int n1, int n2, int n3, T value = T{}) { resize(n1, n2, n3, value); }

  void resize(int n1, int n2, int n3, T value = T{}) { resize_bounds(1, n1, 1, n2, 1, n3, value); }
  void resize_bounds(int lo1, int hi1, int lo2, int hi2, int lo3, int hi3, T value = T{}) {
    lo1_ = lo1;
    lo2_ = lo2;
    lo3_ = lo3;
    n1_ = std::max(0, hi1 - lo1 + 1);
    n2_ = std::max(0, hi2 - lo2 + 1);
    n3_ = std::max(0, hi3 - lo3 + 1);
    v_.assign(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_) *
                  static_cast<std::size_t>(n3_),
              value);
  }
  void clear() {
    v_.clear();
    v_.shrink_to_fit();
    n1_ = n2_ = n3_ = 0;
    lo1_ = lo2_ = lo3_ = 1;
  }

  T& operator()(int i, int j, int k) { return v_[offset(i, j, k)]; }
  const T& operator()(int i, int j, int k) const { return v_[offset(i, j, k)]; }

  int size(int d) const { return d == 1 ? n1_ : (d == 2 ? n2_ : n3_); }
  std::size_t size() const { return v_.size(); }
  bool empty() const { return v_.empty(); }
  int lbound(int d) const { return d == 1 ? lo1_ : (d == 2 ? lo2_ : lo3_); }
  int ubound(int d) const { return lbound(d) + size(d) - 1; }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }

 private:
  std::size_t offset(int i, int j, int k) const {
    ZOR_ARRAY_CHECK(1, i, lo1_, n1_);
    ZOR_ARRAY_CHECK(2, j, lo2_, n2_);
    ZOR_ARRAY_CHECK(3, k, lo3_, n3_);
    return (static_cast<std::size_t>(i - lo1_) * static_cast<std::size_t>(n2_) +
            static_cast<std::size_t>(j - lo2_)) *
               static_cast<std::size_t>(n3_) +
           static_cast<std::size_t>(k - lo3_);
  }
  int lo1_ = 1, lo2_ = 1, lo3_ = 1;
  int n1_ = 0, n2_ = 0, n3_ = 0;
  std::vector<T> v_;
};

// Cell-by-class array a(i, k), i = 1..n cells, k = 1..nk classes. Unlike Array2, each class
// holds one contiguous cell vector, column(k), so a class can be handed to a routine that works
// on an Array1 of cells (a solver, a gradient) without a copy. The columns must not be resized
// through column(); resize the whole array instead.
template <class T>
class ClassArray {
 public:
  static constexpr const char* kind_name = "ClassArray";
  ClassArray() = default;
  ClassArray(int n, int nclasses, T value = T{}) { resize(n, nclasses, value); }

  void resize(int n, int nclasses, T value = T{}) {
    n_ = std::max(0, n);
    cols_.assign(static_cast<std::size_t>(std::max(0, nclasses)), Array1<T>(n_, value));
  }
  void clear() {
    cols_.clear();
    cols_.shrink_to_fit();
    n_ = 0;
  }

  T& operator()(int i, int k) { return cell(i, k); }
  const T& operator()(int i, int k) const { return const_cast<ClassArray*>(this)->cell(i, k); }

  // The cells of class k.
  Array1<T>& column(int k) {
    ZOR_ARRAY_CHECK(2, k, 1, nk());
    return cols_[static_cast<std::size_t>(k - 1)];
  }
  const Array1<T>& column(int k) const { return const_cast<ClassArray*>(this)->column(k); }

  // Extent of dimension d (1 cells, 2 classes).
  int size(int d) const { return d == 1 ? n_ : nk(); }
  std::size_t size() const { return static_cast<std::size_t>(n_) * cols_.size(); }
  bool empty() const { return size() == 0; }
  int lbound(int) const { return 1; }
  int ubound(int d) const { return size(d); }
  void fill(const T& value) {
    for (auto& c : cols_) c.fill(value);
  }

 private:
  int nk() const { return static_cast<int>(cols_.size()); }
  T& cell(int i, int k) {
    ZOR_ARRAY_CHECK(1, i, 1, n_);
    ZOR_ARRAY_CHECK(2, k, 1, nk());
    return cols_[static_cast<std::size_t>(k - 1)].data()[i - 1];
  }
  int n_ = 0;
  std::vector<Array1<T>> cols_;
};

}  // namespace zor
