/*
 * Prints message blocks, copies them to the diagnostic file on request, and for a fatal one waits
 * for a console line before throwing.
 */
#include "base/fatal.h"

#include "base/console.h"
#include "base/diag.h"

namespace zor {

void fatal_stop(const std::vector<std::string>& lines, ToDiag to_diag, std::string_view prompt) {
  con_lines(lines);
  if (to_diag == ToDiag::yes) diag_append(lines);
  if (!prompt.empty()) con_line(prompt);  // some stops read the line without a prompt
  std::string answer;
  con_read_line(answer);
  // The exception carries the first line only; the whole block is already printed.
  throw FatalStop(lines.empty() ? std::string("fatal stop") : lines.front());
}

void warn(const std::vector<std::string>& lines, ToDiag to_diag) {
  con_lines(lines);
  if (to_diag == ToDiag::yes) diag_append(lines);
}

}  // namespace zor
