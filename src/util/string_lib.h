// Text helpers for file names and keywords: splitting a path into directory, base name and
// extension, and changing case or underscores in place.
//
// Texts are std::string without a length limit. As with blank-padded text fields, trailing
// blanks never count: every routine works on the characters up to the last non-blank one.
// Both "/" and "\" are path separators. Case changes touch only the ASCII letters.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zor {

// True when word is one of words (exact match, case and all): a card and its other spellings.
inline bool is_one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  for (auto w : words)
    if (word == w) return true;
  return false;
}

// Split a path into its directory (with its trailing separator; "" when there is none), base
// name (without extension) and extension (without its point; "" when there is none). Only the
// last point after the last separator splits name and extension.
// Example: "C:\runs\bay\grid.tel" -> "C:\runs\bay\", "grid", "tel".
void FILEPARTS(std::string_view path, std::string& dir, std::string& name, std::string& ext);

// The extension of a file name (as in FILEPARTS), in its own case; "" when there is none.
std::string FILEEXT(std::string_view file);

// Every "_" becomes a blank.
void UNDERSCORE_TO_BLANK(std::string& text);
// a-z become A-Z.
void UPPERCASE(std::string& text);
// A-Z become a-z.
void LOWERCASE(std::string& text);
// The text with its first letter a capital, to begin a sentence: "the depths" -> "The depths".
std::string sentence_case(std::string text);

// Position (1-based) of the last non-blank character; 0 when there is none.
int LAST_NONBLANK(std::string_view text);

// Replace the text by what lies between its first pair of double quotes. An opening quote
// without a later closing one is skipped; a text without a pair is left unchanged.
void STRIP_QUOTES(std::string& text);

// The text without its trailing blanks.
std::string_view trim_trailing(std::string_view text);
// The same as a string of its own.
inline std::string trimmed(const std::string& text) { return std::string(trim_trailing(text)); }

}  // namespace zor
