// Reading of the wave model's text inputs record by record: a record of N values starts on a
// new line and runs over as many lines as it needs (values separated by blanks or commas, as in
// list reading); a line can also be read whole, or for its first N columns only. A value that
// is not a number stops the run with an error naming the file, the line and the item.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "util/list_read.h"

namespace zor {

class RecordReader {
 public:
  // Opens `file` and adds it to the run's list of input files; false when it cannot be opened.
  bool open(const std::string& file);
  void close();
  bool is_open() const { return in_.is_open(); }
  const std::string& file() const { return file_; }
  // Number of the last line read (0 before the first).
  int line_number() const { return line_no_; }
  // The last line read by next_line or a record read.
  const std::string& last_line() const { return last_line_; }

  // Reads the next line; false at the end of the file.
  bool next_line(std::string& line);
  // Goes back to the start of the line read last by next_line (once; the line is read again).
  void back_one_line();
  // Goes back to the start of the file (the file stays open; line numbers count from 0).
  void rewind();
  // True when nothing but blank lines is left before the end of the file. The blank lines are
  // passed over (and counted); a line holding anything is left to be read next.
  bool at_end();

  // Outcome of a record read.
  enum Status { ok = 0, end_of_file = -1, cut_record = -2 };
  // Reads n values from the next line on, over as many lines as needed. `end_of_file` when the
  // file ends before the record's first value, `cut_record` when it ends inside the record; a
  // value that is not a number stops the run naming `what`, the file, the line and the value.
  Status read_values(float* out, int n, const std::string& what);
  // The same, with the line of each value read into lines[0 .. n - 1] (for a message about a
  // value found wrong after the reading).
  Status read_values(float* out, int n, const std::string& what, int* lines);
  Status read_values(int* out, int n, const std::string& what);
  Status read_values(double* out, int n, const std::string& what);
  // Reads the first n values of the next line; the rest of the line is ignored. A line holding
  // fewer than n values, or a non-number among them, stops the run naming `what`.
  Status read_columns(float* out, int n, const std::string& what);
  Status read_columns(int* out, int n, const std::string& what);

  // Stops the run with an error naming `what`, the file, the line and `value`.
  [[noreturn]] void fail(const std::string& what, const std::string& value) const;

  // After a record read: the first number left on the record's last line after its n values
  // (empty when there is none). Such a number means the record's count disagrees with the
  // values, for a record that must end with its line.
  const std::string& left_over() const { return left_over_; }
  // Stops the run when the record just read left a value on its last line (LineCursor's
  // message): `record` names the record ("Row j = 3 of the depths") and `takes` says what it
  // takes ("The header's NI = 4 values"). The form with one text names "The record" and says
  // `what` (the record and the count it was read with) after it.
  void require_line_used(std::string_view record, std::string_view takes) const;
  void require_line_used(std::string_view what) const;

  // Reads the items of a record of n values from the next line on, over as many lines as
  // needed (or the first n of one line, `one_line`), through `take(k, text)` (item k, 0-based;
  // false when the text is not a value of its kind). `end_of_file` / `cut_record` as above,
  // `bad_item` when take refused an item (its text in bad_item_text()). The record's last
  // number must be read whole: one whose word goes on after a comma with a further number (a
  // decimal comma, "0,025") stops the run naming `what`, the file and the line.
  enum ItemStatus { items_ok = 0, items_end_of_file = -1, items_cut = -2, bad_item = -3 };
  template <class Take>
  ItemStatus read_items(int n, std::string_view what, Take&& take, bool one_line = false,
                        int* lines = nullptr);
  const std::string& bad_item_text() const { return bad_item_; }

 private:
  template <class T>
  Status read_record(T* out, int n, const std::string& what, bool one_line, int* lines = nullptr);
  // The stop of a record's last number whose word goes on after a comma.
  void last_value_stop(std::string_view what) const;
  std::ifstream in_;
  std::string file_;
  std::streampos last_start_ = 0;
  int line_no_ = 0;
  std::string left_over_;
  std::string bad_item_;
  std::string last_line_;  // the last line read
  LineCursor cursor_;      // the items of the record's last line
};

template <class Take>
RecordReader::ItemStatus RecordReader::read_items(int n, std::string_view what, Take&& take,
                                                  bool one_line, int* lines) {
  int got = 0;
  std::string line;
  left_over_.clear();
  cursor_.begin_record();
  while (got < n) {
    if (!next_line(line)) return got == 0 ? items_end_of_file : items_cut;
    cursor_.load(line, line_no_);
    if (one_line && static_cast<int>(cursor_.items().size()) < n) fail(std::string(what), line);
    while (cursor_.more() && got < n) {
      const ListItem& item = cursor_.next();
      if (item.null) continue;
      if (!take(got, item.text)) {
        bad_item_ = item.text;
        return bad_item;
      }
      if (lines) lines[got] = line_no_;
      ++got;
    }
    if (got == n) {
      if (cursor_.last_goes_on()) last_value_stop(what);
      left_over_ = cursor_.first_left_over();
    }
    if (one_line) break;
  }
  return items_ok;
}

// The stop of a record whose last line holds more values than `what` (the record and the count
// it is read with) takes, in LineCursor's message for a reader that has the line no more: names
// the file, the line and the first value left over. When the line holds a decimal comma ("0,5",
// read as two values; `decimal_comma`) the comma is the cause and its rule is said in place of
// the count's.
[[noreturn]] void record_left_over_stop(const std::string& file, int line, const std::string& what,
                                        const std::string& value, bool decimal_comma = false);

}  // namespace zor
