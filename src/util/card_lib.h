// Readers of the values of a card that a card reader has claimed. Each takes the current
// line of the flow card file (card_current_line(): the card word and its values from the
// first column), reads it as a free-format list (list_read.h) and returns the values in the
// units and forms the model uses. Values come from the card's own line only: a missing value
// (nothing, or a comment, after the card word) stops the run at the card with "ERROR: Missing
// value for card <card>", as a value written that cannot be read does.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "util/card_file.h"
#include "util/list_read.h"

namespace zor {

// What a card's value must be when it is written and cannot be read as a number (a word, a
// quoted text, a number beyond the range of the type).
inline constexpr std::string_view kNotANumberRule = "The value must be a finite number";
// The rule of a card written without its value: every card stops there.
inline constexpr std::string_view kNoValueRule =
    "The card needs its value after the card word (a comment after it begins with ! or #)";
// The rule of an .h5 file named without the dataset path after it.
inline constexpr std::string_view kH5PathRule =
    "An .h5 file needs the dataset path after it (file.h5 \"Group/Dataset\")";

// Card line "CARD value [units]". Reads the value and converts it from the units word (or
// from `defunits` when there is none, or it begins with "!" or "#") to `intunits`
// (UNITCONV). An unknown units word or one of another unit type stops the run.
// status: 0 value and units word read; -1 the line ended before the units word (value read,
// default units) or before the value (or a comment stands there). Without a value the target
// keeps its content and the warning is printed, so a caller that must know whether a value
// came passes a target it can recognise (a NaN). A value written that is not a number ("abc")
// stops the run at the card (card_value_stop, kNotANumberRule), and so does one written with a
// decimal comma (card_value_whole).
void CARD_VALUE_UNITS(std::string_view defunits, std::string_view intunits, float& value,
                      int& status);
// The same for a double target (times), converted in double precision.
void CARD_VALUE_UNITS(std::string_view defunits, std::string_view intunits, double& value,
                      int& status);
// The same on the current line of another card file.
void CARD_VALUE_UNITS(const CardFileState& cf, std::string_view defunits, std::string_view intunits,
                      float& value, int& status);

// The one reader of the units word of a card, at top level and in a block alike: the item after
// the first `taken` items of the card line (the card word is the first).
//  - None, or a comment ("!" or "#"): `defunits` is returned.
//  - A card whose value has a unit (`defunits` names it): the word stands where the units are
//    read. A unit of the same kind is returned (the caller converts with UNITCONV); one of
//    another kind ("min" for a length) stops the run with "ERROR: To and From Units do not
//    match", and a word that names no unit with "ERROR: Unit Conversion error" / " Unknown unit
//    type: <word>"; both name the card, the words of its kind and the card's line (console
//    only). After the units word a word is a comment and a number a value too many.
//  - A card whose value has no unit (`defunits` empty): a word that names a unit stops the run
//    with "ERROR: Card <card> takes no units word: <word>", `rule` (what the values are in; by
//    default that the value has no unit) and the card's line; any other word, or a quoted text,
//    is a comment. Returns "".
// A number after the values is a value too many either way (card_line_whole).
std::string card_units_word(std::size_t taken, std::string_view defunits,
                            const CardFileState& cf = card_file, std::string_view rule = {});
// The rule above on the items of any line of a card (a count-and-list card's last line, a
// block line): `items[taken]` is the word after the values, `card` and `place` name the card and
// its line in the messages. The line's rest is the caller's to check.
std::string units_word_of(std::string_view card, const std::vector<ListItem>& items,
                          std::size_t taken, std::string_view defunits, std::string_view place,
                          std::string_view rule = {});
// The item after the first `taken` items of a line when it stands as a units word (a quoted
// text too); nullptr when none follows, or a comment or a number does (a number there is a value
// too many, which the line's check refuses). The caller steps over the word when one is given.
const ListItem* units_word_item(const std::vector<ListItem>& items, std::size_t taken);

// Card line "CARD ON|OFF". A word beginning with "ON" sets the switch, one beginning with
// "OFF" clears it (case-sensitive). status: 0 switch set; -2 any other word ("WARNING:
// Invalid value for card" ... "Value must be either ON or OFF"), the switch keeping its value and
// the warning, followed by the card's line, going to the console. A line without the word stops
// the run at the card ("ERROR: Missing value for card <card>").
void CARD_ONOFF(bool& sw, int& status);
// The same for a reader that acts on no status (the warning has gone to the console).
inline void CARD_ONOFF(bool& sw) {
  int status = 0;
  CARD_ONOFF(sw, status);
}

// Card line "CARD file [path]" or "CARD path". A word without extension is a dataset path in
// `deffile` (file := deffile, path := word; no existence test). For a file with the extension
// "h5" the next word is the dataset path; for other files the path is left as it was. The
// file is looked for as given and then, for a relative name, under `carddir` (a directory
// ending with its separator), and returned as found; when neither exists the run stops with
// "ERROR: Could not find file <name>". A value after the file and path stops the run
// (card_line_whole). With `word_after`, a word after the file and path (not a comment) is the
// caller's to judge (a discharge's units word): it is returned there ("" when none stands) and
// counted among the items the card takes.
void CARD_DATASET(std::string_view deffile, std::string_view carddir, std::string& file,
                  std::string& path, std::string* word_after = nullptr);

// Card line "CARD YYYY-MM-DD [HH:MM[:SS]]" (the time may also follow the date after one
// separator character, as in 2012-01-05T06:30:00). A missing time is 00:00:00; a word after
// the date that begins with a digit or a sign, or holds a ":", is the time, any other word a
// comment. A value that is not in this form, or whose fields are out of range (month 1-12,
// the month's days under the Gregorian calendar, hour 0-23, minute and second 0-59), stops
// the run with "ERROR: Could not read date and time card", the card, the value and the card
// file's line (console only, no prompt). A value after the date and time stops the run
// (card_line_whole).
void CARD_DATETIME(int& year, int& month, int& day, int& hour, int& minute, int& second);
void CARD_DATETIME(const CardFileState& cf, int& year, int& month, int& day, int& hour, int& minute,
                   int& second);

// Card line "CARD file idtext". The file is looked for as given and, when its name has no
// directory part, under `carddir`; when it is not found the run stops with
// "ERROR: Could not find Boundary ID file". The ID is taken from the ID text by the file's
// extension (any case): "h5": CELLSTRING_LINE_PARSE (the "#n" or "(n)" at the end of the
// dataset path, else 1); "2dm" or "bid": the integer the ID text holds. Any other extension
// stops the run with "ERROR: Unsupported Boundary ID File type". A card without the ID text, an
// ID text of a "2dm" or "bid" file that is no whole number ("1O"), and a line that holds a value
// after the ID text (card_line_whole) stop the run at the card, naming the value and the line.
void CARD_BNDID_FILE(std::string_view carddir, std::string& file, std::string& idtext, int& id);

// Reports a dataset that could not be read ("ERROR: Dataset <label> not found", the file and
// the path; console and diagnostic file) and stops the run.
[[noreturn]] void DATASET_CHECK(std::string_view file, std::string_view path,
                                std::string_view label);

// Reads the current card line into the targets (the card word first); a line that does not
// hold them, and one that holds a value after them (card_line_whole), stops the run naming the
// card file, the line and the card.
void read_card_values(const std::string& card, std::initializer_list<ListTarget> targets);

// Stops the run when the current card line of `cf` holds a value after its first `taken` items
// (the card word is the first): "ERROR: Card <card> on line <n> of <card file> holds more values
// than it takes: <items>" (line_taken_whole), or a word that names a unit there ("ERROR: Card
// <card> takes no units word: <word>", as units_word_of says for a card without a unit; a card
// whose value has a unit reads its word through card_units_word, which steps over it). Every
// reader of a card line calls it with the number of items the card takes (the readers here do).
void card_line_whole(std::size_t taken, const CardFileState& cf = card_file);
// The same after list_read of the current card line into `taken` targets gave `status`: a line
// read whole (0) holds no value after them; a number refused for its decimal comma (a positive
// status at an item that goes on after a comma) stops with the line's items from it on.
void card_line_whole(int status, std::size_t taken, const CardFileState& cf = card_file);

// ---- Values a run cannot be meant with ----
// Every stop of this kind names the card, the value as written, the card file and the line:
//   ERROR: Invalid value <value> for card <card>
//     <rule>
//     Line <n> of <card file>: <the card line>

// "  Line <n> of <card file>: <the card line>", the place of the current card in messages.
std::string card_line_place(const CardFileState& cf = card_file);

// The value of the current card line as written: its second item, followed by the units word
// when one is given (not a comment).
std::string card_value_text(const CardFileState& cf = card_file);

// Stops the run at the current card with the message above.
[[noreturn]] void card_value_stop(std::string_view rule, const CardFileState& cf = card_file);

// A card line kept for a check that can only be made once every card is read (a value judged
// against another card's): the card word, its value as written and its place. Empty until a
// card line fills it.
struct CardRef {
  std::string card, value, place;
  bool given() const { return !place.empty(); }
};
// The current card line as a CardRef.
CardRef card_ref(const CardFileState& cf = card_file);
// Stops the run at a kept card line with the message above.
[[noreturn]] void card_value_stop(const CardRef& ref, std::string_view rule);

// Stops the run at the current card when `ok` is false: the value breaks `rule` (a sentence
// saying what the value must be, e.g. "The drying depth must be above 0 m").
inline void card_value_check(bool ok, std::string_view rule) {
  if (!ok) card_value_stop(rule);
}

// Stops the run at the current card line of `cf` when its value (the item after the card word)
// is a number whose word goes on after a comma with a further number: a decimal comma
// ("0,025", which a list would read as 0 and 25), named whole with the card and the line. Every
// reader that takes one number of a card line calls it (the readers here do).
void card_value_whole(const CardFileState& cf = card_file);

// Card line "CARD value ..." of a number the run needs, taken as written (it has no unit, and a
// units word after it stops the run, card_units_word): a missing value ("ERROR: Missing value
// for card <card>") and one that is not a finite number stop the run at the card.
template <class T>
T card_number();
extern template float card_number<float>();
extern template double card_number<double>();

// Card line "CARD value [units]" of a number the run needs: read and converted as
// CARD_VALUE_UNITS does, but a missing value ("ERROR: Missing value for card <card>"), a value
// that is not a number, and one that is not finite after the conversion stop the run at the
// card. Returns the value in the internal units.
template <class T>
T card_number_units(std::string_view defunits, std::string_view intunits);
extern template float card_number_units<float>(std::string_view, std::string_view);
extern template double card_number_units<double>(std::string_view, std::string_view);

// A file name without a directory is taken relative to the card file's directory (flowpath).
std::string complete_name(const std::string& name);

}  // namespace zor
