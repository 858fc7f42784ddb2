/*
 * Loads card text into memory as lines and steps a position through them. Loading replaces the
 * whole state, so current returns to 0 and card_next_line must succeed once before
 * card_current_line has a line to give. The overloads without a state argument work on the shared
 * card_file.
 */
#include "util/card_file.h"

#include <fstream>
#include <sstream>

#include "base/input_files.h"
#include "base/text_input.h"
#include "util/list_read.h"

namespace zor {

namespace {
// card_current_line returns a reference, so its no-line case needs a string that outlives the
// call.
const std::string kEmpty;

std::vector<std::string> split_lines(std::istream& in) {
  std::vector<std::string> lines;
  std::string l;
  skip_byte_order_mark(in);
  while (std::getline(in, l)) {
    // getline removes only the newline; the carriage return of a CRLF line end would otherwise
    // stay in the last item.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
  }
  return lines;
}
}  // namespace

bool card_file_open(const std::filesystem::path& path) { return card_file_open(card_file, path); }

bool card_file_open(CardFileState& cf, const std::filesystem::path& path) {
  std::ifstream f = text_input(path, "cards");
  // Returning before cf is touched keeps the file already loaded, and its position, after a failed
  // open.
  if (!f) return false;
  cf = CardFileState{};
  cf.path = path;
  cf.lines = split_lines(f);
  return true;
}

void card_file_set_text(const std::filesystem::path& path, const std::string& text) {
  card_file = CardFileState{};
  card_file.path = path;
  std::istringstream s(text);
  card_file.lines = split_lines(s);
}

void card_file_close() { card_file = CardFileState{}; }

bool card_next_line(std::string& line) { return card_next_line(card_file, line); }

bool card_next_line(CardFileState& cf, std::string& line) {
  if (cf.current < static_cast<int>(cf.lines.size())) {
    ++cf.current;
    line = cf.lines[static_cast<std::size_t>(cf.current - 1)];
    // Every line of a card file, a card's, a block's or a list's, is held to the item rules
    // here, whichever reader takes it next.
    line_items_check(line, cf.current, cf.path.string());
    return true;
  }
  // With 5 lines current becomes 6 and stays there on further calls, so card_current_line gives
  // the empty string.
  cf.current = static_cast<int>(cf.lines.size()) + 1;
  line.clear();
  return false;
}

const std::string& card_current_line() { return card_current_line(card_file); }

const std::string& card_current_line(const CardFileState& cf) {
  if (cf.current < 1 || cf.current > static_cast<int>(cf.lines.size())) return kEmpty;
  return cf.lines[static_cast<std::size_t>(cf.current - 1)];
}

int card_current_line_number() { return card_file.current; }

}  // namespace zor
