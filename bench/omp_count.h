// Counts of the OpenMP parallel regions and barriers a piece of code goes through, taken by
// wrapping the entry points of the GNU OpenMP runtime at link time (the program is linked with
// -Wl,--wrap=GOMP_...; see CMakeLists.txt). A region counts once, at its start, unless it runs
// on one thread by its `if` clause (the compiler then asks for a team of one); a barrier counts
// once per team (on the team's first thread): the implicit barriers at the end of worksharing
// loops and singles without `nowait`, and explicit barriers. The join at the end of each region
// is a barrier as well; the total counts it with the region.
// Each count is also kept by the code that made it (the region's outlined function, the
// barrier's return address), for the table of omp_count_sites().
#pragma once

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

struct OmpCounts {
  long regions = 0;   // parallel regions that fork a team
  long barriers = 0;  // barriers inside regions (the joins at their ends not included)
};

inline std::atomic<long> g_omp_regions{0};
inline std::atomic<long> g_omp_barriers{0};

// Counts by site: regions start on one thread at a time and barriers count on the first thread
// of the team only, so only one thread writes the table (no allocation while counting).
struct OmpSite {
  void* where = nullptr;
  bool region = false;
  long count = 0;
};
inline std::array<OmpSite, 512> g_omp_sites;
inline bool g_omp_sites_on = false;

inline void omp_count_site(void* where, bool region) {
  if (!g_omp_sites_on) return;
  for (auto& s : g_omp_sites) {
    if (s.where == where && s.region == region) {
      ++s.count;
      return;
    }
    if (!s.where) {
      s = {where, region, 1};
      return;
    }
  }
}

inline OmpCounts omp_counts() { return {g_omp_regions.load(), g_omp_barriers.load()}; }

// The program's function symbols, local ones included (the outlined bodies of parallel regions
// are local), read from its own ELF symbol table: (start address as loaded, size, name).
struct OmpSymbol {
  std::uintptr_t start, size;
  std::string name;
};
inline std::vector<OmpSymbol> omp_program_symbols() {
  std::vector<OmpSymbol> out;
  std::ifstream f("/proc/self/exe", std::ios::binary);
  std::vector<char> img((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (img.size() < sizeof(Elf64_Ehdr)) return out;
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(img.data());
  const auto* sh = reinterpret_cast<const Elf64_Shdr*>(img.data() + eh->e_shoff);
  Dl_info self{};
  dladdr(reinterpret_cast<void*>(&omp_program_symbols), &self);
  const auto base = eh->e_type == ET_DYN ? reinterpret_cast<std::uintptr_t>(self.dli_fbase) : 0;
  for (int k = 0; k < eh->e_shnum; ++k) {
    if (sh[k].sh_type != SHT_SYMTAB) continue;
    const char* names = img.data() + sh[sh[k].sh_link].sh_offset;
    const auto* sym = reinterpret_cast<const Elf64_Sym*>(img.data() + sh[k].sh_offset);
    const std::size_t nsym = sh[k].sh_size / sizeof(Elf64_Sym);
    for (std::size_t m = 0; m < nsym; ++m)
      if (ELF64_ST_TYPE(sym[m].st_info) == STT_FUNC && sym[m].st_value != 0)
        out.push_back({base + sym[m].st_value, sym[m].st_size, names + sym[m].st_name});
  }
  return out;
}

// The routine that holds an address, demangled, without its arguments (an outlined region
// body keeps its clone suffix).
inline std::string omp_site_name(void* where, const std::vector<OmpSymbol>& syms) {
  const auto a = reinterpret_cast<std::uintptr_t>(where);
  const OmpSymbol* hit = nullptr;
  for (const auto& s : syms)
    if (a >= s.start && a < s.start + std::max<std::uintptr_t>(s.size, 1)) hit = &s;
  if (!hit) return "(unknown)";
  int status = 0;
  char* d = abi::__cxa_demangle(hit->name.c_str(), nullptr, nullptr, &status);
  std::string name = status == 0 && d ? d : hit->name;
  std::free(d);
  const auto clone = name.find("._omp_fn");
  const std::string tail = clone != std::string::npos ? name.substr(clone + 1) : "";
  for (std::size_t k; (k = name.find("(anonymous namespace)")) != std::string::npos;)
    name.replace(k, 21, "{anon}");
  if (name.starts_with("void ")) name.erase(0, 5);
  name = name.substr(0, std::min<std::size_t>(name.find('('), 72));
  if (!tail.empty()) name += " " + tail.substr(0, tail.find(']'));
  return name;
}

// Sites counted since the table was cleared, by routine, most counts first.
inline std::vector<std::pair<std::string, std::pair<long, long>>> omp_count_sites() {
  std::vector<std::pair<std::string, std::pair<long, long>>> v;
  const auto syms = omp_program_symbols();
  for (const auto& s : g_omp_sites) {
    if (!s.where) break;
    std::string name = omp_site_name(s.where, syms);
    if (!s.region) name = name.substr(0, name.find(" _omp_fn"));
    auto it = std::find_if(v.begin(), v.end(), [&](const auto& e) { return e.first == name; });
    if (it == v.end()) it = v.insert(v.end(), {name, {0, 0}});
    (s.region ? it->second.first : it->second.second) += s.count;
  }
  std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
    return a.second.first + a.second.second > b.second.first + b.second.second;
  });
  return v;
}
inline void omp_count_sites_clear() { g_omp_sites.fill({}); }

extern "C" {
void __real_GOMP_parallel(void (*fn)(void*), void* data, unsigned nthreads, unsigned flags);
void __real_GOMP_barrier();
void __real_GOMP_loop_end();

inline void count_barrier(void* where) {
  if (omp_get_thread_num() == 0) {
    g_omp_barriers.fetch_add(1, std::memory_order_relaxed);
    omp_count_site(where, false);
  }
}

void __wrap_GOMP_parallel(void (*fn)(void*), void* data, unsigned nthreads, unsigned flags) {
  if (nthreads != 1) {
    g_omp_regions.fetch_add(1, std::memory_order_relaxed);
    omp_count_site(reinterpret_cast<void*>(fn), true);
  }
  __real_GOMP_parallel(fn, data, nthreads, flags);
}
void __wrap_GOMP_barrier() {
  count_barrier(__builtin_return_address(0));
  __real_GOMP_barrier();
}
void __wrap_GOMP_loop_end() {
  count_barrier(__builtin_return_address(0));
  __real_GOMP_loop_end();
}
}
