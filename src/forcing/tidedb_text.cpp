/*
 * Steps through a text file one line at a time in a single reused buffer and hands out items as
 * views into that buffer. A caller moves on with next_line or need_line, takes items or
 * first_item, converts them with to_real or to_int, and may then call require_whole to check what
 * is left on the line. The views go stale at the next move, so values must be converted before it.
 * The line count kept along the way places the messages.
 */
#include "forcing/tidedb_text.h"

#include <fmt/format.h>

#include "base/fatal.h"
#include "base/input_files.h"
#include "base/text_input.h"
#include "util/list_read.h"
#include "util/string_lib.h"

namespace zor::tidedb_text {

namespace {

// Carriage return counts as a separator so that a line ending in CR LF leaves no stray character
// on its last item.
bool is_sep(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

}  // namespace

// Numbers go through the one reader of the card and text inputs, which reads them whole.
bool parse_real(std::string_view item, float& value) { return list_parse(item, value); }
bool parse_real(std::string_view item, double& value) { return list_parse(item, value); }
bool parse_int(std::string_view item, int& value) { return list_parse(item, value); }

// A run of separators acts as one, so "1.5,,2" gives two items, not an empty one between them. The
// items point into the caller's text, which must outlive them.
void split(std::string_view line, std::vector<std::string_view>& items) {
  items.clear();
  std::size_t p = 0;
  const std::size_t n = line.size();
  while (p < n) {
    while (p < n && is_sep(line[p])) ++p;
    if (p >= n) break;
    std::size_t q = p;
    while (q < n && !is_sep(line[q])) ++q;
    items.push_back(line.substr(p, q - p));
    p = q;
  }
}

TextFile::TextFile(const std::string& file, std::string kind, std::string_view input_kind)
    : file_(file), kind_(std::move(kind)) {
  open_text_input(in_, file, input_kind);
}

bool TextFile::next_line() {
  if (!std::getline(in_, buf_)) {
    buf_.clear();
    return false;
  }
  ++line_;
  // The old items point into the text just overwritten, so they are dropped here.
  items_.clear();
  return true;
}

void TextFile::need_line(std::string_view what) {
  if (!next_line())
    fatal_stop({fmt::format("ERROR: Unexpected end of {}:", kind_), file_,
                fmt::format("  after line {}, reading {}", line_, what)},
               ToDiag::no);
}

const std::vector<std::string_view>& TextFile::items() {
  split(buf_, items_);
  return items_;
}

std::string_view TextFile::first_item() const {
  std::size_t p = 0;
  while (p < buf_.size() && is_sep(buf_[p])) ++p;
  std::size_t q = p;
  while (q < buf_.size() && !is_sep(buf_[q])) ++q;
  return std::string_view(buf_).substr(p, q - p);
}

void TextFile::require_whole(std::size_t taken, std::string_view what) {
  const auto& it = items();
  if (taken >= it.size()) return;
  // The same items as the card lines' reader sees them: those up to the end of item `taken`.
  std::size_t used = 0;
  // Offset just past the last item taken: in "1.5 2 7" with two taken, the second starts at 4 and
  // has length 1, giving 5. With none taken the whole line is examined.
  if (taken > 0)
    used = static_cast<std::size_t>(it[taken - 1].data() - buf_.data()) + it[taken - 1].size();
  if (value_after(buf_, used))
    line_taken_whole(buf_, items_before(buf_, used), sentence_case(std::string(what)), line_,
                     file_);
}

float TextFile::to_real(std::string_view item, std::string_view what) const {
  float v = 0.0f;
  if (!parse_real(item, v))
    fail(fmt::format("Could not read {}:", kind_),
         fmt::format("'{}' is not a real number ({})", item, what));
  return v;
}

int TextFile::to_int(std::string_view item, std::string_view what) const {
  int v = 0;
  if (!parse_int(item, v))
    fail(fmt::format("Could not read {}:", kind_),
         fmt::format("'{}' is not an integer ({})", item, what));
  return v;
}

void TextFile::fail(const std::string& first, const std::string& detail) const {
  fatal_stop({"ERROR: " + first, file_, fmt::format("  line {}: {}", line_, detail)}, ToDiag::no);
}

}  // namespace zor::tidedb_text
