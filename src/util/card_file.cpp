#include "util/card_file.h"

#include <fstream>
#include <sstream>

#include "base/input_files.h"

namespace zor {

namespace {
const std::string kEmpty;

std::vector<std::string> split_lines(std::istream& in) {
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
  }
  return lines;
}
}  // namespace

bool card_file_open(const std::filesystem::path& path) {
  std::ifstream f(path);
  if (!f) return false;
  register_input_file(path);
  card_file = CardFileState{};
  card_file.path = path;
  card_file.lines = split_lines(f);
  return true;
}

void card_file_set_text(const std::filesystem::path& path, const std::string& text) {
  card_file = CardFileState{};
  card_file.path = path;
  std::istringstream s(text);
  card_file.lines = split_lines(s);
}

void card_file_close() { card_file = CardFileState{}; }

bool card_next_line(std::string& line) {
  if (card_file.current < static_cast<int>(card_file.lines.size())) {
    ++card_file.current;
    line = card_file.lines[static_cast<std::size_t>(card_file.current - 1)];
    return true;
  }
  card_file.current = static_cast<int>(card_file.lines.size()) + 1;
  line.clear();
  return false;
}

const std::string& card_current_line() {
  if (card_file.current < 1 || card_file.current > static_cast<int>(card_file.lines.size()))
    return kEmpty;
  return card_file.lines[static_cast<std::size_t>(card_file.current - 1)];
}

int card_current_line_number() { return card_file.current; }

}  // namespace zor
