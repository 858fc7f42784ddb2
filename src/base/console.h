// Console output and input. Everything the program prints or reads on the console goes
// through these helpers so that tests can capture the output and feed the prompts.
#pragma once

#include <iosfwd>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

// Print one line (a newline is appended).
void con_line(std::string_view line);
// Print several lines.
void con_lines(const std::vector<std::string>& lines);
// Print text without a newline (prompts).
void con_write(std::string_view text);
// Read one line from the console. Returns false at end of input (the line is then empty).
bool con_read_line(std::string& line);

// The streams used underneath (std::cout and std::cin unless redirected).
std::ostream& con_out();
std::istream& con_in();

// Redirects console output into a string and console input from a given text for the
// lifetime of the object (tests). Nesting restores the previous streams.
class ConsoleCapture {
 public:
  explicit ConsoleCapture(std::string input = {});
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  std::string output() const { return out_.str(); }
  // The captured output split into lines (without newlines).
  std::vector<std::string> lines() const;
  void clear() { out_.str({}); }

 private:
  std::ostringstream out_;
  std::istringstream in_;
  std::ostream* prev_out_;
  std::istream* prev_in_;
};

}  // namespace zor
