// Damages a PLOV file in place, as a failing disk or a wrong hand edit would: one entry of an
// array (a dataset or property of the file) takes a value no run writes, or an array goes
// missing. The edit is made by h5py (Debian's python3-h5py, which scripts/install-deps
// installs), an HDF5 writer independent of the model's, run from an argument vector (never a
// shell).
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace zor::test {

inline constexpr const char* kPython = "/usr/bin/python3";

// One edit: entry `entry` (1-based, the array's values in storage order, the last dimension
// fastest) of array `path` takes `value` ("nan", "-inf", "1e30", "-1"), every entry with
// `entry` 0; with an empty value the array is removed.
struct H5Damage {
  std::string path;
  int entry = 1;
  std::string value;
};

// Applies the edits to `file`; empty when done, else why not.
inline std::string damage_h5(const std::string& file, const std::vector<H5Damage>& edits) {
  if (!std::filesystem::exists(kPython)) return std::string(kPython) + " missing";
  static const char* const script =
      "import sys, h5py, numpy\n"
      "with h5py.File(sys.argv[1], 'r+') as f:\n"
      "    for k in range(2, len(sys.argv), 3):\n"
      "        path, entry, value = sys.argv[k], int(sys.argv[k + 1]), sys.argv[k + 2]\n"
      "        if value == '':\n"
      "            del f[path]\n"
      "            continue\n"
      "        d = f[path]\n"
      "        a = d[()].reshape(-1)\n"
      "        if entry == 0:\n"
      "            a[:] = float(value)\n"
      "        else:\n"
      "            a[entry - 1] = float(value)\n"
      "        d[()] = a.reshape(d.shape)\n";
  std::vector<std::string> args = {"python3", "-c", script, file};
  for (const auto& e : edits) args.insert(args.end(), {e.path, std::to_string(e.entry), e.value});
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, kPython, nullptr, nullptr, argv.data(), environ) != 0)
    return "python3 cannot be started";
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "python3 (h5py) could not edit " + file;
  return "";
}

}  // namespace zor::test
