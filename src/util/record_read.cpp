#include "util/record_read.h"

#include "base/fatal.h"
#include "base/input_files.h"
#include "base/text_input.h"
#include "util/list_read.h"
#include "util/string_lib.h"

namespace zor {

bool RecordReader::open(const std::string& file) {
  close();
  file_ = file;
  cursor_.set_file(file);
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

namespace {

// The record a reader names by what it reads.
std::string record_of(std::string_view what) { return "A record of " + std::string(what); }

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

void RecordReader::last_value_stop(std::string_view what) const {
  cursor_.last_value_whole(record_of(what));
}

void RecordReader::require_line_used(std::string_view record, std::string_view takes) const {
  if (!left_over_.empty())
    cursor_.left_over_stop(record, std::string(takes) + "; " + kCountDisagrees);
}

void RecordReader::require_line_used(std::string_view what) const {
  if (!left_over_.empty())
    cursor_.left_over_stop("The record", sentence_case(std::string(what)) + "; " + kCountDisagrees);
}

template <class T>
RecordReader::Status RecordReader::read_record(T* out, int n, const std::string& what,
                                               bool one_line, int* lines) {
  const ItemStatus status = read_items(
      n, what, [&](int k, const std::string& text) { return list_parse(text, out[k]); }, one_line,
      lines);
  if (status == bad_item) fail(what, bad_item_);
  return status == items_ok ? ok : status == items_end_of_file ? end_of_file : cut_record;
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
