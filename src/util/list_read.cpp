#include "util/list_read.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/fatal.h"
#include "util/unitconv_lib.h"

namespace zor {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// True for a text of digits alone, with a sign before them when `sign`.
bool digits_alone(std::string_view t, bool sign) {
  if (sign && !t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c));
  });
}

// Where the first comma or slash of a line stands (npos: none): the one scan that lets a line of
// blanks and numbers alone pass the item rules. A loop of two compares a character, as a search
// for any of a set would look up each character in the set.
std::size_t first_comma_or_slash(std::string_view line) {
  for (std::size_t k = 0; k < line.size(); ++k)
    if (line[k] == ',' || line[k] == '/') return k;
  return std::string_view::npos;
}

// Scans a line item by item.
class Scanner {
 public:
  explicit Scanner(std::string_view line) : s_(line) {}

  // The next item; false at the end of the line.
  bool next(ListItem& item) {
    item.text.clear();  // the text's room is kept for the next item read into it
    item.quoted = item.null = item.joined = item.spaced = item.slash = false;
    const std::size_t start = pos_;
    skip_blanks();
    if (pos_ >= s_.size()) return false;
    item.spaced = after_item_ && pos_ != start && s_[pos_] != ',';
    if (s_[pos_] == ',') {
      // A comma right at an item's start: after a previous item it is that item's separator,
      // unless it was already taken; otherwise it leaves a null item.
      if (!after_item_) {
        ++pos_;
        item.null = true;
        after_item_ = false;
        return true;
      }
      const bool blank_before = pos_ != start;
      ++pos_;
      const std::size_t after_comma = pos_;
      skip_blanks();
      after_item_ = false;
      if (pos_ >= s_.size()) {
        // A comma that ends the line leaves an empty item after it.
        item.null = true;
        return true;
      }
      if (s_[pos_] == ',') {
        ++pos_;
        item.null = true;
        return true;
      }
      item.joined = !blank_before && pos_ == after_comma;
    }
    const char c = s_[pos_];
    if (c == '\'' || c == '"') {
      const std::size_t close = s_.find(c, pos_ + 1);
      const std::size_t end = close == std::string_view::npos ? s_.size() : close;
      item.text.assign(s_.substr(pos_ + 1, end - pos_ - 1));
      item.quoted = true;
      pos_ = close == std::string_view::npos ? s_.size() : close + 1;
    } else {
      std::size_t end = pos_;
      while (end < s_.size() && !is_blank(s_[end]) && s_[end] != ',') ++end;
      item.text.assign(s_.substr(pos_, end - pos_));
      pos_ = end;
      item.slash = item.text == "/";
    }
    after_item_ = true;
    return true;
  }

 private:
  void skip_blanks() {
    while (pos_ < s_.size() && is_blank(s_[pos_])) ++pos_;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  bool after_item_ = false;  // an item was read and its separating comma is not yet taken
};

bool assign(const ListItem& item, const ListTarget& target) {
  if (item.null) return true;
  return std::visit(
      [&](auto* p) -> bool {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, std::string>) {
          *p = item.text;
          return true;
        } else {
          return list_parse(item.text, *p);
        }
      },
      target);
}

// The one finder of a value left over: the index of the first item from `from` on (null items
// passed over) when it is a number (unquoted: a quoted item is a text), else items.size(). What
// begins with a comment mark or a word is a comment and holds no value.
std::size_t first_value_left(const std::vector<ListItem>& items, std::size_t from) {
  for (std::size_t k = from; k < items.size(); ++k) {
    if (items[k].null) continue;
    double v = 0.0;
    if (!items[k].quoted && list_parse(items[k].text, v)) return k;
    // A word that names a unit says the values before it are in that unit, which a reader
    // that takes none would not heed: it is left over as a number is.
    return units_word_left(items, k).empty() ? items.size() : k;
  }
  return items.size();
}

}  // namespace

std::vector<ListItem> list_items(std::string_view line, bool* holds_slash) {
  Scanner sc(line);
  std::vector<ListItem> items;
  ListItem item;
  while (sc.next(item)) items.push_back(item);
  if (holds_slash) {
    *holds_slash = false;
    for (std::size_t k = 0; k < items.size() && !comment_item(items[k]); ++k)
      if (items[k].slash) *holds_slash = true;
  }
  return items;
}

std::size_t item_rule_breach(const std::vector<ListItem>& items) {
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (comment_item(items[k])) break;
    if (items[k].null || items[k].slash) return k;
  }
  return std::string_view::npos;
}

void item_rules_check(std::string_view line, const std::vector<ListItem>& items, int line_no,
                      std::string_view file) {
  const std::size_t k = item_rule_breach(items);
  if (k == std::string_view::npos) return;
  const std::string place = std::to_string(line_no) + " of " + std::string(file);
  const std::string item = "ERROR: Item " + std::to_string(k + 1) + " of line " + place;
  const std::string shown = "  Line " + place + ": " + std::string(line);
  if (items[k].slash)
    fatal_stop({item + " is a lone slash",
                "  A slash does not end a line's values: write every value the line takes, and "
                "begin a comment with ! or #",
                shown});
  fatal_stop({item + " is empty",
              "  Two commas, or a comma that begins or ends the line, leave an item with no "
              "value: write every value once, separated by blanks or by one comma",
              shown});
}

void line_items_check(std::string_view line, int line_no, std::string_view file) {
  if (first_comma_or_slash(line) == std::string_view::npos) return;
  item_rules_check(line, list_items(line), line_no, file);
}

std::string units_word_left(const std::vector<ListItem>& items, std::size_t taken) {
  if (taken >= items.size()) return {};
  const ListItem& u = items[taken];
  double number = 0.0;
  if (u.null || u.quoted || u.slash || comment_item(u) || list_parse(u.text, number)) return {};
  return names_unit(u.text) ? u.text : std::string();
}

int list_read(std::string_view line, std::initializer_list<ListTarget> targets) {
  const std::vector<ListItem> items = list_items(line);
  if (const std::size_t bad = item_rule_breach(items); bad < items.size())
    return static_cast<int>(bad) + 1;
  std::size_t k = 0;
  for (const ListTarget& t : targets) {
    if (k >= items.size()) return -1;
    const bool last = k + 1 == targets.size();
    const bool number =
        !std::holds_alternative<std::string*>(t) && !std::holds_alternative<bool*>(t);
    if (last && number && number_goes_on(items, k)) return static_cast<int>(k) + 1;
    if (!assign(items[k], t)) return static_cast<int>(k) + 1;
    ++k;
  }
  return 0;
}

bool list_parse(std::string_view text, double& value) {
  // [sign] digits [. digits] [(E|D) [sign] digits], at least one mantissa digit.
  std::string t(text);
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size()) {
    char& e = t[i];
    if (e != 'e' && e != 'E' && e != 'd' && e != 'D') return false;
    e = 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t edigits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, ++edigits;
    if (edigits == 0 || i != t.size()) return false;
  }
  const char* first = t.c_str();
  if (*first == '+') ++first;
  double v = 0.0;
  const auto r = std::from_chars(first, t.c_str() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.c_str() + t.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool list_parse(std::string_view text, float& value) {
  double v = 0.0;
  if (!list_parse(text, v)) return false;
  if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  value = static_cast<float>(v);
  return true;
}

bool list_parse(std::string_view text, int& value) {
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') return false;
  }
  if (first == last || *first == '+') return false;
  int v = 0;
  const auto r = std::from_chars(first, last, v);
  if (r.ec != std::errc() || r.ptr != last) return false;
  value = v;
  return true;
}

bool list_parse(std::string_view text, bool& value) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '.') ++i;
  if (i >= text.size()) return false;
  const char c = text[i];
  if (c == 't' || c == 'T') {
    value = true;
    return true;
  }
  if (c == 'f' || c == 'F') {
    value = false;
    return true;
  }
  return false;
}

bool comment_item(const ListItem& item) {
  return !item.quoted && !item.text.empty() && (item.text[0] == '!' || item.text[0] == '#');
}

std::string list_number_after(const std::vector<ListItem>& items, std::size_t from) {
  const std::size_t k = first_value_left(items, from);
  return k < items.size() ? items[k].text : std::string();
}

bool number_goes_on(const std::vector<ListItem>& items, std::size_t k) {
  // An integer as written: a number that holds a point or an exponent already ("10.0,10.0")
  // takes no decimal comma, and the comma after it separates two values.
  if (k + 1 >= items.size() || items[k].null || items[k].quoted ||
      !digits_alone(items[k].text, true))
    return false;
  const ListItem& next = items[k + 1];
  return next.joined && !next.quoted && !next.text.empty() &&
         std::isdigit(static_cast<unsigned char>(next.text[0]));
}

std::string item_word(const std::vector<ListItem>& items, std::size_t k, std::size_t* next) {
  std::string word = k < items.size() ? items[k].text : std::string();
  std::size_t m = k + 1;
  for (; m < items.size() && number_goes_on(items, m - 1); ++m) word += "," + items[m].text;
  if (next) *next = m;
  return word;
}

std::string items_left_over(const std::vector<ListItem>& items, std::size_t taken) {
  const std::size_t first = first_value_left(items, taken);
  std::string left;
  for (std::size_t k = first; k < items.size(); ++k) {
    const ListItem& item = items[k];
    if (item.null) continue;
    if (comment_item(item)) break;
    if (k != first) left += item.joined ? "," : " ";
    left += item.quoted ? "'" + item.text + "'" : item.text;
  }
  return left;
}

bool holds_decimal_comma(const std::vector<ListItem>& items) {
  for (std::size_t k = 0; k < items.size(); ++k)
    if (number_goes_on(items, k)) return true;
  return false;
}

namespace {

// True when items k and k + 1 make a word of the line that reads as one number with a decimal
// comma: an integer, a comma alone, digits (an exponent after them allowed), and no further
// comma ("0,5", "-12,75", "2,5E3"). "0.2,0.5" (a point before the comma) or "2005,06,01" (two
// commas) is no such number but a list.
bool decimal_comma_word(const std::vector<ListItem>& items, std::size_t k) {
  if (!number_goes_on(items, k) || (k > 0 && items[k].joined) || number_goes_on(items, k + 1))
    return false;
  const std::string_view after = items[k + 1].text;
  const std::size_t e = after.find_first_of("eEdD");
  return digits_alone(after.substr(0, e), false) &&
         (e == std::string_view::npos || digits_alone(after.substr(e + 1), true));
}

}  // namespace

std::size_t decimal_comma_among(const std::vector<ListItem>& items, std::size_t end) {
  end = std::min(end, items.size());
  std::size_t comma = items.size();
  bool blank_apart = false;
  bool number_before = false;
  for (std::size_t k = 0; k < end; ++k) {
    const ListItem& item = items[k];
    if (comment_item(item)) break;
    double v = 0.0;
    const bool number = !item.null && !item.quoted && list_parse(item.text, v);
    if (number && number_before && item.spaced) blank_apart = true;
    if (comma == items.size() && k + 1 < end && decimal_comma_word(items, k)) comma = k;
    number_before = number;
  }
  return blank_apart ? comma : items.size();
}

namespace {

// The stop of a line that holds more values than its reader takes (list_read.h gives the lines).
[[noreturn]] void left_over_message(std::string_view what, int line_no, std::string_view file,
                                    std::string_view line, const std::string& left, bool comma,
                                    std::string_view hint) {
  std::vector<std::string> lines{"ERROR: " + std::string(what) + " on line " +
                                 std::to_string(line_no) + " of " + std::string(file) +
                                 " holds more values than it takes: " + left};
  if (comma)
    lines.push_back(std::string("  ") + kDecimalCommaRule);
  else if (!hint.empty())
    lines.push_back("  " + std::string(hint));
  lines.push_back("  Line " + std::to_string(line_no) + " of " + std::string(file) + ": " +
                  std::string(line));
  fatal_stop(lines);
}

// The stop of a line whose reader takes no units word and finds one after its values.
void units_word_check(std::string_view what, int line_no, std::string_view file,
                      std::string_view line, const std::vector<ListItem>& items,
                      std::size_t taken) {
  const std::string word = units_word_left(items, taken);
  if (word.empty()) return;
  fatal_stop({"ERROR: " + std::string(what) + " on line " + std::to_string(line_no) + " of " +
                  std::string(file) + " takes no units word: " + word,
              "  Its values are taken as written (" + word + " is " + unit_kind(word) +
                  "); a comment after them begins with ! or #",
              "  Line " + std::to_string(line_no) + " of " + std::string(file) + ": " +
                  std::string(line)});
}

// The stop of a last number taken at item k whose word goes on after a comma with a further
// number (number_goes_on), naming the items from it on.
void last_number_whole(std::string_view line, const std::vector<ListItem>& items, std::size_t k,
                       std::string_view what, int line_no, std::string_view file) {
  if (number_goes_on(items, k))
    left_over_message(what, line_no, file, line, items_left_over(items, k), true, {});
}

// The stop of a decimal comma among the first `taken` items of a line whose numbers stand apart
// by blanks (decimal_comma_among), naming the items from the comma's number on.
void comma_among_check(std::string_view what, int line_no, std::string_view file,
                       std::string_view line, const std::vector<ListItem>& items,
                       std::size_t taken) {
  const std::size_t k = decimal_comma_among(items, taken);
  if (k == items.size()) return;
  const std::string place = " on line " + std::to_string(line_no) + " of " + std::string(file);
  fatal_stop(
      {"ERROR: " + std::string(what) + place + " holds a decimal comma: " + item_word(items, k),
       std::string("  ") + kDecimalCommaRule +
           "; on a line whose values stand apart by blanks, a comma alone between two "
           "numbers is taken for a decimal mark",
       "  Line " + std::to_string(line_no) + " of " + std::string(file) + ": " +
           std::string(line)});
}

}  // namespace

void line_taken_whole(std::string_view line, const std::vector<ListItem>& items, std::size_t taken,
                      std::string_view what, int line_no, std::string_view file) {
  item_rules_check(line, items, line_no, file);
  units_word_check(what, line_no, file, line, items, taken);
  const std::string left = items_left_over(items, taken);
  if (!left.empty())
    left_over_message(what, line_no, file, line, left, holds_decimal_comma(items), {});
  comma_among_check(what, line_no, file, line, items, taken);
}

void line_taken_whole(std::string_view line, std::size_t taken, std::string_view what, int line_no,
                      std::string_view file) {
  line_taken_whole(line, list_items(line), taken, what, line_no, file);
}

void line_taken_whole(std::string_view line, int status, std::size_t taken, std::string_view what,
                      int line_no, std::string_view file) {
  const std::vector<ListItem> items = list_items(line);
  // A line read whole meets the item rules in the check of what follows its values.
  if (status == 0) return line_taken_whole(line, items, taken, what, line_no, file);
  item_rules_check(line, items, line_no, file);
  if (status > 0)
    last_number_whole(line, items, static_cast<std::size_t>(status) - 1, what, line_no, file);
}

std::size_t items_before(std::string_view line, std::size_t used) {
  return list_items(line.substr(0, std::min(used, line.size()))).size();
}

bool value_after(std::string_view line, std::size_t used) {
  if (line.find_first_not_of(" \t\r", used) == std::string_view::npos) return false;
  const std::vector<ListItem> items = list_items(line);
  const std::size_t taken = items_before(line, used);
  return item_rule_breach(items) < items.size() || !units_word_left(items, taken).empty() ||
         !items_left_over(items, taken).empty();
}

// ---- LineCursor ----

void LineCursor::begin_record() {
  comma_line_no_ = 0;
  comma_text_.clear();
}

void LineCursor::load(std::string_view line, int line_no, std::size_t from) {
  // The items are scanned into the cursor's own list, whose room is kept from line to line: a
  // file of many lines costs no allocation a line.
  Scanner sc(line);
  std::size_t n = 0;
  for (;; ++n) {
    if (n == items_.size()) items_.emplace_back();
    if (!sc.next(items_[n])) break;
  }
  items_.resize(n);
  line_.assign(line);
  line_no_ = line_no;
  pos_ = from;
  // A line without a comma holds neither an empty item nor a decimal comma, and one without a
  // slash no lone slash: most lines of a large file are passed at the cost of one scan.
  const std::size_t mark = first_comma_or_slash(line_);
  comma_ = false;
  if (mark == std::string::npos) return;
  item_rules_check(line_, items_, line_no_, file_);
  comma_ = line_.find(',', mark) != std::string::npos && holds_decimal_comma(items_);
  if (comma_line_no_ == 0 && comma_) {
    comma_line_no_ = line_no;
    comma_text_ = line_;
  }
}

void LineCursor::load(std::string_view line, int line_no, std::vector<ListItem> items) {
  line_.assign(line);
  line_no_ = line_no;
  items_ = std::move(items);
  pos_ = 0;
  item_rules_check(line_, items_, line_no_, file_);
  comma_ = holds_decimal_comma(items_);
  if (comma_line_no_ == 0 && comma_) {
    comma_line_no_ = line_no;
    comma_text_ = line_;
  }
}

bool LineCursor::last_goes_on() const { return pos_ > 0 && number_goes_on(items_, pos_ - 1); }

bool LineCursor::decimal_comma() const { return comma_; }

void LineCursor::read_whole(int status, std::size_t taken, std::string_view what) {
  if (status < 0) return;
  if (status == 0) {
    seek(taken);
    taken_whole(what);
    return;
  }
  seek(static_cast<std::size_t>(status));
  last_value_whole(what);
}

void LineCursor::taken_whole(std::string_view what, std::string_view hint) const {
  units_word_check(what, line_no_, file_, line_, items_, pos_);
  const std::string left = left_over();
  if (!left.empty()) left_over_message(what, line_no_, file_, line_, left, decimal_comma(), hint);
  comma_among_whole(what);
}

void LineCursor::comma_among_whole(std::string_view what) const {
  if (comma_) comma_among_check(what, line_no_, file_, line_, items_, pos_);
}

void LineCursor::left_over_stop(std::string_view what, std::string_view hint) const {
  left_over_message(what, line_no_, file_, line_, left_over(), decimal_comma(), hint);
}

void LineCursor::last_value_whole(std::string_view what) const {
  if (pos_ > 0) last_number_whole(line_, items_, pos_ - 1, what, line_no_, file_);
}

void LineCursor::comma_line_stop(std::string_view what) const {
  const std::vector<ListItem> items = list_items(comma_text_);
  std::size_t k = 0;
  while (k < items.size() && !number_goes_on(items, k)) ++k;
  left_over_message(what, comma_line_no_, file_, comma_text_, items_left_over(items, k), true, {});
}

}  // namespace zor
