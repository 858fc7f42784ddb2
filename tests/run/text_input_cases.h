// What the text-input tests of this folder share: the lines of a section of the manual's
// running page, the kinds the manual lists, and the edit of one card line of a case's file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zor::test {

// The lines of the section `heading` ("## Units words") of docs/running.md under `source`: from
// its heading line to the next "## " heading.
inline std::vector<std::string> manual_section_lines(const std::filesystem::path& source,
                                                     const std::string& heading) {
  std::ifstream in(source / "docs" / "running.md");
  std::string line;
  bool in_section = false;
  std::vector<std::string> lines;
  while (std::getline(in, line)) {
    if (line.starts_with("## ")) in_section = line == heading;
    if (in_section) lines.push_back(line);
  }
  return lines;
}

// The kinds of text input the manual lists: the first cell of each row of the table under
// "## Text input files" in docs/running.md, a name in backquotes.

inline std::vector<std::string> manual_text_kinds(const std::filesystem::path& source) {
  std::vector<std::string> kinds;
  for (const std::string& line : manual_section_lines(source, "## Text input files")) {
    if (!line.starts_with("| `")) continue;
    const auto end = line.find('`', 3);
    if (end != std::string::npos) kinds.push_back(line.substr(3, end - 3));
  }
  return kinds;
}

// Replaces the first line of the file that begins with `head` (blanks before it passed over).
inline void replace_card(const std::filesystem::path& p, const std::string& head,
                         const std::string& text) {
  std::istringstream in(read_file(p));
  std::string line, out;
  bool done = false;
  while (std::getline(in, line)) {
    const auto b = line.find_first_not_of(" \t");
    const bool hit = !done && b != std::string::npos && line.compare(b, head.size(), head) == 0;
    out += (hit ? text : line) + "\n";
    done = done || hit;
  }
  ASSERT_TRUE(done) << p << " has no line " << head;
  write_file(p, out);
}

}  // namespace zor::test
