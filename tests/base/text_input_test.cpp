// Text inputs opened past a UTF-8 byte-order mark: the mark (EF BB BF) at the very start is
// passed over, and anything else, a part of the mark or a mark later in the text included, is
// read as it stands.
#include "base/text_input.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "base/input_files.h"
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
  std::ifstream in = text_input(file, "xys");
  ASSERT_TRUE(in);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "XY1 1 1 tide");
  // The same stream opened again on another file starts at that file's first line.
  test::write_file(dir / "plain.txt", "1\n");
  open_text_input(in, dir / "plain.txt", "tsd");
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "1");
  // A file that is not there leaves the stream false.
  EXPECT_FALSE(text_input(dir / "missing.txt", "xys"));
}

// An opened text input is on the run's list of input files, and its kind (a row of the
// manual's table) is recorded; a file that could not be opened records nothing.
TEST(TextInput, OpeningRecordsTheFileAndItsKind) {
  test::TempDir dir;
  clear_input_files();
  clear_input_kinds();
  test::write_file(dir / "a.xys", "XY1 1 1 tide\n0.0 0.5\n");
  EXPECT_FALSE(text_input(dir / "missing.tsd", "tsd"));
  EXPECT_TRUE(text_input(dir / "a.xys", "xys"));
  EXPECT_TRUE(is_input_file(dir / "a.xys"));
  EXPECT_FALSE(is_input_file(dir / "missing.tsd"));
  EXPECT_EQ(input_kinds_opened(), (std::set<std::string, std::less<>>{"xys"}));
  clear_input_files();
  // The kinds outlive a run's list of files: a test sees every kind its runs opened.
  EXPECT_EQ(input_kinds_opened().count("xys"), 1u);
  clear_input_kinds();
}

}  // namespace
}  // namespace zor
