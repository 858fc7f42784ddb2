// Reading of the program's text inputs record by record: a record of N values starts on a new
// line and runs over as many lines as it needs (values separated by blanks or commas, as in
// list reading). The line that ends a record holds nothing more than a comment (a word that
// names no unit, or an item beginning with `!` or `#`, and what follows it): a number or a units
// word left on it stops the run naming the file, the line and the item, and so does a line of
// the record that holds a decimal comma ("8,5" reads as two values and shifts every value after
// it). Every line a record is read from is held to the item rules (an empty item or a lone
// slash stops the run, list_read.h). A reader says where the
// rest of a line is free (`RecordEnd::rest_free()`: a one-line header whose title follows its
// numbers). A value that is not a number stops the run naming the file, the line and the item.
#pragma once

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "util/list_read.h"
#include "util/quantity.h"

namespace zor {

// How a record's last line ends. By default it holds nothing after the record's values but a
// comment, and a number or a units word left there stops the run: `record` names the record in that
// stop ("Row j = 3 of the depths"; empty: "A record of <what>") and `takes` says what it takes
// ("The header's NI = 4 values"; empty: the count read). With `rest_free` the rest of the line is
// the reader's (a title after a header's numbers); its values are still read whole.
//
// A record whose length is set by its kind (a node line of a mesh, a cell line of a grid), not
// by a count read before it: `record_line(record, number, hint)` names it ("Node record 12"; no
// number when 0) in every stop of its line, a last number split by a decimal comma included, and
// says no count; a stop for a value left over says `hint` ("A line holds one value") when given.
// The number is added only for a stop, so a reader of many records names each at no cost.
struct RecordEnd {
  std::string record;
  std::string takes;
  bool rest_free = false;
  bool named = false;  // the record's own name in every stop, without a count hint
  int number = 0;      // the record's number, after its name
  static RecordEnd rest_free_line() { return {{}, {}, true}; }
  static RecordEnd record_line(std::string record, int number = 0, std::string hint = {}) {
    return {std::move(record), std::move(hint), false, true, number};
  }
  // The record's name as a stop says it.
  std::string name() const { return number == 0 ? record : record + " " + std::to_string(number); }
};

// The columns of a line of fixed columns that a reader reads (0-based first column and count): a
// word before them, or columns after them that are not read, are no items of the line. A stop
// about the line shows the columns read, or with `show_whole` the whole line (a line whose
// columns after those read hold its comment, as a tag).
struct LineColumns {
  std::size_t first = 0;
  std::size_t count = std::string::npos;
  bool show_whole = false;
  bool operator==(const LineColumns&) const = default;
};

// A value of a record that is a quantity (util/quantity.h): held to the quantity's range as it
// is taken. A value beyond stops the run naming `name` ("The pressure") and the record
// ("The pressure of record 3"), the file, the line and the value as written, and saying the
// range.
template <class T>
struct InRange {
  T* value;
  const ReadRange* range;
  const char* name;
};
// A target of a value of a record: a text, a number, or a number that is a quantity.
using RecordTarget =
    std::variant<std::string*, float*, double*, int*, InRange<float>, InRange<double>>;

// The range the values of a record of one quantity are held to as they are taken (a block of a
// grid's amplitudes). A value beyond stops the run as InRange does, naming it "<name> <k> of
// <what>" ("Value 5 of the amplitudes of row 2"), the file, its line and the value as written,
// and saying the range's rule and `more` after it. The first `count` values are held (all when
// below 0); a value is held to the range as value / `divisor` (an amplitude written in cm held
// to a range in m); a file's mark of an undefined value, a value within `marker_match` of
// `*marker`, is taken whatever the range.
struct RecordRange {
  const ReadRange* range;
  const char* name = "Value";
  int count = -1;
  double divisor = 1.0;
  const float* marker = nullptr;
  float marker_match = 0.0f;
  std::string more = {};
};

class RecordReader {
 public:
  // Opens `file` of `kind` (a row of the manual's table of text inputs, docs/running.md) through
  // open_text_input, which adds it to the run's list of input files and records its kind; false
  // when it cannot be opened.
  bool open(const std::string& file, std::string_view kind);
  void close();
  bool is_open() const { return in_.is_open(); }
  const std::string& file() const { return file_; }
  // Number of the last line read (0 before the first).
  int line_number() const { return line_no_; }
  // The last line read by next_line or a record read.
  const std::string& last_line() const { return last_line_; }

  // Reads the next line; false at the end of the file. The line is held to the item rules (an
  // empty item or a lone slash before its comment stops the run, list_read.h).
  bool next_line(std::string& line);
  // The same for a line whose text is free (a title, a header passed over unread): not held to
  // the item rules.
  bool next_free_line(std::string& line);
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
  // value that is not a number stops the run naming `what`, the file, the line and the value;
  // the record's last line ends as `end` says (by default: a number left on it stops the run).
  // T is float, int or double (read_record's instances, record_read.cpp).
  template <class T>
  Status read_values(T* out, int n, const std::string& what, const RecordEnd& end = {}) {
    return read_record(out, n, what, false, nullptr, end, nullptr);
  }
  // The same, with the line of each value read into lines[0 .. n - 1] (for a message about a
  // value found wrong after the reading).
  Status read_values(float* out, int n, const std::string& what, int* lines,
                     const RecordEnd& end = {}) {
    return read_record(out, n, what, false, lines, end, nullptr);
  }
  // The same, each of the values held to `range` as it is taken (see RecordRange); `lines`, when
  // given, receives the line of each value.
  template <class T>
  Status read_values(T* out, int n, const std::string& what, const RecordRange& range,
                     int* lines = nullptr, const RecordEnd& end = {}) {
    return read_record(out, n, what, false, lines, end, &range);
  }
  // Reads n values of the next line alone: a line holding fewer than n values, or a non-number
  // among them, stops the run naming `what`; the line ends as `end` says.
  template <class T>
  Status read_columns(T* out, int n, const std::string& what, const RecordEnd& end = {}) {
    return read_record(out, n, what, true, nullptr, end, nullptr);
  }

  // Stops the run with an error naming `what`, the file, the line and `value`.
  [[noreturn]] void fail(const std::string& what, const std::string& value) const;

  // ---- A count read from the file governs the records that follow it.
  // The reader has just read, on the line read last, that `count` records follow (`what`
  // names them: "records", "blocked cells", "nodes"). From here the count governs them: the
  // reader reads them, then calls count_end; where it finds no record where the count says one
  // stands (the file ends, or the next part of the file begins), it calls count_short. Both stop
  // the run naming the file, the count's line, the count and the line where the records and the
  // count part.
  // `line` is the count's line when it is not the line read last (a count that governs records
  // which hold counts of their own: the strings of a file, each counting its items, is begun
  // again at its own line after each string).
  // A count begun on the line read last is first held to what the rest of the file can hold
  // (hold_count_to_file), before the reader takes memory for its records.
  void count_begins(int count, std::string what, int line = 0);
  // Stops the run when `items` values cannot stand in the file from the line read last on
  // (each takes at least a character and a separator), naming the file, that line and the
  // count: a count mistyped or damaged (2e9) would otherwise take memory for records the file
  // cannot hold. `what` names the items as the count's message does ("records").
  void hold_count_to_file(long long items, const std::string& what) const;
  // The file ends, or the next part of it begins on the line read last, after `got` of the
  // counted records: stops the run.
  [[noreturn]] void count_short(int got) const;
  // A line a reader knows as the start of the next part of its file (the next header), by its
  // items.
  using NextPart = bool (*)(const std::vector<ListItem>& items);
  // The NextPart of a part that begins with a count: a line of one number, or of a number and
  // a comment after it (its second item not a number).
  static bool begins_with_count(const std::vector<ListItem>& items);
  // After the counted records: what follows them is blank lines, lines that begin with a word
  // (a note after the data), the end of the file, or, when `next` is given, a line it knows as
  // the next part of the file (read again next). A line that begins with a number there (with
  // `next`, any other line that holds an item) is a record more than the count: it stops the
  // run.
  void count_end(NextPart next = nullptr);
  // The stop of count_end for a reader that found the record more itself: line `line` ("text")
  // goes on after the counted records.
  [[noreturn]] void count_over(int line, const std::string& text) const;

  // After a record read whose rest was free: the first number left on the record's last line
  // after its n values (empty when there is none).
  const std::string& left_over() const { return left_over_; }

  // Reads the items of a record of n values from the next line on, over as many lines as
  // needed (or of one line, `one_line`), through `take(k, text)` (item k, 0-based; false when
  // the text is not a value of its kind), or `take(k, item)` with the ListItem (whether the item
  // was quoted). `end_of_file` / `cut_record` as above, `bad_item`
  // when take refused an item (its text in bad_item_text()). The record's last number must be
  // read whole: one whose word goes on after a comma with a further number (a decimal comma,
  // "0,025") stops the run naming `what`, the file and the line; the line ends as `end` says.
  enum ItemStatus { items_ok = 0, items_end_of_file = -1, items_cut = -2, bad_item = -3 };
  template <class Take>
  ItemStatus read_items(int n, std::string_view what, Take&& take, bool one_line = false,
                        int* lines = nullptr, const RecordEnd& end = {});
  const std::string& bad_item_text() const { return bad_item_; }

  // The items of the line read last by next_line (a line the reader looks at first: its first
  // word names what the line holds), or of its `columns`, lone slashes and empty items refused
  // on reading.
  const std::vector<ListItem>& line_items(LineColumns columns = {});
  // Takes the first n items of the line read last by next_line (of its `columns`) through
  // `take` as read_items does, as a record of that line alone: `items_cut` when the line holds
  // fewer than n items (nothing is checked then: the reader names the line), `bad_item` when
  // take refused one; else the line ends as `end` says (by default a number or a units word
  // left after the n items stops the run, naming the record, the file and the line; a stop
  // shows the columns read as the line).
  template <class Take>
  ItemStatus take_line(int n, std::string_view what, Take&& take, const RecordEnd& end = {},
                       LineColumns columns = {});
  // The same into `targets` in order, each item read as its target's kind (a text whole, a number
  // by list_parse, a quantity held to its range as it is taken): the one take of a line's
  // values, with every rule of an item and of the line's end kept on the way.
  ItemStatus take_line(std::initializer_list<RecordTarget> targets, std::string_view what,
                       const RecordEnd& end = {}, LineColumns columns = {}) {
    return take_line(std::span<const RecordTarget>(targets.begin(), targets.size()), what, end,
                     columns);
  }
  // The same for targets whose count the reader knows only as it reads (a station record of 7
  // to 13 values, a line of a pair for each of a file's constituents).
  ItemStatus take_line(std::span<const RecordTarget> targets, std::string_view what,
                       const RecordEnd& end = {}, LineColumns columns = {});

 private:
  template <class T>
  Status read_record(T* out, int n, const std::string& what, bool one_line, int* lines,
                     const RecordEnd& end, const RecordRange* range);
  // Stops the run unless value k (0-based) of a record of `what`, read as `v` from `text` on the
  // line read last, lies within `range` (RecordRange).
  void hold_to_range(const RecordRange& range, int k, double v, std::string_view text,
                     std::string_view what) const;
  // The stop of a record's last number whose word goes on after a comma, naming the record as
  // `end` does.
  void last_value_stop(std::string_view what, const RecordEnd& end) const;
  // Takes items from the cursor's line until n are taken in all (`got` so far); false when
  // take refused one (its text in bad_item_).
  template <class Take>
  bool take_from_line(int n, int& got, Take& take, int* lines);
  // Reads `item` into `target`; false when it is not a value of the target's kind. A quantity
  // beyond its range stops the run naming the record (`what`, `end`).
  bool take_target(const ListItem& item, const RecordTarget& target, std::string_view what,
                   const RecordEnd& end) const;
  // The checks of a record of n values named `what` whose last value was just taken: its last
  // number read whole (last_value_stop), its left-over items kept and its end (record_end_check).
  void record_taken(int n, std::string_view what, const RecordEnd& end);
  // The check of a line of a record named `what` whose values were all taken, the record going
  // on: a decimal comma among its numbers that stand apart by blanks stops the run there.
  void line_of_record_taken(std::string_view what, const RecordEnd& end) const;
  // The end of a record of n values named `what`, read whole: stops on a line of it that held
  // a decimal comma, or on a number left on its last line, unless `end` leaves the rest free.
  void record_end_check(int n, std::string_view what, const RecordEnd& end) const;
  std::ifstream in_;
  std::string file_;
  std::streampos last_start_ = 0;
  std::streamoff at_ = 0;    // where the next line starts
  std::uintmax_t size_ = 0;  // the file's size in bytes
  std::string line_buf_;     // the line a record read reads
  int line_no_ = 0;
  std::string left_over_;
  std::string bad_item_;
  int count_ = 0;       // the count last begun, of count_what_
  int count_line_ = 0;  // its line (0: none)
  std::string count_what_;
  std::string last_line_;       // the last line read
  LineCursor cursor_;           // the items of the record's last line
  int cursor_at_ = 0;           // the line the cursor holds (0: none)
  LineColumns cursor_columns_;  // the columns of it the cursor holds
};

template <class Take>
bool RecordReader::take_from_line(int n, int& got, Take& take, int* lines) {
  while (cursor_.more() && got < n) {
    const ListItem& item = cursor_.next();
    bool taken = false;
    if constexpr (std::is_invocable_v<Take&, int, const ListItem&>)
      taken = take(got, item);  // a reader that needs to know a quoted item ('7', a name)
    else
      taken = take(got, item.text);
    if (!taken) {
      bad_item_ = item.text;
      return false;
    }
    if (lines) lines[got] = line_no_;
    ++got;
  }
  return true;
}

template <class Take>
RecordReader::ItemStatus RecordReader::read_items(int n, std::string_view what, Take&& take,
                                                  bool one_line, int* lines, const RecordEnd& end) {
  int got = 0;
  std::string& line = line_buf_;
  left_over_.clear();
  cursor_.begin_record();
  while (got < n) {
    // The cursor holds the line to the item rules as it loads it.
    if (!next_free_line(line)) return got == 0 ? items_end_of_file : items_cut;
    cursor_.load(line, line_no_);
    cursor_at_ = line_no_;
    cursor_columns_ = {};
    if (one_line && static_cast<int>(cursor_.items().size()) < n) fail(std::string(what), line);
    if (!take_from_line(n, got, take, lines)) return bad_item;
    if (got == n)
      record_taken(n, what, end);
    else
      line_of_record_taken(what, end);
    // A one-line record takes its line or none (an empty item stops the run as the line is
    // loaded, so a line long enough holds the record's values).
    if (one_line) {
      if (got < n) fail(std::string(what), line);
      break;
    }
  }
  return items_ok;
}

template <class Take>
RecordReader::ItemStatus RecordReader::take_line(int n, std::string_view what, Take&& take,
                                                 const RecordEnd& end, LineColumns columns) {
  line_items(columns);
  left_over_.clear();
  if (static_cast<int>(cursor_.items().size()) < n) return items_cut;
  int got = 0;
  if (!take_from_line(n, got, take, nullptr)) return bad_item;
  record_taken(n, what, end);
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
