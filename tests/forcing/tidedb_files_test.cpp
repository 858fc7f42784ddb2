// Names of tidal-database files: the directory of the boundary block joined with the file name
// (no length limit), files without a directory beside the card file, and output names made
// safe from the user's database name.
#include <gtest/gtest.h>

#include <string>

#include "forcing/tidedb.h"
#include "util/run_def.h"

namespace zor {
namespace {

TEST(TidedbFiles, DirectoryAndNameAreJoinedAsPaths) {
  run_def = RunDef{};
  run_def.flowpath = "/runs/bay/";
  const std::string deep(120, 'd');
  struct Case {
    std::string dbpath, name, file;
  };
  const Case cases[] = {
      {"data/tides/", "M2.legi", "data/tides/M2.legi"},
      {"/srv/tides/", "ec2001.grd", "/srv/tides/ec2001.grd"},
      {"/srv/tides", "ec2001.tdb", "/srv/tides/ec2001.tdb"},
      // No directory: beside the card file.
      {"", "M2_fes2004.asc", "/runs/bay/M2_fes2004.asc"},
      {"   ", "K1.legi", "/runs/bay/K1.legi"},
      // Long directories are kept whole.
      {"/" + deep + "/", "M2.fes95.2", "/" + deep + "/M2.fes95.2"},
  };
  for (const auto& c : cases) EXPECT_EQ(tidedb_file(c.dbpath, c.name), c.file) << c.dbpath;
}

TEST(TidedbFiles, OutputNamesKeepOnlySafeCharacters) {
  struct Case {
    const char* name;
    const char* safe;
  };
  const Case cases[] = {
      {"LEPROVOST", "LEPROVOST"}, {"FES2004   ", "FES2004"}, {"fes-95.2_a", "fes-95.2_a"},
      {"../x y/z", ".._x_y_z"},   {"A;rm *", "A_rm__"},
  };
  for (const auto& c : cases) EXPECT_EQ(tidedb_safe_name(c.name), c.safe) << c.name;
}

}  // namespace
}  // namespace zor
