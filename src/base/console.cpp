/*
 * Sends console traffic through two shared stream pointers, which ConsoleCapture points at its own
 * string streams and later puts back. Captures must therefore end in reverse order of their
 * creation.
 */
#include "base/console.h"

#include <iostream>

namespace zor {

namespace {
std::ostream* g_out = &std::cout;
std::istream* g_in = &std::cin;
}  // namespace

std::ostream& con_out() { return *g_out; }
std::istream& con_in() { return *g_in; }

void con_line(std::string_view line) {
  *g_out << line << '\n';
  g_out->flush();
}

void con_lines(const std::vector<std::string>& lines) {
  for (const auto& l : lines) *g_out << l << '\n';
  g_out->flush();
}

void con_write(std::string_view text) {
  *g_out << text;
  g_out->flush();
}

bool con_read_line(std::string& line) {
  line.clear();
  if (!std::getline(*g_in, line)) {
    // Clears failbit but keeps eofbit, so a later read fails at once instead of waiting for input.
    g_in->clear(std::ios::eofbit);
    line.clear();
    return false;
  }
  // Input with CRLF endings yields the same line as input with LF.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

ConsoleCapture::ConsoleCapture(std::string input)
    : in_(std::move(input)), prev_out_(g_out), prev_in_(g_in) {
  g_out = &out_;
  g_in = &in_;
}

ConsoleCapture::~ConsoleCapture() {
  g_out = prev_out_;
  g_in = prev_in_;
}

std::vector<std::string> ConsoleCapture::lines() const {
  std::vector<std::string> result;
  std::istringstream s(out_.str());
  std::string l;
  while (std::getline(s, l)) result.push_back(l);
  return result;
}

}  // namespace zor
