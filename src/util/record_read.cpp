#include "util/record_read.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "base/fatal.h"
#include "base/text_input.h"
#include "util/list_read.h"
#include "util/string_lib.h"

namespace zor {

bool RecordReader::open(const std::string& file, std::string_view kind) {
  close();
  file_ = file;
  cursor_.set_file(file);
  line_no_ = 0;
  cursor_at_ = 0;
  open_text_input(in_, file, kind);
  at_ = in_.is_open() ? static_cast<std::streamoff>(in_.tellg()) : 0;
  std::error_code ec;
  size_ = in_.is_open() ? std::filesystem::file_size(file, ec) : 0;
  if (ec) size_ = std::numeric_limits<std::uintmax_t>::max();
  return in_.is_open();
}

void RecordReader::close() {
  if (in_.is_open()) in_.close();
  in_.clear();
}

bool RecordReader::next_line(std::string& line) {
  if (!next_free_line(line)) return false;
  line_items_check(line, line_no_, file_);
  return true;
}

bool RecordReader::next_free_line(std::string& line) {
  if (!in_.is_open()) return false;
  // The line's start is counted, not asked of the stream: a tellg per line costs a system call.
  last_start_ = at_;
  if (!std::getline(in_, line)) return false;
  at_ += static_cast<std::streamoff>(line.size()) + (in_.eof() ? 0 : 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++line_no_;
  last_line_ = line;
  return true;
}

void RecordReader::back_one_line() {
  if (!in_.is_open() || line_no_ == 0) return;
  in_.clear();
  in_.seekg(last_start_);
  at_ = last_start_;
  --line_no_;
}

void RecordReader::rewind() {
  if (!in_.is_open()) return;
  in_.clear();
  in_.seekg(0);
  skip_byte_order_mark(in_);
  at_ = static_cast<std::streamoff>(in_.tellg());
  line_no_ = 0;
  cursor_at_ = 0;
  last_start_ = 0;
}

bool RecordReader::at_end() {
  if (!in_.is_open()) return true;
  std::string line;
  for (;;) {
    const std::streamoff start = at_;
    if (!std::getline(in_, line)) return true;
    if (line.find_first_not_of(" \t\r") != std::string::npos) {
      in_.clear();
      in_.seekg(start);
      return false;
    }
    at_ += static_cast<std::streamoff>(line.size()) + (in_.eof() ? 0 : 1);
    ++line_no_;
  }
}

void RecordReader::fail(const std::string& what, const std::string& value) const {
  fatal_stop({"ERROR: Could not read " + what + " in file " + file_ + ", line " +
              std::to_string(line_no_) + ": \"" + value + "\""});
}

void RecordReader::count_begins(int count, std::string what, int line) {
  if (line <= 0) hold_count_to_file(count, what);
  count_ = count;
  count_line_ = line > 0 ? line : line_no_;
  count_what_ = std::move(what);
}

namespace {

// "<count> <what>" of a count's message, its noun (the word before " of ", or the last word)
// without its plural "s" when the count is 1: "1 record", "1 row of NI = 4 values".
std::string counted(int count, const std::string& what) {
  std::string text = what;
  if (count == 1) {
    const std::size_t of = text.find(" of ");
    const std::size_t end = of == std::string::npos ? text.size() : of;
    if (end > 1 && text[end - 1] == 's') text.erase(end - 1, 1);
  }
  return std::to_string(count) + " " + text;
}

}  // namespace

void RecordReader::hold_count_to_file(long long items, const std::string& what) const {
  // The bytes from the start of the line read last to the end: the records may begin on the
  // count's own line.
  const std::uintmax_t from = static_cast<std::uintmax_t>(
      std::max<std::streamoff>(0, at_ - static_cast<std::streamoff>(last_line_.size()) - 1));
  const std::uintmax_t bytes = size_ > from ? size_ - from : 0;
  // n values need at least 2n - 1 bytes: a character each and a separator between them.
  const std::uintmax_t most = (bytes + 1) / 2;
  if (items <= 0 || static_cast<std::uintmax_t>(items) <= most) return;
  fatal_stop({fmt::format("ERROR: The file {} counts {} {} on line {}, more than it can hold",
                          file_, items, what, line_no_),
              fmt::format("  Line {}: {}", line_no_, last_line_),
              fmt::format("  Its {} bytes from that line on hold at most {} numbers (each takes a "
                          "character and a separator): check the count",
                          bytes, most)});
}

void RecordReader::count_short(int got) const {
  fatal_stop(
      {"ERROR: The file " + file_ + " counts " + counted(count_, count_what_) + " on line " +
           std::to_string(count_line_) + " but holds " + std::to_string(got) +
           (in_.eof() ? ": it ends after line " + std::to_string(line_no_)
                      : " before line " + std::to_string(line_no_) + ": \"" + last_line_ + "\""),
       "  Give on line " + std::to_string(count_line_) + " the number of " + count_what_ +
           " the file holds"});
}

bool RecordReader::begins_with_count(const std::vector<ListItem>& items) {
  double x = 0.0;
  return items.size() == 1 || !list_parse(items[1].text, x);
}

void RecordReader::count_end(NextPart next) {
  std::string line;
  while (next_free_line(line)) {
    const std::vector<ListItem> items = list_items(line);
    if (items.empty()) continue;
    if (next && next(items)) {
      back_one_line();
      return;
    }
    double x = 0.0;
    if (!next && (items.front().null || !list_parse(items.front().text, x))) continue;
    count_over(line_no_, line);
  }
}

void RecordReader::count_over(int line, const std::string& text) const {
  fatal_stop({"ERROR: The file " + file_ + " counts " + counted(count_, count_what_) + " on line " +
                  std::to_string(count_line_) + " but holds more: line " + std::to_string(line) +
                  " goes on after them: \"" + text + "\"",
              "  Give on line " + std::to_string(count_line_) + " the number of " + count_what_ +
                  " the file holds"});
}

namespace {

// The record a reader names by what it reads.
std::string record_of(std::string_view what) { return "A record of " + std::string(what); }
// The record as a stop names it: by its own name when the reader gives one.
std::string record_name(std::string_view what, const RecordEnd& end) {
  return end.record.empty() ? record_of(what) : end.name();
}

const char* const kCountDisagrees =
    "the count that sets the record's length disagrees with the values given";

}  // namespace

void record_left_over_stop(const std::string& file, int line, const std::string& what,
                           const std::string& value, bool decimal_comma) {
  fatal_stop({"ERROR: The record on line " + std::to_string(line) + " of " + file +
                  " holds more values than it takes: " + value,
              decimal_comma ? std::string("  ") + kDecimalCommaRule
                            : "  " + sentence_case(what) + "; " + kCountDisagrees});
}

void RecordReader::last_value_stop(std::string_view what, const RecordEnd& end) const {
  detail::LineEnd::last_value_whole(cursor_, record_name(what, end));
}

void RecordReader::record_taken(int n, std::string_view what, const RecordEnd& end) {
  if (cursor_.last_goes_on()) last_value_stop(what, end);
  left_over_ = cursor_.first_left_over();
  record_end_check(n, what, end);
}

bool RecordReader::take_target(const ListItem& item, const RecordTarget& target,
                               std::string_view what, const RecordEnd& end) const {
  return std::visit(
      [&](const auto& t) -> bool {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, std::string*>) {
          *t = item.text;
          return true;
        } else if constexpr (std::is_pointer_v<T>) {
          return list_parse(item.text, *t);
        } else {
          if (!list_parse(item.text, *t.value)) return false;
          // The value's name is made only for a stop.
          if (!in_range(*t.range, *t.value)) {
            // A decimal comma on the line that split a number in two ("1,5 1009": the time 1,
            // a pressure of 5 and 1009 over) is the fault, not the value it made: it is named.
            if (cursor_.decimal_comma() && !cursor_.left_over().empty())
              detail::LineEnd::left_over_stop(cursor_, record_name(what, end));
            std::string record = record_name(what, end);
            // "Record 3" is said "record 3" after the value's name, and "A station record" "a
            // station record"; a name that begins with a letter of its own ("V current amplitude
            // and phase") or a word in capitals keeps it.
            if (record.size() > 1 &&
                (std::islower(static_cast<unsigned char>(record[1])) || record.starts_with("A ")))
              record[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(record[0])));
            stop_line_value(std::string(t.name) + " of " + record, item.text, file_, line_no_,
                            last_line_, range_rule(*t.range, *t.value));
          }
          return true;
        }
      },
      target);
}

RecordReader::ItemStatus RecordReader::take_line(std::span<const RecordTarget> targets,
                                                 std::string_view what, const RecordEnd& end,
                                                 LineColumns columns) {
  const RecordTarget* t = targets.data();
  return take_line(
      static_cast<int>(targets.size()), what,
      [&](int k, const ListItem& item) { return take_target(item, t[k], what, end); }, end,
      columns);
}

void RecordReader::line_of_record_taken(std::string_view what, const RecordEnd& end) const {
  if (cursor_.decimal_comma()) cursor_.comma_among_whole(record_name(what, end));
}

const std::vector<ListItem>& RecordReader::line_items(LineColumns columns) {
  // The line is split once, however often its items are asked for.
  if (cursor_at_ != line_no_ || line_no_ == 0 || !(cursor_columns_ == columns)) {
    cursor_.begin_record();
    const std::string_view line(last_line_);
    const std::string_view read = columns.first < line.size()
                                      ? line.substr(columns.first, columns.count)
                                      : std::string_view();
    if (columns.show_whole)
      cursor_.load(line, line_no_, list_items(read));
    else
      cursor_.load(read, line_no_);
    cursor_at_ = line_no_;
    cursor_columns_ = columns;
  }
  cursor_.seek(0);
  return cursor_.items();
}

void RecordReader::record_end_check(int n, std::string_view what, const RecordEnd& end) const {
  // The record's name is made only for a stop (this runs once a record).
  const auto record = [&] { return record_name(what, end); };
  // A comma between two numbers on an earlier line of the record (a list there, read_items) is
  // a decimal comma when the record's last line leaves a value over: it shifted every value
  // after it.
  if (cursor_.comma_line() > 0 && cursor_.comma_line() != cursor_.line_number() && !end.rest_free &&
      !left_over_.empty())
    detail::LineEnd::comma_line_stop(cursor_, record());
  if (!end.rest_free) {
    // A units word after the values would leave them as written whatever it says.
    if (!units_word_left(cursor_.items(), cursor_.pos()).empty())
      detail::LineEnd::taken_whole(cursor_, record());
    if (!left_over_.empty()) {
      if (end.named) detail::LineEnd::left_over_stop(cursor_, record(), end.takes);
      const std::string takes =
          end.takes.empty() ? "It takes " + std::to_string(n) + (n == 1 ? " value" : " values")
                            : end.takes;
      detail::LineEnd::left_over_stop(cursor_, record(), takes + "; " + kCountDisagrees);
    }
  }
  // On the last line, a decimal comma among the values taken whose numbers stand apart by
  // blanks (one in what follows them, a comment's "pier 1,2", is not the record's; the rest of a
  // line left free is the reader's).
  cursor_.comma_among_whole(record());
}

void RecordReader::hold_to_range(const RecordRange& range, int k, double v, std::string_view text,
                                 std::string_view what) const {
  if (range.count >= 0 && k >= range.count) return;
  if (range.marker && std::fabs(v - static_cast<double>(*range.marker)) <= range.marker_match)
    return;
  if (in_range(*range.range, v / range.divisor)) return;
  stop_line_value(
      std::string(range.name) + " " + std::to_string(k + 1) + " of " + std::string(what), text,
      file_, line_no_, last_line_, range_rule(*range.range, v / range.divisor) + range.more);
}

template <class T>
RecordReader::Status RecordReader::read_record(T* out, int n, const std::string& what,
                                               bool one_line, int* lines, const RecordEnd& end,
                                               const RecordRange* range) {
  const ItemStatus status = read_items(
      n, what,
      [&](int k, const std::string& text) {
        if (!list_parse(text, out[k])) return false;
        if (range) hold_to_range(*range, k, static_cast<double>(out[k]), text, what);
        return true;
      },
      one_line, lines, end);
  if (status == bad_item) fail(what, bad_item_);
  return status == items_ok ? ok : status == items_end_of_file ? end_of_file : cut_record;
}

template RecordReader::Status RecordReader::read_record(float*, int, const std::string&, bool, int*,
                                                        const RecordEnd&, const RecordRange*);
template RecordReader::Status RecordReader::read_record(int*, int, const std::string&, bool, int*,
                                                        const RecordEnd&, const RecordRange*);
template RecordReader::Status RecordReader::read_record(double*, int, const std::string&, bool,
                                                        int*, const RecordEnd&, const RecordRange*);

}  // namespace zor
