// The one way the program stops on an error: print the message, print the stop prompt, read
// one console line (end of input does not block) and throw FatalStop, which main turns into
// exit status 1. Library code never calls exit().
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zor {

class FatalStop : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kStopPrompt = "Press any key to continue.";
// The same prompt indented by two blanks, as the grid and projection messages print it.
inline constexpr std::string_view kStopPromptIndented = "  Press any key to continue.";

// Whether the message lines also go to the diagnostic file.
enum class ToDiag { yes, no };

// An empty prompt prints no prompt line (the console line is still read).
[[noreturn]] void fatal_stop(const std::vector<std::string>& lines, ToDiag to_diag = ToDiag::yes,
                             std::string_view prompt = kStopPrompt);

// Print a "WARNING: " block (or any non-fatal message) on the console and, when asked, in the
// diagnostic file; the run goes on.
void warn(const std::vector<std::string>& lines, ToDiag to_diag = ToDiag::yes);

}  // namespace zor
