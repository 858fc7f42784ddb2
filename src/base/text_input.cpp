/*
 * Opens text files with any leading byte-order mark passed over, and enters only those that did
 * open in the run's lists.
 */
#include "base/text_input.h"

#include "base/input_files.h"

namespace zor {

void skip_byte_order_mark(std::istream& in) {
  if (!in) return;
  const std::istream::pos_type start = in.tellg();
  char head[3] = {};
  in.read(head, 3);
  if (in.gcount() == 3 && std::string_view(head, 3) == kUtf8ByteOrderMark) return;
  // A text under three bytes leaves the end and fail flags set, and seekg would fail until they
  // are cleared.
  in.clear();
  in.seekg(start);
}

void open_text_input(std::ifstream& in, const std::filesystem::path& file, std::string_view kind) {
  if (in.is_open()) in.close();
  in.clear();
  in.open(file);
  skip_byte_order_mark(in);
  if (!in.is_open()) return;
  register_input_file(file);
  record_input_kind(kind);
}

std::ifstream text_input(const std::filesystem::path& file, std::string_view kind) {
  std::ifstream in;
  open_text_input(in, file, kind);
  return in;
}

}  // namespace zor
