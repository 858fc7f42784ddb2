// Time-series file readers.
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <span>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "base/input_files.h"
#include "grid/dset_read_lib.h"
#include "grid/tseries_lib.h"
#include "plov/plov_binding.h"
#include "util/date_lib.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "util/series_times.h"
#include "util/string_lib.h"

namespace zor {

namespace {

// Stops the run on a time-series file that is not there.
void require_file(const std::string& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec))
    fatal_stop({fmt::format("ERROR: File {} does not exist", file)});
}

// A text file read as free-format lists, read by read by read through the record reader of the
// text inputs, which holds each line a read takes to the item rules and checks the read's end.
// The file's lines are also kept whole, since a read's messages look back over them.
class ListFile {
 public:
  ListFile(std::string file, std::string_view kind) : file_(std::move(file)) {
    if (!in_.open(file_, kind))
      fatal_stop({fmt::format("ERROR: Could not open time series file {}", file_)});
    register_input_file(file_);
    std::string line;
    while (in_.next_free_line(line)) lines_.push_back(line);
    in_.rewind();
  }

  // The first item of the first line ("" when there is none); the next read still starts on
  // the first line.
  std::string first_word() const {
    if (lines_.empty()) return {};
    auto items = list_items(lines_.front());
    return items.empty() ? std::string{} : items.front().text;
  }
  void skip_line() {
    std::string line;
    in_.next_free_line(line);
  }

  // One read of `count` items starting on a new line, its end checked as `end` says. The read's
  // last number must be read whole: one whose word goes on with a further number (a decimal
  // comma, "1,5") stops the run, and so does a decimal comma among numbers that stand apart by
  // blanks ("1 0,5 2") on a line of the read. The first number left over on the read's last line
  // is kept (left_over()). A read of the records a count governs, `per_record` values each,
  // that the file ends inside stops as a count short of its records; a read `one_line` takes
  // its values from one line (a line that holds fewer stops there).
  std::vector<ListItem> read(int count, const RecordEnd& end, int per_record = 0,
                             bool one_line = false) {
    std::vector<ListItem> items;
    item_line_.clear();
    const auto got = in_.read_items(
        count, one_line ? fmt::format("a record of {} values (one line)", count) : "a read",
        [&](int, const ListItem& item) {
          items.push_back(item);
          item_line_.push_back(in_.line_number());
          return true;
        },
        one_line, nullptr, end);
    // Records of a count, `per_record` values each, that the file ends inside.
    if (got != RecordReader::items_ok && per_record > 0)
      in_.count_short(static_cast<int>(items.size()) / per_record);
    if (got != RecordReader::items_ok)
      fail_at({fmt::format("  The file ends after line {} with {} of {} values of a read",
                           lines_.size(), items.size(), count)});
    return items;
  }
  // The n-th of the records a count governs, each of its own line of `count` values: the
  // file's end before it, or a line that holds fewer, stops the run there.
  std::vector<ListItem> read_record_line(int count, int n, const RecordEnd& end) {
    if (in_.at_end()) in_.count_short(n - 1);
    return read(count, end, 0, true);
  }
  // A read whose last line's rest is looked at by the reader (left_over()).
  std::vector<ListItem> read(int count, int per_record = 0) {
    RecordEnd end = RecordEnd::rest_free_line();
    end.record = "A record";
    return read(count, end, per_record);
  }

  // Of the lines first .. last (1-based) that hold numbers only: when each but one holds a
  // whole pair (time value), the one that does not stops the run, naming it and the value it
  // leaves over. Nothing happens when the pairs run over the lines in another layout.
  void odd_pair_line_stop(int first, int last) const {
    int odd = 0, pairs = 0;
    for (int m = first; m <= last && m <= static_cast<int>(lines_.size()); ++m) {
      const auto items = list_items(lines_[static_cast<std::size_t>(m) - 1]);
      if (items.empty()) continue;
      if (items.size() == 2) {
        ++pairs;
      } else if (items.size() == 3 && odd == 0) {
        odd = m;
      } else {
        return;
      }
    }
    if (odd == 0 || pairs == 0) return;
    const auto items = list_items(lines_[static_cast<std::size_t>(odd) - 1]);
    record_left_over_stop(file_, odd, "a pair (time value) takes", items[2].text,
                          holds_decimal_comma(items));
  }

  // The first number after the last read's items on its last line ("" when none).
  const std::string& left_over() const { return in_.left_over(); }
  // A units word left after the last read's values on its last line: the values are taken as
  // written, so it stops the run as it does after any record's values (`what` names the
  // record), not as a fault of the count.
  void no_units_word_after(std::string_view what) {
    const std::string& word = in_.left_over();
    double x = 0.0;
    if (word.empty() || list_parse(word, x)) return;
    // The last line's items before the word, taken again as a record of that line: its end
    // check names the word.
    const auto& items = in_.line_items();
    std::size_t k = 0;
    while (k < items.size() && items[k].text != word) ++k;
    in_.take_line(
        static_cast<int>(k), what, [](int, const std::string&) { return true; },
        RecordEnd::record_line(std::string(what)));
  }
  // Stops the run at the first of the lines first .. last (1-based) that holds a decimal comma
  // ("1,5", read as two values, shifts every value after it): a count that disagrees with the
  // values is named there rather than at the header and the last line.
  void stop_at_comma_line(int first, int last) const {
    for (int m = first; m <= last && m <= static_cast<int>(lines_.size()); ++m) {
      const auto items = list_items(lines_[static_cast<std::size_t>(m) - 1]);
      if (!holds_decimal_comma(items)) continue;
      std::size_t k = 0;
      while (k < items.size() && !number_goes_on(items, k)) ++k;
      record_left_over_stop(file_, m, {}, items_left_over(items, k), true);
    }
  }
  // Number of the line the last read ended on.
  int last_line() const { return in_.line_number(); }
  // The count of records read last (on the last read's line) governs the records after it
  // (RecordReader::count_begins); they end as count_end and count_over say.
  void count_begins(int count) { in_.count_begins(count, "records"); }
  void hold_count_to_file(long long items, const std::string& what) const {
    in_.hold_count_to_file(items, what);
  }
  void count_end() { in_.count_end(); }
  [[noreturn]] void count_over(int line) const { in_.count_over(line, line_text(line)); }

  // The first line after the last read that holds a record: one that begins with a number
  // (blank lines and lines that begin with a word are let be); 0 when there is none.
  struct Rest {
    int first_line = 0;
    int lines = 0;  // lines that begin with a number
  };
  Rest rest() const {
    Rest r;
    for (auto m = static_cast<std::size_t>(in_.line_number()); m < lines_.size(); ++m) {
      if (list_number_after(list_items(lines_[m]), 0).empty()) continue;
      if (r.first_line == 0) r.first_line = static_cast<int>(m) + 1;
      ++r.lines;
    }
    return r;
  }
  const std::string& line_text(int line) const {
    return lines_[static_cast<std::size_t>(line) - 1];
  }

  // Item m (0-based) of the last read into target; a null item keeps the target's value.
  template <class T>
  void take(const std::vector<ListItem>& items, size_t m, T& target) const {
    if (m >= items.size() || items[m].null) return;
    if constexpr (std::is_same_v<T, std::string>) {
      target = items[m].text;
    } else {
      if (!list_parse(items[m].text, target)) bad_item(m, items[m].text);
    }
  }

  [[noreturn]] void bad_item(size_t m, const std::string& text) const {
    const int line = item_line_[m];
    fail_at({fmt::format("  Line {}: cannot read \"{}\"", line, text),
             fmt::format("  {}", lines_[line - 1])});
  }

  [[noreturn]] void fail_at(std::vector<std::string> detail) const {
    detail.insert(detail.begin(), fmt::format("ERROR: Could not read time series file {}", file_));
    fatal_stop(detail);
  }

  // Takes the time `t` read from item m of the last read into `order`: a time not after the
  // one before stops the run naming the file, the item's line and what stands there. `unit`
  // follows the time as written in the message.
  void time_after(SeriesTimes& order, const std::vector<ListItem>& items, std::size_t m, double t,
                  std::string_view unit) const {
    const int line = line_of(m);
    const std::string written =
        (m < items.size() && !items[m].null ? items[m].text : fmt::format("{:g}", t)) +
        std::string(unit);
    order.take_or_stop(t, line, written, file_, line > 0 ? text_of_line(line) : std::string());
  }
  // The same for the times of a read of records `stride` items long, the time first: only the
  // records the read reached (a slash may end it early).
  void times_increase(const std::vector<ListItem>& items, std::size_t stride,
                      const Array1<double>& times, std::string_view unit) const {
    SeriesTimes order;
    for (std::size_t m = 0; m < items.size() && static_cast<int>(m / stride) < times.size();
         m += stride)
      time_after(order, items, m, times(static_cast<int>(m / stride) + 1), unit);
  }

  const std::string& file() const { return file_; }
  // The line of item m of the last read, and that line.
  int line_of(size_t m) const {
    return item_line_.empty() ? 0 : item_line_[std::min(m, item_line_.size() - 1)];
  }
  const std::string& text_of_line(int line) const { return lines_[static_cast<size_t>(line) - 1]; }

 private:
  std::string file_;
  RecordReader in_;
  std::vector<std::string> lines_;
  std::vector<int> item_line_;  // 1-based line of each item of the last read
};

// One numeric field of the date-time text: columns first..first+width-1 (1-based), leading
// blanks allowed, then digits only.
bool date_field(const std::string& text, int first, int width, int& value) {
  std::string f = text.substr(first - 1, width);
  size_t p = f.find_first_not_of(' ');
  if (p == std::string::npos) return false;
  f = f.substr(p);
  for (char c : f)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  value = std::stoi(f);
  return true;
}

}  // namespace

void TSERIES_READ(const std::string& file_in, int& n, Array1<double>& times, Array1<float>& values,
                  const ReadRange* range) {
  const std::string file(trim_trailing(file_in));
  require_file(file);
  ListFile in(file, "xys");
  // Header: a word (not used), an integer (not used), the record count.
  auto head =
      in.read(3, RecordEnd::record_line("The header (a word, an integer and the record count)"));
  std::string word;
  int unused = 0, count = 0;
  in.take(head, 0, word);
  in.take(head, 1, unused);
  in.take(head, 2, count);
  if (count < 0) in.bad_item(2, head[2].text);
  in.count_begins(count);
  const int first_pair_line = in.last_line() + 1;
  times.resize(count);
  values.resize(count);
  std::vector<ListItem> pairs;
  if (count > 0) {
    pairs = in.read(2 * count, 2);
    for (int i = 1; i <= count; ++i) {
      const std::size_t kt = 2 * (i - 1);
      in.take(pairs, kt, times(i));
      if (kt < pairs.size() && !in_range(kSeriesTimes, times(i)))
        stop_line_value(fmt::format("The time of pair {}", i), pairs[kt].text, file, in.line_of(kt),
                        in.text_of_line(in.line_of(kt)), range_rule(kSeriesTimes));
      const std::size_t k = 2 * (i - 1) + 1;
      in.take(pairs, k, values(i));
      // The value's name is made only for a stop.
      if (range && k < pairs.size() && !in_range(*range, values(i)))
        stop_line_value(fmt::format("The value of pair {}", i), pairs[k].text, file, in.line_of(k),
                        in.text_of_line(in.line_of(k)), range_rule(*range));
    }
  }
  // The pairs end the file: a number after them means the header's count is below the pairs
  // given, and the pairs after the count would be dropped.
  if (count > 0) in.no_units_word_after(fmt::format("Pair {}", count));
  {
    const int line = count > 0 && !in.left_over().empty() ? in.last_line() : in.rest().first_line;
    if (line > 0) in.stop_at_comma_line(first_pair_line, line);
    // Pairs written one a line: the first line holding an odd number of values (a value written
    // twice, or one split in two by a decimal comma) is where the pairs went out of step.
    if (line > 0 && count > 0) in.odd_pair_line_stop(first_pair_line, line);
    if (line > 0) in.count_over(line);
  }
  // The pairs are searched forward in time: each time comes after the one before (checked once
  // the pairs are known to be in step, so a decimal comma is named as such).
  in.times_increase(pairs, 2, times, "");
  n = count;
}

void TSERIES_BLOCK_READ(const std::string& file_in, std::string& title, std::string& name,
                        int& nvals, int& n, double& reftime, Array1<double>& times,
                        Array2<float>& values, std::span<const ReadRange* const> columns) {
  const std::string file(trim_trailing(file_in));
  require_file(file);
  ListFile in(file, "tsd");
  if (in.first_word() == "TIME_SERIES") in.skip_line();
  // Header: "title" "name" columns records "MM/DD/YYYY HH:MM:SS"
  auto head = in.read(5, RecordEnd::record_line("The header"));
  std::string t, nm, when;
  int ncol = 0, count = 0;
  in.take(head, 0, t);
  in.take(head, 1, nm);
  in.take(head, 2, ncol);
  in.take(head, 3, count);
  in.take(head, 4, when);
  if (ncol < 1) in.bad_item(2, head[2].text);
  if (count < 0) in.bad_item(3, head[3].text);
  in.count_begins(count);
  // Every record holds the header's columns: the file must hold them all.
  in.hold_count_to_file(static_cast<long long>(count) * ncol,
                        fmt::format("values ({} records of {} columns)", count, ncol));
  // The date and time by the fixed layout MM/DD/YYYY HH:MM:SS (a text of 19 characters).
  when.resize(19, ' ');
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (!(date_field(when, 1, 2, month) && date_field(when, 4, 2, day) &&
        date_field(when, 7, 4, year) && date_field(when, 12, 2, hour) &&
        date_field(when, 15, 2, minute) && date_field(when, 18, 2, second)))
    in.fail_at({fmt::format("  Line {}: the header's date and time \"{}\" is not "
                            "MM/DD/YYYY HH:MM:SS",
                            in.line_of(4), head.size() > 4 ? head[4].text : std::string{}),
                fmt::format("  {}", in.text_of_line(in.line_of(4)))});
  check_line_date(year, month, day, hour, minute, second, "The header's date and time",
                  head.size() > 4 ? head[4].text : when, file, in.line_of(4),
                  in.text_of_line(in.line_of(4)));
  const int nv = ncol - 1;
  times.resize(count);
  values.resize(count, nv);
  SeriesTimes order;
  // A record of its own line: a number or a units word after its values stops the run.
  RecordEnd record = RecordEnd::record_line("Record");
  for (int i = 1; i <= count; ++i) {
    record.number = i;
    auto rec = in.read_record_line(1 + nv, i, record);
    in.take(rec, 0, times(i));
    // The times are in seconds; their range is in hours.
    if (!in_range(kSeriesTimes, times(i) / 3600.0))
      stop_line_value(fmt::format("The time of record {}", i), rec[0].text, file, in.line_of(0),
                      in.text_of_line(in.line_of(0)),
                      range_rule(kSeriesTimes) + " (in s: times 3600)");

    for (int k = 1; k <= nv; ++k) {
      in.take(rec, k, values(i, k));
      const auto c = static_cast<std::size_t>(k);
      // The value's name is made only for a stop.
      if (c <= columns.size() && columns[c - 1] && c < rec.size() &&
          !in_range(*columns[c - 1], values(i, k)))
        stop_line_value(fmt::format("Value {} of record {}", k, i), rec[c].text, file,
                        in.line_of(c), in.text_of_line(in.line_of(c)), range_rule(*columns[c - 1]));
    }
    // The records are searched forward in time: each time comes after the one before.
    in.time_after(order, rec, 0, times(i), " s");
  }
  // One record a line: a line that begins with a number after the counted records means the
  // header's count is below the records given.
  in.count_end();
  title = t;
  name = nm;
  nvals = nv;
  n = count;
  reftime = DATE_TIME_TO_JULIAN(year, month, day, hour, minute, second);
  con_line(fmt::format(" {} read successfully", file));
}

void PLOV_TSERIES_READ(const std::string& file_in, const std::string& path_in,
                       const std::string& property_in, int& n, Array1<float>& values) {
  const std::string file(trim_trailing(file_in));
  const std::string path(trim_trailing(path_in));
  const std::string property(trim_trailing(property_in));
  require_file(file);
  hid_t fid = -1, gid = -1;
  auto close = [&] {
    int st = 0;
    if (gid >= 0) PV_CLOSE_GROUP(gid, st);
    if (fid >= 0) PV_CLOSE_FILE(fid, st);
    gid = fid = -1;
  };
  auto fail = [&](const std::string& reason) {
    close();
    fatal_stop({fmt::format("ERROR: Could not read time series property {}", property),
                fmt::format("  File: {}", file), fmt::format("  Path: {}", path),
                fmt::format("  {}", reason)});
  };
  hid_t hs = 0;
  PV_OPEN_FILE(file, 1, fid, hs);
  register_input_file(file);
  if (hs < 0) {
    fid = -1;
    fail("The file is not a PLOV file");
  }
  PV_OPEN_GROUP(fid, path, gid, hs);
  if (hs < 0) {
    gid = -1;
    fail("The path does not exist in the file");
  }
  int count = 0, st = 0;
  PV_GET_PROPERTY_LENGTH(gid, property, count, st);
  if (st < 0 || count < 0) fail("The property does not exist");
  Array1<float> v(count);
  if (count > 0) {
    PV_READ_PROPERTY_FLOAT(gid, property, count, std::span<float>(v.data(), v.size()), st);
    if (st < 0) fail("The property could not be read as real values");
  }
  close();
  check_read_values(std::span<const float>(v.data(), v.size()), 1, kDatasetValues, file,
                    fmt::format("property {}/{}", path, property));
  values = std::move(v);
  n = count;
}

}  // namespace zor
