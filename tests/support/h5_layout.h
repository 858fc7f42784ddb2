// Every dataset and attribute of HDF5 files as an independent reader sees them: h5py (Debian's
// python3-h5py, which scripts/install-deps installs), run from an argument vector (never a
// shell). A dataset is its stored extent (the HDF5 dataspace, whatever a count attribute
// says), its type and a digest of all its stored values; an attribute is its value. Two runs'
// files are the same when these lines are.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/h5_damage.h"

namespace zor::test {

// One line per dataset ("<path> <shape> <dtype> <digest>") and per attribute ("<path>@<name>
// <value>") of each file, by the file's name; an entry "" holds the error when h5py failed.
// The lines pass through the text file `listing`, which is removed again.
inline std::map<std::string, std::vector<std::string>> h5_layout(
    const std::vector<std::filesystem::path>& files, const std::filesystem::path& listing) {
  std::map<std::string, std::vector<std::string>> out;
  if (!std::filesystem::exists(kPython)) {
    out[""] = {std::string(kPython) + " missing"};
    return out;
  }
  static const char* const script =
      "import sys, hashlib, h5py, numpy\n"
      "for name in sys.argv[1:]:\n"
      "    print('FILE', name)\n"
      "    with h5py.File(name, 'r') as f:\n"
      "        def attrs(path, obj):\n"
      "            for k in sorted(obj.attrs.keys()):\n"
      "                v = numpy.asarray(obj.attrs[k])\n"
      "                print(path + '@' + k, v.dtype.str, v.shape, v.tobytes().hex())\n"
      "        def item(path, obj):\n"
      "            attrs(path, obj)\n"
      "            if isinstance(obj, h5py.Dataset):\n"
      "                v = obj[()]\n"
      "                data = numpy.asarray(v).tobytes()\n"
      "                print(path, obj.shape, obj.dtype.str, hashlib.sha1(data).hexdigest())\n"
      "        attrs('/', f)\n"
      "        f.visititems(item)\n";
  std::vector<std::string> args = {"python3", "-c", script};
  for (const auto& f : files) args.push_back(f.string());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, listing.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, kPython, &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    out[""] = {"python3 (h5py) could not read the files"};
    std::filesystem::remove(listing);
    return out;
  }
  std::ifstream in(listing);
  std::string line, file;
  while (std::getline(in, line)) {
    if (line.rfind("FILE ", 0) == 0) {
      file = std::filesystem::path(line.substr(5)).filename().string();
      out[file];
    } else {
      out[file].push_back(line);
    }
  }
  in.close();
  std::filesystem::remove(listing);
  return out;
}

}  // namespace zor::test
