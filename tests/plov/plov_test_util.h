// Helpers of the PLOV library tests: a fixture that gives each test its own directory and
// checks that no HDF5 identifier is left open, and a runner for the HDF5 command-line tools
// (h5dump, h5ls, h5copy) used as independent witnesses of what is in a file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plov/source/plov.h"
#include "plov/source/plov_private.h"
#include "support/test_support.h"

namespace zor::test {

// Runs a program with arguments (no shell) and returns its standard output.
std::string run_tool(const std::vector<std::string>& argv);

// Whether text holds what (for checking tool output).
inline bool contains(const std::string& text, const std::string& what) {
  return text.find(what) != std::string::npos;
}

// The messages now on the library's stack.
std::vector<std::string> plov_messages();

// h5dump's properties and contents of the dataset at path in file.
std::string dump_dataset(const std::string& file, const std::string& path);
// h5dump's view of the attribute at path in file.
std::string dump_attribute(const std::string& file, const std::string& path);

class PlovTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string file(const std::string& name) const { return (dir_ / name).string(); }
  TempDir dir_;
  int64_t open_ids_at_start_ = 0;
};

// The opener and creator of one property group of a grid or mesh, and the group's path.
struct PropertyGroupCase {
  plov::hid_t (*open)(plov::hid_t, plov::hid_t*);
  plov::hid_t (*create)(plov::hid_t, plov::hid_t*);
  std::string path;
};

// A fixture that makes one PLOV file in the test's directory and holds it, with one group in
// it where the test's own SetUp makes one. Both are closed at the end; close_all closes them
// earlier, so that the command-line tools see the whole file.
class PlovFileGroupTest : public PlovTest {
 protected:
  void TearDown() override;
  // Makes the file name in the test's directory.
  void create_file(const std::string& name);
  void close_all();
  std::string dump_attr(const std::string& path) const { return dump_attribute(name_, path); }
  // Closes the file and checks that each case's group is stored as a property group.
  void expect_property_groups(const std::vector<PropertyGroupCase>& cases);

  std::string name_;
  plov::hid_t f_ = -1, g_ = -1;
};

}  // namespace zor::test
