/*
 * Finds a boundary string number by scanning a text backwards for the nearest marker and handing
 * the characters behind it to read_id, which stops the run when no integer stands there.
 */
#include "util/cellstring_parse.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/fatal.h"
#include "util/card_file.h"
#include "util/list_read.h"
#include "util/string_lib.h"

namespace zor {

namespace {
// Only the first item of `number` is parsed; `text` serves the message.
int read_id(std::string_view text, std::string_view number) {
  int v = 0;
  const std::vector<ListItem> items = list_items(number);
  if (items.empty() || items[0].null || !list_parse(items[0].text, v)) {
    std::vector<std::string> lines = {"ERROR: Could not read the boundary string number",
                                      fmt::format(" Text: {}", trim_trailing(text))};
    // The card that named it, when it came from the card file.
    if (card_current_line_number() > 0 && !card_current_line().empty())
      lines.push_back(fmt::format(" Line {} of {}: {}", card_current_line_number(),
                                  card_file.path.string(), card_current_line()));
    fatal_stop(lines);
  }
  return v;
}
}  // namespace

void CELLSTRING_LINE_PARSE(std::string_view text, int& id) {
  id = 1;
  const std::string_view t = trim_trailing(text);
  // i is one past the character examined, so substr(i) begins right behind a marker: in
  // "Mesh/Nodes#12" the "#" is at index 10, i is 11 and the number text is "12".
  for (std::size_t i = t.size(); i > 0; --i) {
    const char c = t[i - 1];
    if (c == '#') {
      id = read_id(text, t.substr(i));
      return;
    }
    if (c == '(') {
      // A ")" right after the "(" closes no number: the scan goes on leftwards.
      const std::size_t close = t.find(')', i + 1);
      if (close != std::string_view::npos) {
        id = read_id(text, t.substr(i, close - i));
        return;
      }
    }
    if (c == '/') return;
  }
}

}  // namespace zor
