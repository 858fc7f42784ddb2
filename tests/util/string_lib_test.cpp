/*
 * Runs the path splitter and the text helpers on literal inputs and compares whole results. The
 * splitter cases sit in a table whose rows hold a path and the three parts wanted from it, and the
 * extension is also asked for through its own function. The case, underscore and quote helpers
 * rewrite their argument in place, so the tests hand them a string variable and look at it
 * afterwards.
 */
#include "util/string_lib.h"

#include <gtest/gtest.h>

namespace zor {
namespace {

struct PartsCase {
  const char* path;
  const char* dir;
  const char* name;
  const char* ext;
};

TEST(FileParts, SplitsDirectoryNameAndExtension) {
  const PartsCase cases[] = {
      {"C:\\runs\\bay\\grid.tel", "C:\\runs\\bay\\", "grid", "tel"},
      {"C:/runs/bay/grid.tel", "C:/runs/bay/", "grid", "tel"},
      {"runs/bay\\grid.tel", "runs/bay\\", "grid", "tel"},  // both separators mixed
      {"grid.tel", "", "grid", "tel"},                      // no directory
      {"runs/bay/grid", "runs/bay/", "grid", ""},           // no extension
      {"bay.v2.grid.h5", "", "bay.v2.grid", "h5"},          // split at the last point
      {"../grid", "../", "grid", ""},
      {"./grid", "./", "grid", ""},
      {"runs.v2/grid", "runs.v2/", "grid", ""},  // a point in a directory name only
      {"runs/bay/", "runs/bay/", "", ""},        // ends with a separator
      {".hidden", "", "", "hidden"},
      {"", "", "", ""},
      {"    ", "", "", ""},
      {"my grid.tel   ", "", "my grid", "tel"},  // trailing blanks ignored, inner kept
      {"Bay.Grid.H5", "", "Bay.Grid", "H5"},     // case kept
      {"dir/verylongextension.abcdefghijklmnop", "dir/", "verylongextension",
       "abcdefghijklmnop"},  // no length limit
  };
  for (const auto& c : cases) {
    // Starting from "x" shows that FILEPARTS writes each part: for an empty path all three must
    // come back empty, so one left alone would fail.
    std::string dir = "x", name = "x", ext = "x";
    FILEPARTS(c.path, dir, name, ext);
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(ext, c.ext) << c.path;
    EXPECT_EQ(FILEEXT(c.path), c.ext) << c.path;
  }
}

TEST(StringLib, CaseAndUnderscoreChangesTouchOnlyTheirCharacters) {
  // The literal is split after \xBA because a hex escape takes in all hex digits that follow, and
  // c is one. The steps below share t, so each starts from the result of the one before.
  std::string t =
      "Grid_File 1.5e3 \xBA"
      "c z";
  UPPERCASE(t);
  EXPECT_EQ(t,
            "GRID_FILE 1.5E3 \xBA"
            "C Z");
  LOWERCASE(t);
  EXPECT_EQ(t,
            "grid_file 1.5e3 \xBA"
            "c z");
  UNDERSCORE_TO_BLANK(t);
  EXPECT_EQ(t,
            "grid file 1.5e3 \xBA"
            "c z");

  std::string blank = "   ";
  UPPERCASE(blank);
  EXPECT_EQ(blank, "   ");
  std::string zone = "TEXAS_SOUTH_CENTRAL";
  UNDERSCORE_TO_BLANK(zone);
  EXPECT_EQ(zone, "TEXAS SOUTH CENTRAL");
}

TEST(StringLib, LastNonblankAndTrim) {
  EXPECT_EQ(LAST_NONBLANK("abc  "), 3);
  // Positions count from 1, so the result is also the length without trailing blanks; 0 means that
  // no nonblank character was found.
  EXPECT_EQ(LAST_NONBLANK(" a b"), 4);
  EXPECT_EQ(LAST_NONBLANK("   "), 0);
  EXPECT_EQ(LAST_NONBLANK(""), 0);
  EXPECT_EQ(trim_trailing("  ab c  "), "  ab c");
}

TEST(StringLib, StripQuotesKeepsTheFirstQuotedText) {
  const std::pair<const char*, const char*> cases[] = {
      {"x \"one\" \"two\"", "one"}, {"\"grids/bay.h5\"   ", "grids/bay.h5"},
      {"a \"b", "a \"b"},  // a single quote: unchanged
      {"plain text", "plain text"}, {"\"\"", ""},
  };
  for (const auto& [in, out] : cases) {
    std::string t = in;
    STRIP_QUOTES(t);
    EXPECT_EQ(t, out) << in;
  }
}

}  // namespace
}  // namespace zor
