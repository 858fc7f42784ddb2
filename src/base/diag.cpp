#include "base/diag.h"

#include <fstream>

#include "base/console.h"

namespace zor {

namespace {
std::filesystem::path g_diag_path;
// The file while a DiagHold holds it open, and the number of holds.
std::ofstream g_held;
int g_holds = 0;
// Blocks written without a path while keeping is on, for the file once it is created.
bool g_keeping = false;
std::vector<std::string> g_kept;
}  // namespace

void diag_set_path(const std::filesystem::path& path) { g_diag_path = path; }
const std::filesystem::path& diag_path() { return g_diag_path; }

void diag_create() {
  if (g_diag_path.empty()) return;
  std::ofstream f(g_diag_path, std::ios::out | std::ios::trunc);
  for (const auto& l : g_kept) f << l << '\n';
  g_kept.clear();
}

void diag_keep_start() {
  g_diag_path.clear();
  g_kept.clear();
  g_keeping = true;
}

void diag_keep_end() { g_keeping = false; }

void diag_append(const std::vector<std::string>& lines) {
  if (g_diag_path.empty()) {
    if (g_keeping) g_kept.insert(g_kept.end(), lines.begin(), lines.end());
    return;
  }
  if (g_held.is_open()) {
    for (const auto& l : lines) g_held << l << '\n';
    g_held.flush();
    return;
  }
  std::ofstream f(g_diag_path, std::ios::out | std::ios::app);
  for (const auto& l : lines) f << l << '\n';
}

DiagHold::DiagHold() {
  if (g_holds++ == 0 && !g_diag_path.empty())
    g_held.open(g_diag_path, std::ios::out | std::ios::app);
}

DiagHold::~DiagHold() {
  if (--g_holds == 0 && g_held.is_open()) g_held.close();
}

void report(const std::vector<std::string>& lines) {
  con_lines(lines);
  diag_append(lines);
}

}  // namespace zor
