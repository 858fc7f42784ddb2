// Text inputs opened past a UTF-8 byte-order mark: the mark (EF BB BF) at the very start is
// passed over, and anything else, a part of the mark or a mark later in the text included, is
// read as it stands.
#include "base/text_input.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace zor {
namespace {

std::string rest_of(std::istream& in) {
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TextInput, OnlyAWholeMarkAtTheStartIsPassedOver) {
  const struct {
    std::string text, read;
  } cases[] = {
      {"\xEF\xBB\xBFGRID_FILE a.h5\n", "GRID_FILE a.h5\n"},
      {"GRID_FILE a.h5\n", "GRID_FILE a.h5\n"},
      {"\xEF\xBB\xBF", ""},
      {"", ""},
      {"\xEF\xBB", "\xEF\xBB"},  // shorter than the mark
      {"\xEF\xBB"
       "A\n",
       "\xEF\xBB"
       "A\n"},                                         // two bytes of it, then text
      {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},  // one mark only
      {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},              // not at the start
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    std::istringstream in(c.text);
    skip_byte_order_mark(in);
    EXPECT_EQ(rest_of(in), c.read);
  }
}

TEST(TextInput, FilesOpenPastTheMark) {
  test::TempDir dir;
  const auto file = dir / "series.xys";
  test::write_file(file, "\xEF\xBB\xBFXY1 1 1 tide\n0.0 0.5\n");
  std::ifstream in = text_input(file);
  ASSERT_TRUE(in);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "XY1 1 1 tide");
  // The same stream opened again on another file starts at that file's first line.
  test::write_file(dir / "plain.txt", "1\n");
  open_text_input(in, dir / "plain.txt");
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "1");
  // A file that is not there leaves the stream false.
  EXPECT_FALSE(text_input(dir / "missing.txt"));
}

}  // namespace
}  // namespace zor
