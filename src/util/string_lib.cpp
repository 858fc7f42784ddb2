/*
 * Path splitting rests on three backward scans: LAST_NONBLANK cuts the trailing blanks, name_start
 * finds where the file name begins, and last_point looks for a point no further left than that.
 * FILEPARTS and FILEEXT chain them in that order, so they agree on the extension. The remaining
 * routines rewrite a text and share no state.
 */
#include "util/string_lib.h"

namespace zor {

namespace {
bool is_separator(char c) { return c == '/' || c == '\\'; }

// Position (0-based) just after the last separator of t, 0 when there is none.
std::size_t name_start(std::string_view t) {
  // i stays one above the index tested, so the unsigned counter ends at 0 without wrapping.
  for (std::size_t i = t.size(); i > 0; --i)
    if (is_separator(t[i - 1])) return i;
  return 0;
}

// Position (0-based) of the last point at or after `from`, npos when there is none.
std::size_t last_point(std::string_view t, std::size_t from) {
  for (std::size_t i = t.size(); i > from; --i)
    if (t[i - 1] == '.') return i - 1;
  return std::string_view::npos;
}
}  // namespace

std::string_view trim_trailing(std::string_view text) {
  // The result is a view into the caller's characters, valid only while they live unchanged.
  return text.substr(0, static_cast<std::size_t>(LAST_NONBLANK(text)));
}

int LAST_NONBLANK(std::string_view text) {
  for (std::size_t i = text.size(); i > 0; --i)
    if (text[i - 1] != ' ') return static_cast<int>(i);
  return 0;
}

void FILEPARTS(std::string_view path, std::string& dir, std::string& name, std::string& ext) {
  const std::string_view t = trim_trailing(path);
  const std::size_t k = name_start(t);
  // t still views `path` after this assignment, so `path` must not refer to any of the output
  // strings.
  dir = std::string(t.substr(0, k));
  // Starting at k keeps a point in a directory out: "runs.v2/grid" has k = 8 and yields no
  // extension.
  const std::size_t j = last_point(t, k);
  if (j == std::string_view::npos) {
    name = std::string(t.substr(k));
    ext.clear();
  } else {
    // Blanks before the point go too: "grid .tel" gives "grid", while ".tel" gives an empty name.
    name = std::string(trim_trailing(t.substr(k, j - k)));
    ext = std::string(t.substr(j + 1));
  }
}

std::string FILEEXT(std::string_view file) {
  const std::string_view t = trim_trailing(file);
  const std::size_t j = last_point(t, name_start(t));
  return j == std::string_view::npos ? std::string() : std::string(t.substr(j + 1));
}

void UNDERSCORE_TO_BLANK(std::string& text) {
  for (char& c : text)
    if (c == '_') c = ' ';
}

void UPPERCASE(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void LOWERCASE(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

std::string sentence_case(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

void STRIP_QUOTES(std::string& text) {
  const std::string_view t = trim_trailing(text);
  for (std::size_t j = 0; j < t.size(); ++j) {
    if (t[j] != '"') continue;
    const std::size_t i = t.find('"', j + 1);
    if (i != std::string_view::npos) {
      // The copy is complete before text, which t views, is overwritten. For `a "b c" d`, j = 2
      // and i = 6 leave the 3 characters `b c`; an adjacent pair leaves an empty text.
      text = std::string(t.substr(j + 1, i - j - 1));
      return;
    }
  }
}

}  // namespace zor
