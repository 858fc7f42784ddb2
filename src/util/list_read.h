// Free-format list reading of one text line: the values of a card line, or of a line of a
// text input file, are read in order as a list of items.
//
// Rules:
//  1. Items are separated by one or more blanks (or tabs), or by a comma with optional blanks
//     around it. Two commas with only blanks between them, a comma that begins the line and a
//     comma that ends it leave an empty (null) item.
//  2. A text item may be enclosed in single or double quotes and may then hold blanks, commas
//     and slashes. Quotes are optional: an unquoted item runs to the next blank or comma, so
//     "grids/bay.h5", "Datasets/Depth" and "m/s" are read whole.
//  3. A slash standing alone as an item is an item of its own (`slash`): it does not end the
//     list, and the items after it are read as any others.
//  4. The item rules: an empty item or a lone slash before the line's comment (an unquoted item
//     beginning with "!" or "#") stops the run, naming the file, the line and the item. They
//     are kept here, in the one place every line of a card file or a text input is read
//     through: a line loaded by LineCursor (every record read, card, block and count-and-list
//     line), every line of a card file (card_next_line), a list_read (the item's number is its
//     status) and the left-over check of a line (line_taken_whole). No value is ever made up
//     for an item not written, nor one kept from before.
//  5. list_read leaves whatever follows the last item wanted; the readers of card, block and
//     record lines then take the line whole (line_taken_whole below): a trailing comment costs
//     nothing, a number or a units word left over stops the run.
//  6. An item that cannot be read as the target's type makes the read fail with a positive
//     status (the number of that item in the list); that target and the ones after it keep
//     their contents.
//  7. When the line ends before every target is read, the status is -1 and the missing
//     targets keep their contents. Reading never goes on to another line.
//
// Numbers: integers are an optional sign and digits; reals also take a decimal point and an
// exponent with E or D ("1.5", "-2.", ".5e-3", "1D3"). A number is read whole: an item with
// anything after its number ("1.5x", "2/") is not one. Repeat counts ("3*1.5") are not read.
// Logicals are T/F or .TRUE./.FALSE. (any case; what follows the letter is ignored). Text
// items are taken whole, without a length limit.
//
// Decimal commas, one rule for every line: a comma between two values separates them, with or
// without blanks, so "12,36,0.1" and "0.0,1010.0" are lists of values. A comma with no blank
// between two numbers ("0,5"; number_goes_on) is taken for a decimal comma, as a machine set to
// a European locale types it, and refused, where the line shows it is one:
//  - the number after it is left over: the line holds more values than its reader takes ("0,025"
//    where one value is read, or a decimal comma on an earlier line of a record, which shifts
//    every value after it);
//  - it splits the last number the reader takes of the line (an integer whose word goes on after
//    the comma with a further number, "0,025"; after "10.0" a comma only separates values);
//  - it joins an integer and digits into a word that reads as one number ("0,5", "-12,75"; not
//    "0.2,0.5" nor "2005,06,01") on a line that sets two of its numbers apart by blanks alone
//    ("1 0,5 2", decimal_comma_among): a writer who sets values apart by blanks does not join
//    two of them by a comma alone.
// The readers of records, cards and lines keep the rule in the one end check of a line
// (LineCursor, RecordReader); the stop names the comma's number and says the rule.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zor {

// One item of a line as it stands: its text (quotes removed), whether it was quoted, and
// whether it is a null item (nothing between two commas).
struct ListItem {
  std::string text;
  bool quoted = false;
  bool null = false;
  bool joined = false;  // follows the previous item across a comma alone, in one word of the line
  bool spaced = false;  // follows the previous item across blanks alone, with no comma between
  bool slash = false;   // a lone unquoted slash
};

// The items of a line, lone slashes and empty items included (the rules above). `holds_slash`,
// when given, tells whether a lone slash stands before the line's comment.
std::vector<ListItem> list_items(std::string_view line, bool* holds_slash = nullptr);

// ---- The item rules ----
// The index of the first item before the line's comment that is empty or a lone slash; npos
// when there is none.
std::size_t item_rule_breach(const std::vector<ListItem>& items);
// Stops the run when the line holds such an item:
//   ERROR: Item <k> of line <n> of <file> is a lone slash      (or: is empty)
//     <the rule>
//     Line <n> of <file>: <the line>
void item_rules_check(std::string_view line, const std::vector<ListItem>& items, int line_no,
                      std::string_view file);
// item_rules_check for a reader that has not split the line: a line without a comma or a slash
// is passed at the cost of one scan.
void line_items_check(std::string_view line, int line_no, std::string_view file);
// The word after the first `taken` items of a line when it names a unit (unquoted, not a comment
// mark, not a number; the unit tables of unitconv_lib): a line whose reader takes no units word
// refuses it, since its values would be taken as written whatever the word says. Empty when none.
std::string units_word_left(const std::vector<ListItem>& items, std::size_t taken);

// A target of list_read.
using ListTarget = std::variant<std::string*, float*, double*, int*, bool*>;

// Read the targets in order from the line by the rules above. Returns 0 when every target
// was read, -1 when the line ended first, and the 1-based number of the first item that could
// not be read otherwise (an empty item or a lone slash anywhere before the comment among them);
// a last numeric target whose word goes on with a further number (number_goes_on) counts as not
// read.
int list_read(std::string_view line, std::initializer_list<ListTarget> targets);

// Read one item's text as a number or logical; false (value unchanged) when it is not one.
// The one reader of numbers given by cards, block lines and text files.
bool list_parse(std::string_view text, double& value);
bool list_parse(std::string_view text, float& value);
bool list_parse(std::string_view text, int& value);
bool list_parse(std::string_view text, bool& value);

// The text of the first item from index `from` on (null items passed over) when it reads as a
// number or names a unit (units_word_left), else empty: the first of items_left_over. A record
// whose count must use up its last line looks here for the values a wrong count leaves over; a
// trailing comment begins with a word and is let be, whatever numbers it holds, and a quoted item
// ('5') is a text, not a number.
std::string list_number_after(const std::vector<ListItem>& items, std::size_t from);

// True when item k is an integer as written whose word of the line goes on, after a comma alone,
// with a further number ("0,025": items "0" and "025"): the comma may be a decimal one. After a
// number that holds a point already ("10.0,10.0") a comma can only separate two values. A reader
// that takes item k as its last number of the line refuses it then.
bool number_goes_on(const std::vector<ListItem>& items, std::size_t k);

// The third case of the decimal-comma rule above: the index of the first item of items [0, end)
// that begins a word reading as one number with a decimal comma (an integer, a comma alone and
// digits, both items within the range) when two numbers of the range stand apart by blanks
// alone; items.size() when there is none. Items from the line's comment on are not looked at.
std::size_t decimal_comma_among(const std::vector<ListItem>& items, std::size_t end);

// The number as written that item k begins: its text and those of the items that go on from it
// after a comma alone and begin with a digit ("0,025"); `next`, when given, receives the index
// of the first item after them.
std::string item_word(const std::vector<ListItem>& items, std::size_t k,
                      std::size_t* next = nullptr);

// The rule a decimal comma breaks, said (after two blanks) on the line after the stop that
// refuses one.
inline constexpr const char* kDecimalCommaRule =
    "A number's decimal mark is a point (0.025): a comma separates two values";

// ---- A line taken whole ----
// Every reader of a card line, block line or record line knows how many of the line's items it
// takes; what follows them must hold no value. A trailing comment is let be: it begins with an
// unquoted "!" or "#", or with a word that is not a number, whatever numbers it holds after. A
// number left over means that a count, an item or a decimal comma ("0,5", read as the two values
// 0 and 5) split the line otherwise than it was meant; the reader refuses the line then. A word
// left over that names a unit ("10.0 knots", "2.6 0.0 ft") would leave the values as written
// whatever it says: the reader refuses it too, unless it reads the units word itself (a card
// whose value has a unit steps over its word before the check). The check takes the whole line
// through the item rules first (an empty item or a lone slash anywhere before its comment).

// True for an unquoted item that begins with "!" or "#": a comment begins there, and holds no
// value.
bool comment_item(const ListItem& item);

// The items of the line from index `taken` on, as written (null items passed over, a comma
// shown where one joins an item to the one before it without a blank), when the first of them
// is a number or a word that names a unit; empty when none is left or what is left is a comment.
std::string items_left_over(const std::vector<ListItem>& items, std::size_t taken);

namespace detail {
struct LineEnd;
}

// A cursor over the items of a line, or of the consecutive lines of a record of one file, that
// a reader takes in order. It is the one place where the rule above is kept: every reader of a
// card line, block line or record line moves through its items with it, and the line source
// that gave it the line (the record reader, the card file's line readers) ends the line with
// taken_whole, so a reader cannot take a line without the check. Loading a line applies the item
// rules to it (an empty item or a lone slash stops the run there). The message is
//   ERROR: <what> on line <n> of <file> holds more values than it takes: <items left>
//     <the decimal-comma rule, when the line holds a decimal comma; else the reader's hint>
//     Line <n> of <file>: <the line>
// and, for a units word left over,
//   ERROR: <what> on line <n> of <file> takes no units word: <word>
//     Its values are taken as written (<word> is <kind>); a comment after them begins with ! or #
//     Line <n> of <file>: <the line>
// A reader that takes an item as the last number of its record refuses it when its word goes on
// after a comma with a further number ("0,025" read as 0 and 25): last_value_whole stops with the
// same message, the items left beginning with that whole word.
class LineCursor {
 public:
  explicit LineCursor(std::string file = {}) : file_(std::move(file)) {}
  LineCursor(std::string_view line, int line_no, std::string file) : file_(std::move(file)) {
    load(line, line_no);
  }

  void set_file(std::string file) { file_ = std::move(file); }
  const std::string& file() const { return file_; }

  // Starts a record whose lines are then loaded in turn; the first line of it that holds a
  // decimal comma is remembered (comma_line).
  void begin_record();
  // Makes `line` (line number `line_no` of the file) the current line, its items from `from`
  // on still to be taken. A line that breaks an item rule (an empty item, a lone slash) stops
  // the run here.
  void load(std::string_view line, int line_no, std::size_t from = 0);
  // Gives the current line items read elsewhere (a card's line with its items), under the same
  // rules.
  void load(std::string_view line, int line_no, std::vector<ListItem> items);

  // True while an item of the current line is left to take.
  bool more() const { return pos_ < items_.size(); }
  // The next item; more() must be true.
  const ListItem& next() { return items_[pos_++]; }
  // Number of items of the current line taken so far, and a move to item k.
  std::size_t pos() const { return pos_; }
  void seek(std::size_t k) { pos_ = k; }

  const std::vector<ListItem>& items() const { return items_; }
  const std::string& line() const { return line_; }
  int line_number() const { return line_no_; }

  // True when the last item taken is a number whose word goes on after a comma with a further
  // number (number_goes_on): a reader that takes it as its last number refuses it.
  bool last_goes_on() const;
  // The items of the current line left after those taken, as written, when they hold a value
  // (see above); empty when none is left or what is left is a comment.
  std::string left_over() const { return items_left_over(items_, pos_); }
  // The first of them alone (a number as written), empty as left_over.
  std::string first_left_over() const { return list_number_after(items_, pos_); }
  // True when the current line holds a decimal comma (holds_decimal_comma).
  bool decimal_comma() const;
  // The first line of the record (since begin_record) that holds a comma between two numbers:
  // its number (0 when none).
  int comma_line() const { return comma_line_no_; }
  // Stops the run when a comma between two of the items taken is a decimal comma by the
  // blank-apart case of the rule (decimal_comma_among), naming the items from its number on.
  void comma_among_whole(std::string_view what) const;

 private:
  // The end checks of a line, reached by the line sources alone (detail::LineEnd below).
  friend struct detail::LineEnd;
  // Stops the run when the current line holds a value, or a units word, after the items taken.
  // `what` names the card or record ("Card FRACTIONS", "Structure record 3"); `hint`, when given,
  // says what the record takes (shown unless the line's decimal comma is the cause).
  void taken_whole(std::string_view what, std::string_view hint = {}) const;
  // The same after list_read of the line into `taken` targets gave `status`: a line read whole
  // (0) holds no value after them; a number refused for its decimal comma (a positive status at
  // an item that goes on after a comma) stops with the items from it on; any other refusal is
  // the reader's to name.
  void read_whole(int status, std::size_t taken, std::string_view what);
  // Stops the run when the last item taken, the last number of a record, goes on after a comma
  // with a further number (last_goes_on), naming the items from it on.
  void last_value_whole(std::string_view what) const;
  // The stop of taken_whole, for a reader that found the line holds more than it takes.
  [[noreturn]] void left_over_stop(std::string_view what, std::string_view hint = {}) const;
  // The stop at the record's first line that holds a decimal comma (comma_line() > 0), naming
  // the items from the number that goes on after the comma: the values of the record are out of
  // step from there, so that line, not the record's last one, is named.
  [[noreturn]] void comma_line_stop(std::string_view what) const;

  std::string file_;
  std::string line_;
  int line_no_ = 0;
  std::vector<ListItem> items_;
  std::size_t pos_ = 0;
  bool comma_ = false;  // the current line holds a decimal comma
  int comma_line_no_ = 0;
  std::string comma_text_;
};

// ---- detail: the end of a line, for the line sources alone ----
// LineCursor's end checks are private: a line is ended by the one that gave it to its reader,
// the record reader (RecordReader's takes and record reads) or the card file's line readers
// (the card-line end check of card_lib.cpp, CardList), never by a reader of its own. This is
// their entry, and their tests'; a source check (tests/docs/check_line_sources.py) refuses a
// call of these checks outside src/util.
namespace detail {
struct LineEnd {
  static void taken_whole(const LineCursor& c, std::string_view what, std::string_view hint = {}) {
    c.taken_whole(what, hint);
  }
  static void read_whole(LineCursor& c, int status, std::size_t taken, std::string_view what) {
    c.read_whole(status, taken, what);
  }
  static void last_value_whole(const LineCursor& c, std::string_view what) {
    c.last_value_whole(what);
  }
  [[noreturn]] static void left_over_stop(const LineCursor& c, std::string_view what,
                                          std::string_view hint = {}) {
    c.left_over_stop(what, hint);
  }
  [[noreturn]] static void comma_line_stop(const LineCursor& c, std::string_view what) {
    c.comma_line_stop(what);
  }
};
}  // namespace detail

// True when a number of the line goes on after a comma, with no blank, with a further number
// ("0,5"): the comma was meant as a decimal mark, and the line holds one value more than written.
bool holds_decimal_comma(const std::vector<ListItem>& items);

// Stops the run when the line breaks an item rule (item_rules_check), or holds a value or a
// units word after its first `taken` items:
//   ERROR: <what> on line <n> of <file> holds more values than it takes: <items left>
//     <kDecimalCommaRule, when the line holds a decimal comma>
//     Line <n> of <file>: <the line>
// (or "takes no units word: <word>", LineCursor above). `what` names the card or record
// ("Card FRACTIONS", "Structure record 3").
void line_taken_whole(std::string_view line, const std::vector<ListItem>& items, std::size_t taken,
                      std::string_view what, int line_no, std::string_view file);
// The same for a line read into targets from its first item: the targets' count is taken.
void line_taken_whole(std::string_view line, std::size_t taken, std::string_view what, int line_no,
                      std::string_view file);
// The same after list_read of the line into `taken` targets gave `status`: a line read whole (0)
// holds no value after them; a number refused for its decimal comma (a positive status at an
// item that goes on after a comma, number_goes_on) stops with the items from it on.
void line_taken_whole(std::string_view line, int status, std::size_t taken, std::string_view what,
                      int line_no, std::string_view file);

// For a reader that splits a line by itself and has taken its values up to character `used`:
// the number of items list_items finds before it (the `taken` of line_taken_whole), and
// whether the line holds a value, a units word, an empty item or a lone slash after them (the
// reader then stops through line_taken_whole, which names which). A rest of blanks is seen
// without splitting the line, so a reader of one record a line pays nothing for the check (a
// comma there is an empty item, which the split finds).
std::size_t items_before(std::string_view line, std::size_t used);
bool value_after(std::string_view line, std::size_t used);

}  // namespace zor
