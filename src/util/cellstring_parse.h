// The boundary-string number written at the end of the dataset path that follows a PLOV
// Boundary ID file on a card: "#n" or "(n)".
#pragma once

#include <string_view>

namespace zor {

// Sets id to 1, then scans the text from its last non-blank character towards its start and
// stops at the first of: a "#" (id is the integer that follows it), a "(" with a ")" further
// on (id is the integer between them), a "/" (id stays 1). A text with none of these gives 1.
// An integer that cannot be read stops the run with an error naming the text.
void CELLSTRING_LINE_PARSE(std::string_view text, int& id);

}  // namespace zor
