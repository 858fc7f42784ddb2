// The run's list of input files.
#include "base/input_files.h"

#include <set>
#include <system_error>

#include "base/fatal.h"

namespace zor {
namespace {

std::set<std::filesystem::path>& input_files() {
  static std::set<std::filesystem::path> files;
  return files;
}

// The location that identifies a file however it is named: the canonical path when the file
// exists, else the absolute path made lexically normal.
std::filesystem::path location_of(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::weakly_canonical(file, ec);
  if (ec) p = std::filesystem::absolute(file, ec).lexically_normal();
  return p;
}

}  // namespace

void register_input_file(const std::filesystem::path& file) {
  if (file.empty()) return;
  input_files().insert(location_of(file));
}

bool is_input_file(const std::filesystem::path& file) {
  if (file.empty()) return false;
  const std::filesystem::path p = location_of(file);
  if (input_files().count(p) > 0) return true;
  // The same file under another name (a hard link): compare the files themselves.
  std::error_code ec;
  if (!std::filesystem::exists(p, ec)) return false;
  for (const auto& f : input_files()) {
    if (std::filesystem::equivalent(f, p, ec) && !ec) return true;
  }
  return false;
}

void check_not_input_file(const std::filesystem::path& file, const std::string& card) {
  if (!is_input_file(file)) return;
  fatal_stop({"ERROR: Output file " + file.string() + " is an input file of this run",
              "       (named by " + card + "); it is left unchanged."});
}

void release_input_file(const std::filesystem::path& file) {
  if (file.empty()) return;
  input_files().erase(location_of(file));
}

void clear_input_files() { input_files().clear(); }

namespace {
std::set<std::string, std::less<>>& input_kinds() {
  static std::set<std::string, std::less<>> kinds;
  return kinds;
}
}  // namespace

void record_input_kind(std::string_view kind) {
  auto& kinds = input_kinds();
  if (kinds.find(kind) == kinds.end()) kinds.emplace(kind);
}

const std::set<std::string, std::less<>>& input_kinds_opened() { return input_kinds(); }

void clear_input_kinds() { input_kinds().clear(); }

}  // namespace zor
