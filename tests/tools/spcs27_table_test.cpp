// The NAD27 state-plane table generator: the checked-in table is what the generator writes from
// Debian's proj-data file today, angles are packed digit for digit, and entries it cannot read
// are refused with their line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "spcs27_table_gen.h"

namespace zor {
namespace {

namespace fs = std::filesystem;

// Reads in binary, so line ends and trailing blanks count in the comparison. A file that cannot be
// opened gives an empty string, which then fails to match the generated text.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares the whole generated source with the checked-in one, so a change to the generator's
// output needs the table written anew, and so does a change in the installed nad27 file.
TEST(Spcs27Table, CheckedInTableIsTheGeneratorsOutputFromProjData) {
  // scripts/install-deps installs proj-data; without it the table cannot be checked.
  const fs::path nad27 = "/usr/share/proj/nad27";
  ASSERT_TRUE(fs::exists(nad27)) << nad27 << " missing: run scripts/install-deps (proj-data)";
  std::ifstream in(nad27);
  std::string error;
  const std::string text = spcs27gen::table_source(in, error);
  // Checked before the comparison, because a refused input gives empty text and the reason for it
  // is in error.
  ASSERT_EQ(error, "");
  const fs::path table = fs::path(ZOR_TEST_DATA_DIR).parent_path().parent_path() / "src" / "grid" /
                         "proj_spcs27_table.cpp";
  // Compared inside EXPECT_TRUE so that a mismatch prints the command to run instead of two whole
  // source files.
  EXPECT_TRUE(text == slurp(table))
      << "regenerate: zor_spcs27_table /usr/share/proj/nad27 src/grid/proj_spcs27_table.cpp";
}

// Packed angles keep three digits each for minutes and seconds after the degrees: 47d5 becomes 47,
// 005, 000. Decimals of the seconds are copied as written. With zero degrees the leading digits
// drop out but the sign must stay, as in -0d30, which gives -30000.
TEST(Spcs27Table, AnglesArePackedDigitForDigit) {
  struct Case {
    const char* text;
    const char* packed;  // "" when refused
  };
  const Case cases[] = {
      {"-85d50", "-85050000"},
      {"30d30", "30030000"},
      {"57", "57000000"},
      {"-36d52'11.6315", "-36052011.6315"},
      {"144d44'55.50254", "144044055.50254"},
      {"47d5", "47005000"},
      {"-0d30", "-30000"},
      {"0", "0"},
      {"30.5", ""},      // decimal degrees would be rounded when packed
      {"45d60", ""},     // minutes out of range
      {"12d30'75", ""},  // seconds out of range
      {"12x", ""},
  };
  for (const auto& c : cases) {
    std::string out;
    const bool ok = spcs27gen::packed_angle(c.text, out);
    // An empty packed text marks a refusal, for which the contents of out are left unchecked.
    EXPECT_EQ(ok, *c.packed != '\0') << c.text;
    if (ok) {
      EXPECT_EQ(out, c.packed) << c.text;
    }
  }
}

// The zone's name comes from the comment line before the entry, between the number and nad27, and
// the ellipsoid from the entry's own a and es values, as it names no datum.
TEST(Spcs27Table, AZoneIsWrittenWithItsNameAndEllipsoid) {
  std::istringstream in(
      "# SCCSID\n<metadata> +lastupdate=1992-12-20\n# 2111: michigan north: nad27\n"
      "<2111> proj=lcc  a=6378450.047 es=.006768657997291094\n"
      "lon_0=-87 lat_1=47d5 lat_2=45d29 lat_0=44d47\nx_0=609601.2192024384 y_0=0\nno_defs <>\n");
  std::string error;
  const std::string text = spcs27gen::table_source(in, error);
  EXPECT_EQ(error, "");
  EXPECT_NE(text.find("std::array<Spcs27Zone, 1>"), std::string::npos) << text;
  // After the name and the projection letter come lon_0, lat_0, lat_1 and lat_2 as packed angles,
  // so 44d47 stands as 44047000 before 47d5 as 47005000. The numbers that are not angles are
  // copied digit for digit.
  EXPECT_NE(text.find("{2111, \"michigan north\", 'L', -87000000, 44047000, 47005000, 45029000, "
                      "0, 0, 609601.2192024384, 0, 6378450.047, .006768657997291094},"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Permission is hereby granted"), std::string::npos);
}

TEST(Spcs27Table, EntriesItCannotReadAreRefusedWithTheirLine) {
  const std::string head = "# 101: alabama east: nad27\n<101> proj=tmerc  datum=NAD27\n";
  const std::string tail = "x_0=152400.3048006096 y_0=0\nno_defs <>\n";
  struct Case {
    std::string file;
    const char* error;
  };
  const Case cases[] = {
      {head + "lon_0=-85d50 lat_0=30d30 k=.99996 towgs84=1,2,3\n" + tail,
       "line 3: key \"towgs84\" of zone 101 is not known"},
      {head + "lon_0=-85.8333 lat_0=30d30 k=.99996\n" + tail,
       "line 2: zone 101: lon_0=\"-85.8333\" is not an angle"},
      {head + "lon_0=-85d50 lat_0=30d30\n" + tail, "line 2: zone 101: k=\"\" is not a number"},
      {head + "lon_0=-85d50 lat_0=30d30 k=.99996 lat_1=30\n" + tail,
       "line 2: zone 101: key lat_1 does not belong to tmerc"},
      {"<101> proj=stere datum=NAD27\nlon_0=-85d50 lat_0=30d30\n" + tail,
       "line 1: zone 101: projection \"stere\" is not one of tmerc, lcc, omerc, poly"},
      {"<101> proj=tmerc datum=NAD83\nlon_0=-85d50 lat_0=30d30 k=1\n" + tail,
       "line 1: zone 101: datum is not NAD27"},
      {head + "lon_0=-85d50 lat_0=30d30 k=.99996\nx_0=1 y_0=0\n",
       "line 4: entry <101> has no \"<>\""},
      {head + "lon_0=-85d50 lat_0=30d30 k=.99996\n" + tail + head, "line 7: zone 101 given twice"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.file);
    std::string error;
    // The text must be empty on a refusal, so zones read before the bad entry do not come out as a
    // partial table.
    EXPECT_EQ(spcs27gen::table_source(in, error), "") << c.file;
    EXPECT_EQ(error, c.error) << c.file;
  }
}

}  // namespace
}  // namespace zor
