// PROJ's cs2cs (Debian's proj-bin, which scripts/install-deps installs) as an independent
// reference for coordinate conversions: points go in through a file, the program runs from an
// argument vector (never a shell), and its output comes back as numbers.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace zor::test {

inline constexpr const char* kCs2cs = "/usr/bin/cs2cs";

// One conversion: the arguments after `cs2cs -f %.9f`, the (x, y) pairs, and what came back.
struct Cs2csJob {
  std::vector<std::string> args;
  std::vector<std::pair<double, double>> points;
  std::vector<std::pair<double, double>> result;
};

// Runs the jobs, all at once; false with `error` set when the program is missing or a job
// fails.
inline bool cs2cs(std::vector<Cs2csJob>& jobs, std::string& error) {
  error.clear();
  if (!std::filesystem::exists(kCs2cs)) {
    error = std::string(kCs2cs) + " missing: run scripts/install-deps (proj-bin)";
    return false;
  }
  TempDir dir;
  std::vector<pid_t> pids;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const std::string in = (dir / ("in" + std::to_string(j))).string();
    const std::string out = (dir / ("out" + std::to_string(j))).string();
    std::string text;
    char buf[80];
    for (const auto& [x, y] : jobs[j].points) {
      std::snprintf(buf, sizeof buf, "%.12f %.12f\n", x, y);
      text += buf;
    }
    write_file(in, text);
    std::vector<std::string> argv_s = {"cs2cs", "-f", "%.9f"};
    argv_s.insert(argv_s.end(), jobs[j].args.begin(), jobs[j].args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    if (posix_spawn(&pid, kCs2cs, &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    pids.push_back(pid);
  }
  bool ok = true;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    int status = 0;
    if (pids[j] < 0 || waitpid(pids[j], &status, 0) != pids[j] || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      if (ok) error = "cs2cs failed on job " + std::to_string(j + 1);
      ok = false;
      continue;
    }
    std::istringstream res(read_file(dir / ("out" + std::to_string(j))));
    std::string line;
    jobs[j].result.clear();
    while (std::getline(res, line)) {
      std::istringstream l(line);
      double x = 0.0, y = 0.0;
      if (!(l >> x >> y)) {
        if (ok) error = "cs2cs gave \"" + line + "\"";
        ok = false;
        break;
      }
      jobs[j].result.emplace_back(x, y);
    }
    if (ok && jobs[j].result.size() != jobs[j].points.size()) {
      error = "cs2cs gave " + std::to_string(jobs[j].result.size()) + " points";
      ok = false;
    }
  }
  return ok;
}

}  // namespace zor::test
