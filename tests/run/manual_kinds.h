// The kinds of text input the manual lists: the first cell of each row of the table under
// "## Text input files" in docs/running.md, a name in backquotes.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zor::test {

inline std::vector<std::string> manual_text_kinds(const std::filesystem::path& source) {
  std::ifstream in(source / "docs" / "running.md");
  std::string line;
  bool in_section = false;
  std::vector<std::string> kinds;
  while (std::getline(in, line)) {
    if (line.starts_with("## ")) in_section = line == "## Text input files";
    if (!in_section || !line.starts_with("| `")) continue;
    const auto end = line.find('`', 3);
    if (end != std::string::npos) kinds.push_back(line.substr(3, end - 3));
  }
  return kinds;
}

}  // namespace zor::test
