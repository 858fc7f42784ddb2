// Opening a text input for reading line by line. An editor that saves "UTF-8 with BOM" writes
// the three bytes EF BB BF (the byte-order mark) before the first line; they are no part of the
// text, and a reader that took them would lose the first card or stop at line 1 on bytes it
// cannot read. Every reader of a text input opens it here, or passes the mark over on a stream
// it opened itself.
#pragma once

#include <filesystem>
#include <fstream>
#include <istream>
#include <string_view>

namespace zor {

// The UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Moves `in`, standing at the start of a text, past a byte-order mark there; leaves it where it
// stands otherwise (a text shorter than the mark included).
void skip_byte_order_mark(std::istream& in);

// Opens `file` of `kind` (a row of the manual's table "Text input files", docs/running.md) for
// reading as text on `in` (closing what it had open), past a byte-order mark at its start.
// An opened file is added to the run's list of input files and its kind recorded
// (input_files.h); `in` tests false when the file cannot be opened. Every text input of the
// program is opened here.
void open_text_input(std::ifstream& in, const std::filesystem::path& file, std::string_view kind);

// The same, as a new stream.
std::ifstream text_input(const std::filesystem::path& file, std::string_view kind);

}  // namespace zor
