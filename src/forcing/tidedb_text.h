// Reading the text files of the tidal databases: line by line, values separated by blanks,
// tabs or commas (split without copies: the files run to tens of megabytes), numbers read whole
// by the one number reader of the inputs (list_parse).
// Every error stops the run naming the file, the line and the value at fault.
#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace zor::tidedb_text {

// Parses a whole item as a number: an optional sign, digits, and for reals a decimal point and
// an exponent with E or D ("1.5", "-2.", ".5e-3", "1D3"). False when the item is not one.
bool parse_real(std::string_view item, float& value);
bool parse_real(std::string_view item, double& value);
bool parse_int(std::string_view item, int& value);

// True when the line begins with the prefix.
inline bool starts_with(const std::string& s, std::string_view prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// Splits a line into its items (blanks, tabs, commas and carriage returns separate them).
void split(std::string_view line, std::vector<std::string_view>& items);

class TextFile {
 public:
  // Opens the file of the text input kind `input_kind` (open_text_input); `kind` names it in
  // messages ("Tidal Database File").
  TextFile(const std::string& file, std::string kind, std::string_view input_kind);

  bool is_open() const { return in_.is_open(); }
  const std::string& file() const { return file_; }
  int line_number() const { return line_; }
  const std::string& line() const { return buf_; }

  // Moves to the next line; false at the end of the file.
  bool next_line();
  // Moves to the next line; at the end of the file stops the run saying what was wanted.
  void need_line(std::string_view what);
  // The items of the current line.
  const std::vector<std::string_view>& items();
  // The first item of the current line ("" when the line is blank), without splitting the rest.
  std::string_view first_item() const;

  // Stops the run when the current line holds a number after its first `taken` items (one too
  // many, or a value split in two by a decimal comma), naming the record (`what`), the file and
  // the line. A comment (a word and what follows it) is let be.
  void require_whole(std::size_t taken, std::string_view what);

  float to_real(std::string_view item, std::string_view what) const;
  int to_int(std::string_view item, std::string_view what) const;

  // Stops the run: "ERROR: <first>", the file, the line number and the detail.
  [[noreturn]] void fail(const std::string& first, const std::string& detail) const;

 private:
  std::string file_;
  std::string kind_;
  std::ifstream in_;
  std::string buf_;
  std::vector<std::string_view> items_;
  int line_ = 0;
};

}  // namespace zor::tidedb_text
