#include "util/record_read.h"

#include "base/fatal.h"
#include "base/input_files.h"
#include "base/text_input.h"
#include "util/list_read.h"

namespace zor {

bool RecordReader::open(const std::string& file) {
  close();
  file_ = file;
  line_no_ = 0;
  open_text_input(in_, file);
  if (!in_.is_open()) return false;
  register_input_file(file);
  return true;
}

void RecordReader::close() {
  if (in_.is_open()) in_.close();
  in_.clear();
}

bool RecordReader::next_line(std::string& line) {
  if (!in_.is_open()) return false;
  last_start_ = in_.tellg();
  if (!std::getline(in_, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++line_no_;
  last_line_ = line;
  return true;
}

void RecordReader::back_one_line() {
  if (!in_.is_open() || line_no_ == 0) return;
  in_.clear();
  in_.seekg(last_start_);
  --line_no_;
}

void RecordReader::rewind() {
  if (!in_.is_open()) return;
  in_.clear();
  in_.seekg(0);
  skip_byte_order_mark(in_);
  line_no_ = 0;
  last_start_ = 0;
}

bool RecordReader::at_end() {
  if (!in_.is_open()) return true;
  std::string line;
  for (;;) {
    const auto start = in_.tellg();
    if (!std::getline(in_, line)) return true;
    if (line.find_first_not_of(" \t\r") != std::string::npos) {
      in_.seekg(start);
      return false;
    }
    ++line_no_;
  }
}

void RecordReader::fail(const std::string& what, const std::string& value) const {
  fatal_stop({"ERROR: Could not read " + what + " in file " + file_ + ", line " +
              std::to_string(line_no_) + ": \"" + value + "\""});
}

void record_left_over_stop(const std::string& file, int line, const std::string& what,
                           const std::string& value, bool decimal_comma) {
  fatal_stop({"ERROR: Line " + std::to_string(line) + " of file " + file +
                  " holds more numbers than " + what + ": \"" + value + "\" is left over",
              decimal_comma
                  ? std::string("  ") + kDecimalCommaRule
                  : "  The count that sets the record's length disagrees with the values given"});
}

void decimal_comma_stop(const std::string& file, int line, const std::string& what,
                        const std::string& word) {
  fatal_stop({"ERROR: Could not read " + what + " in file " + file + ", line " +
                  std::to_string(line) + ": \"" + word + "\"",
              std::string("  ") + kDecimalCommaRule});
}

void RecordReader::require_line_used(const std::string& what) const {
  if (!left_over_.empty()) record_left_over_stop(file_, line_no_, what, left_over_, left_comma_);
}

template <class T>
RecordReader::Status RecordReader::read_record(T* out, int n, const std::string& what,
                                               bool one_line, int* lines) {
  int got = 0;
  std::string line;
  left_over_.clear();
  while (got < n) {
    if (!next_line(line)) return got == 0 ? end_of_file : cut_record;
    const auto items = list_items(line);
    if (one_line && static_cast<int>(items.size()) < n) fail(what, line);
    std::size_t k = 0;
    for (; k < items.size() && got < n; ++k) {
      const auto& item = items[k];
      if (item.null) continue;
      if (!list_parse(item.text, out[got])) fail(what, item.text);
      if (lines) lines[got] = line_no_;
      ++got;
    }
    if (got == n && k > 0 && number_goes_on(items, k - 1))
      decimal_comma_stop(file_, line_no_, what, item_word(items, k - 1));
    if (got == n) {
      left_over_ = list_number_after(items, k);
      left_comma_ = holds_decimal_comma(items);
    }
    if (one_line) break;
  }
  return ok;
}

RecordReader::Status RecordReader::read_values(float* out, int n, const std::string& what) {
  return read_record(out, n, what, false);
}
RecordReader::Status RecordReader::read_values(float* out, int n, const std::string& what,
                                               int* lines) {
  return read_record(out, n, what, false, lines);
}
RecordReader::Status RecordReader::read_values(int* out, int n, const std::string& what) {
  return read_record(out, n, what, false);
}
RecordReader::Status RecordReader::read_values(double* out, int n, const std::string& what) {
  return read_record(out, n, what, false);
}
RecordReader::Status RecordReader::read_columns(float* out, int n, const std::string& what) {
  return read_record(out, n, what, true);
}
RecordReader::Status RecordReader::read_columns(int* out, int n, const std::string& what) {
  return read_record(out, n, what, true);
}

}  // namespace zor
