// Where a benchmark program allocates: the allocation hook of alloc_count.h records the call
// stack of each counted allocation into storage of its own (recording must not allocate), and
// the stacks are resolved into the program's routine names afterwards. The program must export
// its symbols (ENABLE_EXPORTS). Include it, after alloc_count.h, in one file of a program.
#pragma once

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

constexpr int kStackDepth = 32;
constexpr int kMaxStacks = 4096;
struct AllocStack {
  int depth = 0;
  void* pc[kStackDepth];
};
static AllocStack g_stacks[kMaxStacks];
static std::atomic<int> g_nstacks{0};
static thread_local bool t_recording = false;

// The hook: install with g_alloc_hook = record_alloc_stack; reset g_nstacks with the counter.
static void record_alloc_stack() {
  if (t_recording) return;
  t_recording = true;
  const int k = g_nstacks.fetch_add(1);
  if (k < kMaxStacks) g_stacks[k].depth = backtrace(g_stacks[k].pc, kStackDepth);
  t_recording = false;
}

static std::string demangle(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string r = status == 0 && d ? d : name;
  std::free(d);
  return r;
}

// The named routines of the program on a stack, innermost first, without their arguments, past
// the library templates (std::, fmt::) and the replaced operator new; `self` is any function of
// the program. Routines local to a source file have no exported name and count as the named
// routine that called them.
static std::vector<std::string> program_frames(const AllocStack& s, void* self_fn) {
  Dl_info self{};
  dladdr(self_fn, &self);
  std::vector<std::string> names;
  for (int k = 0; k < s.depth; ++k) {
    char* pc = static_cast<char*>(s.pc[k]) - 1;  // inside the call, not after it
    Dl_info info{};
    void* entry = nullptr;
    if (dladdr1(pc, &info, &entry, RTLD_DL_SYMENT) == 0) continue;
    const auto* sym = static_cast<const ElfW(Sym)*>(entry);
    if (info.dli_fbase != self.dli_fbase || !info.dli_sname || !sym) continue;
    if (pc >= static_cast<char*>(info.dli_saddr) + sym->st_size) continue;
    std::string name = demangle(info.dli_sname);
    if (name.starts_with("operator new") || name.starts_with("std::") ||
        name.starts_with("fmt::") || name.starts_with("__gnu_cxx::"))
      continue;
    name = name.substr(0, name.find_first_of("(["));
    if (names.empty() || names.back() != name) names.push_back(name);
  }
  return names;
}
