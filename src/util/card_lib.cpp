#include "util/card_lib.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/fatal.h"
#include "util/card_file.h"
#include "util/cellstring_parse.h"
#include "util/date_lib.h"
#include "util/list_read.h"
#include "util/record_read.h"
#include "util/run_def.h"
#include "util/string_lib.h"
#include "util/unit_cards_read.h"
#include "util/unitconv_lib.h"

namespace zor {

namespace fs = std::filesystem;

namespace {

// The items of the current card line of a card file and the card word (first item).
struct CardLine {
  LineCursor cursor;
  std::string card;

  explicit CardLine(const CardFileState& cf = card_file)
      : cursor(card_current_line(cf), cf.current, cf.path.string()) {
    if (!items().empty()) card = items()[0].text;
  }
  const std::vector<ListItem>& items() const { return cursor.items(); }
  // Item i (1 = the card word) when it is present and not null.
  const ListItem* item(std::size_t i) const {
    if (i < 1 || i > items().size() || items()[i - 1].null) return nullptr;
    return &items()[i - 1];
  }
  // Stops the run when the line holds a value, or a units word, after its first `taken` items
  // (a card that reads a units word has stepped over it).
  void end_check(std::size_t taken, const CardFileState& cf) {
    const std::string word(trim_trailing(card));
    // A card whose value has a unit has had its word judged where its units were read
    // (units_word_of): a word there that names a unit is stepped over, and a number after it is a
    // value too many.
    if (unit_cards_read().contains(word) && !units_word_left(items(), taken).empty())
      ++taken;
    else
      units_word_of(word, items(), taken, "", card_line_place(cf));
    cursor.seek(taken);
    detail::LineEnd::taken_whole(cursor, "Card " + word);
  }
};

// A card written without its value (nothing, or only a comment, after the card word) stops at
// its line, on every card: run on the setting's default, it would run on what the line does not
// say.
[[noreturn]] void stop_no_value(const CardFileState& cf = card_file) {
  card_value_stop(kNoValueRule, cf);
}

bool file_exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::exists(name, ec) && !fs::is_directory(name, ec);
}

// The item after a card's value: the value's word ends at items_after (a decimal comma joins
// items into one word, item_word).
std::size_t value_items(const CardLine& cl) {
  std::size_t after_value = 2;
  item_word(cl.items(), 1, &after_value);
  return after_value;
}

template <class T>
void value_units(const CardFileState& cf, std::string_view defunits, std::string_view intunits,
                 T& value, int& status) {
  const CardLine cl(cf);
  card_value_whole(cf);
  const ListItem* v = cl.item(2);
  if (v && comment_item(*v)) v = nullptr;
  T x = value;
  if (!v) stop_no_value(cf);
  // A value written that is no number ("abc", a quoted text) would leave the card's default in
  // place while the engineer meant another: it stops at the card.
  if (!list_parse(v->text, x)) card_value_stop(kNotANumberRule, cf);
  const std::size_t taken = value_items(cl);
  status = cl.item(taken + 1) ? 0 : -1;
  const std::string units = card_units_word(taken, defunits, cf);
  UNITCONV(units, intunits, x);
  value = x;
}

// Digits at t[pos, pos+n) as a number; false when any is not a digit or t is too short.
bool digits(std::string_view t, std::size_t pos, std::size_t n, int& v) {
  if (pos + n > t.size()) return false;
  v = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = 10 * v + (t[i] - '0');
  }
  return true;
}

// "HH:MM" or "HH:MM:SS".
bool parse_time(std::string_view t, int& h, int& mi, int& s) {
  s = 0;
  if (!digits(t, 0, 2, h) || t.size() < 5 || t[2] != ':' || !digits(t, 3, 2, mi)) return false;
  if (t.size() == 5) return true;
  return t.size() == 8 && t[5] == ':' && digits(t, 6, 2, s);
}

std::map<std::string, std::string>& unit_cards_log() {
  static std::map<std::string, std::string> log;
  return log;
}

}  // namespace

const std::map<std::string, std::string>& unit_cards_read() { return unit_cards_log(); }

void unit_cards_read_clear() { unit_cards_log().clear(); }

void CARD_VALUE_UNITS(std::string_view defunits, std::string_view intunits, float& value,
                      int& status) {
  value_units(card_file, defunits, intunits, value, status);
}

void CARD_VALUE_UNITS(std::string_view defunits, std::string_view intunits, double& value,
                      int& status) {
  value_units(card_file, defunits, intunits, value, status);
}

void CARD_VALUE_UNITS(const CardFileState& cf, std::string_view defunits, std::string_view intunits,
                      float& value, int& status) {
  value_units(cf, defunits, intunits, value, status);
}

const ListItem* units_word_item(const std::vector<ListItem>& items, std::size_t taken) {
  const ListItem* u = taken < items.size() && !items[taken].null ? &items[taken] : nullptr;
  double number = 0.0;
  // A number there is no units word but a value too many, which the line's check refuses.
  if (!u || comment_item(*u) || (!u->quoted && list_parse(u->text, number))) return nullptr;
  return u;
}

std::string units_word_of(std::string_view card, const std::vector<ListItem>& items,
                          std::size_t taken, std::string_view defunits, std::string_view place,
                          std::string_view rule) {
  if (!defunits.empty()) unit_cards_log()[std::string(card)] = std::string(defunits);
  const ListItem* u = units_word_item(items, taken);
  if (!u) return std::string(defunits);
  const std::string& word = u->text;
  const bool is_unit = names_unit(word);
  if (defunits.empty()) {
    // A card whose value has no unit: a word naming a unit would leave the value as written
    // whatever it said; any other word (a quoted text too) is a comment.
    if (is_unit && !u->quoted)
      fatal_stop({fmt::format("ERROR: Card {} takes no units word: {}", card, word),
                  rule.empty() ? fmt::format("  Its value has no unit ({} is {}); a comment after "
                                             "the value begins with ! or #",
                                             word, unit_kind(word))
                               : "  " + std::string(rule),
                  std::string(place)});
    return std::string();
  }
  // A card whose value has a unit: the word after the value stands where its units are read.
  const std::string kind = unit_kind(defunits);
  if (!is_unit)
    fatal_stop({"ERROR: Unit Conversion error", fmt::format(" Unknown unit type: {}", word),
                std::string(place),
                fmt::format("  Card {} takes {}: {}", card, kind, unit_kind_words(defunits)),
                "  A comment after the value begins with ! or # (after the units word any word is "
                "one)"},
               ToDiag::no, " Press any key to continue.");
  if (unit_kind(word) != kind)
    fatal_stop({"ERROR: To and From Units do not match", fmt::format(" To Units: {}", defunits),
                fmt::format(" From Units: {}", word), std::string(place),
                fmt::format("  Card {} takes {} ({}); {} is {}", card, kind,
                            unit_kind_words(defunits), word, unit_kind(word))},
               ToDiag::no, " Press any key to continue");
  return word;
}

std::string card_units_word(std::size_t taken, std::string_view defunits, const CardFileState& cf,
                            std::string_view rule) {
  const CardLine cl(cf);
  const std::string word =
      units_word_of(trim_trailing(cl.card), cl.items(), taken, defunits, card_line_place(cf), rule);
  card_line_whole(units_word_item(cl.items(), taken) ? taken + 1 : taken, cf);
  return word;
}

void CARD_ONOFF(bool& sw, int& status) {
  const CardLine cl;
  const std::string_view card = trim_trailing(cl.card);
  const ListItem* w = cl.item(2);
  if (!w || comment_item(*w)) stop_no_value();
  status = 0;
  card_line_whole(2);
  const std::string& word = w->text;
  if (word.starts_with("ON")) {
    sw = true;
  } else if (word.starts_with("OFF")) {
    sw = false;
  } else {
    status = -2;
    con_lines({"WARNING: Invalid value for card", std::string(card),
               "Value must be either ON or OFF", card_line_place()});
  }
}

void CARD_DATASET(std::string_view deffile, std::string_view carddir, std::string& file,
                  std::string& path, std::string* word_after) {
  const CardLine cl;
  if (word_after) word_after->clear();
  const ListItem* first = cl.item(2);
  if (!first || comment_item(*first)) stop_no_value();
  // The word after the first `taken` items, when the caller reads one there.
  const auto take_word_after = [&cl, word_after](std::size_t taken) {
    if (!word_after) return taken;
    const ListItem* w = units_word_item(cl.items(), taken);
    if (!w) return taken;
    *word_after = w->text;
    return taken + 1;
  };
  std::string dir, name, ext;
  FILEPARTS(first->text, dir, name, ext);
  if (ext.empty()) {
    card_line_whole(take_word_after(2));
    path = first->text;
    file = std::string(deffile);
    return;
  }
  file = first->text;
  std::size_t taken = 2;
  if (ext.starts_with("h5")) {
    const ListItem* p = cl.item(3);
    if (!p || comment_item(*p)) card_value_stop(kH5PathRule);
    path = p->text;
    taken = 3;
  }
  card_line_whole(take_word_after(taken));
  if (file_exists(file)) return;
  if (fs::path(file).is_relative()) file = std::string(carddir) + file;
  if (file_exists(file)) return;
  fatal_stop({fmt::format("ERROR: Could not find file {}", trim_trailing(file)),
              std::string(trim_trailing(cl.card))},
             ToDiag::yes, "  Press any key to continue.");
}

void CARD_DATETIME(int& year, int& month, int& day, int& hour, int& minute, int& second) {
  CARD_DATETIME(card_file, year, month, day, hour, minute, second);
}

void CARD_DATETIME(const CardFileState& cf, int& year, int& month, int& day, int& hour, int& minute,
                   int& second) {
  const CardLine cl(cf);
  std::string value;
  if (const ListItem* d = cl.item(2)) value = d->text;
  std::string_view date = value;
  std::string_view time;
  const bool joined = date.size() > 10;
  if (joined) {  // the time joined to the date by one separator character
    time = date.substr(11);
    date = date.substr(0, 10);
  } else if (const ListItem* t = cl.item(3)) {
    // A following word that begins with a digit or a sign, or holds a ":", is the time (a
    // negative hour is refused, not taken for a comment); anything else is a comment.
    const std::string& w = t->text;
    if (!w.empty() && ((w[0] >= '0' && w[0] <= '9') || w[0] == '-' || w[0] == '+' ||
                       w.find(':') != std::string::npos))
      time = w;
  }
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  bool ok = date.size() == 10 && digits(date, 0, 4, y) && date[4] == '-' &&
            digits(date, 5, 2, mo) && date[7] == '-' && digits(date, 8, 2, d);
  if (ok && (joined || !time.empty())) ok = parse_time(time, h, mi, s);
  ok = ok && mo >= 1 && mo <= 12 && d >= 1 && d <= days_in_month(y, mo) && h <= 23 && mi <= 59 &&
       s <= 59;
  if (!ok) {
    con_lines(
        {"ERROR: Could not read date and time card",
         fmt::format(" Card: {}", trim_trailing(cl.card)),
         fmt::format(" Value: {}", trim_trailing(fmt::format("{} {}", value, joined ? "" : time))),
         card_line_place(cf), ""});
    throw FatalStop("ERROR: Could not read date and time card");
  }
  // The date and, as a word of its own, the time are the line's values.
  card_line_whole(!joined && !time.empty() ? 3 : 2, cf);
  year = y;
  month = mo;
  day = d;
  hour = h;
  minute = mi;
  second = s;
}

namespace {

// The strings of a Boundary ID text file are numbered 1 to the count on its first line: an id
// outside them stops the run at the card, naming the id and the ids the file holds. A file whose
// first line is not a count is left to the reader of the strings, which names its fault.
void bid_id_check(const std::string& card, const std::string& file, int id) {
  RecordReader in;
  if (!in.open(file, "bid")) return;
  std::string line;
  while (in.next_line(line) && in.line_items().empty()) {
  }
  const std::vector<ListItem>& items = in.line_items();
  int nstr = 0;
  if (items.empty() || !list_parse(items[0].text, nstr)) return;
  if (id >= 1 && id <= nstr) return;
  fatal_stop(
      {fmt::format("ERROR: Boundary ID {} of card {} is not in the Boundary ID file", id, card),
       nstr >= 1 ? fmt::format("  The file {} holds the strings 1 to {}", file, nstr)
                 : fmt::format("  The file {} holds no string ({} on its first line)", file, nstr),
       card_line_place()},
      ToDiag::no);
}

}  // namespace

void CARD_BNDID_FILE(std::string_view carddir, std::string& file, std::string& idtext, int& id) {
  const CardLine cl;
  const ListItem* f = cl.item(2);
  if (!f || comment_item(*f)) stop_no_value();
  file = f->text;
  const ListItem* t = cl.item(3);
  if (t && comment_item(*t)) t = nullptr;
  const std::string card(trim_trailing(cl.card));
  // Without the string's id no string can be read: stop here, at the card, rather than later
  // in the reader of the file with an id of no string.
  if (!t)
    fatal_stop({"ERROR: Missing value for card " + card,
                "  The card names the Boundary ID file and, after it, the string's id in it",
                card_line_place()},
               ToDiag::no);
  idtext = t->text;
  std::string dir, name, ext;
  FILEPARTS(file, dir, name, ext);
  if (!file_exists(file) && dir.empty())
    file = std::string(trim_trailing(carddir)) + std::string(trim_trailing(file));
  if (!file_exists(file)) {
    fatal_stop({"ERROR: Could not find Boundary ID file", file}, ToDiag::no);
  }
  LOWERCASE(ext);
  if (ext == "h5") {
    card_line_whole(3);
    CELLSTRING_LINE_PARSE(idtext, id);
  } else if (ext == "2dm" || ext == "bid") {
    card_line_whole(3);
    int v = 0;
    if (!list_parse(idtext, v))
      fatal_stop(
          {fmt::format("ERROR: Invalid value {} for card {}", idtext, card),
           "  The id of a string in a .bid or .2dm file is a whole number", card_line_place()},
          ToDiag::no);
    id = v;
    if (ext == "bid") bid_id_check(card, file, id);
  } else {
    fatal_stop({"ERROR: Unsupported Boundary ID File type", "  File must be *.h5, *.2dm, or *.bid"},
               ToDiag::no, "  Press any key to continue");
  }
}

void DATASET_CHECK(std::string_view file, std::string_view path, std::string_view label) {
  fatal_stop({fmt::format("ERROR: Dataset {} not found", trim_trailing(label)),
              fmt::format(" File: {}", trim_trailing(file)),
              fmt::format(" Path: {}", trim_trailing(path))},
             ToDiag::yes, " Press any key to continue.");
}

void read_card_values(const std::string& card, std::initializer_list<ListTarget> targets) {
  const CardLine cl;  // holds the line to the item rules first
  const int status = list_read(card_current_line(), targets);
  if (status == 0) {
    card_units_word(targets.size(), "");
    return;
  }
  if (status > 0 && number_goes_on(cl.items(), static_cast<std::size_t>(status) - 1))
    fatal_stop({fmt::format("ERROR: Invalid value {} for card {}",
                            item_word(cl.items(), static_cast<std::size_t>(status) - 1), card),
                std::string("  ") + kDecimalCommaRule, card_line_place()});
  fatal_stop({"ERROR: Could not read the value of card " + card, card_line_place()});
}

void card_line_whole(std::size_t taken, const CardFileState& cf) {
  CardLine(cf).end_check(taken, cf);
}

void card_line_whole(int status, std::size_t taken, const CardFileState& cf) {
  CardLine cl(cf);
  if (status == 0) return cl.end_check(taken, cf);
  detail::LineEnd::read_whole(cl.cursor, status, taken,
                              "Card " + std::string(trim_trailing(cl.card)));
}

std::string card_line_place(const CardFileState& cf) {
  return fmt::format("  Line {} of {}: {}", cf.current, cf.path.string(), card_current_line(cf));
}

std::string card_value_text(const CardFileState& cf) {
  const CardLine cl(cf);
  const ListItem* v = cl.item(2);
  if (!v || comment_item(*v)) return "";
  std::size_t after_value = 2;
  std::string text = item_word(cl.items(), 1, &after_value);
  if (const ListItem* u = cl.item(after_value + 1); u && !comment_item(*u)) text += " " + u->text;
  return text;
}

void card_value_stop(std::string_view rule, const CardFileState& cf) {
  card_value_stop(card_ref(cf), rule);
}

CardRef card_ref(const CardFileState& cf) {
  const CardLine cl(cf);
  return {std::string(trim_trailing(cl.card)), card_value_text(cf), card_line_place(cf)};
}

void card_value_stop(const CardRef& ref, std::string_view rule) {
  std::vector<std::string> lines;
  if (ref.value.empty())
    lines.push_back("ERROR: Missing value for card " + ref.card);
  else
    lines.push_back(fmt::format("ERROR: Invalid value {} for card {}", ref.value, ref.card));
  if (!rule.empty()) lines.push_back("  " + std::string(rule));
  lines.push_back(ref.place);
  fatal_stop(lines);
}

void card_value_whole(const CardFileState& cf) {
  // Named whole, not as a unit: card_value_text shows "0,025".
  if (number_goes_on(CardLine(cf).items(), 1)) card_value_stop(kDecimalCommaRule, cf);
}

namespace {

// The number of a card line "CARD value ...", its line's rest left to the caller.
template <class T>
T card_number_as_written() {
  const CardLine cl;
  const ListItem* v = cl.item(2);
  if (!v || comment_item(*v)) card_value_stop("The card needs a number");
  card_value_whole();
  T x{};
  if (!list_parse(v->text, x)) card_value_stop(kNotANumberRule);
  return x;
}

}  // namespace

template <class T>
T card_number() {
  const T x = card_number_as_written<T>();
  card_units_word(2, "");
  return x;
}

template float card_number<float>();
template double card_number<double>();

template <class T>
T card_number_units(std::string_view defunits, std::string_view intunits) {
  const CardLine cl;
  T x = card_number_as_written<T>();
  const std::string units = card_units_word(value_items(cl), defunits);
  UNITCONV(units, intunits, x);
  if (!std::isfinite(x)) card_value_stop(fmt::format("The value is not finite in {}", intunits));
  return x;
}

template float card_number_units<float>(std::string_view, std::string_view);
template double card_number_units<double>(std::string_view, std::string_view);

std::string complete_name(const std::string& name) {
  std::string dir, base, ext;
  FILEPARTS(name, dir, base, ext);
  if (dir.empty()) return run_def.flowpath + name;
  return name;
}

}  // namespace zor
