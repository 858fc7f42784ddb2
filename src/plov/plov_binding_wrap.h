// The machinery behind the table-made bindings of the PLOV library (plov_binding_table.h).
//
// A binding is an object of type Binding<routine, kinds...>: calling it with one argument per
// kind and a status argument last converts each argument the way its kind says, calls the
// routine, writes back what the kind writes back, and stores the routine's return value in
// the status. The conventions are those of plov_binding.h:
//
//   kind                 binding argument         routine argument
//   In<T>                T                        T (by value)
//   Flag                 int (true if non-zero)   bool
//   Text                 blank-padded field       the trimmed text, NUL-terminated
//   FixedTexts<L, N>     text of N x L characters N slots of L characters and a NUL each;
//                                                 L and N are the binding's arguments L, N
//   Out<T>               T&                       T* (the routine writes into it)
//   Preset0              int& (set to 0 first)    int*
//   FlagOut              int& (1 or 0 after)      bool*
//   ByteFlagOut          int& (1 or 0 after)      unsigned char*
//   Index64              int&                     int64_t* (sign-extended in, low 32 bits out)
//   InRef<T>             const T&                 const T*
//   Arr<T, I...>         std::span<T>             T*
//   Cap<T>               std::span<T>             T* and the span's size (int) after it
//   Activity<I...>       std::span<int> (1 or 0)  unsigned char* (one byte per value)
//
// An array kind names the binding arguments (0-based) whose product is the number of elements
// the routine touches; a span shorter than that (when every factor is positive) is refused
// with PV_ERROR_OUT_OF_RANGE before the routine is called, and nothing is written.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "plov/plov_binding.h"

namespace zor::pv_binding {

// Elements a kind needs, from the binding's arguments; 0 when the kind holds no array or a
// factor is not positive.
template <int... I, class Tuple>
long long product_of(const Tuple& args) {
  if constexpr (sizeof...(I) == 0) {
    return 0;
  } else {
    const long long factors[] = {static_cast<long long>(std::get<I>(args))...};
    long long n = 1;
    for (long long f : factors) {
      if (f <= 0) return 0;
      n *= f;
    }
    return n;
  }
}

// Each kind is built from its binding argument and the tuple of all binding arguments (from
// which an array kind takes its element count); get() gives the routine's argument and
// finish(status) writes back what the kind hands back.
// The capacity of a caller's field, as the library's readers take it.
template <class T>
int capacity_of(std::span<T> field) {
  return static_cast<int>(std::min<size_t>(field.size(), std::numeric_limits<int>::max()));
}

template <class T>
struct In {
  using Param = T;
  T value;
  template <class Tuple>
  In(Param v, const Tuple&) : value(v) {}
  T get() const { return value; }
  void finish(long long) {}
  template <class Tuple>
  static long long need(const Tuple&) {
    return 0;
  }
};

struct Flag : In<int> {
  using In<int>::In;
  bool get() const { return value != 0; }
};

struct Text : In<std::string_view> {
  std::string copy;
  template <class Tuple>
  Text(std::string_view field, const Tuple& args) : In(field, args), copy(pv_field_text(field)) {}
  const char* get() const { return copy.c_str(); }
};

// N texts of exactly L characters each (blanks included, never measured), laid end to end in
// the caller's field, each copied into a slot of L + 1 bytes that ends in a NUL.
template <int L, int N>
struct FixedTexts : In<std::string_view> {
  std::vector<char> slots;
  template <class Tuple>
  FixedTexts(std::string_view field, const Tuple& args) : In(field, args) {
    const size_t length = std::max(std::get<L>(args), 0);
    const size_t count = std::max(std::get<N>(args), 1);
    slots.assign(count * (length + 1), '\0');
    for (size_t i = 0; i < count && (i + 1) * length <= field.size(); ++i)
      std::memcpy(slots.data() + i * (length + 1), field.data() + i * length, length);
  }
  const char* get() const { return slots.data(); }
  template <class Tuple>
  static long long need(const Tuple& args) {
    return product_of<L, N>(args);
  }
};

template <class T>
struct Out {
  using Param = T&;
  T& ref;
  template <class Tuple>
  Out(Param r, const Tuple&) : ref(r) {}
  T* get() const { return &ref; }
  void finish(long long) {}
  template <class Tuple>
  static long long need(const Tuple&) {
    return 0;
  }
};

template <class T>
using InRef = Out<const T>;

struct Preset0 : Out<int> {
  template <class Tuple>
  Preset0(int& r, const Tuple& args) : Out(r, args) {
    r = 0;
  }
};

template <class B>
struct FlagOutOf : Out<int> {
  B value;
  template <class Tuple>
  FlagOutOf(int& r, const Tuple& args) : Out(r, args), value(r != 0) {}
  B* get() { return &value; }
  void finish(long long) { ref = value ? 1 : 0; }
};
using FlagOut = FlagOutOf<bool>;
using ByteFlagOut = FlagOutOf<unsigned char>;

struct Index64 : Out<int> {
  int64_t value;
  template <class Tuple>
  Index64(int& r, const Tuple& args) : Out(r, args), value(r) {}
  int64_t* get() { return &value; }
  void finish(long long) { ref = static_cast<int>(value); }
};

template <class T, int... I>
struct Arr : In<std::span<T>> {
  using In<std::span<T>>::In;
  T* get() const { return this->value.data(); }
  template <class Tuple>
  static long long need(const Tuple& args) {
    return product_of<I...>(args);
  }
};

// An output array whose routine takes its capacity in the argument after it.
template <class T>
struct Cap : In<std::span<T>> {
  using In<std::span<T>>::In;
  std::tuple<T*, int> get() const { return {this->value.data(), capacity_of(this->value)}; }
  template <class Tuple>
  static long long need(const Tuple&) {
    return 0;
  }
};

// Activity flags read one byte per value and handed back as 32-bit 1 or 0, after a success.
template <int... I>
struct Activity : In<std::span<int>> {
  std::vector<unsigned char> bytes;
  template <class Tuple>
  Activity(std::span<int> flags, const Tuple& args) : In(flags, args) {
    const long long n = need(args);
    bytes.assign(n > 0 ? static_cast<size_t>(n) : flags.size(), 0);
  }
  unsigned char* get() { return bytes.data(); }
  void finish(long long status) {
    if (status < 0) return;
    for (size_t i = 0; i < bytes.size(); ++i) value[i] = bytes[i] != 0 ? 1 : 0;
  }
  template <class Tuple>
  static long long need(const Tuple& args) {
    return product_of<I...>(args);
  }
};

template <class P>
long long size_of(const P& p) {
  if constexpr (requires { p.size(); }) {
    return static_cast<long long>(p.size());
  } else {
    return 0;
  }
}

// A kind's routine arguments as a tuple (Cap gives two).
template <class V>
auto routine_args(V v) {
  if constexpr (requires { std::tuple_size<V>::value; }) {
    return v;
  } else {
    return std::tuple<V>(v);
  }
}

template <auto Routine, class... Kinds>
struct Binding {
  using Status =
      decltype(std::apply(Routine, std::tuple_cat(routine_args(std::declval<Kinds&>().get())...)));

  void operator()(typename Kinds::Param... args, Status& status) const {
    call(std::index_sequence_for<Kinds...>{}, std::forward_as_tuple(args...), status);
  }

 private:
  template <size_t... K, class Tuple>
  static void call(std::index_sequence<K...>, const Tuple& args, Status& status) {
    const long long need[] = {Kinds::need(args)..., 0};
    const bool fits = ((need[K] <= 0 || size_of(std::get<K>(args)) >= need[K]) && ...);
    if (!fits) {
      status = plov::PV_ERROR_OUT_OF_RANGE;
      return;
    }
    status = run(Kinds(std::get<K>(args), args)...);
  }

  static Status run(Kinds&&... kinds) {
    Status s = std::apply(Routine, std::tuple_cat(routine_args(kinds.get())...));
    (kinds.finish(s), ...);
    return s;
  }
};

}  // namespace zor::pv_binding
